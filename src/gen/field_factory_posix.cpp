// The native stand-ins of the generator's field factory: with no window
// system, every column, view and object window made records what it was
// asked for, so that the generator's choices can be checked under the
// sanitizers. A stand-in column still gives its row's text through the
// convertor; a stand-in window records the fields added to it.
#include "gen/field_factory.h"

#include "data/object.h"
#include "data/object_map.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "values/accessor.h"
#include "views/set_list_view.h"
#include "views/view.h"
#include "gen/layout_views.h"
#include "uik/enumeration.h"
#include "widgets/graph_model.h"
#include "objwin/object_grid.h"
#include "objwin/object_window.h"
#include "objwin/quiet_table_pane.h"
#include "objwin/table_pane.h"
#include "objwin/selector_window.h"
#include "uik/event.h"
#include "uik/flag.h"
#include "uik/sprite_icons.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "objwin/table_window.h"
#include "widgets/message_box.h"
#include "widgets/table_column.h"

namespace {

// The id through which a stand-in answers with its record.
unsigned int const STAND_IN_ID = 0x5374;

// Adds a reference only when given an object, so the record's optional pointers can be left null.
void hold(IBase* base) {
    if (base)
        base->addRef();
}

// The counterpart of hold: null is skipped, and every other pointer gives back one reference.
void drop(IBase* base) {
    if (base)
        base->release();
}

// Keeps the record and the references it names.
class Recorded : public virtual IBase {
public:
    explicit Recorded(StandIn const& made) : m_made(made) {
        hold(m_made.convertor);
        hold(m_made.names);
        hold(m_made.inner);
        hold(m_made.listener);
        hold(m_made.extra);
        hold(m_made.second);
    }
    ~Recorded() override {
        drop(m_made.convertor);
        drop(m_made.names);
        drop(m_made.inner);
        drop(m_made.listener);
        drop(m_made.extra);
        drop(m_made.second);
    }
    void* cast(unsigned int id) override { return id == STAND_IN_ID ? &m_made : nullptr; }
    // Gives the record for writing, so factories and subclasses can fill or update fields after
    // construction.
    StandIn& made() { return m_made; }

private:
    StandIn m_made;
};

// A form view that draws and edits nothing. It reports itself always active and valid and never
// changed, so the generator's checks pass through it.
class StandInView : public IView, public Recorded {
public:
    explicit StandInView(StandIn const& made) : Recorded(made) {}
    // Answers only the record id. The view's own id, like any other, gives null.
    void* cast(unsigned int id) override { return Recorded::cast(id); }
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}
};

// A table column whose only working part is its text. It reads the row's field through the
// recorded offset and the recorded convertor, and it never sorts or categorises rows.
class StandInColumn : public IColumn, public Recorded {
public:
    explicit StandInColumn(StandIn const& made) : Recorded(made) {}
    void* cast(unsigned int id) override { return Recorded::cast(id); }
    int paint(IDC*, IObject*, Rect const&, Color, string const&, bool) override { return 0; }
    IWindow* getTooltip(IBase*, IDC*, IObject*, Point const&, Rect const&) override {
        return nullptr;
    }
    bool isTailField() override { return false; }
    bool hasValue(IObject* row) override {
        // False for a null row and for a column made without a convertor, as the bar and wrap
        // columns are.
        return row && made().convertor && made().convertor->hasValue(field(row));
    }
    string toString(IObject* row) override {
        // An empty string when there is no row or no convertor. Otherwise the convertor formats
        // the bytes at the field's offset within the row.
        return row && made().convertor ? made().convertor->toString(field(row)) : string();
    }
    bool less(IObject*, IObject*) override { return false; }
    Notifier* getNotifier(IObject*) override { return nullptr; }
    unsigned int getCategory(IObject*) override { return NO_ROW_CATEGORY; }
    string getCategoryName(IObject*) override { return string(); }
    IFont* getFont(IObject*) override { return nullptr; }

private:
    // Descriptor objects keep their values at the slots' offsets from the
    // object itself.
    void const* field(IObject* row) {
        // For example, an offset of 12 points twelve bytes past the start of the row object.
        return reinterpret_cast<unsigned char const*>(row) + made().offset;
    }
};

// The form inside a stand-in window: records the names of the fields.
class StandInPane : public IObjectPane {
public:
    // The record belongs to the window that makes this pane, and the pane writes into it for as
    // long as both live.
    StandInPane(StandIn* record, IObject* object) : m_record(record), m_current(object) {}
    ~StandInPane() override {
        // Gives back the reference taken on each view in addView.
        for (IView* view : m_views)
            view->release();
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        // Holds each added view until the pane is destroyed.
        view->addRef();
        m_views.push_back(view);
        // A null name adds only the separator. Adding "a" and then a null name leaves "a;;".
        m_record->caption = m_record->caption + (name ? name : "") + ";";
    }
    void reload() override { ++m_record->lines; }
    // Nested objects' fields are added while their object is current.
    IObject* setObject(IObject* object) override {
        IObject* previous = m_current;
        // A null object keeps the current one. The call always returns the object that was current
        // before it.
        if (object)
            m_current = object;
        return previous;
    }

private:
    StandIn* m_record;
    vector<IView*> m_views;
    IObject* m_current;
};

