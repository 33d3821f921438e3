// Test rig of the flag, wrapper and derived-value slots: a container type
// read from descriptor text, its objects loaded from state-style messages,
// and recording fakes of a table pane (columns and filter entries) and of an
// object form (fields, and a button bar when asked).
#pragma once

#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/filter.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "uik/flag.h"
#include "uik/toolbar.h"
#include "widgets/table_column.h"
#include "device_state.h"
#include "model_helpers.h"
#include "objwin/quiet_table_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A container read from its descriptor text and realized, with the objects
// it loads.
struct Rig {
    explicit Rig(std::string const& text) : parsed(text), type(ctype()) {
        if (parsed.node)
            type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        realized = type->realize();
    }
    ~Rig() {
        for (IObject* object : objects)
            object->release();
        type->release();
        delete type;
    }
    // A new object loaded from a state object's text ({b1:1, u2:5}).
    IObject* load(std::string const& state) {
        Parsed values(state);
        IObject* object = type->create();
        object->addRef();
        objects.push_back(object);
        kx::message m;
        std::string error;
        EXPECT_TRUE(values.node && devsim::readStateObject(values.node, m, error)) << error;
        if (object->getPacker())
            object->getPacker()->load(m, object);
        return object;
    }
    kx::message save(IObject* object) {
        kx::message m;
        object->getPacker()->save(m, object);
        return m;
    }
    Slot* slot(char const* name) { return type->slot(name); }
    unsigned char* record(IObject* object) { return CType::recordOf(object); }
    // The flags' letters, or their names where they have none, joined by ",".
    std::string flags(IObject* object) {
        vector<IFlag*> list;
        type->flagsFor(list, object);
        std::string out;
        for (IFlag* flag : list) {
            if (!out.empty())
                out += ",";
            string text = flag->getText();
            out += (text.empty() ? "(" + std::string(flag->getDescription().c_str()) + ")"
                                 : std::string(text.c_str()));
        }
        return out;
    }

    Parsed parsed;
    CType* type;
    bool realized = false;
    std::vector<IObject*> objects;
};

inline bool hasUnset(kx::message const& m, unsigned int key) {
    if (m.hasArray(kx::SYS_UNSET))
        for (unsigned int k : m.getU32ArrayRef(kx::SYS_UNSET))
            if (k == key)
                return true;
    return false;
}

// Records the columns and the filter entries a type gives a table.
class RecordingTable : public QuietTablePane {
public:
    ~RecordingTable() override {
        for (IColumn* column : columns)
            column->release();
        for (IFilterFactory* factory : factories)
            factory->release();
    }
    void addColumn(IColumn* column, string const& title, unsigned int, string const&, bool,
                   IFilterFactory*) override {
        column->addRef();
        columns.push_back(column);
        titles.push_back(title.c_str());
    }
    void addFilter(string const& title, IFilterFactory* factory) override {
        factory->addRef();
        factories.push_back(factory);
        filters.push_back(title.c_str());
    }

    IColumn* column(char const* title) {
        for (unsigned int i = 0; i < titles.size(); ++i)
            if (titles[i] == title)
                return columns[i];
        return nullptr;
    }
    std::vector<std::string> titles, filters;
    std::vector<IColumn*> columns;
    std::vector<IFilterFactory*> factories;
};

// Records the fields of a form; with a button bar it answers interface 3
// (never used through it).
class RecordingForm : public IObjectPane {
public:
    explicit RecordingForm(bool buttonBar = false) : m_buttonBar(buttonBar) {}
    ~RecordingForm() override {
        for (IView* view : views)
            view->release();
    }
    void* cast(unsigned int id) override {
        if (id == IToolbar::ID && m_buttonBar)
            return this;
        return IObjectPane::cast(id);
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const& postfix) override {
        view->addRef();
        views.push_back(view);
        names.push_back(name ? name : "");
        postfixes.push_back(postfix.c_str());
    }
    IView* view(char const* name) {
        for (unsigned int i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return views[i];
        return nullptr;
    }
    std::vector<std::string> names, postfixes;
    std::vector<IView*> views;

private:
    bool m_buttonBar;
};
