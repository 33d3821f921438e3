// Placing a field view (see view_placement.h). A whole-row caption goes
// beside the field pane when that pane sits in something other than a grid,
// so a wide editor (a list, a text box) takes the space under the fields.
#include "objwin/view_placement.h"

#include "views/view.h"
#include "uik/panes.h"
#include "widgets/field_pane.h"
#include "widgets/label.h"

void placeView(IFieldPane* fieldPane, IView* view, string const& caption) {
    IWindow* label = view->createLabel();
    IWindow* widget = view->createWidget(label);
    if (widget == wholeRowMarker()) {
        if (!label)
            return;
        IWindow* parent = fieldPane->getParent();
        if (parent && !parent->cast(IGridPane::ID))
            parent->add(label);
        else
            fieldPane->insertWideAfter(label, nullptr);
    } else if (widget) {
        IWindow* unit = caption.empty() ? nullptr : createLabel(caption, true);
        fieldPane->insertAfter(label, widget, unit, nullptr);
    } else if (label) {
        fieldPane->insertWideAfter(label, nullptr);
    }
}
