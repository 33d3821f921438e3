// A table pane that does nothing with what it is given: the base of the
// stand-in and test tables, which override only the calls they record.
// Columns and filter factories come with no reference of their own (count
// 0): it takes and drops one, so that they are freed, not lost.
#pragma once

#include "base/reference.h"
#include "objwin/table_pane.h"
#include "values/filter.h"
#include "widgets/table_column.h"

class QuietTablePane : public ITablePane {
public:
    void addColumn(IColumn* column, string const&, unsigned int, string const&, bool,
                   IFilterFactory* filterFactory) override {
        Reference<IColumn> dropColumn(column);
        Reference<IFilterFactory> dropFilter(filterFactory);
    }
    void addFilter(string const&, IFilterFactory* filterFactory) override {
        Reference<IFilterFactory> drop(filterFactory);
    }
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
    int addMenuItem(string const&, EventListener*, bool) override { return -1; }
    void setMenuItemEnabled(int, bool) override {}
    void addStatusField(IObject*, member const&, IConvertor*, bool, unsigned int) override {}
    void setCopyHooks(ICopyHooks*) override {}
    void setPasteHooks(IPasteHooks*) override {}
    void load(IMessage*) override {}
    void save(IMessage*, unsigned int) override {}
};
