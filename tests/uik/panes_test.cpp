// The pane windows under Wine: interface ids, placing real lightweight and
// native children off the window's origin, the deck's page switch relaying
// out the top window, and positions that forget a child that left.
#include <windows.h>

#include "gui_support.h"
#include "uik/field_table.h"
#include "uik/panes.h"
#include "uik/window.h"

#include <gtest/gtest.h>

namespace {

// A child of one fixed size, lightweight or native.
class Box : public IWindow {
public:
    Box(int w, int h, bool native = false) : size(w, h), native(native) {}
    void realize(IWindow* parent) override {
        if (native)
            createPane(parent);
        else
            createLightweight(parent);
    }
    Point computeSize(int, int) override { return size; }
    Point size;
    bool native;
};

// A top window that counts its relayouts.
class CountingTop : public gui::TestTop {
public:
    void doRelayout() override {
        ++relayouts;
        IWindow::doRelayout();
    }
    int relayouts = 0;
};

TEST(Panes, AnswerTheirInterfaceIdsAndOnlySomeTheLabelColumn) {
    struct Case {
        char const* what;
        IWindow* pane;
        unsigned int id;
        bool fieldTable;
    } const cases[] = {
        {"flow", createFlowPane(1, true, true), IFlowPane::ID, false},
        {"grid", createGridPane(1, 1, false), IGridPane::ID, false},
        {"grid row", createGridRow(nullptr, 1, true), IGridRow::ID, false},
        {"surrounded", createSurroundedPane(1, 1), ISurroundedPane::ID, true},
        {"stack", createStackPane(1, Insets()), IWindow::ID, false},
        {"deck", createDeckPane(), IDeckPane::ID, true},
        {"balanced", createBalancedPane(1), IWindow::ID, false},
    };
    for (auto const& c : cases) {
        Reference<IWindow> held(c.pane);
        EXPECT_EQ(static_cast<void*>(c.pane), c.pane->cast(IWindow::ID)) << c.what;
        EXPECT_NE(nullptr, c.pane->cast(c.id)) << c.what;
        EXPECT_EQ(c.fieldTable, c.pane->cast(IFieldTable::ID) != nullptr) << c.what;
        EXPECT_EQ(nullptr, c.pane->cast(IFieldTable::ID + 1)) << c.what;
    }
}

TEST(Panes, NestedPanesPlaceChildrenAtTheirAbsolutePositions) {
    Reference<gui::TestTop> top(new gui::TestTop);
    ISurroundedPane* outer = createSurroundedPane(0, 3);
    outer->setInsets(Insets(10, 20, 10, 10));
    IFlowPane* row = createFlowPane(4, true, true);
    Box* light = new Box(30, 12);
    Box* native = new Box(40, 16, true);
    row->add(light);
    row->add(native);
    outer->setTop(new Box(200, 25));
    outer->setCenter(row);
    top->add(outer);
    top->create(nullptr);
    top->setBounds(nullptr, Rect(50, 50, 350, 250), 0);
    gui::loop();

    // The row starts below the top child: y = 20 + 25 + 3.
    EXPECT_EQ(Rect(10, 48, 84, 64), row->getBounds());
    EXPECT_EQ(Rect(10, 50, 40, 62), light->getBounds());
    // The native child lies at the same place of its parent's client area.
    EXPECT_EQ(Rect(44, 48, 84, 64), native->getBounds());
    top->destroy();
    gui::loop();
}

TEST(Panes, DeckSwitchesPagesAndRelaysOutTheTopWindow) {
    Reference<CountingTop> top(new CountingTop);
    IDeckPane* deck = createDeckPane();
    Box* pages[] = {new Box(50, 40), new Box(120, 90), new Box(10, 10)};
    for (Box* page : pages)
        deck->add(page);
    top->add(deck);
    top->create(nullptr);
    deck->setCurrent(0);
    top->setBounds(nullptr, Rect(60, 60, 160, 160), 0);
    gui::loop();
    EXPECT_EQ(Point(50, 40), deck->computeSize(-1, -1));

    int relayouts = top->relayouts;
    deck->setCurrent(1);
    EXPECT_EQ(relayouts + 1, top->relayouts);
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_EQ(Rect(0, 0, 0, 0), pages[0]->getBounds());
    EXPECT_TRUE(pages[1]->isShown());
    EXPECT_FALSE(pages[2]->isVisible());
    EXPECT_EQ(Point(120, 90), deck->computeSize(-1, -1));
    // The top window grew to the new page's size and the page fills the deck.
    Rect client = top->getClientAreaBounds();
    EXPECT_GE(client.width(), 120);
    EXPECT_GE(client.height(), 90);
    EXPECT_EQ(deck->getBounds(), pages[1]->getBounds());

    deck->setCurrent(1);
    EXPECT_EQ(relayouts + 1, top->relayouts);
    deck->setCurrent(3);
    for (Box* page : pages)
        EXPECT_FALSE(page->isVisible());
    top->destroy();
    gui::loop();
}

TEST(Panes, APositionForgetsAChildThatLeftThePane) {
    Reference<ISurroundedPane> pane(createSurroundedPane(2, 2));
    Box* left = new Box(30, 10);
    Box* centre = new Box(40, 10);
    pane->setLeft(left);
    pane->setCenter(centre);
    EXPECT_EQ(Point(72, 10), pane->computeSize(-1, -1));
    pane->remove(left); // released: the pane held the only reference
    EXPECT_EQ(Point(40, 10), pane->computeSize(-1, -1));
    pane->setCenter(nullptr);
    EXPECT_EQ(Point(0, 0), pane->computeSize(-1, -1));
    EXPECT_EQ(1u, pane->getChildrenCount()); // the old centre stays a child
}

TEST(Panes, GridRowsInDifferentParentsLineUp) {
    Reference<gui::TestTop> top(new gui::TestTop);
    IWindow* column = createStackPane(2, Insets());
    IGridRow* master = createGridRow(nullptr, 5, true);
    IFlowPane* holder = createFlowPane(0, true, true); // the second row lives in another parent
    IGridRow* second = createGridRow(master, 5, true);
    master->add(new Box(30, 10));
    master->add(new Box(80, 10));
    second->add(new Box(50, 10));
    second->add(new Box(20, 10));
    holder->add(second);
    column->add(master);
    column->add(holder);
    top->add(column);
    top->create(nullptr);
    top->setBounds(nullptr, Rect(40, 40, 240, 140), 0);
    gui::loop();
    IWindow* secondCell = second->getChild(second->getChild(nullptr));
    IWindow* masterCell = master->getChild(master->getChild(nullptr));
    EXPECT_EQ(55, masterCell->getBounds().left);
    EXPECT_EQ(55, secondCell->getBounds().left);
    EXPECT_EQ(135, second->computeSize(-1, -1).x);
    top->destroy();
    gui::loop();
}

} // namespace
