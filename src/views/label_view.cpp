// The label view: a long text in a 10-line field with its caption above it,
// the whole across the form's row. It is a thin wrapper: the inner text view
// (editable, or the read-only display) does the work, and finds its field
// table through the plain label standing above it.

#include "views/choice_views.h"

#include "views/text_box_view.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "views/wrapper_view.h"
#include "uik/panes.h"
#include "widgets/label.h"

namespace {

unsigned int const Width = 20;
unsigned int const Lines = 10;

class LabelView : public WrapperView {
public:
    LabelView(string const& name, IView* inner) : WrapperView(inner), m_name(name) {}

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

private:
    string m_name;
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
