// The status field view (see status_field_view.h).
#include "objwin/status_field_view.h"

#include "values/convertor.h"
#include "uik/status_text.h"

namespace {

class StatusFieldView : public IView {
public:
    StatusFieldView(IStatusText* text, void* field, IConvertor* convertor, bool blankIfNone)
        : m_text(text), m_field(field), m_convertor(convertor), m_blankIfNone(blankIfNone) {}

    void reload() override {
        // Without a text or a convertor reload does nothing, so a view built with null for either
        // never touches the status bar.
        if (!m_text || !m_convertor)
            return;
        // The field shows blank only when blankIfNone was asked for and the convertor reports no
        // value. Otherwise the convertor's text is shown, which may be its text for none.
        bool blank = m_blankIfNone && !m_convertor->hasValue(m_field);
        m_text->setText(blank ? string() : m_convertor->toString(m_field));
    }

    // Returning null for both label and widget keeps this view out of any form layout. Its only
    // effect is the text it sets on reload.
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    Reference<IStatusText> m_text;
    // Passed as is to the convertor on every reload. The view never reads the field itself.
    void* m_field;
    Reference<IConvertor> m_convertor;
    bool m_blankIfNone;
};

} // namespace

IView* createStatusFieldView(IStatusText* text, void* field, IConvertor* convertor,
                             bool blankIfNone) {
    return new StatusFieldView(text, field, convertor, blankIfNone);
}
