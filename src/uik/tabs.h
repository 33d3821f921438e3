// The two panes that show one of several pages: the tabbed pane, with a
// strip of tabs that scrolls around the selection and ends in a "..." menu
// when the tabs do not fit, and the one-tab pane, which switches its pages by
// code under a dark title bar. Code that only adds, finds and selects pages
// works with either through ITabbedPane.
#pragma once

#include "uik/window.h"

class IMessage;

class ITabbedPane : public IWindow {
public:
    enum { ID = 11 };
    // The page must be a window. Tabs stay sorted by order (equal orders in
    // the order added). Answers the new tab's index.
    virtual int addTab(string const& title, IBase* page, unsigned int order) = 0;
    // The page of the first tab with exactly this title, or null.
    virtual IBase* findPage(string const& title) = 0;
    // The index of the first tab with exactly this title, or -1; indexes
    // move as tabs of lower order are added, so holders look them up.
    virtual int findTab(string const& title) = 0;
    virtual void selectNext(bool forward) = 0;
    virtual void select(int index) = 0;
    // -1 when nothing is selected.
    virtual int getSelected() = 0;
    virtual int getTabCount() = 0;
    virtual void setTabVisible(int index, bool visible) = 0;
    // One listener, told of every selection; a second one is ignored.
    virtual void setListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
    // The selected tab's title under the key "tab".
    virtual void loadState(IMessage* settings) = 0;
    virtual void storeState(IMessage* settings, int unused) = 0;
};

// New empty panes (count 0).
ITabbedPane* createTabbedPane();
ITabbedPane* createOneTabPane();
