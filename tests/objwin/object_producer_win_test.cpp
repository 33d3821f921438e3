// What the program's start installs so that the layers below open object
// windows: the hyperlink fields' opener, and the window manager's finder of
// a saved object window's producer among lookup answers.
#include <windows.h>

#include "objwin/object_producer.h"

#include "data/object.h"
#include "views/address_views.h"
#include "widgets/window_manager.h"

#include <gtest/gtest.h>

namespace {

struct Row : IObject {
    IPacker* getPacker() override { return nullptr; }
    string getType() override { return "rows"; }
    string getSubtype() override { return "r"; }
    unsigned int getKeyID() override { return 42; }
};

TEST(ObjectWindows, TheProgramsStartLetsLinksAndSavedWindowsReachObjects) {
    setLinkOpener(nullptr);
    setProducerOfAnswer(nullptr);
    Reference<Row> row(new Row);
    EXPECT_EQ(nullptr, producerOfAnswer(row));

    installObjectWindows();
    EXPECT_NE(nullptr, setLinkOpener(nullptr)) << "hyperlink fields open nothing";
    Reference<IWindowProducer> producer(producerOfAnswer(row));
    ASSERT_NE(nullptr, producer.get());
    EXPECT_EQ(producer.get(), getObjectProducer(row)) << "one producer per object";
    EXPECT_EQ(string("rows"), producer->getType());
    EXPECT_EQ(42u, producer->getTypeId());
    Reference<IBase> plain(new IBase);
    EXPECT_EQ(nullptr, producerOfAnswer(plain)) << "only objects have producers";
    setProducerOfAnswer(nullptr);
}

} // namespace
