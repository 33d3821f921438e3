// Table containers and the table window they fill, natively: the field
// factory's stand-in window records the model, tree mode, freeze button and
// columns a map gives it.
#include "data/map_test_util.h"

#include "gen/container_map.h"
#include "gen/field_factory.h"
#include "map_helpers.h"
#include "objwin/table_window.h"

#include <gtest/gtest.h>

namespace {

class CMapWindowTest : public maptest::MapTest {};

TEST_F(CMapWindowTest, TableWindowGetsTheViewColumnsTreeAndFreeze) {
    Maps maps(R"([
      {title:'Rule', path:[0x30,1], generic:'rule', typeon:'Kind',
       c:[{type:'string', name:'Name', id:'s1', width:80}, {type:'number', name:'Kind', id:'u2', width:40}]},
      {title:'Drop Rule', fulltitle:'Drop Rules', inherit:'rule', typevalue:1, logstyle:1,
       c:[{type:'number', name:'Limit', id:'u3', width:40}]},
      {path:[0x30,2], c:[{type:'string', name:'Name', id:'s1', width:80}]},
      {title:'Hidden', nonpublic:1, path:[0x30,3], c:[{type:'string', name:'Name', id:'s1', width:80}]}
    ])");
    Reference<ITableWindow> generic(fieldTableWindow("Rule", false));
    maps[0]->addToTable(generic);
    StandIn const* made = standInOf(generic);
    EXPECT_EQ(made->value, static_cast<IGenericMap*>(maps[0]->getModel()));
    EXPECT_TRUE(made->flag);
    EXPECT_EQ(made->lines, 0u);
    EXPECT_EQ(made->caption, "Name;Kind;");

    Reference<IBase> none(maps[1]->createWindow(false));
    EXPECT_EQ(none, nullptr); // the stand-in has no window behind it
    Reference<ITableWindow> drop(fieldTableWindow("Drop", false));
    maps[1]->addToTable(drop);
    made = standInOf(drop);
    EXPECT_EQ(made->value, maps[1]->tableModel());
    EXPECT_NE(made->value, static_cast<IGenericMap*>(maps[0]->getModel()));
    EXPECT_EQ(made->lines, 1u);
    EXPECT_EQ(made->caption, "Name;Kind;Limit;");

    // Without a title the model is loaded but no columns come.
    Reference<ITableWindow> untitled(fieldTableWindow("x", false));
    maps[2]->addToTable(untitled);
    EXPECT_EQ(standInOf(untitled)->value, nullptr);
    EXPECT_EQ(standInOf(untitled)->caption, "");
    EXPECT_TRUE(maps[2]->getModel());
    Reference<ITableWindow> hidden(fieldTableWindow("x", false));
    maps[3]->addToTable(hidden);
    EXPECT_EQ(standInOf(hidden)->caption, "");
    EXPECT_FALSE(maps[3]->isTable());
    EXPECT_TRUE(maps[0]->isTable());
    EXPECT_FALSE(maps[2]->isTable());
}

} // namespace
