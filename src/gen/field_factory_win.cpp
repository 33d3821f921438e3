// The program's widgets behind the generator's field factory. Windows-only:
// the columns, views and windows it makes draw through Win32.
#include <windows.h>

#include "gen/field_factory.h"

#include "widgets/widget_metrics.h"

#include "views/address_views.h"
#include "views/check_box_view.h"
#include "views/not_toggle_view.h"
#include "views/choice_views.h"
#include "values/hide_passwords.h"
#include "views/optional_views.h"
#include "views/text_box_view.h"
#include "views/pair_view.h"
#include "views/password_view.h"
#include "views/set_list_view.h"
#include "views/set_view.h"
#include "views/text_view.h"
#include "gen/layout_views.h"
#include "gen/packet_view.h"
#include "gen/graph_views.h"
#include "objwin/action_window.h"
#include "objwin/doit_window.h"
#include "objwin/object_grid.h"
#include "objwin/launcher.h"
#include "objwin/object_window.h"
#include "objwin/selector_window.h"
#include "objwin/query_window.h"
#include "objwin/setup_window.h"
#include "uik/flag.h"
#include "uik/gdi.h"
#include "uik/sprite_icons.h"
#include "uik/panes.h"
#include "uik/tabs.h"
#include "uik/dpi.h"
#include "uik/toolbar.h"
#include "objwin/table_pane.h"
#include "objwin/table_window.h"
#include "uik/window.h"
#include "widgets/message_box.h"
#include "widgets/column_kinds.h"
#include "widgets/framed_pane.h"
#include "widgets/header.h"
#include "widgets/label.h"
#include "widgets/separator.h"
#include "widgets/table.h"

// Forwards unchanged to createTextColumn; the optional variant below differs only in the column it
// asks for.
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

// The publishes flag only picks between two constructors; every other argument reaches either one
// unchanged.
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

IView* fieldNumberView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width) {
    return numberTextView(caption, value, convertor, width);
}

// Wraps an already built inner view; the caption, value and convertor go to optionalView alongside
// it.
IView* optionalFieldView(string const& caption, void* value, IConvertor* convertor, IView* inner) {
    return optionalView(caption, value, convertor, inner);
}

// levels, labels and colours are passed by reference to numBarView as they stand; this wrapper
// neither checks their lengths nor pairs them up.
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

// A maxLength of 0xFFFFFFFF means no limit, and the caller's width passes through untouched; any
// other limit replaces width with what columnsForChars gives for the width and that limit.
IView* fieldStringView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width, unsigned int maxLength) {
    if (maxLength != 0xFFFFFFFFu)
        width = columnsForChars(width, maxLength);
    return stringView(caption, value, convertor, width);
}

IView* fieldPasswordView(string const& caption, string* value, IConvertor* convertor) {
    return passwordView(caption, value, convertor);
}

// The hide-passwords flag is read once, here, when the view is made, and handed to
// passwordEditView with the rest.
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

// readOnly chooses between two separate label constructors rather than passing a flag on.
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

// The fourth argument of smallSetView is always true from this entry point; callers only choose
// the column count and alignment.
IView* fieldSmallSetView(string const& caption, NumberPair* value, IEnum* names,
                         unsigned int columns, bool alignColumns) {
    return smallSetView(caption, value, names, true, columns, alignColumns);
}

// Same builder as fieldMultiListView, but with no default state or default convertor, so both
// trailing arguments are nullptr.
IView* fieldSetListView(string const& caption, void* value, IAccessor* accessor,
                        IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                        bool hideWhenEmpty) {
    return setListView(caption, value, accessor, items, minCount, maxCount, hideWhenEmpty, nullptr,
                       nullptr);
}

// Passes defaultState and defaultConvertor through; with both null it behaves like
// fieldSetListView.
IView* fieldMultiListView(string const& caption, void* value, IAccessor* accessor,
                          IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                          bool hideWhenEmpty, unsigned char* defaultState,
                          IConvertor* defaultConvertor) {
    return setListView(caption, value, accessor, items, minCount, maxCount, hideWhenEmpty,
                       defaultState, defaultConvertor);
}

