// A table pane that does nothing with what it is given: the base of the
// stand-in and test tables, which override only the calls they record.
#pragma once

#include "objwin/table_pane.h"

class QuietTablePane : public ITablePane {
public:
    void addColumn(IColumn*, string const&, unsigned int, string const&, bool,
                   IFilterFactory*) override {}
    void addFilter(string const&, IFilterFactory*) override {}
    void setColumnVisible(int, bool) override {}
    void setColumnVisible(string const&, bool) override {}
    void setFilter(ITableFilter*, IEnum*) override {}
    void setFilter(bool (*)(IObject*, IEnum*, unsigned int const*),
                   void (*)(IObject*, IEnum*, unsigned int const*), IEnum*) override {}
    void addToTopBar(IWindow*) override {}
    void setMargins(Insets const&) override {}
    void setContainer(IGenericMap*) override {}
    void addSource(IBase*) override {}
    void setSelector(IMapFamily*, IEnum*) override {}
    void addLinkedSource(IMapFamily*) override {}
    IGenericMap* getContainer() override { return nullptr; }
    IWindow* getTable() override { return nullptr; }
    void setTreeMode(bool) override {}
    void addFreezeButton() override {}
    void setToolbar(IToolbar*) override {}
    void addMenuItem(string const&, EventListener*, bool) override {}
    void addStatusField(IObject*, member const&, IConvertor*, bool, unsigned int) override {}
    void setCopyHooks(ICopyHooks*) override {}
    void setPasteHooks(IPasteHooks*) override {}
    void load(IMessage*) override {}
    void save(IMessage*, unsigned int) override {}
};