// The window's record: layout in width, view-only in flag, embedded in
// offset; its fields as "name;" in caption and its reloads in lines.
class StandInWindow : public ObjectWindow {
public:
    // The pane is given the address of this window's own record, so its field names and reload
    // counts land in the same record that cast hands out.
    StandInWindow(StandIn const& made, IObject* object)
        : ObjectWindow(new StandInPane(&m_made, object)), m_made(made) {}
    void* cast(unsigned int id) override {
        if (id == STAND_IN_ID)
            return &m_made;
        return id == ObjectWindow::ID || id == IObjectPane::ID ? this : nullptr;
    }
    // The selector row: recorded as "title:" name "=" text ";" among the
    // fields.
    void setTitleView(char const* name, IView* view, string const& title) override {
        // The window takes the view only for the call and keeps no reference to it.
        view->addRef();
        view->release();
        // With name "sel" and title "All", this appends "title:sel=All;".
        m_made.caption = m_made.caption + "title:" + (name ? name : "") + "=" + title + ";";
    }
    void addStatusText(void*) override {}
    void addBottom(IWindow*) override {}
    void press(unsigned int) override {}

private:
    StandIn m_made;
};

// A table window with no window behind it: records what the generator
// asks of its pane.
class StandInTableWindow : public ITableWindow {
public:
    explicit StandInTableWindow(StandIn const& made) : m_made(made) {}
    void* cast(unsigned int id) override {
        if (id == STAND_IN_ID)
            return &m_made;
        // The window is its own pane: it answers both the window and the pane id with itself, and
        // getPane returns this.
        if (id == ITableWindow::ID)
            return static_cast<ITableWindow*>(this);
        return id == ITablePane::ID ? static_cast<ITablePane*>(this) : nullptr;
    }
    // The pane takes the column and the filter factory over, as the table
    // does.
    void addColumn(IColumn* column, string const& title, unsigned int, string const&, bool,
                   IFilterFactory* filterFactory) override {
        // Neither the column nor the filter factory outlives the call. Only the title is kept, so
        // columns "Name" and "Size" leave "Name;Size;".
        Reference<IColumn> takeColumn(column);
        Reference<IFilterFactory> takeFilter(filterFactory);
        m_made.caption = m_made.caption + title + ";";
    }
    void addFilter(string const&, IFilterFactory* filterFactory) override {
        // The filter factory is taken for the call and not kept, and nothing is recorded.
        Reference<IFilterFactory> take(filterFactory);
    }
    void setColumnVisible(int, bool) override {}
    void setColumnVisible(string const&, bool) override {}
    void setFilter(ITableFilter*, IEnum*) override {}
    void setFilter(bool (*)(IObject*, IEnum*, unsigned int const*),
                   void (*)(IObject*, IEnum*, unsigned int const*), IEnum*) override {}
    void addToTopBar(IWindow*) override {}
    void setMargins(Insets const&) override {}
    // The map is stored uncounted in value, and getContainer casts it back.
    void setContainer(IGenericMap* map) override { m_made.value = map; }
    void addSource(IBase*) override {}
    void setSelector(IMapFamily*, IEnum*) override {}
    void addLinkedSource(IMapFamily*) override {}
    IGenericMap* getContainer() override { return static_cast<IGenericMap*>(m_made.value); }
    IWindow* getTable() override { return nullptr; }
    // setTreeMode records in flag, and each freeze button adds one to lines.
    void setTreeMode(bool on) override { m_made.flag = on; }
    void addFreezeButton() override { ++m_made.lines; }
    void setToolbar(IToolbar*) override {}
    int addMenuItem(string const&, EventListener*, bool) override { return -1; }
    void setMenuItemEnabled(int, bool) override {}
    void addStatusField(IObject*, member const&, IConvertor*, bool, unsigned int) override {}
    void setCopyHooks(ICopyHooks*) override {}
    void setPasteHooks(IPasteHooks*) override {}
    void load(IMessage*) override {}
    void save(IMessage*, unsigned int) override {}
    // Each tab as "title|" in text.
    void addTab(string const& title) override { m_made.text = m_made.text + title + "|"; }
    void addTabPage(string const&, IBase*) override {}
    ITablePane* getPane() override { return this; }

private:
    StandIn m_made;
};

// The pane face of a running window (setup, action, query, doit): records
// its fields as "name;" in caption, each switch of the current object as
// "@;" among them, and its reloads in lines.
class StandInFormPane : public IObjectPane, public Recorded {
public:
    // The current object starts null. The listener and extra pointers of the record are held by
    // Recorded.
    explicit StandInFormPane(StandIn const& made) : Recorded(made), m_current(nullptr) {}
    ~StandInFormPane() override {
        for (IView* view : m_views)
            view->release();
    }
    void* cast(unsigned int id) override {
        // Answers the pane id with itself and the record id with the record. Every other id gives
        // null.
        return id == IObjectPane::ID ? static_cast<IObjectPane*>(this) : Recorded::cast(id);
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        view->addRef();
        m_views.push_back(view);
        made().caption = made().caption + (name ? name : "") + ";";
    }
    IObject* setObject(IObject* object) override {
        IObject* previous = m_current;
        // Unlike the window's pane, a null object also replaces the current one.
        m_current = object;
        // Each call appends the marker, even a call with null. Fields a, then a switch, then b,
        // leave "a;@;b;".
        made().caption = made().caption + "@;";
        return previous;
    }
    void reload() override { ++made().lines; }

private:
    vector<IView*> m_views;
    IObject* m_current;
};

// Every member but kind starts empty, null, zero or false. Each factory then sets only the members
// it records.
StandIn record(char const* kind) {
    StandIn made = {string(kind), string(), nullptr,  0, nullptr, nullptr, 0,      0,
                    false,        nullptr,  string(), 0, nullptr, nullptr, nullptr};
    return made;
}

// The field's offset is kept so the column can find the value inside each row, and the alignment
// is kept in flag.
IColumn* column(char const* kind, member const& field, IConvertor* convertor, bool left) {
    StandIn made = record(kind);
    made.offset = field.offset;
    made.convertor = convertor;
    made.flag = left;
    return new StandInColumn(made);
}

