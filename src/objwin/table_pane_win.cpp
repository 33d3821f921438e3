// The table pane's window (see table_pane.h): a surrounded pane with the top
// row (toolbar, then a filler, the find box and later combo boxes), the table
// in the centre and the status bar below. The rules of what the toolbar shows
// and enables and what the commands send live in table_pane_rules.cpp; this
// file applies them to the toolbar, the table and the menus.
#include <windows.h>

#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "objwin/comment_manager.h"
#include "objwin/object_producer.h"
#include "objwin/table_data.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_filter.h"
#include "objwin/table_pane_rules.h"
#include "uik/gdi.h"
#include "uik/enumeration.h"
#include "uik/menu.h"
#include "uik/ole.h"
#include "uik/panes.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"
#include "widgets/combo_box.h"
#include "widgets/filler.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"

namespace {

// Opens the object's window; used both for double-clicked rows and for a new object that addObject
// has prepared.
void openObject(IObject* object) {
    openObjectWindow(object);
}

// A null object, such as commentTarget's answer when nothing is found, opens nothing.
void openComment(IObject* object) {
    if (object)
        openCommentFor(object);
}

// The toolbar's icons, loaded once by the first pane.
enum {
    ICON_ADD,
    ICON_REMOVE,
    ICON_ENABLE,
    ICON_DISABLE,
    ICON_COMMENT,
    ICON_FILTER,
    ICON_COPY,
    ICON_PASTE,
    // ICON_COUNT sizes both g_icons and the id table in loadIcons, so a new icon needs a row there
    // as well.
    ICON_COUNT
};
// Shared by every pane: icons load once, and every pane's toolbar uses the same icon objects.
Reference<IIcon> g_icons[ICON_COUNT];

void loadIcons() {
    static bool loaded = false;
    if (loaded)
        return;
    // The flag is set before loading, so later panes never load again, even if some loads fail.
    loaded = true;
    // Each row's two numbers go to loadIconFromBitmap unchanged, in the order of the enum above.
    int const ids[ICON_COUNT][2] = {{410, 430}, {411, 431}, {412, 432}, {413, 433},
                                    {414, 434}, {415, 0},   {418, 436}, {419, 0}};
    // GetModuleHandleA(nullptr) names the running executable, so the bitmaps come from its
    // resources.
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (int i = 0; i < ICON_COUNT; ++i)
        g_icons[i] = loadIconFromBitmap(instance, ids[i][0], ids[i][1]);
}

struct ToolbarItem {
    int id;
    char const* tooltip;
    // Indexes g_icons; a negative value marks a separator, which buildToolbar adds without tooltip
    // or listener.
    int icon; // -1: a separator
};

// The toolbar's order. The ids are TablePaneItem values, so showItems and enableItems reach each
// entry by its bit; Freeze is absent here and added only by addFreezeButton.
ToolbarItem const TOOLBAR_ITEMS[] = {
    {PANE_ADD, "Add", ICON_ADD},
    {PANE_REMOVE, "Remove", ICON_REMOVE},
    {PANE_SEP_EDIT, "", -1},
    {PANE_ENABLE, "Enable", ICON_ENABLE},
    {PANE_DISABLE, "Disable", ICON_DISABLE},
    {PANE_SEP_STATE, "", -1},
    {PANE_COMMENT, "Comment", ICON_COMMENT},
    {PANE_SEP_COMMENT, "", -1},
    {PANE_FILTER, "Filter", ICON_FILTER},
    {PANE_SEP_FILTER, "", -1},
    {PANE_COPY, "Copy", ICON_COPY},
    {PANE_PASTE, "Paste", ICON_PASTE},
    {PANE_SEP_CLIPBOARD, "", -1},
};

// The id for which cast answers with the pane's IPersistent side.
unsigned int const PERSISTENT_ID = 108;
// The table's own text uses status field 0; host status fields come after it.
unsigned int const STATUS_FIELD = 0;

// Copy, Paste and their separator, whose visibility is left to the copy and paste hooks.
unsigned int clipboardItems() {
    return itemBit(PANE_COPY) | itemBit(PANE_PASTE) | itemBit(PANE_SEP_CLIPBOARD);
}

IComboBox* asComboBox(IWindow* window) {
    return static_cast<IComboBox*>(window->cast(IComboBox::ID));
}

struct MenuItem {
    string label;
    Reference<EventListener> action;
    // needsObject leaves the entry out of the context menu when no row is under the pointer;
    // greyed shows it disabled, and command then ignores it.
    bool needsObject;
    bool greyed;
};

// One object serves as the pane, as the table's menu hooks and as the settings holder; cast hands
// out each side.
class TablePane : public ITablePane, public ITableMenuHooks, public IPersistent {
public:
    TablePane(bool editable, bool compact);

