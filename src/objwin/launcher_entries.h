// The launcher's entries: plain entries that fire a listener (or open a
// producer's window through the window manager), named groups that keep
// their entries sorted by title, and the root with its "More" group, in which
// every plain entry of the root stands a second time so that the entries
// that do not fit the launcher's height are reached from there. These are
// plain objects; the launcher window shows them.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"
#include "uik/gdi.h"

class IWindowProducer;

class IMenuEntry : public virtual IBase {
public:
    virtual string getText() = 0;
    virtual IIcon* getIcon() = 0;
    virtual void setIcon(IIcon* icon) = 0;
    // Sub-entries; an entry with any is a group.
    virtual unsigned int count() = 0;
    virtual IMenuEntry* getEntry(unsigned int index) = 0;
    virtual bool add(IMenuEntry* entry, unsigned int priority) = 0;
    // Index of the row-th visible sub-entry, or -1.
    virtual int entryAtRow(unsigned int row) = 0;
    // Visible sub-entries before the index.
    virtual unsigned int rowOfEntry(unsigned int index) = 0;
    virtual void setEntryVisible(unsigned int index, bool visible) = 0;
    virtual bool isEntryVisible(unsigned int index) = 0;
    virtual void activate() = 0;
};

// The index of the next visible sub-entry of the group after from (before
// it when not forward), wrapping around; from -1 gives the first (or last).
// -1 when the group shows none.
int nextVisibleEntry(IMenuEntry* group, int from, bool forward);

// A plain entry (title, icon, listener: each may be empty).
IMenuEntry* createLauncherEntry(string const& title, IIcon* icon, EventListener* listener);
// A group; sortByTitle false keeps priority order (the root and "More").
IMenuEntry* createLauncherGroup(string const& title, bool sortByTitle);
// The listener that opens (or raises) the producer's window.
EventListener* createProducerListener(IWindowProducer* producer);

// The root of a launcher and its "More" group.
class LauncherEntries {
public:
    LauncherEntries();
    IMenuEntry* root() const { return m_root; }
    IMenuEntry* more() const { return m_more; }
    // Adds a ready entry to the root and to "More" at one priority.
    void addEntry(IMenuEntry* entry, unsigned int priority);
    // The first root entry with exactly that title (plain entries too), or a
    // new group added to the root at that priority.
    IMenuEntry* findGroup(string const& name, unsigned int priority);
    void addToGroup(string const& group, IMenuEntry* entry, unsigned int priority);
    // Shows the bottom plain entries that fit in rows rows and their twins
    // in "More" for the rest; "More" shows only when something is hidden.
    void fit(int rows);
    // Rows the launcher needs at least: the root entries without a twin in
    // "More" (the groups and "More" itself).
    unsigned int minimumRows();

private:
    Reference<IMenuEntry> m_root;
    Reference<IMenuEntry> m_more;
};