IView* fieldIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor) {
    return ipAddressView(caption, value, convertor);
}

IView* optionalIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor) {
    return optionalAddressView(caption, value, convertor);
}

// Both pair entry points build through pairView; only the flow form passes leftAligned, so this
// one gets pairView's own choice for that argument.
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

// The layout is an int passed straight to createObjectWindow; it is not checked here.
ObjectWindow* fieldObjectWindow(IObject* object, int layout, bool viewOnly, bool embedded) {
    return createObjectWindow(object, layout, viewOnly, embedded);
}

ObjectGrid* fieldObjectGrid(IObject* object, string const& title, unsigned int columns) {
    return createObjectGrid(object, title, columns);
}

// Ignores both arguments and always returns nullptr, so callers must handle a missing view.
IView* standInGridView(IView*, unsigned int) {
    return nullptr;
}

namespace {

// Asks the pane for its Table side through cast with Table::ID; a null pane, or one that does not
// answer that ID, yields nullptr.
Table* tableOf(ITablePane* pane) {
    return pane ? static_cast<Table*>(pane->cast(Table::ID)) : nullptr;
}

} // namespace

// The pane is returned even when it exposes no Table; in that case neither listener is attached,
// and a null listener is simply skipped.
ITablePane* fieldFormTablePane(EventListener* selection, EventListener* shown) {
    ITablePane* pane = createTablePane(false, true);
    Table* table = tableOf(pane);
    if (table && selection)
        table->addSelectionListener(selection);
    if (table && shown)
        table->addShownListener(shown);
    return pane;
}

// False for a null pane, for a pane with no table window, or for a table that is not shown.
bool fieldTableShown(ITablePane* pane) {
    IWindow* table = pane ? pane->getTable() : nullptr;
    return table && table->isShown();
}

// The list is cleared first, so a null pane or one without a Table leaves the caller with no keys
// rather than stale ones.
void fieldSelectedKeys(ITablePane* pane, vector<unsigned int>& keys) {
    keys.clear();
    if (Table* table = tableOf(pane))
        table->getSelectedKeys(keys);
}

IWindow* fieldTablePaneWindow(ITablePane* pane) {
    return pane ? static_cast<IWindow*>(pane->cast(IWindow::ID)) : nullptr;
}

// The frame is always created; with a null pane, or one that is not a window, it is returned with
// no centre.
IWindow* fieldFramedTablePane(string const& caption, ITablePane* pane) {
    IFramedPane* frame = createFramedPane(caption);
    if (IWindow* window = fieldTablePaneWindow(pane))
        frame->setCenter(window);
    return frame;
}

// A null window is ignored, so callers may pass the result of fieldTablePaneWindow directly.
void fieldShowWindow(IWindow* window, bool shown) {
    if (window)
        window->setVisible(shown);
}

// Both of these take any object and always return false without touching it.
bool selectInStandInTable(IBase*, vector<unsigned int> const&) {
    return false;
}

bool showStandInTable(IBase*, bool) {
    return false;
}

