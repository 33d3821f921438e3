// The object pane: the form that edits one device object and the objects
// nested in it. It holds the field views in one view group per object, lays
// them out in one column of fields, in tabs of fields or in a grid of field
// cells, and validates, saves, reloads and updates them together. It never
// talks to the device: the window that contains it commits the saved
// objects through their owners. The descriptor generator (and code-built
// windows) fill it through these operations; windows built on a pane
// forward them, so they can be filled in its place.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"
#include "views/view.h"
#include "uik/event.h"

class ConditionGroup;
class FieldSection;
class IObject;
class ObjectGrid;
class SubObjectList;
struct member;
class IPersistent;
class IWindow;

class IObjectPane : public virtual IBase {
public:
    enum { ID = 1007 };

    // The view that shows the slot of that name for the record, or null
    // when the form has none. No reference is added.
    virtual IView* lookupView(char const* slotName, void* record) = 0;

    // The form operations below do nothing here, so a stand-in pane that
    // only answers look-ups needs nothing more; the object pane and the
    // windows built on it implement them all.

    // Insets of the current field pane.
    virtual void setFieldInsets(Insets const&) {}
    // Registers the view under the name (not copied; null: never found by
    // name) in the current object's group and places it as one row of the
    // current field pane.
    virtual void addView(char const*, IView*, string const&) {}
    // As addView with a null name, the view then following the condition.
    virtual void addView(IView*, ConditionGroup*, string const&) {}
    // Registers the view in the current group without placing it.
    virtual void registerView(char const*, IView*) {}
    // A full-width row of the current field pane.
    virtual void addRow(IWindow*) {}
    // Restored and stored with the pane.
    virtual void addPersistent(IPersistent*) {}
    // Kept for cast(3).
    virtual void setToolbar(IWindow*) {}
    // The first view of that name: in the object's group, or with a null
    // object in any group, the main object's first. No reference is added.
    virtual IView* findView(IObject*, char const*) { return nullptr; }
    // A new condition of this form: hide false enables and disables its
    // views, true shows and hides them. The pane keeps it.
    virtual ConditionGroup* createCondition(bool) { return nullptr; }
    // Makes the object current (its group made on first use); answers the
    // object that was current.
    virtual IObject* setObject(IObject*) { return nullptr; }
    // A nested object read through its own holder at the path with the get
    // command; it becomes current and the previous current object is
    // answered for the caller to restore.
    virtual IObject* addHolder(IObject*, unsigned int const*, unsigned int) { return nullptr; }
    virtual bool isChanged() { return false; }
    // The user's edits, one line each, for the notice of a lost link.
    virtual void describeEdits(vector<string>&) {}
    virtual void reload() {}
    // Reloads every view the user has not changed.
    virtual void update() {}
    // Validates every group and saves them all only when all are valid;
    // with showErrors the first error is shown in an error box.
    virtual bool save(bool) { return true; }
    // True when background repairs run; the listener then hears once when
    // they end.
    virtual bool waitForResolve(EventListener*) { return false; }
    virtual void cancelResolve() {}
    // The tab layout only: a page (answering cast(1) with its window).
    virtual void addTab(string const&, IBase*) {}
    // The tab layout only: a tab of fields, which becomes current.
    virtual void addFieldTab(string const&, unsigned int) {}
    // The tab layout only: the field tab of that title becomes current.
    virtual void useFieldTab(string const&) {}
    virtual void selectTab(int) {}
    // The grid layout: a new cell of fields, which becomes current.
    virtual void addGridCell() {}
    // A sub-object list placed in the current field pane for the current
    // object, its alternative chosen by the view's value (a 32-bit number).
    virtual SubObjectList* addSubList(IView*) { return nullptr; }
    // The same, chosen by a 32-bit field of an object.
    virtual SubObjectList* addSubList(IObject*, member const&) { return nullptr; }
    // The tab layout only: the list on a new tab page of its own, shown
    // while an alternative matches; the page's field pane becomes current.
    virtual SubObjectList* addSubListTab(string const&, IView*) { return nullptr; }
    virtual SubObjectList* addSubListTab(string const&, IObject*, member const&) { return nullptr; }
    // An object grid of the current object (title, columns) as one row of
    // the current field pane.
    virtual ObjectGrid* addObjectGrid(string const&, unsigned int) { return nullptr; }
    // A collapsible section in the current field pane for the current
    // object; expanded (may be null) keeps its state.
    virtual FieldSection* addSection(string const&, bool*) { return nullptr; }
    // While set (null clears), the list receives the added views (names
    // dropped) and the object switches of setObject.
    virtual void setRedirect(SubObjectList*) {}

    void* cast(unsigned int id) override { return id == ID ? this : nullptr; }
};

// layout < 1: one column of fields; 1: tabs; > 1: a grid of that many
// columns. scrollable goes to the field panes of the column and of the
// field tabs. The pane holds a reference on itself until its window goes.
IObjectPane* createObjectPane(IObject* object, int layout, bool scrollable);
