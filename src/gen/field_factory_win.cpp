// The program's widgets behind the generator's field factory. Windows-only:
// the columns, views and windows it makes draw through Win32.
#include <windows.h>

#include "gen/field_factory.h"

#include "fields/choice_views.h"
#include "fields/optional_views.h"
#include "fields/text_box_view.h"
#include "fields/text_view.h"
#include "objwin/object_window.h"
#include "widgets/column_kinds.h"

IColumn* fieldTextColumn(member const& field, IConvertor* convertor, bool leftAligned) {
    return createTextColumn(field, convertor, leftAligned);
}

IColumn* fieldOptionalTextColumn(member const& field, IConvertor* convertor, bool leftAligned) {
    return createOptionalTextColumn(field, convertor, leftAligned);
}

IView* fieldTextBoxView(string const& caption, void* value, IConvertor* convertor,
                        unsigned int width, unsigned int lines) {
    return textBoxView(caption, value, convertor, width, lines);
}

IView* fieldTextSlotBoxView(string const& caption, void* value, IConvertor* convertor,
                            unsigned int width) {
    return textSlotBoxView(caption, value, convertor, width);
}

IView* fieldComboView(string const& caption, void* value, IConvertor* convertor, IEnum* names,
                      bool sorted, unsigned int width, bool followEnum) {
    return comboView(caption, value, convertor, names, sorted, width, followEnum);
}

IView* fieldTextView(string const& caption, void* value, IConvertor* convertor, unsigned int width,
                     unsigned int lines) {
    return textView(caption, value, convertor, width, lines);
}

IView* optionalFieldView(string const& caption, void* value, IConvertor* convertor, IView* inner) {
    return optionalView(caption, value, convertor, inner);
}

ObjectWindow* fieldObjectWindow(IObject* object, int layout, bool viewOnly, bool embedded) {
    return createObjectWindow(object, layout, viewOnly, embedded);
}

StandIn const* standInOf(IBase*) {
    return nullptr;
}
