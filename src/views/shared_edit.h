// Views of one value in one form (the same field on two tabs, or a form
// alias of it) show each other's edits as they are typed. A view that can
// answers SHARED_EDIT_ID with this face: the group links views whose place
// in the record and reader are equal, and hands each edit typed in one of
// them to the others, which show it as their own pending edit.
#pragma once

#include "base/string.h"

class ISharedEdit;

unsigned int const SHARED_EDIT_ID = 215;

// Told by a linked view of each edit the user types into it.
class IEditHub {
public:
    virtual void onUserEdit(ISharedEdit* source) = 0;

protected:
    ~IEditHub() {}
};

class ISharedEdit {
public:
    // The record bytes the view edits; views of one place share edits.
    virtual void const* editPlace() = 0;
    // What reads the bytes: a slot's one convertor, or a tag of the view's
    // kind where the place is the value itself. Views of one place read by
    // different readers share nothing: a grid's cells are views of one list,
    // each read at its own position by a convertor of its own.
    virtual void const* editReader() = 0;
    // Null unlinks the view.
    virtual void setEditHub(IEditHub* hub) = 0;
    // The text the view shows now.
    virtual string editText() = 0;
    // Shows another view's edit as a pending edit of its own, without
    // telling the hub again.
    virtual void followEdit(string const& text) = 0;

protected:
    ~ISharedEdit() {}
};
