// The widgets the generator's slots make: table columns, field views and the
// object window. The slots reach them through these functions only, so that
// the program gets the real ones (field_factory_win.cpp) while the native
// build, which has no window system, gets stand-ins that record what was
// asked (field_factory_posix.cpp, read back through standInOf).
#pragma once

#include "base/member.h"
#include "base/geometry.h"
#include "base/reference.h"
#include "uik/event.h"
#include "base/string.h"
#include "base/vector.h"

class IBase;
class EventListener;
class IColumn;
class IFlag;
class IConvertor;
class IAccessor;
class IEnum;
class EventListener;
class IGraphModel;
class IItemViewFactory;
struct NumberPair;
class IObject;
class IObjectAction;
class IObjectPane;
class IObjectQuery;
class ISetupManager;
class IToolbar;
class IView;
class IWindow;
class ObjectWindow;
class ObjectGrid;
class ITablePane;
class ITableWindow;
class IIcon;
class ISelectorWindow;
class IWindowProducer;

// The convertor's text of the field; an optional field shows nothing where
// the convertor finds no value.
IColumn* fieldTextColumn(member const& field, IConvertor* convertor, bool leftAligned);
IColumn* fieldOptionalTextColumn(member const& field, IConvertor* convertor, bool leftAligned);
// A read-only box; the slot form shows nothing while the value is not set.
IView* fieldTextBoxView(string const& caption, void* value, IConvertor* convertor,
                        unsigned int width, unsigned int lines);
IView* fieldTextSlotBoxView(string const& caption, void* value, IConvertor* convertor,
                            unsigned int width);
// The editors: a combo box over the names, a text field.
// publishes: the field publishes the parsed value, for conditions that
// watch it.
IView* fieldComboView(string const& caption, void* value, IConvertor* convertor, IEnum* names,
                      bool sorted, unsigned int width, bool followEnum, bool publishes);
IView* fieldTextView(string const& caption, void* value, IConvertor* convertor, unsigned int width,
                     unsigned int lines);
// A one-line text field over a 32-bit number that publishes the number, for
// fields that decks and conditions follow.
IView* fieldNumberView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width);
// The optional value editor around an inner view: "Provide new value" and
// "Set to default".
IView* optionalFieldView(string const& caption, void* value, IConvertor* convertor, IView* inner);
// A number as a bar over coloured levels (checkValue: the convertor's none
// draws a gap).
IView* fieldNumBarView(string const& caption, void* value, IConvertor* convertor, bool checkValue,
                       unsigned int width, int offset, int fullScale,
                       vector<unsigned int> const& levels, vector<string> const& labels,
                       vector<Color> const& colours);
// An object id shown as a link to the object named by the enumeration.
IView* fieldHyperlinkView(string const& caption, unsigned int* value, IEnum* names);
// A signed number with a bar filled to (value + offset) / maximum.
IColumn* fieldBarColumn(member const& field, unsigned int divisor, int offset, int maximum);
// A one-line text field over a string. A text of at most maxLength
// characters (0xFFFFFFFF: no limit) gets a field that shows the limit, as
// far as half the screen allows.
IView* fieldStringView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width, unsigned int maxLength);
// Secrets: a password that is shown masked; a password field that follows
// the Hide Passwords setting; a field that only takes a new password.
IView* fieldPasswordView(string const& caption, string* value, IConvertor* convertor);
IView* fieldPasswordEditView(string const& caption, string* value, IConvertor* convertor,
                             bool readOnly);
IView* fieldTextEditView(string const& caption, string* value);
IColumn* fieldPasswordColumn(member const& field, IConvertor* convertor);
// A text shown as a label.
IView* fieldLabelView(string const& caption, string* value, bool readOnly);

// Choices: one radio button per value; a combo box over the names.
IView* fieldRadioView(string const& caption, unsigned int* value, IEnum* names, bool framed);
IView* fieldEnumView(string const& caption, unsigned int* value, IEnum* names, bool sorted,
                     bool strict);
// Bit sets: check boxes in columns; a read-only list of the set bits.
IView* fieldSmallSetView(string const& caption, NumberPair* value, IEnum* names,
                         unsigned int columns, bool alignColumns);
IView* fieldSetListView(string const& caption, void* value, IAccessor* accessor,
                        IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                        bool hideWhenEmpty);
// The list of a multi-value slot: one element editor per element made by
// the items, the "Add new value" and "Remove value" buttons unless the
// maximum is 0, a count outside minCount..maxCount marking the field
// invalid; defaultState (may be null) is the byte that says whether the
// list is the object's own (1) or the default (2), shown through the
// default convertor.
IView* fieldMultiListView(string const& caption, void* value, IAccessor* accessor,
                          IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                          bool hideWhenEmpty, unsigned char* defaultState,
                          IConvertor* defaultConvertor);

