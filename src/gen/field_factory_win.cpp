// The program's widgets behind the generator's field factory. Windows-only:
// the columns, views and windows it makes draw through Win32.
#include <windows.h>

#include "gen/field_factory.h"

#include "fields/address_views.h"
#include "fields/check_box_view.h"
#include "fields/not_toggle_view.h"
#include "fields/choice_views.h"
#include "fields/hide_passwords.h"
#include "fields/optional_views.h"
#include "fields/text_box_view.h"
#include "fields/pair_view.h"
#include "fields/password_view.h"
#include "fields/set_list_view.h"
#include "fields/set_view.h"
#include "fields/text_view.h"
#include "gen/packet_view.h"
#include "gen/graph_views.h"
#include "objwin/object_window.h"
#include "uik/flag.h"
#include "uik/toolbar.h"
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
                      bool sorted, unsigned int width, bool followEnum, bool publishes) {
    if (publishes)
        return publishingComboView(caption, value, convertor, names, sorted, width, followEnum);
    return comboView(caption, value, convertor, names, sorted, width, followEnum);
}

IView* fieldTextView(string const& caption, void* value, IConvertor* convertor, unsigned int width,
                     unsigned int lines) {
    return textView(caption, value, convertor, width, lines);
}

IView* optionalFieldView(string const& caption, void* value, IConvertor* convertor, IView* inner) {
    return optionalView(caption, value, convertor, inner);
}

IView* fieldNumBarView(string const& caption, void* value, IConvertor* convertor, bool checkValue,
                       unsigned int width, int offset, int fullScale,
                       vector<unsigned int> const& levels, vector<string> const& labels,
                       vector<Color> const& colours) {
    return numBarView(caption, value, convertor, checkValue, width, offset, fullScale, levels,
                      labels, colours);
}

IView* fieldHyperlinkView(string const& caption, unsigned int* value, IEnum* names) {
    return hyperlinkView(caption, value, names);
}

IColumn* fieldBarColumn(member const& field, unsigned int divisor, int offset, int maximum) {
    return createBarColumn(field, divisor, offset, maximum);
}

IView* fieldStringView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width) {
    return stringView(caption, value, convertor, width);
}

IView* fieldPasswordView(string const& caption, string* value, IConvertor* convertor) {
    return passwordView(caption, value, convertor);
}

IView* fieldPasswordEditView(string const& caption, string* value, IConvertor* convertor,
                             bool readOnly) {
    return passwordEditView(caption, value, convertor, readOnly, getHidePasswordsFlag());
}

IView* fieldTextEditView(string const& caption, string* value) {
    return textEditView(caption, value);
}

IColumn* fieldPasswordColumn(member const& field, IConvertor* convertor) {
    return createPasswordColumn(field, convertor);
}

IView* fieldLabelView(string const& caption, string* value, bool readOnly) {
    return readOnly ? readOnlyLabelView(caption, value) : labelView(caption, value);
}

IView* fieldRadioView(string const& caption, unsigned int* value, IEnum* names, bool framed) {
    return radioView(caption, value, names, framed);
}

IView* fieldEnumView(string const& caption, unsigned int* value, IEnum* names, bool sorted,
                     bool strict) {
    return enumView(caption, value, names, sorted, strict);
}

IView* fieldSmallSetView(string const& caption, NumberPair* value, IEnum* names,
                         unsigned int columns, bool alignColumns) {
    return smallSetView(caption, value, names, true, columns, alignColumns);
}

IView* fieldSetListView(string const& caption, void* value, IAccessor* accessor,
                        IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                        bool hideWhenEmpty) {
    return setListView(caption, value, accessor, items, minCount, maxCount, hideWhenEmpty, nullptr,
                       nullptr);
}

IView* fieldIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor) {
    return ipAddressView(caption, value, convertor);
}

IView* optionalIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor) {
    return optionalAddressView(caption, value, convertor);
}

IView* fieldPairView(string const& caption, IView* first, IView* second, string const& separator) {
    return pairView(caption, first, second, separator);
}

IView* fieldFlowPairView(string const& caption, IView* first, IView* second,
                         string const& separator, bool leftAligned) {
    return pairView(caption, first, second, separator, leftAligned);
}

IView* fieldGraphView(IGraphModel* model, EventListener* feed, vector<string> const& labels,
                      vector<Color> const& colours) {
    return graphView(model, feed, labels, colours);
}

IView* fieldGraphBoxView(vector<IView*> const& graphs) {
    return graphBoxView(graphs);
}

IColumn* fieldColorBarColumn(member const& field, int offset, int maximum, int const* levels,
                             Color const* colours, unsigned int count) {
    return createColorBarColumn(field, offset, maximum, levels, colours, count);
}

ObjectWindow* fieldObjectWindow(IObject* object, int layout, bool viewOnly, bool embedded) {
    return createObjectWindow(object, layout, viewOnly, embedded);
}

StandIn const* standInOf(IBase*) {
    return nullptr;
}

IFlag* fieldFlag(char letter, string const& name, Color const& colour, int band) {
    return createFlag(letter, name, colour, band);
}

IView* fieldCheckBoxView(string const& caption, unsigned char* value, bool readOnly) {
    return readOnly ? readOnlyCheckBoxView(caption, value) : checkBoxView(caption, value);
}

IView* fieldNotToggleView(unsigned char* negation, IView* inner) {
    return notToggleView(negation, inner);
}

IView* fieldNotToggleViewNoText(string const& caption, unsigned char* negation) {
    return notToggleViewNoInner(caption, negation);
}

IView* fieldOptionalTextBoxView(string const& caption, unsigned char const* presence, void* value,
                                IConvertor* convertor) {
    return optionalTextBoxView(caption, presence, value, convertor);
}

IView* fieldOptionalValueView(unsigned char* presence, string const& caption, IView* inner,
                              string const& postfix, IConvertor* defaults) {
    return optionalValueView(presence, caption, inner, postfix, defaults);
}

IColumn* fieldConditionalColumn(member const& state, IColumn* inner) {
    return createConditionalColumn(state, inner);
}

IColumn* fieldJoinedColumn(IColumn* first, IColumn* second, string const& separator) {
    return createPairColumn(first, second, separator);
}

IView* fieldPacketView(string const& caption, void* value, IConvertor* convertor) {
    return packetView(caption, value, convertor);
}

// The button bar's separators have one size: a gap is one separator.
bool fieldButtonGap(IBase* pane, unsigned int) {
    IToolbar* toolbar = pane ? static_cast<IToolbar*>(pane->cast(IToolbar::ID)) : nullptr;
    if (!toolbar)
        return false;
    toolbar->addSeparator(-1);
    return true;
}

vector<unsigned int> const& standInButtonGaps() {
    static vector<unsigned int> const none;
    return none;
}