// Shared by the plain text, number, string, password, check box and address views, which differ
// only in kind and in the width and lines they pass.
IView* view(char const* kind, string const& caption, void* value, IConvertor* convertor,
            unsigned int width, unsigned int lines) {
    StandIn made = record(kind);
    made.caption = caption;
    made.value = value;
    made.convertor = convertor;
    made.width = width;
    made.lines = lines;
    return new StandInView(made);
}

} // namespace

IColumn* fieldTextColumn(member const& field, IConvertor* convertor, bool leftAligned) {
    return column("fieldTextColumn", field, convertor, leftAligned);
}

IColumn* fieldOptionalTextColumn(member const& field, IConvertor* convertor, bool leftAligned) {
    return column("fieldOptionalTextColumn", field, convertor, leftAligned);
}

IView* fieldTextBoxView(string const& caption, void* value, IConvertor* convertor,
                        unsigned int width, unsigned int lines) {
    return view("fieldTextBoxView", caption, value, convertor, width, lines);
}

IView* fieldTextSlotBoxView(string const& caption, void* value, IConvertor* convertor,
                            unsigned int width) {
    return view("fieldTextSlotBoxView", caption, value, convertor, width, 0);
}

IView* fieldComboView(string const& caption, void* value, IConvertor* convertor, IEnum* names,
                      bool sorted, unsigned int width, bool followEnum, bool publishes) {
    // Each kind gives the record's members its own meaning. Here width is the width, flag is the
    // sort choice and lines packs the two booleans.
    StandIn made = record("fieldComboView");
    made.caption = caption;
    made.value = value;
    made.convertor = convertor;
    made.names = names;
    made.width = width;
    // followEnum gives bit 1 and publishes gives bit 2. Both set give 3, and only publishes gives
    // 2.
    made.lines = (followEnum ? 1 : 0) | (publishes ? 2 : 0);
    made.flag = sorted;
    return new StandInView(made);
}

IView* fieldTextView(string const& caption, void* value, IConvertor* convertor, unsigned int width,
                     unsigned int lines) {
    return view("fieldTextView", caption, value, convertor, width, lines);
}

IView* fieldNumberView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width) {
    return view("fieldNumberView", caption, value, convertor, width, 1);
}

IView* optionalFieldView(string const& caption, void* value, IConvertor* convertor, IView* inner) {
    StandIn made = record("optionalFieldView");
    made.caption = caption;
    made.value = value;
    made.convertor = convertor;
    made.inner = inner;
    return new StandInView(made);
}

IView* fieldNumBarView(string const& caption, void* value, IConvertor* convertor, bool checkValue,
                       unsigned int width, int offset, int, vector<unsigned int> const&,
                       vector<string> const&, vector<Color> const&) {
    // The record is reached through cast after the view is built. Writing through it changes the
    // view's own copy.
    IView* made = view("fieldNumBarView", caption, value, convertor, width, 0);
    StandIn* record = static_cast<StandIn*>(made->cast(STAND_IN_ID));
    record->flag = checkValue;
    // The signed offset is stored unsigned, so -1 becomes the largest unsigned int.
    record->offset = static_cast<unsigned int>(offset);
    return made;
}

IView* fieldHyperlinkView(string const& caption, unsigned int* value, IEnum* names) {
    StandIn made = record("fieldHyperlinkView");
    made.caption = caption;
    made.value = value;
    made.names = names;
    return new StandInView(made);
}

// Made without a convertor, so its text is always empty. Only divisor and maximum are recorded,
// and the third argument is not used.
IColumn* fieldBarColumn(member const& field, unsigned int divisor, int, int maximum) {
    // The alignment is recorded as false.
    IColumn* made = column("fieldBarColumn", field, nullptr, false);
    StandIn* record = static_cast<StandIn*>(made->cast(STAND_IN_ID));
    record->lines = divisor;
    record->width = static_cast<unsigned int>(maximum);
    return made;
}

IView* fieldStringView(string const& caption, void* value, IConvertor* convertor,
                       unsigned int width, unsigned int) {
    // The last argument is not recorded.
    return view("fieldStringView", caption, value, convertor, width, 0);
}

IView* fieldPasswordView(string const& caption, string* value, IConvertor* convertor) {
    return view("fieldPasswordView", caption, value, convertor, 0, 0);
}

IView* fieldPasswordEditView(string const& caption, string* value, IConvertor* convertor,
                             bool readOnly) {
    IView* made = view("fieldPasswordEditView", caption, value, convertor, 0, 0);
    // The read-only choice is written into the view's record after construction, as in the other
    // views that take one.
    static_cast<StandIn*>(made->cast(STAND_IN_ID))->flag = readOnly;
    return made;
}

IView* fieldTextEditView(string const& caption, string* value) {
    return view("fieldTextEditView", caption, value, nullptr, 0, 0);
}

IColumn* fieldPasswordColumn(member const& field, IConvertor* convertor) {
    return column("fieldPasswordColumn", field, convertor, true);
}

IView* fieldLabelView(string const& caption, string* value, bool readOnly) {
    IView* made = view("fieldLabelView", caption, value, nullptr, 0, 0);
    static_cast<StandIn*>(made->cast(STAND_IN_ID))->flag = readOnly;
    return made;
}

IView* fieldRadioView(string const& caption, unsigned int* value, IEnum* names, bool framed) {
    StandIn made = record("fieldRadioView");
    made.caption = caption;
    made.value = value;
    made.names = names;
    made.flag = framed;
    return new StandInView(made);
}