// An IPv4 address editor that resolves typed host names; the optional form
// sits in the optional-value view ("Provide new value", "Set to default").
IView* fieldIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor);
IView* optionalIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor);
// Two views in one row joined by the separator; flow: the halves share the
// width (leftAligned gives the extra width to them in order).
IView* fieldPairView(string const& caption, IView* first, IView* second, string const& separator);
IView* fieldFlowPairView(string const& caption, IView* first, IView* second,
                         string const& separator, bool leftAligned);

// A letter of a row's flags column: the letter (0: none), its name, its
// colour and its band (flags of one band exclude each other).
IFlag* fieldFlag(char letter, string const& name, Color const& colour, int band);
// A check box labelled with the caption over a one-byte value; readOnly:
// disabled and no tab stop.
IView* fieldCheckBoxView(string const& caption, unsigned char* value, bool readOnly);
// The "Not" toggle over a negation byte in front of the inner view; alone,
// showing the caption.
IView* fieldNotToggleView(unsigned char* negation, IView* inner);
IView* fieldNotToggleViewNoText(string const& caption, unsigned char* negation);
// An optional value: a read-only box shown by the presence byte; the editor
// around the inner view ("Provide new value", "Set to default"), the
// default shown through the default convertor when one is given.
IView* fieldOptionalTextBoxView(string const& caption, unsigned char const* presence, void* value,
                                IConvertor* convertor);
IView* fieldOptionalValueView(unsigned char* presence, string const& caption, IView* inner,
                              string const& postfix, IConvertor* defaults);
// The inner column where the state byte is not 0, dimmed where it is 2.
IColumn* fieldConditionalColumn(member const& state, IColumn* inner);
// The two columns' texts joined by the separator.
IColumn* fieldJoinedColumn(IColumn* first, IColumn* second, string const& separator);
// A framed pane with the caption and a 76 by 20 text box in the fixed font.
IView* fieldPacketView(string const& caption, void* value, IConvertor* convertor);
// A gap of the size between the buttons of the pane's button bar
// (interface 3); false when the pane has none.
bool fieldButtonGap(IBase* pane, unsigned int size);
// The gaps the native stand-in added, in order; always empty in the program.
vector<unsigned int> const& standInButtonGaps();

// A graph window over the model with a legend entry per curve (label and
// colour); every reload runs the feed (may be null), then repaints.
IView* fieldGraphView(IGraphModel* model, EventListener* feed, vector<string> const& labels,
                      vector<Color> const& colours);
// The graph views side by side in one grid; reload, show and hide go to
// each of them.
IView* fieldGraphBoxView(vector<IView*> const& graphs);
// An array field drawn as a bar of colours by level thresholds; the
// thresholds and colours are kept by pointer and must outlive the column.
IColumn* fieldColorBarColumn(member const& field, int offset, int maximum, int const* levels,
                             Color const* colours, unsigned int count);
// The rows that lay a form out; each counts its show and hide requests
// from shown (ShownCountView). A separator line across the form:
IView* fieldSeparatorView();
// A heading across the form: a frame titled with the text, set 12 pixels
// below the row before.
IView* fieldHeadingView(string const& title);
// The tab page of that title in the form's tabbed pane (its interface 11):
// no widget, hidden and shown through the tab strip; null when the form has
// no tabbed pane.
IView* fieldTabPageView(IBase* form, string const& title);
// A header over a grid cell's fields.
IView* fieldCellHeaderView(string const& title);
// A fixed line of text across the form; it ignores show and hide.
IView* fieldFixedLabelView(string const& text);
// A horizontal toolbar without margins for a form row (count 0; null in
// the native build, which has no window system), and the view that shows it.
IToolbar* fieldToolbar();
IView* fieldToolbarView(IToolbar* toolbar);

// The object grid of the object (createObjectGrid's arguments; count 0).
// The native stand-in records each added view as "caption|postfix;" in
// text and each move to the next cell as ">;", and keeps the views.
ObjectGrid* fieldObjectGrid(IObject* object, string const& title, unsigned int columns);
// The view at that place in a native stand-in grid; null for anything else
// (always in the program).
IView* standInGridView(IView* grid, unsigned int place);
// A table inside a form: a compact read-only table pane (count 0); the
// listeners (held; may be null) hear every change of the table's
// selection, and each time the table is shown or hidden (itself or with a
// window around it, such as a tab page). The native stand-in records its
// container in value and its columns as "title;" in caption.
ITablePane* fieldFormTablePane(EventListener* selection, EventListener* shown);
// The ascending keys of the selected rows such a pane shows (not those its
// filter hides).
void fieldSelectedKeys(ITablePane* pane, vector<unsigned int>& keys);
// Whether such a pane's table is on screen and so follows its rows (the
// native stand-in: until showStandInTable hides it).
bool fieldTableShown(ITablePane* pane);
// The pane's window, and the pane in a frame titled with the caption
// (count 0); null in the native build, which has no windows.
IWindow* fieldTablePaneWindow(ITablePane* pane);
IWindow* fieldFramedTablePane(string const& caption, ITablePane* pane);
// Shows or hides a window the factory made (natively: nothing).
void fieldShowWindow(IWindow* window, bool shown);
// Native stand-ins: selects the keys of a form table pane and tells its
// listener; false for anything else (always in the program).
bool selectInStandInTable(IBase* pane, vector<unsigned int> const& keys);
// Native stand-ins: shows or hides a form table pane and tells its shown
// listener; false for anything else (always in the program).
bool showStandInTable(IBase* pane, bool shown);