    void addColumn(IColumn* column, string const& title, unsigned int width, string const& postfix,
                   bool visible, IFilterFactory* filterFactory) override {
        m_table->addColumn(column, title, (int)width, postfix, visible, filterFactory);
    }
    void addFilter(string const& title, IFilterFactory* filterFactory) override {
        // A hidden column: it takes part in filtering without being shown.
        m_table->addHiddenColumn(title, filterFactory);
    }
    void setColumnVisible(int index, bool visible) override {
        m_table->setColumnVisible(index, visible);
    }
    void setColumnVisible(string const& title, bool visible) override {
        m_table->setColumnVisible(title, visible);
    }
    void setFilter(ITableFilter* filter, IEnum* values) override;
    void setFilter(TableAcceptFunction accept, TablePrepareFunction prepare,
                   IEnum* values) override {
        // The local reference holds the new filter until setFilter stores it in m_filter.
        Reference<ITableFilter> filter(createFunctionTableFilter(accept, prepare));
        setFilter(filter, values);
    }
    // Host windows go before m_innerRow, so they sit between the toolbar and the filler, find box
    // and combos.
    void addToTopBar(IWindow* window) override { m_topRow->addBefore(window, m_innerRow); }
    void setMargins(Insets const& margins) override { m_top->setInsets(margins); }
    void setContainer(IGenericMap* map) override;
    void addSource(IBase* source) override { m_table->addSource(source); }
    void setSelector(IMapFamily* family, IEnum* keys) override;
    void addLinkedSource(IMapFamily* family) override;
    IGenericMap* getContainer() override { return m_container; }
    IWindow* getTable() override { return m_table; }
    void setTreeMode(bool on) override { m_table->setHierarchical(on); }
    void addFreezeButton() override;
    void setToolbar(IToolbar* toolbar) override { m_toolbar = toolbar; }
    int addMenuItem(string const& label, EventListener* action, bool needsObject) override;
    void setMenuItemEnabled(int index, bool enabled) override;
    void addStatusField(IObject* object, member const& m, IConvertor* convertor, bool hideNone,
                        unsigned int width) override;
    void setCopyHooks(ICopyHooks* hooks) override {
        m_table->setCopyHooks(hooks);
        // With shown set to all bits, every masked item is shown: Copy and the clipboard separator
        // appear, and Paste keeps its state.
        showItems(clipboardItems() & ~itemBit(PANE_PASTE), ~0u);
    }
    void setPasteHooks(IPasteHooks* hooks) override {
        m_table->setPasteHooks(hooks);
        showItems(clipboardItems() & ~itemBit(PANE_COPY), ~0u);
    }
    void load(IMessage* settings) override;
    void save(IMessage* settings, unsigned int tag) override;

    void addItems(TableEvent* event, IMenu* menu) override;
    void command(TableEvent* event, unsigned int id) override;

    // The IPersistent calls forward to load and save; store's level becomes the tag.
    void restore(IMessage* settings) override { load(settings); }
    void store(IMessage* settings, unsigned int level) override { save(settings, level); }

    void* cast(unsigned int id) override;

private:
    void buildToolbar();
    void bindKeys();
    void onDestroyed(IBase*);
    void onPolicyChanged(IBase*);
    void onSelectionChanged(IBase*);
    void onFetchError(IBase*);
    void onDoubleClick(IBase* event);
    void onReorder(IBase* event);
    void onKey(IBase* event);
    void onToolbarClick(IBase* event);
    void onFreeze(IBase*);
    void restoreSelection(IMessage* settings);
    void onFilterChanged(IBase*);
    void onFilterValueKnown(IBase*);
    void onMapChosen(IBase*);
    static bool acceptRow(IObject* object, void* pane, void*);
    IComboBox* addCombo(IEnum* values, EventListener* listener, Reference<IWindow>& combo);
    IBase* familySource(IMapFamily* family, unsigned int key);

    void showItems(unsigned int mask, unsigned int shown);
    void enableItems(unsigned int mask, unsigned int enabled);
    void updateAddMenu(bool hadFactory);
    void addObject(unsigned int typeIndex);
    void selection(vector<unsigned int>& objectIds, vector<unsigned int>& commentIds);
    void removeSelected();
    void enableSelected(bool enabled);
    void commentSelected();
    void toggleFilterBar();