IView* fieldEnumView(string const& caption, unsigned int* value, IEnum* names, bool sorted,
                     bool strict) {
    StandIn made = record("fieldEnumView");
    made.caption = caption;
    made.value = value;
    made.names = names;
    made.flag = sorted;
    // A strict enum view records 1 in lines, and any other records 0.
    made.lines = strict ? 1 : 0;
    return new StandInView(made);
}

IView* fieldSmallSetView(string const& caption, NumberPair* value, IEnum* names,
                         unsigned int columns, bool alignColumns) {
    StandIn made = record("fieldSmallSetView");
    made.caption = caption;
    made.value = value;
    made.names = names;
    // For this view, width is the number of columns and flag is the column alignment.
    made.width = columns;
    made.flag = alignColumns;
    return new StandInView(made);
}

namespace {

// What both list views record: the limits, the hide flag and, asked of the
// element factory as the list asks it, the first element's view.
StandIn listStandIn(char const* kind, string const& caption, void* value, IAccessor* accessor,
                    IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                    bool hideWhenEmpty) {
    // The accessor is taken and given back at once. It is not stored in the record.
    hold(accessor);
    drop(accessor);
    StandIn made = record(kind);
    made.caption = caption;
    made.value = value;
    // width holds the least count and lines the greatest.
    made.width = minCount;
    made.lines = maxCount;
    made.flag = hideWhenEmpty;
    if (items) {
        // The factory is held while it is asked. Its value buffer is passed in, and the view it
        // creates becomes the record's inner view, which Recorded then holds.
        items->addRef();
        made.inner = items->createItemView(items->valueBuffer());
        items->release();
    }
    return made;
}

} // namespace

IView* fieldSetListView(string const& caption, void* value, IAccessor* accessor,
                        IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                        bool hideWhenEmpty) {
    return new StandInView(listStandIn("fieldSetListView", caption, value, accessor, items,
                                       minCount, maxCount, hideWhenEmpty));
}

// Records the limits as the set list does, the default convertor as its
// convertor and, in offset, 1 when the list has a default byte.
IView* fieldMultiListView(string const& caption, void* value, IAccessor* accessor,
                          IItemViewFactory* items, unsigned int minCount, unsigned int maxCount,
                          bool hideWhenEmpty, unsigned char* defaultState,
                          IConvertor* defaultConvertor) {
    // Both list views share the common record. This one then adds the default convertor, which
    // Recorded will hold.
    StandIn made = listStandIn("fieldMultiListView", caption, value, accessor, items, minCount,
                               maxCount, hideWhenEmpty);
    made.convertor = defaultConvertor;
    made.offset = defaultState ? 1 : 0;
    return new StandInView(made);
}

IView* fieldIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor) {
    return view("fieldIPAddressView", caption, value, convertor, 0, 0);
}

IView* optionalIPAddressView(string const& caption, unsigned int* value, IConvertor* convertor) {
    return view("optionalIPAddressView", caption, value, convertor, 0, 0);
}

// A pair records and holds both halves.
IView* fieldPairView(string const& caption, IView* first, IView* second, string const& separator) {
    StandIn made = record("fieldPairView");
    // The caption and the separator are joined with "|", so "Range" with " to " becomes "Range| to
    // ".
    made.caption = caption + "|" + separator;
    // Both halves are held by the record through inner and second.
    made.inner = first;
    made.second = second;
    return new StandInView(made);
}

IView* fieldFlowPairView(string const& caption, IView* first, IView* second,
                         string const& separator, bool leftAligned) {
    // Records the same as the plain pair, with the alignment in flag.
    StandIn made = record("fieldFlowPairView");
    made.caption = caption + "|" + separator;
    made.inner = first;
    made.flag = leftAligned;
    made.second = second;
    return new StandInView(made);
}

namespace {

// A flag with its letter, name, colour and band; it draws nothing.
class StandInFlag : public IFlag {
public:
    StandInFlag(char letter, string const& name, Color const& colour, int band)
        : m_letter(letter), m_name(name), m_colour(colour), m_band(band) {}
    int draw(IDC*, Rect const&) override { return 0; }
    string getDescription() override { return m_name; }
    Color getColor() override { return m_colour; }
    // A zero letter gives empty text, and any other letter gives a one-character string.
    string getText() override { return m_letter ? string(1, m_letter) : string(); }
    int getValue() override { return m_band; }

private:
    char m_letter;
    string m_name;
    Color m_colour;
    int m_band;
};

// A column over other columns: its text is made of theirs. The conditional
// one shows the inner text where the state byte is not 0 (and records the
// state's offset); the joined one the two texts with the separator.
class StandInWrapColumn : public StandInColumn {
public:
    StandInWrapColumn(StandIn const& made, IColumn* first, IColumn* second)
        : StandInColumn(made), m_first(first), m_second(second) {}
    string toString(IObject* row) override {
        if (!m_second) {
            // The conditional form reads the state byte at the recorded offset within the row.
            unsigned char state = reinterpret_cast<unsigned char const*>(row)[made().offset];
            // A state byte of 0 hides the inner column's text.
            return state ? m_first->toString(row) : string();
        }
        // The joined form leaves out the separator when either side is empty. For example, "1" and
        // "" give "1", and "1" and "2" with ", " give "1, 2".
        string a = m_first->toString(row), b = m_second->toString(row);
        return a.empty() ? b : b.empty() ? a : a + made().caption + b;
    }

private:
    Reference<IColumn> m_first;
    Reference<IColumn> m_second;
};

// Every gap recorded by fieldButtonGap, in call order. standInButtonGaps reads it.
vector<unsigned int> buttonGaps;

} // namespace

