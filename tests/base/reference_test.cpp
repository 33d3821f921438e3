// Reference counting: holders add and release, assignment adds before it
// releases, and objects with several interfaces share one count.
#include "base/reference.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction in the caller's int, so a test can see the moment the last release
// deletes it.
struct Tracked : virtual IBase {
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

// Both interfaces inherit IBase virtually, so an object that implements both has one IBase and one
// count.
struct IFirst : virtual IBase {
    virtual int first() = 0;
};
struct ISecond : virtual IBase {
    virtual int second() = 0;
};

struct Both : IFirst, ISecond {
    explicit Both(int* destroyed) : destroyed(destroyed) {}
    ~Both() override { ++*destroyed; }
    int first() override { return 1; }
    int second() override { return 2; }
    // Returns the pointer adjusted to IFirst for id 1 and to ISecond for id 2, and null for any
    // other id.
    void* cast(unsigned int id) override {
        if (id == 1)
            return static_cast<IFirst*>(this);
        if (id == 2)
            return static_cast<ISecond*>(this);
        return nullptr;
    }
    int* destroyed;
};

TEST(Reference, HoldersAddAndRelease) {
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    // A new object starts at zero holders; the first Reference brings it to 1.
    EXPECT_EQ(0, object->refCount());
    {
        Reference<Tracked> a(object);
        EXPECT_EQ(1, object->refCount());
        Reference<Tracked> b(a);
        EXPECT_EQ(2, object->refCount());
        // Assigning null releases only b's hold, so a keeps the object alive.
        b = nullptr;
        EXPECT_EQ(1, object->refCount());
        EXPECT_EQ(0, destroyed);
    }
    // Leaving the scope releases a's hold; the count reaches zero and the object is deleted once.
    EXPECT_EQ(1, destroyed);
    Reference<Tracked> empty;
    // Assigning null to an empty reference does nothing.
    empty = nullptr;
    EXPECT_EQ(nullptr, empty.get());
}

TEST(Reference, AssigningTheHeldObjectKeepsItAlive) {
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    Reference<Tracked> only(object);
    // If the release ran before the add, the count would reach zero and delete the object before
    // it was held again.
    only = object;
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, object->refCount());
    Reference<Tracked>& same = only;
    // Assigning a reference to itself leaves the count at 1.
    only = same;
    EXPECT_EQ(1, object->refCount());
    only = nullptr;
    EXPECT_EQ(1, destroyed) << "assigning null to the only reference destroys the object";
}

// An object that keeps itself alive and lets go by clearing its own hold
// (a window waiting for its close) is destroyed once: the member is already
// empty when the release runs the destructor.
struct SelfHeld : virtual IBase {
    // The constructor stores this in self, so the object holds the only count on itself.
    explicit SelfHeld(int* destroyed) : destroyed(destroyed) { self = this; }
    ~SelfHeld() override { ++*destroyed; }
    void letGo() { self = nullptr; }
    Reference<SelfHeld> self;
    int* destroyed;
};

// letGo clears self; the release drops the count to zero and runs the destructor once.
TEST(Reference, ClearingAnObjectsHoldOnItselfDestroysItOnce) {
    int destroyed = 0;
    SelfHeld* object = new SelfHeld(&destroyed);
    object->letGo();
    EXPECT_EQ(1, destroyed);
}

// addRef and release without a Reference: two adds and one release leave 1, and the second release
// deletes.
TEST(Reference, ReleaseDestroysAtZeroOnly) {
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    object->addRef();
    object->addRef();
    object->release();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, object->refCount());
    object->release();
    EXPECT_EQ(1, destroyed);
}

// Reassigning ref to b drops the only hold on the first object, which is destroyed. Moves hand the
// hold over without touching the count and leave the source empty.
TEST(Reference, ReassignmentMovesTheCount) {
    int destroyedA = 0, destroyedB = 0;
    Reference<Tracked> ref(new Tracked(&destroyedA));
    Tracked* b = new Tracked(&destroyedB);
    ref = b;
    EXPECT_EQ(1, destroyedA);
    EXPECT_EQ(1, b->refCount());
    Reference<Tracked> moved(static_cast<Reference<Tracked>&&>(ref));
    EXPECT_EQ(nullptr, ref.get());
    EXPECT_EQ(1, b->refCount());
    Reference<Tracked> other;
    other = static_cast<Reference<Tracked>&&>(moved);
    EXPECT_EQ(1, b->refCount());
    EXPECT_EQ(0, destroyedB);
}

// Holds through IFirst and through ISecond count on the same object, so releasing one keeps it
// alive.
TEST(Reference, TwoInterfacesShareOneCount) {
    int destroyed = 0;
    Both* object = new Both(&destroyed);
    Reference<IFirst> first(object);
    Reference<ISecond> second(static_cast<ISecond*>(object->cast(2)));
    EXPECT_EQ(2, object->refCount());
    first = nullptr;
    EXPECT_EQ(0, destroyed) << "the reference through the other interface keeps it alive";
    EXPECT_EQ(2, second->second());
    second = nullptr;
    EXPECT_EQ(1, destroyed);
}

// Tracked does not override cast, so the default answers null.
TEST(Reference, CastAnswersNullByDefault) {
    int destroyed = 0;
    Reference<Tracked> object(new Tracked(&destroyed));
    EXPECT_EQ(nullptr, object->cast(1));
}

} // namespace