namespace {

// The heading's distance from the row above it.
int const HEADING_TOP_INSET = 12;

// The separator's line is made anew each time the form places the row.
class SeparatorView : public WindowRowView {
public:
    // Passes no window to the base; the line is supplied later through createLabel.
    SeparatorView() : WindowRowView(nullptr) {}
    IWindow* createLabel() override { return keep(createSeparator(false)); }
    // Reports itself inactive; a separator holds no value.
    bool isActive() override { return false; }
};

// Wraps a titled framed pane in a surrounding pane whose insets carry HEADING_TOP_INSET; the
// framed pane itself is given no content.
IWindow* headingWindow(string const& title) {
    ISurroundedPane* frame = createSurroundedPane(0, 0);
    frame->setInsets(Insets(0, HEADING_TOP_INSET, 0, 0));
    frame->setCenter(createFramedPane(title));
    return frame;
}

// The heading's frame is made anew each time the form places the row.
class HeadingView : public WindowRowView {
public:
    explicit HeadingView(string const& title) : WindowRowView(nullptr), m_title(title) {}
    // Builds a fresh heading window from the stored title on each call, handing it to keep just as
    // the separator does.
    IWindow* createLabel() override { return keep(headingWindow(m_title)); }

private:
    string m_title;
};

// Ties a form row to a tab, looked up by its title, in the tabbed pane it was made for.
class TabPageView : public ShownCountView {
public:
    TabPageView(ITabbedPane* tabs, string const& title) : m_tabs(tabs), m_title(title) {}

protected:
    // The tab is looked up by title each time rather than by a stored index, so tabs added or
    // moved afterwards are still found; if no tab has the title, findTab gives a negative index
    // and nothing changes.
    void setShown(bool shown) override {
        int index = m_tabs->findTab(m_title);
        if (index >= 0)
            m_tabs->setTabVisible(index, shown);
    }

private:
    // Held through Reference, so the tabbed pane is kept for as long as this view exists.
    Reference<ITabbedPane> m_tabs;
    string m_title;
};

// A fixed text; what the form asks of it besides placing it changes nothing.
class FixedLabelView : public ShownCountView {
public:
    explicit FixedLabelView(string const& text) : m_text(text) {}
    // Unlike the separator and heading, the label window is returned without going through keep.
    IWindow* createLabel() override { return ::createLabel(m_text, false); }
    bool isActive() override { return false; }
    void show() override {}
    void hide() override {}

protected:
    void setShown(bool) override {}

private:
    string m_text;
};

} // namespace

// Each call makes a new view; the caller takes it.
IView* fieldSeparatorView() {
    return new SeparatorView();
}

IView* fieldHeadingView(string const& title) {
    return new HeadingView(title);
}

// Returns nullptr when form is null or does not answer ITabbedPane::ID, so no view is made for a
// form without tabs.
IView* fieldTabPageView(IBase* form, string const& title) {
    ITabbedPane* pane = form ? static_cast<ITabbedPane*>(form->cast(ITabbedPane::ID)) : nullptr;
    return pane ? new TabPageView(pane, title) : nullptr;
}

// The header window is made once, here, and handed to the row view, unlike the separator and
// heading, which build theirs in createLabel.
IView* fieldCellHeaderView(string const& title) {
    return new WindowRowView(createHeader(title));
}

IView* fieldFixedLabelView(string const& text) {
    return new FixedLabelView(text);
}

// Zeroes all four margins that createToolbar leaves in place.
IToolbar* fieldToolbar() {
    IToolbar* toolbar = createToolbar(false);
    toolbar->setMargins(Insets(0, 0, 0, 0));
    return toolbar;
}

// A null toolbar gives nullptr instead of a row view with no window.
IView* fieldToolbarView(IToolbar* toolbar) {
    return toolbar ? new WindowRowView(toolbar) : nullptr;
}

ITableWindow* fieldTableWindow(string const& title, bool tabbed) {
    return createTableWindow(title, tabbed);
}

// Returns nullptr for any object.
StandIn const* standInOf(IBase*) {
    return nullptr;
}

IFlag* fieldFlag(char letter, string const& name, Color const& colour, int band) {
    return createFlag(letter, name, colour, band);
}

// As with labels, readOnly picks one of two separate constructors.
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

// The state member and the inner column are forwarded unchanged to createConditionalColumn.
IColumn* fieldConditionalColumn(member const& state, IColumn* inner) {
    return createConditionalColumn(state, inner);
}

// Joins the columns through createPairColumn with the given separator between them.
IColumn* fieldJoinedColumn(IColumn* first, IColumn* second, string const& separator) {
    return createPairColumn(first, second, separator);
}

IView* fieldPacketView(string const& caption, void* value, IConvertor* convertor) {
    return packetView(caption, value, convertor);
}

