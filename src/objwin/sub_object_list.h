// The sub-object list: a field view that holds several alternative sets of
// fields in one place and shows only the set whose case matches the current
// value of a discriminator (a view's value, or a 32-bit field of an object).
// Standing on a tab page of its own, it shows and hides that page instead of
// its views. The object pane makes it (addSubList, addSubListTab) and, while
// it is the pane's redirect, hands it the views and objects that descriptor
// slots add.
#pragma once

#include "base/member.h"
#include "base/vector.h"
#include "views/view.h"

class ConditionGroup;
class IFieldPane;
class IObject;
class ITabbedPane;

// A case test over the discriminator's value (a pointer to its 32 bits, or
// null when the discriminator has none) and the context given with it.
typedef bool (*SubListCaseTest)(void const* value, void* context);

class SubObjectList : public IView {
public:
    // A new alternative that matches any of the values; its group receives
    // the views added next. The first alternative is current until the
    // first choice.
    virtual void addCase(vector<unsigned int> const& values) = 0;
    virtual void addCase(SubListCaseTest test, void* context) = 0;
    // An object grid over the list's object, added as a view.
    virtual void addObjectGrid(string const& title, unsigned int columns) = 0;
    // Registers the view (without a name) with the receiving group and
    // places it; a view added before the first case is refused.
    virtual void addView(IView* view, string const& caption) = 0;
    virtual void addView(IView* view, ConditionGroup* condition, string const& caption) = 0;
    // Views added next belong to that object (a group of its own within the
    // last alternative); answers the object of the previous receiver.
    virtual IObject* setObject(IObject* object) = 0;
    // Shows the alternative that matches the discriminator's value now.
    virtual void choose() = 0;
};

// Over the view's value (pointer to 32 bits). tabs and page: the tabbed
// pane and the index of the list's own tab page, or null and 0. count 0.
SubObjectList* createSubObjectList(IFieldPane* container, IObject* object, IView* discriminator,
                                   ITabbedPane* tabs, int page);
// Over a 32-bit field of an object, followed through the object's owner. A
// field of another width is logged and never matches.
SubObjectList* createSubObjectList(IFieldPane* container, IObject* object, IObject* source,
                                   member const& field, ITabbedPane* tabs, int page);
