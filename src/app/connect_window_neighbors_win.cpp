// The connect window's neighbour rows: a chosen row of the Neighbors table
// (or of the Pelux Neighbors table, through applyNeighbourChoice) fills the
// Address and Note fields and hands the focus to Login; connecting stays
// the Connect button's. Discovery's load pages say why it cannot listen,
// which the Neighbors table's status bar shows.
#include <windows.h>

#include "app/connect_window_private.h"
#include "widgets/table_events.h"

void ConnectWindow::onNeighbour(IBase* event) {
    TableEvent* row = asTableEvent(event);
    applyNeighbourChoice(
        chooseNeighbour(row ? row->getObject() : nullptr, row ? row->getColumn() : -1));
}

void ConnectWindow::applyNeighbourChoice(NeighbourChoice const& choice) {
    onFieldChanged(nullptr);
    if (!choice.chosen)
        return;
    m_address->setText(choice.address);
    m_login->requestFocus();
    m_note->setText(choice.note);
    onFieldChanged(nullptr);
}

void ConnectWindow::onNeighboursLoaded(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr))
        return;
    vector<string> texts = reply.getStringArray(book::STATUS_TEXTS);
    statusBarOf(m_neighbourTable)
        ->setFieldText(kListErrorField, texts.empty() ? string() : "ERROR: " + texts[0]);
}
