// The selector window: several windows of one descriptor service shown as
// pages of one workspace window, one at a time, chosen with a combo box in
// the window's caption. It can follow the device: while the page the user
// chose was active when chosen, the window switches to the first page whose
// object reports itself active (the object type's role-7 flag) whenever
// the chosen one stops being so.
#pragma once

#include "uik/enumeration.h"

class IObject;

// The window is also the enumeration its combo box lists: the page
// indices, named by the pages' titles.
class ISelectorWindow : public IEnum {
public:
    // Adds a page (anything that answers cast(1) with its window; ignored
    // otherwise); object (may be null: never active) tells whether the page
    // is active and is followed through its owner.
    virtual void addPage(string const& title, IBase* page, IObject* object) = 0;
    // Chooses the first active page when nothing is chosen, or when the
    // chosen page was active when chosen and no longer is.
    virtual void choosePage() = 0;
    // Chooses as choosePage does, and the first page when that chose none
    // (no page active and none chosen): a window that shows a page.
    virtual void showFirstPage() = 0;
};

// A new window (count 0; it holds itself until its MDI frame, cast 1, is
// destroyed) with that title and no pages.
ISelectorWindow* createSelectorWindow(string const& title);
