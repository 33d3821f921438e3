// The views of one object in a form. The form validates, saves, reloads and
// updates them together through the group; the group follows the object's
// owner and updates its views on every change the owner reports other than
// a removal.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

class IObject;
class IObjectOwner;
class IView;
class string;

class ViewGroup : public virtual IBase {
public:
    // The name (may be null) is not copied: it must outlive the group.
    virtual void add(char const* name, IView* view) = 0;
    // The view of the first entry whose name is not null and equal; null
    // when none.
    virtual IView* find(char const* name) = 0;
    virtual IObject* object() = 0;
    // Offers every active invalid view a background repair; when any active
    // view is invalid, the first explains itself into title and text and the
    // answer is false.
    virtual bool validate(string& title, string& text) = 0;
    // True when repairs are running: the listener is fired with a plain
    // event when the last one ends. False when none runs.
    virtual bool waitForResolve(EventListener* listener) = 0;
    // Drops the waiting listener and cancels every view's repair.
    virtual void cancelResolve() = 0;
    virtual bool isChanged() = 0;
    // Each changed view's edit, in the views' order (IView::describeEdit).
    virtual void describeEdits(vector<string>& out) = 0;
    virtual void reload() = 0;
    virtual void save() = 0;
    virtual void update() = 0;
};

// The owner (may be null) is the change source; both are held.
ViewGroup* createViewGroup(IObject* object, IObjectOwner* owner);