// The band given here is what getValue later returns.
IFlag* fieldFlag(char letter, string const& name, Color const& colour, int band) {
    return new StandInFlag(letter, name, colour, band);
}

IView* fieldCheckBoxView(string const& caption, unsigned char* value, bool readOnly) {
    IView* made = view("fieldCheckBoxView", caption, value, nullptr, 0, 0);
    static_cast<StandIn*>(made->cast(STAND_IN_ID))->flag = readOnly;
    return made;
}

IView* fieldNotToggleView(unsigned char* negation, IView* inner) {
    StandIn made = record("fieldNotToggleView");
    made.value = negation;
    made.inner = inner;
    return new StandInView(made);
}

IView* fieldNotToggleViewNoText(string const& caption, unsigned char* negation) {
    return view("fieldNotToggleViewNoText", caption, negation, nullptr, 0, 0);
}

IView* fieldOptionalTextBoxView(string const& caption, unsigned char const* presence, void* value,
                                IConvertor* convertor) {
    IView* made = view("fieldOptionalTextBoxView", caption, value, convertor, 0, 0);
    StandIn* r = static_cast<StandIn*>(made->cast(STAND_IN_ID));
    // The offset is the distance from the presence byte to the value. For example, a presence byte
    // 8 bytes before the value records 8.
    r->offset = static_cast<unsigned int>(static_cast<unsigned char const*>(value) - presence);
    return made;
}

// The presence byte's distance before the value is not known here: the
// value records the presence byte.
IView* fieldOptionalValueView(unsigned char* presence, string const& caption, IView* inner,
                              string const& postfix, IConvertor* defaults) {
    StandIn made = record("fieldOptionalValueView");
    made.caption = caption + "|" + postfix;
    made.value = presence;
    made.inner = inner;
    made.convertor = defaults;
    return new StandInView(made);
}

IColumn* fieldConditionalColumn(member const& state, IColumn* inner) {
    StandIn made = record("fieldConditionalColumn");
    // The state member's offset is kept so the wrapper can read the state byte in each row.
    made.offset = state.offset;
    return new StandInWrapColumn(made, inner, nullptr);
}

IColumn* fieldJoinedColumn(IColumn* first, IColumn* second, string const& separator) {
    StandIn made = record("fieldJoinedColumn");
    // The separator goes in caption, where the joined wrapper reads it between the two texts.
    made.caption = separator;
    return new StandInWrapColumn(made, first, second);
}

IView* fieldPacketView(string const& caption, void* value, IConvertor* convertor) {
    // Width and lines are fixed here, whatever the caller's other choices.
    return view("fieldPacketView", caption, value, convertor, 76, 20);
}

bool fieldButtonGap(IBase* pane, unsigned int size) {
    // Only a pane that answers the toolbar id gets a gap. For a null pane or any other pane the
    // call records nothing and returns false.
    if (!pane || !pane->cast(IToolbar::ID))
        return false;
    buttonGaps.push_back(size);
    return true;
}

vector<unsigned int> const& standInButtonGaps() {
    return buttonGaps;
}

namespace {

// A graph stand-in: runs the feed on each reload (so that tests see the
// samples the slot adds) and counts its reloads in lines and its show
// count (from 1) in offset.
class StandInGraphView : public StandInView {
public:
    StandInGraphView(StandIn const& made, IGraphModel* model, EventListener* feed)
        : StandInView(made), m_model(model), m_feed(feed) {}
    // Each reload first counts itself and then lets the feed listener run with this view as the
    // event.
    void reload() override {
        ++made().lines;
        if (m_feed)
            m_feed->onEvent(this);
    }
    // show and hide move the count in offset, which starts at 1 when the graph is made.
    void show() override { ++made().offset; }
    void hide() override { --made().offset; }

private:
    Reference<IGraphModel> m_model;
    Reference<EventListener> m_feed;
};

// A graph box stand-in: forwards reload, show and hide to its graphs.
class StandInGraphBoxView : public StandInView {
public:
    StandInGraphBoxView(StandIn const& made, vector<IView*> const& graphs) : StandInView(made) {
        // Each graph is kept in a Reference so the box holds it while it forwards calls.
        for (IView* graph : graphs)
            m_graphs.push_back(Reference<IView>(graph));
    }
    void reload() override {
        // The box counts its own reload before passing it on to each graph, in order.
        ++made().lines;
        for (Reference<IView>& graph : m_graphs)
            graph->reload();
    }
    void show() override {
        ++made().offset;
        for (Reference<IView>& graph : m_graphs)
            graph->show();
    }
    void hide() override {
        --made().offset;
        for (Reference<IView>& graph : m_graphs)
            graph->hide();
    }

private:
    vector<Reference<IView>> m_graphs;
};

string colourText(Color const& colour) {
    static char const digits[] = "0123456789abcdef";
    // Packs the three channels into 24 bits. Six hex digits are then taken, four bits at a time,
    // from the top down. For example, red 255, green 128 and blue 0 give 0xFF8000, which becomes
    // "#ff8000".
    unsigned int value = (static_cast<unsigned int>(colour.red()) << 16) |
                         (static_cast<unsigned int>(colour.green()) << 8) | colour.blue();
    string text("#");
    for (int shift = 20; shift >= 0; shift -= 4)
        text = text + string(1, digits[(value >> shift) & 0xF]);
    return text;
}

} // namespace