// The object window of a descriptor object (createObjectWindow's arguments).
ObjectWindow* fieldObjectWindow(IObject* object, int layout, bool viewOnly, bool embedded);

// A table window (count 0; an open window keeps itself) with one pane.
// The native stand-in records: the pane's container in value, tree mode in
// flag, freeze buttons in lines, each column as "title;" in caption and the
// tabbed flag in offset.
ITableWindow* fieldTableWindow(string const& title, bool tabbed);
// Asks a question in a box under the title; the listener (held) hears a
// MessageBoxEvent: 1 for Yes, 0 for No.
void fieldQuestionBox(string const& title, string const& text, EventListener* listener);
// Destroys the window's top-level window (natively: nothing).
void fieldDestroyTopWindow(IWindow* window);
// The listener hears of the window's destruction; false when it cannot
// (natively).
bool fieldWatchDestroy(IWindow* window, EventListener* listener);
// Native stand-ins: answers the oldest question not yet answered (false when
// none waits), giving its title and text; the program answers false.
bool answerStandInQuestion(bool yes, string* title, string* text);

// The windows of the running containers, through their pane faces
// (createSetupWindow, createActionWindow, createQueryWindow and
// createDoitWindow's arguments).
IObjectPane* fieldSetupWindow(ISetupManager* manager);
IObjectPane* fieldActionWindow(IObjectAction* action, int layout, bool workspace,
                               EventListener* started, EventListener* beforeStart,
                               bool closeWhenDone);
IObjectPane* fieldQueryWindow(IObjectQuery* query, int layout, bool closeWhenDone,
                              bool followLastRow, bool single);
IObjectPane* fieldDoitWindow(IObject* object, string const& buttonText, int layout,
                             string const& progressText, string const& question);

// The sprite icon of that number, or null when the sheets hold no image for
// it (a number beyond them). The native build has no sheets: null, with the
// number recorded as getSpriteIcon records it.
IIcon* fieldSpriteIcon(unsigned int number);
// The launcher's entries (the launcher's own functions): a top-level entry
// (icon may be null), an entry in a named group, a group's icon.
void fieldAddToLauncher(IWindowProducer* producer, string const& title, IIcon* icon,
                        unsigned int prio);
void fieldAddToLauncherGroup(IWindowProducer* producer, string const& group, string const& title,
                             unsigned int prio);
void fieldSetLauncherGroupIcon(string const& group, IIcon* icon);
// A window of pages chosen in its caption (count 0). The native stand-in
// records each page as "title;" in caption, its model object in value
// (the last page's) and the first-page requests in lines.
ISelectorWindow* fieldSelectorWindow(string const& title);
// A button at the end of the window's button bar (interface 3) that fires
// the listener; false when the window has none.
bool fieldWindowButton(IBase* window, string const& text, EventListener* listener);

// What the native stand-ins of the launcher and of window buttons heard, in
// call order; always empty in the program.
struct LauncherCall {
    // "entry", "group entry" or "group icon".
    string kind;
    string group;
    string title;
    IWindowProducer* producer;
    bool icon;
    unsigned int prio;
};
vector<LauncherCall> const& standInLauncherCalls();
void clearStandInLauncherCalls();
struct WindowButton {
    IBase* window;
    string text;
    Reference<EventListener> listener;
};
vector<WindowButton> const& standInWindowButtons();

// What a native stand-in was made with; its kind is the function's name.
struct StandIn {
    string kind;
    string caption;
    void* value;
    unsigned int offset;
    IConvertor* convertor;
    IEnum* names;
    unsigned int width;
    unsigned int lines;
    bool flag;
    IView* inner;
    // The running windows and questions: their texts joined by "|", their
    // switches as bits in call order, their listeners (held).
    string text;
    unsigned int options;
    EventListener* listener;
    EventListener* extra;
    // A pair's second half (held), as inner is its first.
    IView* second;
};
// The record of a stand-in made natively; null for anything else (and always
// in the program, which makes no stand-ins).
StandIn const* standInOf(IBase* made);