    Reference<ISurroundedPane> m_top;
    Reference<IFlowPane> m_topRow;
    Reference<IFlowPane> m_innerRow;
    Reference<IToolbar> m_toolbar;
    Reference<IStatusBar> m_statusBar;
    Reference<IWindow> m_findEdit;
    Reference<IWindow> m_tableWindow;
    // Raw pointer into m_tableWindow, which holds the table; valid while that reference lives.
    Table* m_table;
    Reference<EventListener> m_policyListener;
    Reference<EventListener> m_errorListener;
    Reference<EventListener> m_destroyListener;
    Reference<EventListener> m_selectionListener;
    Reference<EventListener> m_activateListener;
    Reference<EventListener> m_moveListener;
    Reference<EventListener> m_keyListener;
    Reference<EventListener> m_clickListener;
    Reference<IWindow> m_selectorCombo;
    Reference<IWindow> m_filterCombo;
    // While null, acceptRow lets every row through and addObject prepares nothing.
    Reference<ITableFilter> m_filter;
    // The value passed to the filter's accept and prepare; 0 when the combo has no value.
    unsigned int m_filterValue;
    Reference<IEnum> m_filterValues;
    Reference<PendingFilterValue> m_pendingValue;
    Reference<EventListener> m_selectorListener;
    Reference<EventListener> m_filterListener;
    Reference<IGenericMap> m_container;
    // Index 0 is the selector's family, which gives the bound map; later entries are linked
    // families giving extra sources for the same key.
    vector<Reference<IMapFamily>> m_mapFamilies;
    // Position n holds the object behind status bar field n; an empty first entry stands for the
    // table's own text field.
    vector<Reference<IBase>> m_statusFields;
    vector<MenuItem> m_menuItems;
    // Subtype names and ids from the map's factory; position i is Add menu item i + 1 and context
    // id MENU_ADD_TYPE + i.
    vector<pair<string, unsigned int>> m_addTypes;
    bool m_editable;
    // The pane holds itself so it lives as long as its window; onDestroyed drops this reference.
    Reference<IBase> m_self;
};

TablePane::TablePane(bool editable, bool compact)
    : m_table(nullptr), m_filterValue(0), m_editable(editable) {
    loadIcons();
    m_self = static_cast<ITablePane*>(this);
    m_top = createSurroundedPane(0, 0);
    m_destroyListener = createMemberListener(this, &TablePane::onDestroyed);
    // onDestroyed, run through this listener, is the only place that clears m_self.
    m_top->addDestroyListener(m_destroyListener);

    m_tableWindow = createTable(false);
    m_table = asTable(m_tableWindow);
    m_top->setCenter(m_tableWindow);
    m_activateListener = createMemberListener(this, &TablePane::onDoubleClick);
    m_table->setActivateListener(m_activateListener, false);
    m_selectionListener = createMemberListener(this, &TablePane::onSelectionChanged);
    m_table->addSelectionListener(m_selectionListener);
    // The table asks this pane for context-menu entries through addItems and command.
    m_table->setMenuHooks(this);

    m_topRow = createFlowPane(6, false, false);
    m_top->setTop(m_topRow);
    // A compact, non-editable pane has no toolbar, a full non-editable one an empty toolbar; only
    // an editable pane gets buttons and keys, so m_editable implies m_toolbar is set.
    if (editable || !compact) {
        m_toolbar = createToolbar(false);
        m_topRow->add(m_toolbar);
        m_topRow->setInsets(Insets(0, 2, 0, 2));
        m_toolbar->setMargins(Insets(0, 0, 2, 0));
        if (editable) {
            buildToolbar();
            bindKeys();
        }
    }

    m_innerRow = createFlowPane(6, true, false);
    m_topRow->add(m_innerRow);
    // The filler comes first in m_innerRow, so the find box and any combos addCombo appends follow
    // it.
    m_innerRow->add(createFiller());
    if (!compact) {
        m_findEdit = createTextEdit(false, false);
        m_innerRow->add(m_findEdit);
        m_table->setFindEdit(m_findEdit);
        m_statusBar = createStatusBar();
        m_statusBar->setMargins(Insets(0, -1, -1, 0));
        m_top->setBottom(m_statusBar);
        m_statusBar->addField(STATUS_FIELD);
        m_statusBar->setFieldWeight(STATUS_FIELD, 10);
        // The find box, status bar and field 0 exist only in a non-compact pane; addStatusField
        // makes a bar later when needed.
        m_table->setStatusText(createStatusText(m_statusBar, STATUS_FIELD));
        // Field 0 is the table's own text.
        m_statusFields.push_back(Reference<IBase>());
    }
    // Both listeners are attached to each map in setContainer and detached when the map changes or
    // the window is destroyed.
    m_policyListener = createMemberListener(this, &TablePane::onPolicyChanged);
    m_errorListener = createMemberListener(this, &TablePane::onFetchError);
}

void TablePane::buildToolbar() {
    m_clickListener = createMemberListener(this, &TablePane::onToolbarClick);
    for (unsigned int i = 0; i < sizeof TOOLBAR_ITEMS / sizeof TOOLBAR_ITEMS[0]; ++i) {
        ToolbarItem const& item = TOOLBAR_ITEMS[i];
        if (item.icon < 0) {
            m_toolbar->addSeparator(item.id);
            continue;
        }
        m_toolbar->addIconButton(item.id, item.tooltip, g_icons[item.icon]);
        m_toolbar->setListener(item.id, m_clickListener);
    }
    // Filter is a toggle whose checked state says whether the filter bar is shown.
    m_toolbar->setToggle(PANE_FILTER);
    // Every command item starts hidden until setContainer binds a map; Filter and its separator
    // lie outside the mask and stay visible.
    showItems(commandItemMask(), 0);
}

void TablePane::bindKeys() {
    m_keyListener = createMemberListener(this, &TablePane::onKey);
    vector<PaneKey> const& keys = paneKeys();
    for (unsigned int i = 0; i < keys.size(); ++i)
        m_table->addKeyBinding(keys[i].code, m_keyListener, keys[i].item);
}

void TablePane::showItems(unsigned int mask, unsigned int shown) {
    if (!m_toolbar)
        return;
    // Only ids whose bit is in mask are touched, from Add to the clipboard separator; Freeze is
    // never reached, and a pane without a toolbar ignores the call.
    for (int id = PANE_ADD; id <= PANE_SEP_CLIPBOARD; ++id)
        if (mask & itemBit(id))
            m_toolbar->setButtonVisible(id, (shown & itemBit(id)) != 0);
}

void TablePane::enableItems(unsigned int mask, unsigned int enabled) {
    if (!m_toolbar)
        return;
    for (int id = PANE_ADD; id <= PANE_SEP_CLIPBOARD; ++id)
        if (mask & itemBit(id))
            m_toolbar->setButtonEnabled(id, (enabled & itemBit(id)) != 0);
}

void TablePane::setContainer(IGenericMap* map) {
    // keep holds the new map for the whole switch, so it stays alive while m_container releases
    // its previous map.
    Reference<IGenericMap> keep(map);
    // Read before the switch: updateAddMenu clears the Add button's menu only if the previous map
    // had a factory.
    bool hadFactory = m_container && m_container->getFactory();
    if (m_container) {
        // The old map must stop calling this pane before it is replaced.
        m_container->removeReadyListener(m_policyListener);
        m_container->removeErrorListener(m_errorListener);
    }
    m_container = map;
    m_table->setSource(map);
    // Unbinding hides every command item, Copy and Paste included, and turns comments off.
    if (!map) {
        if (m_editable) {
            showItems(commandItemMask(), 0);
            m_table->setCommentsAvailable(false);
        }
        m_top->relayout();
        return;
    }
    map->addReadyListener(m_policyListener);
    map->addErrorListener(m_errorListener);
    // Strict order is set for an ordered map; drag reordering is hooked only when the map also
    // allows moves.
    if (map->isOrdered()) {
        m_table->setStrictOrder(true);
        if (map->isMoveEnabled()) {
            m_moveListener = createMemberListener(this, &TablePane::onReorder);
            m_table->setMoveListener(m_moveListener);
        }
    }
    // Refilled per map, so the Add menu and the context submenu list the current factory's
    // subtypes.
    m_addTypes.clear();
    if (IObjectFactory* factory = map->getFactory())
        factory->getSubtypes(m_addTypes);
    if (m_editable) {
        // Copy and Paste stay as the hooks set them.
        showItems(commandItemMask() & ~clipboardItems(), shownCommandItems(map));
        updateAddMenu(hadFactory);
        // Comments are switched on for a map with a comment field; only binding null switches them
        // off.
        if (map->getPacker()->has(TAG_COMMENT))
            m_table->setCommentsAvailable(true);
    }
    m_top->relayout();
    // Sets Add and the selection items for the new map at once, without waiting for its ready
    // event.
    onPolicyChanged(nullptr);
}

void TablePane::updateAddMenu(bool hadFactory) {
    // Uses m_toolbar unchecked, as only an editable pane calls this. Menu ids start at 1 and
    // onToolbarClick subtracts 1: item 2 adds m_addTypes[1].
    if (!m_addTypes.empty()) {
        Reference<IMenu> menu(createPopupMenu());
        for (unsigned int i = 0; i < m_addTypes.size(); ++i)
            menu->addItem(i + 1, m_addTypes[i].first, false);
        m_toolbar->setButtonMenu(PANE_ADD, menu);
    } else if (hadFactory) {
        m_toolbar->setButtonMenu(PANE_ADD, nullptr);
    }
}

void TablePane::addFreezeButton() {
    // Needs a toolbar, so it suits only panes built editable or non-compact.
    m_toolbar->addButton(PANE_FREEZE, "Freeze", nullptr, string());
    m_toolbar->setToggle(PANE_FREEZE);
    m_toolbar->setListener(PANE_FREEZE, createMemberListener(this, &TablePane::onFreeze));
    m_top->relayout();
}

int TablePane::addMenuItem(string const& label, EventListener* action, bool needsObject) {
    MenuItem item;
    item.label = label;
    item.action = action;
    item.needsObject = needsObject;
    item.greyed = false;
    m_menuItems.push_back(item);
    // The returned index is the entry's handle for setMenuItemEnabled and its offset from
    // MENU_EXTRA in the context menu.
    return (int)m_menuItems.size() - 1;
}

void TablePane::setMenuItemEnabled(int index, bool enabled) {
    // An index outside the list is ignored.
    if (index >= 0 && (unsigned int)index < m_menuItems.size())
        m_menuItems[(unsigned int)index].greyed = !enabled;
}

void TablePane::load(IMessage* settings) {
    m_table->loadSettings(settings);
    restoreSelection(settings);
    if (m_toolbar)
        m_toolbar->setChecked(PANE_FILTER, m_table->isFilterBarVisible());
}

void TablePane::restoreSelection(IMessage* settings) {
    unsigned int value = 0;
    // With nothing saved, both combos keep their current values.
    if (!readSavedSelection(settings, &value))
        return;
    if (m_selectorCombo) {
        // Like a user's choice, this runs the selector handler.
        asComboBox(m_selectorCombo)->setValue(value);
        return;
    }
    if (!m_filterCombo)
        return;
    // m_filterValue is taken from the saved value itself, not read back from the combo, and the
    // rows are filtered again at once.
    asComboBox(m_filterCombo)->setValue(value);
    m_filterValue = value;
    m_table->reload();
    string name;
    // Any earlier watcher is stopped before being replaced, so no two of them reload the table.
    if (m_pendingValue)
        m_pendingValue->stop();
    m_pendingValue = nullptr;
    // While the enumeration has no name for the value, a watcher reloads the table on each
    // enumeration change until it has one.
    if (!m_filterValues->getName(value, &name))
        m_pendingValue = new PendingFilterValue(
            m_filterValues, value, createMemberListener(this, &TablePane::onFilterValueKnown));
}

void TablePane::save(IMessage* settings, unsigned int tag) {
    // The selector's value is saved when there is a selector, else the filter's; both use the one
    // saved entry.
    IWindow* combo = m_selectorCombo ? m_selectorCombo.get() : m_filterCombo.get();
    unsigned int value = 0;
    // Nothing is written when the combo has no value.
    if (combo && asComboBox(combo)->getValue(value))
        writeSavedSelection(settings, value);
    m_table->saveSettings(settings, tag);
}

void* TablePane::cast(unsigned int id) {
    switch (id) {
    case ITablePane::ID:
        return static_cast<ITablePane*>(this);
    case Table::ID:
        return m_table;
    case IToolbar::ID:
        return m_toolbar.get();
    case IStatusBar::ID:
        return m_statusBar.get();
    case PERSISTENT_ID:
        return static_cast<IPersistent*>(this);
    default:
        // Any other id goes to the surrounding pane's own cast.
        return m_top->cast(id);
    }
}

// --- handlers ---

void TablePane::onPolicyChanged(IBase*) {
    if (!m_editable)
        return;
    // m_toolbar is used unchecked, which the m_editable check allows; Add follows canAdd, then the
    // selection items are redone.
    m_toolbar->setButtonEnabled(PANE_ADD, m_container && m_container->canAdd());
    onSelectionChanged(nullptr);
}

// The commands act on the selected rows the user sees: a filter may hide
// selected ones, which stay selected but are left alone.
void TablePane::selection(vector<unsigned int>& objectIds, vector<unsigned int>& commentIds) {
    m_table->getShownSelection(objectIds, commentIds);
}

void TablePane::onSelectionChanged(IBase*) {
    if (!m_editable)
        return;
    vector<unsigned int> objectIds, commentIds;
    selection(objectIds, commentIds);
    // Only the selection items are touched; Add and Filter keep their state.
    enableItems(selectionItemMask(), enabledSelectionItems(m_container, objectIds, commentIds));
}

void TablePane::onFetchError(IBase*) {
    if (!m_editable)
        return;
    // Checked first, since toggleFilterBar shows the bar by the button's state, so a fetch error
    // always ends with the bar shown.
    m_toolbar->setChecked(PANE_FILTER, true);
    toggleFilterBar();
}

void TablePane::onDoubleClick(IBase* event) {
    TableEvent* click = asTableEvent(event);
    IObject* object = click->getObject();
    if (!object)
        return;
    // An object line opens the object's window; a comment line opens its comment unless the object
    // is dynamic.
    if (!click->isCommentLine())
        openObject(object);
    else if (!isDynamicObject(object))
        openComment(object);
}

void TablePane::onReorder(IBase* event) {
    vector<unsigned int> ids;
    // The selection in table order, as reorderRows needs; the event's key is the row dropped onto.
    m_table->getSelectionInOrder(ids);
    reorderRows(m_container, m_table->getSource(), ids, asTableEvent(event)->getKey());
}

void TablePane::onKey(IBase* event) {
    int item = asKeyBindingEvent(event)->getTag();
    if (item == KEY_RELOAD) {
        // KEY_RELOAD reloads the bound map, if any, without going through the toolbar.
        if (m_container)
            m_container->reload();
        return;
    }
    // A press acts as a click, and a click on a toggle flips it first; the
    // toolbar's own click only notifies.
    if (item == PANE_FILTER)
        m_toolbar->setChecked(item, !m_toolbar->isChecked(item));
    m_toolbar->click(item);
}

void TablePane::onToolbarClick(IBase* event) {
    ToolbarEvent* click = asToolbarEvent(event);
    switch (click->getButtonID()) {
    case PANE_ADD:
        // A menu item id of 0 or less means the button itself, passed on as NO_OBJECT_ID in place
        // of a type index.
        addObject(click->getMenuItemID() > 0 ? (unsigned int)click->getMenuItemID() - 1
                                             : NO_OBJECT_ID);
        break;
    case PANE_REMOVE:
        removeSelected();
        break;
    case PANE_ENABLE:
        enableSelected(true);
        break;
    case PANE_DISABLE:
        enableSelected(false);
        break;
    case PANE_COMMENT:
        commentSelected();
        break;
    case PANE_FILTER:
        toggleFilterBar();
        break;
    case PANE_COPY:
        m_table->copy();
        break;
    case PANE_PASTE:
        m_table->paste();
        break;
    default:
        break;
    }
}

void TablePane::onFreeze(IBase*) {
    // Runs after the toggle has flipped, so the checked state is the new one.
    m_table->setFrozen(m_toolbar->isChecked(PANE_FREEZE));
}

void TablePane::onDestroyed(IBase*) {
    // keep holds the pane until this method returns, since clearing m_self below may drop the last
    // reference.
    Reference<IBase> keep(m_self);
    m_table->setMenuHooks(nullptr);
    if (m_container) {
        m_container->removeReadyListener(m_policyListener);
        m_container->removeErrorListener(m_errorListener);
    }
    if (m_editable && m_toolbar)
        m_toolbar->removeAllListeners();
    if (m_selectorCombo)
        asComboBox(m_selectorCombo)->removeValueListener(m_selectorListener);
    if (m_filterCombo)
        asComboBox(m_filterCombo)->removeValueListener(m_filterListener);
    if (m_pendingValue)
        m_pendingValue->stop();
    m_pendingValue = nullptr;
    // The table's accept function carries a raw pointer to this pane, so it is removed.
    m_table->setAcceptFunction(nullptr, nullptr, nullptr);
    m_container = nullptr;
    m_filter = nullptr;
    m_filterValues = nullptr;
    m_statusFields.clear();
    m_self = nullptr;
}

// --- selector, value filter, status fields ---

IComboBox* TablePane::addCombo(IEnum* values, EventListener* listener, Reference<IWindow>& combo) {
    // The combo is stored through the caller's member reference, so that member holds it.
    combo = createComboBox(values, false);
    m_innerRow->add(combo);
    IComboBox* box = asComboBox(combo);
    box->setGrowOnAdd(true);
    box->setSorted(true);
    box->addValueListener(listener);
    return box;
}

void TablePane::setFilter(ITableFilter* filter, IEnum* values) {
    m_filter = filter;
    vector<unsigned int> all;
    values->getValues(all);
    // The enumeration's first value becomes the starting one; an empty enumeration gives 0.
    m_filterValue = all.empty() ? 0 : all[0];
    m_filterValues = values;
    // On each reload the table calls acceptRow with this pane as context for every row.
    m_table->setAcceptFunction(&TablePane::acceptRow, this, nullptr);
    m_filterListener = createMemberListener(this, &TablePane::onFilterChanged);
    IComboBox* box = addCombo(values, m_filterListener, m_filterCombo);
    box->setValue(m_filterValue);
    m_table->reload();
}

bool TablePane::acceptRow(IObject* object, void* pane, void*) {
    TablePane* self = static_cast<TablePane*>(pane);
    // Without a filter every row passes; otherwise the filter decides for the current value.
    return !self->m_filter ||
           self->m_filter->accept(object, self->m_filterValues, self->m_filterValue);
}

void TablePane::onFilterChanged(IBase*) {
    unsigned int value = 0;
    // A combo with no value makes the filter value 0.
    m_filterValue = asComboBox(m_filterCombo)->getValue(value) ? value : 0;
    m_table->reload();
}

void TablePane::onFilterValueKnown(IBase*) {
    m_table->reload();
}

void TablePane::setSelector(IMapFamily* family, IEnum* keys) {
    // The primary family must be first in m_mapFamilies, so setSelector has to precede
    // addLinkedSource; the pane stays unbound until a key is chosen.
    setContainer(nullptr);
    m_mapFamilies.push_back(family);
    m_selectorListener = createMemberListener(this, &TablePane::onMapChosen);
    IComboBox* box = addCombo(keys, m_selectorListener, m_selectorCombo);
    unsigned int value = 0;
    // A combo that already has a value binds its map at once, as a user's choice would.
    if (box->getValue(value))
        onMapChosen(nullptr);
}

// A family's map for the key; an empty source when it has none, so its
// columns never read another type's objects from the primary map.
IBase* TablePane::familySource(IMapFamily* family, unsigned int key) {
    IGenericMap* map = family->getMap(key);
    if (map)
        return map;
    // With no map for the key, a new empty table source is returned.
    return createTableData();
}

void TablePane::onMapChosen(IBase*) {
    unsigned int key = 0;
    IGenericMap* map = nullptr;
    // No chosen key or no family leaves the pane unbound, and then no linked sources are added.
    if (asComboBox(m_selectorCombo)->getValue(key) && !m_mapFamilies.empty())
        map = m_mapFamilies[0]->getMap(key);
    setContainer(map);
    if (!map)
        return;
    // Linked families start at index 1 and get their source for the same key, after setContainer
    // has set the primary source.
    for (unsigned int i = 1; i < m_mapFamilies.size(); ++i) {
        Reference<IBase> source(familySource(m_mapFamilies[i], key));
        addSource(source);
    }
}

void TablePane::addLinkedSource(IMapFamily* family) {
    m_mapFamilies.push_back(family);
    if (!m_container) {
        // Before any map is bound a null source is added; onMapChosen adds the family's real
        // source for each later key.
        addSource(nullptr);
        return;
    }
    // The bound map's scope value serves as the family's key.
    Reference<IBase> source(familySource(family, m_container->getScopeValue()));
    addSource(source);
}

void TablePane::addStatusField(IObject* object, member const& m, IConvertor* convertor,
                               bool hideNone, unsigned int width) {
    // A compact pane has no bar yet, so one is made here.
    if (!m_statusBar) {
        m_statusBar = createStatusBar();
        m_top->setBottom(m_statusBar);
    }
    // The field id is the entry's index in m_statusFields: in a non-compact pane the first host
    // field gets 1, in a compact one 0.
    unsigned int id = m_statusFields.size();
    m_statusBar->addField(id);
    m_statusBar->setFieldWeight(id, (int)width);
    Reference<IStatusText> text(createStatusText(m_statusBar, id));
    m_statusFields.push_back(createStatusField(object, m, convertor, hideNone, text));
}

// --- commands ---

void TablePane::addObject(unsigned int typeIndex) {
    if (!m_container)
        return;
    Reference<IObject> object;
    IObjectFactory* factory = m_container->getFactory();
    // The subtype path needs a factory and an index inside m_addTypes and sets owner and id
    // itself; otherwise createObject makes the object.
    if (factory && typeIndex < m_addTypes.size()) {
        object = factory->createSubtype(m_addTypes[typeIndex].second);
        if (object) {
            object->setOwner(m_container);
            object->setID(NO_OBJECT_ID);
        }
    } else {
        object = m_container->createObject(kx::message(), NO_OBJECT_ID);
    }
    if (!object)
        return;
    // The new object is prepared for the current filter value, so it belongs to the rows being
    // shown.
    if (m_filter)
        m_filter->prepare(object, m_filterValues, m_filterValue);
    // The object is only opened in its window; this method sends no add request.
    openObject(object);
}

void TablePane::removeSelected() {
    vector<unsigned int> objectIds, commentIds;
    selection(objectIds, commentIds);
    removeRows(m_container, objectIds, commentIds);
}

void TablePane::enableSelected(bool enabled) {
    vector<unsigned int> objectIds, commentIds;
    selection(objectIds, commentIds);
    setRowsEnabled(m_container, objectIds, enabled);
}

void TablePane::commentSelected() {
    vector<unsigned int> objectIds, commentIds;
    selection(objectIds, commentIds);
    openComment(commentTarget(m_container, objectIds, commentIds));
}

void TablePane::toggleFilterBar() {
    // Reads the button's checked state, so callers set or flip it first.
    m_table->setFilterBarVisible(m_toolbar->isChecked(PANE_FILTER));
}

// --- context menu ---

void TablePane::addItems(TableEvent* event, IMenu* menu) {
    vector<string> typeNames;
    // Names keep m_addTypes order, so submenu entry t adds m_addTypes[t].
    for (unsigned int i = 0; i < m_addTypes.size(); ++i)
        typeNames.push_back(m_addTypes[i].first);
    vector<PaneMenuExtra> extras;
    for (unsigned int i = 0; i < m_menuItems.size(); ++i) {
        PaneMenuExtra extra = {m_menuItems[i].label, m_menuItems[i].needsObject,
                               m_menuItems[i].greyed};
        extras.push_back(extra);
    }
    vector<PaneMenuLine> lines;
    // With no event or no row under the pointer, the row-specific lines are left out.
    paneMenuLines(m_container, typeNames, event ? event->getObject() : nullptr, extras, lines);
    unsigned int separators = 0;
    for (unsigned int i = 0; i < lines.size(); ++i) {
        PaneMenuLine const& line = lines[i];
        if (line.id == 0) {
            // Each separator gets its own id: 0x3000, 0x3001 and so on.
            menu->addSeparator(0x3000 + separators++);
        } else if (line.submenu) {
            Reference<IMenu> types(createPopupMenu());
            for (unsigned int t = 0; t < typeNames.size(); ++t)
                types->addItem(MENU_ADD_TYPE + t, typeNames[t], false);
            // The types submenu is rebuilt on each opening; entry t gets MENU_ADD_TYPE + t, which
            // command turns back into index t.
            menu->addItem(0x3800, line.label, types);
        } else {
            menu->addItem(line.id, line.label, false);
            if (line.greyed)
                menu->enable(line.id, false);
        }
    }
}

void TablePane::command(TableEvent* event, unsigned int id) {
    IObject* underMouse = event ? event->getObject() : nullptr;
    // MENU_EXTRA is checked first because extra ids also lie above MENU_ADD_TYPE: 0x4001 is extra
    // entry 1, 0x2001 subtype 1.
    if (id >= MENU_EXTRA) {
        unsigned int index = id - MENU_EXTRA;
        // A greyed or unknown extra does nothing, even when its id arrives.
        if (index < m_menuItems.size() && !m_menuItems[index].greyed)
            m_menuItems[index].action->onEvent(event);
        return;
    }
    if (id >= MENU_ADD_TYPE) {
        addObject(id - MENU_ADD_TYPE);
        return;
    }
    switch (id) {
    case MENU_SELECT_ALL:
        m_table->selectAll();
        break;
    case MENU_ADD:
        addObject(NO_OBJECT_ID);
        break;
    case MENU_REMOVE:
        // Remove needs a removable row under the pointer, then acts on the whole shown selection,
        // not only that row.
        if (underMouse && underMouse->canRemove())
            removeSelected();
        break;
    case MENU_ENABLE:
    case MENU_DISABLE:
        // Enable and Disable act on the whole shown selection too.
        if (underMouse)
            enableSelected(id == MENU_ENABLE);
        break;
    case MENU_COMMENT:
        // Comment opens the row under the pointer, not the selection's lowest row.
        openComment(underMouse);
        break;
    default:
        break;
    }
}

} // namespace

ITablePane* createTablePane(bool editable, bool compact) {
    // The new pane holds itself through m_self, so it lives until its window is destroyed.
    return new TablePane(editable, compact);
}