// The graph records its legend as "label colour;" in caption and the number
// of curves in width.
IView* fieldGraphView(IGraphModel* model, EventListener* feed, vector<string> const& labels,
                      vector<Color> const& colours) {
    StandIn made = record("fieldGraphView");
    // Each label is read with the colour at the same index, so there must be at least as many
    // colours as labels. "cpu" in pure red appends "cpu#ff0000;", with no space before the colour.
    for (unsigned int i = 0; i < labels.size(); ++i)
        made.caption = made.caption + labels[i] + colourText(colours[i]) + ";";
    made.width = labels.size();
    made.value = model;
    // The show count starts at 1.
    made.offset = 1;
    return new StandInGraphView(made, model, feed);
}

// The box records its number of graphs in width and its first graph as inner.
IView* fieldGraphBoxView(vector<IView*> const& graphs) {
    StandIn made = record("fieldGraphBoxView");
    made.width = graphs.size();
    // An empty box records no inner view.
    made.inner = graphs.empty() ? nullptr : graphs[0];
    made.offset = 1;
    return new StandInGraphBoxView(made, graphs);
}

// The colour bar records the maximum in width, the level count in lines and
// its offset and levels with their colours as "offset;level colour;..." in
// caption.
IColumn* fieldColorBarColumn(member const& field, int offset, int maximum, int const* levels,
                             Color const* colours, unsigned int count) {
    IColumn* made = column("fieldColorBarColumn", field, nullptr, false);
    StandIn* record = static_cast<StandIn*>(made->cast(STAND_IN_ID));
    record->width = static_cast<unsigned int>(maximum);
    record->lines = count;
    // The offset is written first. Offset 0 and two levels, 50 in red and 90 in green, give
    // "0;50#ff0000;90#00ff00;".
    record->caption = toString(offset) + ";";
    // There must be at least count levels and count colours.
    for (unsigned int i = 0; i < count; ++i)
        record->caption = record->caption + toString(levels[i]) + colourText(colours[i]) + ";";
    return made;
}

namespace {

// An object grid that records what is placed in it and keeps the views.
class StandInGrid : public ObjectGrid, public Recorded {
public:
    explicit StandInGrid(StandIn const& made) : Recorded(made) {}
    void* cast(unsigned int id) override { return Recorded::cast(id); }
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    // reload and save are passed on to each placed view, in placement order.
    void reload() override {
        for (Reference<IView>& view : views)
            view->reload();
    }
    void save() override {
        for (Reference<IView>& view : views)
            view->save();
    }
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}
    // Each move to the next cell appends ">;" to text, among the placed views.
    void nextCell() override { made().text = made().text + ">;"; }
    void addView(IView* view, string const& postfix) override {
        Reference<IView> hold(view);
        // A null view is ignored.
        if (!view)
            return;
        views.push_back(Reference<IView>(view));
        StandIn const* inner = standInOf(view);
        made().text = made().text + (inner ? inner->caption : string()) + "|" + postfix + ";";
    }
    void addView(IView* view, ConditionGroup*, string const& postfix) override {
        // The condition group is dropped. The view is placed as if it had none.
        addView(view, postfix);
    }
    vector<Reference<IView>> views;
};

// A form's table pane with a selection the tests set.
class StandInFormTable : public QuietTablePane, public Recorded {
public:
    explicit StandInFormTable(StandIn const& made) : Recorded(made) {}
    void* cast(unsigned int id) override {
        return id == ITablePane::ID ? static_cast<ITablePane*>(this) : Recorded::cast(id);
    }
    void addColumn(IColumn* column, string const& title, unsigned int, string const&, bool,
                   IFilterFactory*) override {
        // Only the title is recorded, and the column is not kept past the call.
        Reference<IColumn> hold(column);
        made().caption = made().caption + title + ";";
    }
    void setContainer(IGenericMap* map) override {
        // Unlike the table window, the form table holds the map and also records it in value.
        m_container = map;
        made().value = map;
    }
    IGenericMap* getContainer() override { return m_container.get(); }

    // Set by selectInStandInTable and showStandInTable, and read by fieldSelectedKeys and
    // fieldTableShown.
    vector<unsigned int> selected;
    bool shown = true;

private:
    Reference<IGenericMap> m_container;
};

} // namespace

ObjectGrid* fieldObjectGrid(IObject* object, string const& title, unsigned int columns) {
    StandIn made = record("fieldObjectGrid");
    made.caption = title;
    made.value = object;
    made.width = columns;
    return new StandInGrid(made);
}

IView* standInGridView(IView* grid, unsigned int place) {
    StandIn const* made = standInOf(grid);
    if (!made || made->kind != "fieldObjectGrid")
        return nullptr;
    // The kind check above makes this cast valid. Only fieldObjectGrid makes records of that kind,
    // and it always makes a StandInGrid.
    StandInGrid* stand = static_cast<StandInGrid*>(static_cast<ObjectGrid*>(grid));
    // A place past the last placed view gives null.
    return place < stand->views.size() ? stand->views[place].get() : nullptr;
}

ITablePane* fieldFormTablePane(EventListener* selection, EventListener* shown) {
    StandIn made = record("fieldFormTablePane");
    // The selection listener is kept in listener and the shown listener in extra. Both are held by
    // the record.
    made.listener = selection;
    made.extra = shown;
    return new StandInFormTable(made);
}

void fieldSelectedKeys(ITablePane* pane, vector<unsigned int>& keys) {
    // Cleared first, so a pane that is not a form table yields no keys.
    keys.clear();
    StandIn const* made = standInOf(pane);
    if (made && made->kind == "fieldFormTablePane")
        keys = static_cast<StandInFormTable*>(pane)->selected;
}

bool fieldTableShown(ITablePane* pane) {
    StandIn const* made = standInOf(pane);
    return made && made->kind == "fieldFormTablePane" &&
           static_cast<StandInFormTable*>(pane)->shown;
}

