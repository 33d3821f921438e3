// The packet view over the program's text box view.
#include <windows.h>

#include "gen/packet_view.h"

#include "views/text_box_view.h"
#include "views/view.h"
#include "uik/gdi.h"
#include "uik/panes.h"
#include "widgets/label.h"
#include "widgets/text_edit.h"

namespace {

// The text box size passed to textBoxView: 76 columns by 20 rows.
unsigned int const PACKET_COLUMNS = 76;
unsigned int const PACKET_ROWS = 20;

class PacketView : public IView {
public:
    // The inner view gets an empty caption because the frame built in createWidget shows the
    // caption itself.
    PacketView(string const& caption, void* value, IConvertor* convertor)
        : m_caption(caption),
          m_inner(textBoxView(string(), value, convertor, PACKET_COLUMNS, PACKET_ROWS)) {}

    void* value() override { return m_inner->value(); }
    void addValueListener(EventListener* listener) override { m_inner->addValueListener(listener); }
    void removeValueListener(EventListener* listener) override {
        m_inner->removeValueListener(listener);
    }

    // The frame carries its own caption: the row has none.
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override {
        // Once the pane exists, later calls return null, so the view yields at most one widget.
        if (m_pane)
            return nullptr;
        ISurroundedPane* pane = createSurroundedPane(6, 0);
        m_pane = pane;
        // The caption gains a colon, so "Packet" shows as "Packet:".
        pane->setTop(createLabel(m_caption + ":", true));
        IWindow* box = m_inner->createWidget(nullptr);
        if (box) {
            pane->setCenter(box);
            // The fixed font is set only when the inner widget is a text edit; any other widget is
            // placed as it is.
            if (ITextEdit* edit = static_cast<ITextEdit*>(box->cast(ITextEdit::ID)))
                edit->setFont(getAnsiFixedFont());
        }
        return pane;
    }
    void reload() override { m_inner->reload(); }
    // The packet text is never written back, so save does nothing and nothing counts as changed.
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override { m_inner->enable(); }
    void disable() override { m_inner->disable(); }
    bool isActive() override { return m_inner->isActive(); }
    void show() override { m_inner->show(); }
    void hide() override { m_inner->hide(); }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    // The leading :: reaches the global createLabel, which this member's name would otherwise
    // hide.
    IWindow* createLabel(string const& text, bool left) { return ::createLabel(text, left); }

    string m_caption;
    Reference<IView> m_inner;
    Reference<IWindow> m_pane;
};

} // namespace

IView* packetView(string const& caption, void* value, IConvertor* convertor) {
    return new PacketView(caption, value, convertor);
}
