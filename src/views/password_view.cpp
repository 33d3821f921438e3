// The password view (see password_view.h): a password edit view that
// follows the value face of its own check box, laid out in one row with it.
#include "views/password_view.h"

#include "values/convertor.h"
#include "views/text_view.h"
#include "views/wrapper_view.h"
#include "uik/panes.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/window.h"
#include "widgets/check_box.h"
#include "widgets/text_edit.h"
#include "values/value_faces.h"

namespace {

int const kEditColumns = 15;
int const kRowGap = 12;

class PasswordView : public WrapperView, public IPersistent {
public:
    PasswordView(string const& name, string* data, IConvertor* convertor)
        : m_name(name), m_data(data), m_convertor(convertor), m_box(nullptr), m_showLevel(1) {}

    void* cast(unsigned int id) override {
        if (id == 108)
            return static_cast<IPersistent*>(this);
        return nullptr;
    }

    IWindow* createLabel() override {
        build();
        return m_inner->createLabel();
    }

    // Made for passwords alone.
    bool carriesSecret() override { return true; }
    // Nothing is typed before the row is built.
    bool isChanged() override { return m_inner && m_inner->isChanged(); }

    IWindow* createWidget(IWindow* label) override {
        build();
        IWindow* pane = createFlowPane(kRowGap, false, false);
        m_pane = pane;
        IWindow* edit = m_inner->createWidget(label);
        if (edit) {
            if (ITextEdit* face = static_cast<ITextEdit*>(edit->cast(ITextEdit::ID)))
                face->setColumns(kEditColumns);
            pane->add(edit);
        }
        pane->add(m_boxWindow);
        return pane;
    }

    // The inner view's count and the row's pane together.
    void show() override {
        m_inner->show();
        if (m_showLevel++ == 0 && m_pane)
            m_pane->setVisible(true);
    }
    void hide() override {
        m_inner->hide();
        if (--m_showLevel == 0 && m_pane)
            m_pane->setVisible(false);
    }

    // A record other than 4 bytes long is ignored.
    void restore(IMessage* message) override {
        string const* record = message->get(m_name);
        if (!m_box || !record || record->size() != 4)
            return;
        unsigned int hide = 0;
        unpackData(record, hide);
        m_box->setChecked(hide != 0);
    }

    void store(IMessage* message, unsigned int) override {
        if (m_box && m_showLevel > 0)
            message->set(m_name, packData(m_box->isChecked() ? 1u : 0u));
    }

private:
    // The box and the inner view, once.
    void build() {
        if (m_inner)
            return;
        m_boxWindow = createCheckBox("Hide");
        m_box = static_cast<ICheckBox*>(m_boxWindow->cast(ICheckBox::ID));
        m_box->setChecked(true);
        IValue* flag = static_cast<IValue*>(m_boxWindow->cast(IValue::ID));
        m_inner = passwordEditView(m_name, m_data, m_convertor, false, flag);
    }

    string m_name;
    string* m_data;
    Reference<IConvertor> m_convertor;
    Reference<IWindow> m_pane;
    Reference<IWindow> m_boxWindow;
    ICheckBox* m_box;
    int m_showLevel;
};

} // namespace

IView* passwordView(string const& name, string* data, IConvertor* convertor) {
    return new PasswordView(name, data, convertor);
}