IWindow* fieldTablePaneWindow(ITablePane*) {
    return nullptr;
}

IWindow* fieldFramedTablePane(string const&, ITablePane*) {
    return nullptr;
}

void fieldShowWindow(IWindow*, bool) {}

bool fieldWatchDestroy(IWindow*, EventListener*) {
    return false;
}

bool selectInStandInTable(IBase* pane, vector<unsigned int> const& keys) {
    StandIn const* made = standInOf(pane);
    if (!made || made->kind != "fieldFormTablePane")
        return false;
    StandInFormTable* table =
        static_cast<StandInFormTable*>(static_cast<ITablePane*>(pane->cast(ITablePane::ID)));
    table->selected = keys;
    // The keys are stored before the listener runs, so a listener that asks fieldSelectedKeys sees
    // the new selection. The event it gets is null.
    Reference<EventListener> listener(made->listener);
    if (listener)
        listener->onEvent(nullptr);
    return true;
}

bool showStandInTable(IBase* pane, bool shown) {
    StandIn const* made = standInOf(pane);
    if (!made || made->kind != "fieldFormTablePane")
        return false;
    StandInFormTable* table =
        static_cast<StandInFormTable*>(static_cast<ITablePane*>(pane->cast(ITablePane::ID)));
    // The new state is stored before the shown listener is told, with a null event.
    table->shown = shown;
    Reference<EventListener> listener(made->extra);
    if (listener)
        listener->onEvent(nullptr);
    return true;
}

ObjectWindow* fieldObjectWindow(IObject* object, int layout, bool viewOnly, bool embedded) {
    StandIn made = record("fieldObjectWindow");
    // The signed layout is stored unsigned in width.
    made.width = static_cast<unsigned int>(layout);
    made.flag = viewOnly;
    made.offset = embedded ? 1 : 0;
    return new StandInWindow(made, object);
}

namespace {

// A layout row: flag records whether it is shown, lines its show count;
// isActive answers active.
class StandInRowView : public ShownCountView, public Recorded {
public:
    StandInRowView(StandIn const& made, bool active, bool counts)
        : Recorded(made), m_active(active), m_counts(counts) {
        // A row starts shown, with a show count of 1, before any show or hide call.
        this->made().flag = true;
        this->made().lines = 1;
    }
    void* cast(unsigned int id) override { return Recorded::cast(id); }
    bool isActive() override { return m_active; }
    void show() override {
        // Rows made without counting leave the base count alone, so lines keeps whatever
        // shownCount already gives.
        if (m_counts)
            ShownCountView::show();
        made().lines = static_cast<unsigned int>(shownCount());
    }
    void hide() override {
        if (m_counts)
            ShownCountView::hide();
        made().lines = static_cast<unsigned int>(shownCount());
    }

protected:
    // The base class reports shown changes through this hook, and the hook records them in flag.
    void setShown(bool shown) override { made().flag = shown; }

private:
    bool m_active;
    bool m_counts;
};

IView* rowView(char const* kind, string const& caption, bool active, bool counts) {
    StandIn made = record(kind);
    made.caption = caption;
    return new StandInRowView(made, active, counts);
}

// The questions asked and not yet answered, oldest first.
struct Question {
    string title;
    string text;
    Reference<EventListener> listener;
};
// A function-local static, so the queue is built on first use.
vector<Question>& questions() {
    static vector<Question> waiting;
    return waiting;
}

} // namespace

IView* fieldSeparatorView() {
    // A separator answers isActive with false. Headings, tab pages, cell headers and toolbars
    // answer true.
    return rowView("fieldSeparatorView", string(), false, true);
}

IView* fieldHeadingView(string const& title) {
    return rowView("fieldHeadingView", title, true, true);
}

IView* fieldTabPageView(IBase* form, string const& title) {
    // Only a form that answers the tabbed-pane id gets a tab page row. Any other form gives null.
    return form && form->cast(ITabbedPane::ID) ? rowView("fieldTabPageView", title, true, true)
                                               : nullptr;
}

IView* fieldCellHeaderView(string const& title) {
    return rowView("fieldCellHeaderView", title, true, true);
}

IView* fieldFixedLabelView(string const& text) {
    // The only row made without counting, so its shows and hides leave the base count as it was.
    return rowView("fieldFixedLabelView", text, false, false);
}

IToolbar* fieldToolbar() {
    return nullptr;
}

IView* fieldToolbarView(IToolbar*) {
    return rowView("fieldToolbarView", string(), true, true);
}

ITableWindow* fieldTableWindow(string const& title, bool tabbed) {
    StandIn made = record("fieldTableWindow");
    // The title is added to the kind, so "Jobs" gives the kind "fieldTableWindow:Jobs".
    made.kind = made.kind + ":" + title;
    made.offset = tabbed ? 1 : 0;
    return new StandInTableWindow(made);
}

void fieldQuestionBox(string const& title, string const& text, EventListener* listener) {
    Question question;
    question.title = title;
    question.text = text;
    // The listener is held in the queue until the question is answered.
    question.listener = listener;
    questions().push_back(question);
}

void fieldDestroyTopWindow(IWindow*) {}

bool answerStandInQuestion(bool yes, string* title, string* text) {
    if (questions().empty())
        return false;
    // The question is copied out before it is erased. Its listener therefore stays held while it
    // is told the answer.
    Question question = questions()[0];
    questions().erase(questions().begin(), questions().begin() + 1);
    if (title)
        *title = question.title;
    if (text)
        *text = question.text;
    // Yes is sent as 1 and no as 0. With two questions waiting, the first answer goes to the older
    // one.
    Reference<MessageBoxEvent> answer(new MessageBoxEvent(yes ? 1 : 0));
    if (question.listener)
        question.listener->onEvent(answer.get());
    return true;
}

