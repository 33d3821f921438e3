// The label view: a long text in a 10-line field with its caption above it,
// the whole across the form's row. It is a thin wrapper: the inner text view
// (editable, or the read-only display) does the work, and finds its field
// table through the plain label standing above it.

#include "fields/choice_views.h"

#include "fields/text_box_view.h"
#include "fields/text_convertors.h"
#include "fields/text_view.h"
#include "fields/view.h"
#include "uik/panes.h"
#include "widgets/label.h"

namespace {

unsigned int const Width = 20;
unsigned int const Lines = 10;

class LabelView : public IView {
public:
    LabelView(string const& name, IView* inner) : m_name(name), m_inner(inner) {}

    IWindow* createLabel() override {
        ISurroundedPane* pane = createSurroundedPane(6, 0);
        Reference<IWindow> caption(::createLabel(m_name + ":", false));
        pane->setTop(caption);
        IWindow* widget = m_inner->createWidget(caption);
        if (widget && widget != wholeRowMarker())
            pane->setCenter(widget);
        return pane;
    }

    IWindow* createWidget(IWindow*) override { return wholeRowMarker(); }

    void reload() override { m_inner->reload(); }
    void save() override { m_inner->save(); }
    bool isChanged() override { return m_inner->isChanged(); }
    void enable() override { m_inner->enable(); }
    void disable() override { m_inner->disable(); }
    bool isActive() override { return m_inner->isActive(); }
    void show() override { m_inner->show(); }
    void hide() override { m_inner->hide(); }
    bool isValid() override { return m_inner->isValid(); }
    void explainError(string& title, string& text) override { m_inner->explainError(title, text); }

private:
    string m_name;
    Reference<IView> m_inner;
};

IConvertor* anyText() {
    return textConvertor(0, 0xFFFFFFFFu, false);
}

} // namespace

IView* labelView(string const& name, string* data) {
    Reference<IConvertor> convertor(anyText());
    return new LabelView(name, textView(name, data, convertor, Width, Lines));
}

IView* readOnlyLabelView(string const& name, string* data) {
    Reference<IConvertor> convertor(anyText());
    return new LabelView(name, textBoxView(name, data, convertor, Width, Lines));
}
