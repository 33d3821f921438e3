// The table pane: the editable list of one device table. A table widget whose
// rows come from an object map, under a row holding the command toolbar and
// the find box, above a status bar; it adds a context menu, key bindings,
// double-click to open an object and drag reordering, and turns the user's
// commands into the map's add, set, remove and move requests. Hosts reach it
// through ITablePane (cast 1009); cast 108 gives its IPersistent.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "uik/event.h"
#include "uik/window.h"

class IColumn;
class ICopyHooks;
class IConvertor;
class IEnum;
class IFilterFactory;
class IMapFamily;
class IPasteHooks;
class ITableFilter;
struct member;
class IGenericMap;
class IMessage;
class IObject;
class IToolbar;

class ITablePane : public virtual IBase {
public:
    enum { ID = 1009 };

    ~ITablePane() override {}
    virtual void addColumn(IColumn* column, string const& title, unsigned int width,
                           string const& postfix, bool visible, IFilterFactory* filterFactory) = 0;
    // A filter entry without a column.
    virtual void addFilter(string const& title, IFilterFactory* filterFactory) = 0;
    // index 0 is the first added column.
    virtual void setColumnVisible(int index, bool visible) = 0;
    virtual void setColumnVisible(string const& title, bool visible) = 0;
    // A value filter: a combo box of the values; rows show when the hooks
    // accept them for the chosen value, and new objects are prepared for it.
    virtual void setFilter(ITableFilter* filter, IEnum* values) = 0;
    virtual void setFilter(bool (*accept)(IObject*, IEnum*, unsigned int const*),
                           void (*prepare)(IObject*, IEnum*, unsigned int const*),
                           IEnum* values) = 0;
    // Inserts a window into the top row after the toolbar.
    virtual void addToTopBar(IWindow* window) = 0;
    virtual void setMargins(Insets const& margins) = 0;
    // Binds the map (null unbinds); the toolbar follows its capabilities.
    virtual void setContainer(IGenericMap* map) = 0;
    // A further row source for joined columns (or null).
    virtual void addSource(IBase* source) = 0;
    // A combo box of keys; the pane shows the family's map for the chosen key.
    virtual void setSelector(IMapFamily* family, IEnum* keys) = 0;
    // Columns added after this read the family's map for the bound map's
    // scope value, joined by id.
    virtual void addLinkedSource(IMapFamily* family) = 0;
    virtual IGenericMap* getContainer() = 0;
    virtual IWindow* getTable() = 0;
    virtual void setTreeMode(bool on) = 0;
    // Adds the "Freeze" toggle; only on panes that have a toolbar.
    virtual void addFreezeButton() = 0;
    // Hosts that own a toolbar give it to a compact pane before anything is
    // added to it.
    virtual void setToolbar(IToolbar* toolbar) = 0;
    // An extra context-menu entry; its action hears the table's hit event.
    // Returns the entry's index (-1 for a pane without a menu).
    virtual int addMenuItem(string const& label, EventListener* action, bool needsObject) = 0;
    // A disabled entry is shown greyed and cannot be chosen.
    virtual void setMenuItemEnabled(int index, bool enabled) = 0;
    // A status-bar field showing the member's field of the object, live;
    // makes the status bar when the pane has none.
    virtual void addStatusField(IObject* object, member const& m, IConvertor* convertor,
                                bool hideNone, unsigned int width) = 0;
    // Clipboard and drag hooks; they show Copy or Paste on the toolbar.
    virtual void setCopyHooks(ICopyHooks* hooks) = 0;
    virtual void setPasteHooks(IPasteHooks* hooks) = 0;
    virtual void load(IMessage* settings) = 0;
    virtual void save(IMessage* settings, unsigned int tag) = 0;
};

// A new pane (count 0). A compact pane has no find box and no status bar,
// and a toolbar only when editable; an editable pane has the command
// buttons and key bindings.
ITablePane* createTablePane(bool editable, bool compact);

inline ITablePane* asTablePane(IBase* base) {
    return base ? static_cast<ITablePane*>(base->cast(ITablePane::ID)) : nullptr;
}
