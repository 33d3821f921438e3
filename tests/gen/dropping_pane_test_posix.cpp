// A form pane may drop a field view it has no place for (a setup window
// before its first page does): the slots that add a view and then its
// settings must not touch the view once the pane let it go.
#include "views/view.h"
#include "gen/ctype.h"
#include "model_helpers.h"
#include "objwin/object_pane.h"

#include <gtest/gtest.h>

namespace {

class DroppingPane : public IObjectPane {
public:
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const*, IView* view, string const&) override {
        Reference<IView> drop(view);
        ++dropped;
    }
    int dropped = 0;
};

TEST(DroppingPane, DroppedFieldViewsAreNotUsedAfterward) {
    Parsed parsed(
        "{c:[{type:'string', name:'Name', id:'s1'}, {type:'number', name:'N', id:'u2'}]}");
    CType* type = ctype();
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    ASSERT_TRUE(type->realize());
    IObject* object = type->create();
    object->addRef();
    DroppingPane pane;
    type->addViews(&pane, object, false);
    EXPECT_EQ(pane.dropped, 2);
    object->release();
    type->release();
    delete type;
}

} // namespace
