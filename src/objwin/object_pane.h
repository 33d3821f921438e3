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
#include "fields/view.h"
#include "uik/event.h"

class ConditionGroup;
class FieldSection;
class IObject;
class IPersistent;
class IWindow;

class IObjectPane : public virtual IBase {
public:
    enum { ID = 1007 };

    // The view that shows the slot of that name for the record, or null
    // when the form has none. No reference is added.
    virtual IView* lookupView(char const* slotName, void* record) = 0;

    // Insets of the current field pane.
    virtual void setFieldInsets(Insets const& insets) = 0;
    // Registers the view under the name (not copied; null: never found by
    // name) in the current object's group and places it as one row of the
    // current field pane.
    virtual void addView(char const* name, IView* view, string const& caption) = 0;
    // As addView with a null name, the view then following the condition.
    virtual void addView(IView* view, ConditionGroup* condition, string const& caption) = 0;
    // Registers the view in the current group without placing it.
    virtual void registerView(char const* name, IView* view) = 0;
    // A full-width row of the current field pane.
    virtual void addRow(IWindow* row) = 0;
    // Restored and stored with the pane.
    virtual void addPersistent(IPersistent* child) = 0;
    // Kept for cast(3).
    virtual void setToolbar(IWindow* toolbar) = 0;
    // The first view of that name: in the object's group, or with a null
    // object in any group, the main object's first. No reference is added.
    virtual IView* findView(IObject* object, char const* name) = 0;
    // A new condition of this form: hide false enables and disables its
    // views, true shows and hides them. The pane keeps it.
    virtual ConditionGroup* createCondition(bool hide) = 0;
    // Makes the object current (its group made on first use); answers the
    // object that was current.
    virtual IObject* setObject(IObject* object) = 0;
    // A nested object read through its own holder at the path with the get
    // command; it becomes current and the previous current object is
    // answered for the caller to restore.
    virtual IObject* addHolder(IObject* object, unsigned int const* path, unsigned int command) = 0;
    virtual bool isChanged() = 0;
    virtual void reload() = 0;
    // Reloads every view the user has not changed.
    virtual void update() = 0;
    // Validates every group and saves them all only when all are valid;
    // with showErrors the first error is shown in an error box.
    virtual bool save(bool showErrors) = 0;
    // True when background repairs run; the listener then hears once when
    // they end.
    virtual bool waitForResolve(EventListener* listener) = 0;
    virtual void cancelResolve() = 0;
    // The tab layout only: a page (answering cast(1) with its window).
    virtual void addTab(string const& title, IBase* page) = 0;
    // The tab layout only: a tab of fields, which becomes current.
    virtual void addFieldTab(string const& title, unsigned int order) = 0;
    // The tab layout only: the field tab of that title becomes current.
    virtual void useFieldTab(string const& title) = 0;
    virtual void selectTab(int index) = 0;
    // The grid layout: a new cell of fields, which becomes current.
    virtual void addGridCell() = 0;
    // A collapsible section in the current field pane for the current
    // object; expanded (may be null) keeps its state.
    virtual FieldSection* addSection(string const& title, bool* expanded) = 0;

    void* cast(unsigned int id) override { return id == ID ? this : nullptr; }
};

// layout < 1: one column of fields; 1: tabs; > 1: a grid of that many
// columns. scrollable goes to the field panes of the column and of the
// field tabs. The pane holds a reference on itself until its window goes.
IObjectPane* createObjectPane(IObject* object, int layout, bool scrollable);