IObjectPane* fieldSetupWindow(ISetupManager* manager) {
    StandIn made = record("fieldSetupWindow");
    made.value = manager;
    return new StandInFormPane(made);
}

IObjectPane* fieldActionWindow(IObjectAction* action, int layout, bool workspace,
                               EventListener* started, EventListener* beforeStart,
                               bool closeWhenDone) {
    StandIn made = record("fieldActionWindow");
    made.value = action;
    made.width = static_cast<unsigned int>(layout);
    // workspace gives bit 1 and closeWhenDone gives bit 2.
    made.options = (workspace ? 1u : 0u) | (closeWhenDone ? 2u : 0u);
    made.listener = started;
    made.extra = beforeStart;
    return new StandInFormPane(made);
}

IObjectPane* fieldQueryWindow(IObjectQuery* query, int layout, bool closeWhenDone,
                              bool followLastRow, bool single) {
    StandIn made = record("fieldQueryWindow");
    made.value = query;
    made.width = static_cast<unsigned int>(layout);
    // closeWhenDone gives 1, followLastRow gives 2 and single gives 4. Closing and single together
    // give 5.
    made.options = (closeWhenDone ? 1u : 0u) | (followLastRow ? 2u : 0u) | (single ? 4u : 0u);
    return new StandInFormPane(made);
}

IObjectPane* fieldDoitWindow(IObject* object, string const& buttonText, int layout,
                             string const& progressText, string const& question) {
    StandIn made = record("fieldDoitWindow");
    made.value = object;
    made.width = static_cast<unsigned int>(layout);
    // Button "Run", progress "Working" and question "Sure?" give "Run|Working|Sure?".
    made.text = buttonText + "|" + progressText + "|" + question;
    return new StandInFormPane(made);
}

StandIn const* standInOf(IBase* made) {
    // Null for null, and null for any object whose cast does not answer STAND_IN_ID.
    return made ? static_cast<StandIn const*>(made->cast(STAND_IN_ID)) : nullptr;
}

namespace {

vector<LauncherCall>& launcherCalls() {
    static vector<LauncherCall> calls;
    return calls;
}

void recordLauncher(char const* kind, string const& group, string const& title,
                    IWindowProducer* producer, IIcon* icon, unsigned int prio) {
    // Only whether an icon was given is recorded, not the icon itself.
    LauncherCall call = {string(kind), group, title, producer, icon != nullptr, prio};
    launcherCalls().push_back(call);
}

vector<WindowButton>& windowButtons() {
    static vector<WindowButton> buttons;
    return buttons;
}

// A selector window with no window behind it: records its pages.
class StandInSelectorWindow : public ISelectorWindow {
public:
    explicit StandInSelectorWindow(StandIn const& made) : m_made(made) {}
    ~StandInSelectorWindow() override {
        for (IBase* page : m_pages)
            page->release();
    }
    void* cast(unsigned int id) override {
        if (id == STAND_IN_ID)
            return &m_made;
        return IEnum::cast(id);
    }
    void getValues(vector<unsigned int>& values) override {
        // The values are the page indexes 0 to n-1. They are appended to what the caller passes,
        // without clearing it first.
        for (unsigned int i = 0; i < m_pages.size(); ++i)
            values.push_back(i);
    }
    // True for any index of an added page. The name out-parameter is not written.
    bool getName(unsigned int value, string*) override { return value < m_pages.size(); }
    void addPage(string const& title, IBase* page, IObject* object) override {
        // A null page is ignored and leaves no title.
        if (!page)
            return;
        page->addRef();
        m_pages.push_back(page);
        m_made.caption = m_made.caption + title + ";";
        // value keeps only the object of the most recently added page.
        m_made.value = object;
    }
    void choosePage() override {}
    void showFirstPage() override { ++m_made.lines; }

private:
    StandIn m_made;
    vector<IBase*> m_pages;
};

} // namespace

IIcon* fieldSpriteIcon(unsigned int number) {
    return getSpriteIcon(static_cast<int>(number));
}

void fieldAddToLauncher(IWindowProducer* producer, string const& title, IIcon* icon,
                        unsigned int prio) {
    // A plain entry has no group. A group entry never has an icon, and a group icon has neither
    // title nor producer.
    recordLauncher("entry", string(), title, producer, icon, prio);
}

void fieldAddToLauncherGroup(IWindowProducer* producer, string const& group, string const& title,
                             unsigned int prio) {
    recordLauncher("group entry", group, title, producer, nullptr, prio);
}

void fieldSetLauncherGroupIcon(string const& group, IIcon* icon) {
    recordLauncher("group icon", group, string(), nullptr, icon, 0);
}

vector<LauncherCall> const& standInLauncherCalls() {
    return launcherCalls();
}

void clearStandInLauncherCalls() {
    // Empties the shared list, so later checks see only calls made after this one.
    launcherCalls().clear();
}

ISelectorWindow* fieldSelectorWindow(string const& title) {
    StandIn made = record("fieldSelectorWindow");
    made.kind = made.kind + ":" + title;
    return new StandInSelectorWindow(made);
}

bool fieldWindowButton(IBase* window, string const& text, EventListener* listener) {
    if (!window || !window->cast(STAND_IN_ID))
        return false;
    // The listener is held in the record. The window pointer is kept as given.
    WindowButton button = {window, text, Reference<EventListener>(listener)};
    windowButtons().push_back(button);
    return true;
}

vector<WindowButton> const& standInWindowButtons() {
    return windowButtons();
}