// The size is in pixels of a 96-DPI screen; one beyond the int range (the
// descriptor's "none") gives the standard separator.
bool fieldButtonGap(IBase* pane, unsigned int size) {
    // Fails with false when pane is null or does not answer IToolbar::ID; otherwise a gap is
    // always added.
    IToolbar* toolbar = pane ? static_cast<IToolbar*>(pane->cast(IToolbar::ID)) : nullptr;
    if (!toolbar)
        return false;
    // The check keeps the cast to int from wrapping: a size of 0x80000000 becomes -1, while a size
    // of 8 is passed to dpiScale as 8.
    toolbar->addGap(-1, size > 0x7FFFFFFFu ? -1 : dpiScale(static_cast<int>(size)));
    return true;
}

// A function-local static, so the returned reference stays valid between calls; it is never
// filled.
vector<unsigned int> const& standInButtonGaps() {
    static vector<unsigned int> const none;
    return none;
}

void fieldQuestionBox(string const& title, string const& text, EventListener* listener) {
    showQuestionBox(title, text, listener);
}

// Always returns false and leaves both strings as they are.
bool answerStandInQuestion(bool, string*, string*) {
    return false;
}

// Walks getParent up to the root and destroys that, so passing a nested child tears down its whole
// top-level window.
void fieldDestroyTopWindow(IWindow* window) {
    while (window->getParent())
        window = window->getParent();
    window->destroy();
}

// Registers the listener and always reports true.
bool fieldWatchDestroy(IWindow* window, EventListener* listener) {
    window->addDestroyListener(listener);
    return true;
}

IObjectPane* fieldSetupWindow(ISetupManager* manager) {
    return createSetupWindow(manager);
}

IObjectPane* fieldActionWindow(IObjectAction* action, int layout, bool workspace,
                               EventListener* started, EventListener* beforeStart,
                               bool closeWhenDone) {
    return createActionWindow(action, layout, workspace, started, beforeStart, closeWhenDone);
}

IObjectPane* fieldQueryWindow(IObjectQuery* query, int layout, bool closeWhenDone,
                              bool followLastRow, bool single) {
    return createQueryWindow(query, layout, closeWhenDone, followLastRow, single);
}

IObjectPane* fieldDoitWindow(IObject* object, string const& buttonText, int layout,
                             string const& progressText, string const& question) {
    return createDoitWindow(object, buttonText, layout, progressText, question);
}

// The number is cast to int for getSpriteIcon, and a null icon passes straight through; an icon
// for which getHandle(16) gives no handle is not returned, and the caller gets nullptr.
IIcon* fieldSpriteIcon(unsigned int number) {
    IIcon* icon = getSpriteIcon(static_cast<int>(number));
    if (icon && !icon->getHandle(16)) {
        icon->addRef();
        icon->release();
        return nullptr;
    }
    return icon;
}

void fieldAddToLauncher(IWindowProducer* producer, string const& title, IIcon* icon,
                        unsigned int prio) {
    addToLauncher(producer, title, icon, prio);
}

void fieldAddToLauncherGroup(IWindowProducer* producer, string const& group, string const& title,
                             unsigned int prio) {
    addToLauncherGroup(producer, group, title, prio);
}

void fieldSetLauncherGroupIcon(string const& group, IIcon* icon) {
    setLauncherGroupIcon(group, icon);
}

ISelectorWindow* fieldSelectorWindow(string const& title) {
    return createSelectorWindow(title);
}

// Same cast check as fieldButtonGap: false when window is null or not a toolbar, and otherwise the
// button is added with the listener and true is returned.
bool fieldWindowButton(IBase* window, string const& text, EventListener* listener) {
    IToolbar* bar = window ? static_cast<IToolbar*>(window->cast(IToolbar::ID)) : nullptr;
    if (!bar)
        return false;
    bar->addButton(-1, text, listener);
    return true;
}

// Each of these returns a reference to its own static empty vector.
vector<LauncherCall> const& standInLauncherCalls() {
    static vector<LauncherCall> const none;
    return none;
}

// Does nothing; there are no calls held here to clear.
void clearStandInLauncherCalls() {}

vector<WindowButton> const& standInWindowButtons() {
    static vector<WindowButton> const none;
    return none;
}
