// The vector core, its typed instances and the byte buffer: growth rules,
// element ownership, aliasing of the vector's own elements and the stop on
// an impossible size.
#include "base/reference.h"
#include "base/vector.h"

#include "death_test_style.h"
#include "heap_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The byte instance has its own code paths, which the death messages below name as vector<unsigned
// char>.
typedef vector<unsigned char> bytes;

// Copies into std::vector so EXPECT_EQ can compare whole contents and print them on failure.
std::vector<unsigned char> contents(bytes const& b) {
    return std::vector<unsigned char>(b.begin(), b.end());
}

std::vector<unsigned int> contents(vector<unsigned int> const& v) {
    return std::vector<unsigned int>(v.begin(), v.end());
}

// Bumps the counter when destroyed, so a test sees when the last reference released the object.
struct Counted : IBase {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

TEST(VectorGrowth, DefaultOwnsNothing) {
    vector<unsigned int> v;
    EXPECT_EQ(nullptr, v.data());
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(0u, v.capacity());
    bytes b;
    EXPECT_EQ(nullptr, b.data());
    EXPECT_EQ(0u, b.capacity());
    bytes none(0u);
    EXPECT_EQ(nullptr, none.data());
    // A vector is two pointer-sized words.
    EXPECT_EQ(2 * sizeof(void*), sizeof(vector<unsigned int>));
}

TEST(VectorGrowth, PushDoublesAndOtherGrowthIsExact) {
    // Capacity is read back from the heap's block size, so exact counts hold only when the heap
    // does not round sizes up.
    if (!heapReportsExactSizes())
        GTEST_SKIP() << "the heap rounds block sizes up";
    vector<unsigned int> v;
    // Pushing into a full vector doubles its capacity, starting at 2: it is 2 after pushes one and
    // two, 4 through four, 8 through eight and 16 at nine.
    unsigned int const expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (unsigned int i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        v.push_back(i);
        EXPECT_EQ(expected[i], v.capacity()) << "after push " << i + 1;
    }
    unsigned int five[5] = {1, 2, 3, 4, 5};
    vector<unsigned int> inserted;
    inserted.insert(inserted.end(), five, five + 5);
    // Inserting five 4-byte values needs 20 bytes, rounded up to 24, which is six elements.
    EXPECT_EQ(6u, inserted.capacity()) << "20 bytes rounded up to 24";
    inserted.insert(inserted.end(), five, five + 2);
    EXPECT_EQ(8u, inserted.capacity()) << "28 bytes rounded up to 32, not doubled";

    bytes b;
    unsigned char const three[] = {1, 2, 3};
    b.insert(b.end(), three, three + 3);
    // Three bytes get a block of 8.
    EXPECT_EQ(8u, b.capacity());
    bytes pushed;
    for (int i = 0; i < 9; ++i)
        pushed.push_back(static_cast<unsigned char>(i));
    // Nine pushes double the capacity from 2 through 4 and 8 to 16.
    EXPECT_EQ(16u, pushed.capacity());
    bytes copy(pushed);
    EXPECT_EQ(16u, copy.capacity()) << "9 bytes rounded up to 16";
}

TEST(VectorGrowth, ClearKeepsTheBlock) {
    vector<unsigned int> v{1, 2, 3, 4, 5};
    unsigned int capacity = v.capacity();
    unsigned int* block = v.data();
    v.clear();
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(capacity, v.capacity());
    v.push_back(9);
    EXPECT_EQ(block, v.data());
}

TEST(VectorEditing, TypedInsertEraseAssignResize) {
    vector<unsigned int> v{1, 2, 3};
    // Insert returns the position of the first new element.
    EXPECT_EQ(v.begin() + 1, v.insert(v.begin() + 1, 2, 7u));
    EXPECT_EQ((std::vector<unsigned int>{1, 7, 7, 2, 3}), contents(v));
    unsigned int* next = v.erase(v.begin(), v.begin() + 2);
    EXPECT_EQ(v.begin(), next);
    EXPECT_EQ((std::vector<unsigned int>{7, 2, 3}), contents(v));
    // Erasing an empty range changes nothing and returns its own position.
    EXPECT_EQ(v.begin() + 1, v.erase(v.begin() + 1, v.begin() + 1)) << "empty range";
    EXPECT_EQ(3u, v.size());
    v.resize(5, 9);
    EXPECT_EQ((std::vector<unsigned int>{7, 2, 3, 9, 9}), contents(v));
    v.resize(1);
    EXPECT_EQ((std::vector<unsigned int>{7}), contents(v));
    unsigned int src[] = {4, 5};
    v.assign(src, src + 2);
    EXPECT_EQ((std::vector<unsigned int>{4, 5}), contents(v));
    v.assign(3, 8u);
    EXPECT_EQ((std::vector<unsigned int>{8, 8, 8}), contents(v));
    v.pop_back();
    EXPECT_EQ(2u, v.size());
}

TEST(VectorEditing, OwnElementsAsSourcesSurviveRegrowth) {
    vector<unsigned int> v{10, 20};
    v.push_back(v[0]); // with an exact-size heap the block moves while the value is read
    EXPECT_EQ((std::vector<unsigned int>{10, 20, 10}), contents(v));
    // The source is an element of v, which shifts when the new element opens a gap at the front.
    v.insert(v.begin(), v[2]);
    EXPECT_EQ((std::vector<unsigned int>{10, 10, 20, 10}), contents(v));
    // Inserting all of v into itself at 1: 10, then the copy 10 10 20 10, then the old tail 10 20
    // 10.
    v.insert(v.begin() + 1, v.begin(), v.end());
    EXPECT_EQ((std::vector<unsigned int>{10, 10, 10, 20, 10, 10, 20, 10}), contents(v));
    // Assigning from v's own elements [3, 5), which are 20 and 10.
    v.assign(v.begin() + 3, v.begin() + 5);
    EXPECT_EQ((std::vector<unsigned int>{20, 10}), contents(v));

    vector<string> names;
    names.push_back(string("alpha"));
    // A reference into names serves as the source while the push may move the block it points
    // into.
    string const& first = names[0];
    names.push_back(first);
    names.push_back(names[1]);
    ASSERT_EQ(3u, names.size());
    EXPECT_STREQ("alpha", names[2].c_str());

    bytes b{1, 2, 3};
    // {1, 2, 3} inserted into itself at 1 gives 1, 1 2 3, 2 3.
    b.insert(b.begin() + 1, b.begin(), b.end());
    EXPECT_EQ((std::vector<unsigned char>{1, 1, 2, 3, 2, 3}), contents(b));
    b.assign(b.begin() + 2, b.begin() + 4);
    EXPECT_EQ((std::vector<unsigned char>{2, 3}), contents(b));
    b.push_back(b[0]);
    EXPECT_EQ((std::vector<unsigned char>{2, 3, 2}), contents(b));
}

TEST(VectorOwnership, PushedStringsMoveInAndErasedOnesAreFreed) {
    vector<string> v;
    string name("a name that owns a block");
    // Pushing a non-const string moves it, so the source is left empty without a block.
    v.push_back(name);
    EXPECT_EQ(0u, name.length()) << "the source string is left empty";
    EXPECT_EQ(0u, name.capacity());
    string const kept("kept");
    v.push_back(kept);
    EXPECT_STREQ("kept", kept.c_str()) << "a const string is copied";
    for (int i = 0; i < 20; ++i)
        v.push_back(toString(i));
    // v holds the name, "kept" and "0" to "19", 22 in all. Erasing [1, 10) drops "kept" and "0" to
    // "7", leaving 13 with "8" at index 1.
    v.erase(v.begin() + 1, v.begin() + 10);
    EXPECT_EQ(13u, v.size());
    EXPECT_STREQ("a name that owns a block", v[0].c_str());
    EXPECT_STREQ("8", v[1].c_str());

    vector<string> copy(v);
    copy[0][0] = 'A';
    EXPECT_EQ('a', v[0][0]) << "copies are deep";
    copy = v;
    EXPECT_EQ(v.size(), copy.size());
    copy.clear();
    EXPECT_EQ(0u, copy.size());
}

TEST(VectorOwnership, ReferencesAreCountedAndReleased) {
    int destroyed = 0;
    Counted* object = new Counted(&destroyed);
    {
        vector<Reference<Counted>> v;
        Reference<Counted> held(object);
        v.push_back(held);
        v.push_back(held);
        for (int i = 0; i < 10; ++i)
            v.push_back(held); // regrowth moves references as bytes
        // Ten pushes and two before them make 12 references in the vector, plus held, giving 13.
        EXPECT_EQ(13, object->refCount());
        v.erase(v.begin(), v.begin() + 5);
        EXPECT_EQ(8, object->refCount());
        v.erase(v.begin());
        EXPECT_EQ(7, object->refCount());
    }
    // Leaving the scope releases the vector and held, so the object is destroyed exactly once.
    EXPECT_EQ(1, destroyed);
}

TEST(VectorOwnership, NestedByteBuffersAreCopiedAndFreed) {
    vector<bytes> outer;
    bytes inner{1, 2, 3};
    outer.push_back(inner);
    outer.push_back(bytes(100u, 7));
    // Changing the source after the push leaves the pushed copy at its old value.
    inner[0] = 9;
    EXPECT_EQ(1, outer[0][0]) << "pushing copies the inner buffer";
    vector<bytes> copy;
    copy.assign(outer.begin(), outer.end());
    // Buffers copied by assign are independent of the originals.
    copy[1][0] = 0;
    EXPECT_EQ(7, outer[1][0]);
    outer.erase(outer.begin());
    EXPECT_EQ(100u, outer[0].size());
    outer.clear();
}

TEST(ByteBuffer, ConstructionForms) {
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0}), contents(bytes(3u)));
    EXPECT_EQ((std::vector<unsigned char>{5, 5}), contents(bytes(2u, 5)));
    unsigned char const raw[] = {1, 2, 3, 4, 5};
    bytes whole(raw, raw + 5);
    // Takes an offset and a count. A count past the end is clipped, as with 3 and 100 giving {4,
    // 5}, and an offset equal to the size gives an empty buffer.
    EXPECT_EQ((std::vector<unsigned char>{2, 3}), contents(bytes(whole, 1, 2)));
    EXPECT_EQ((std::vector<unsigned char>{4, 5}), contents(bytes(whole, 3, 100)));
    EXPECT_TRUE(bytes(whole, 5, 1).empty());
    bytes assigned;
    assigned = whole;
    EXPECT_EQ(whole, assigned);
    bytes& same = assigned;
    assigned = same;
    EXPECT_EQ(whole, assigned);
    bytes moved(static_cast<bytes&&>(assigned));
    EXPECT_EQ(whole, moved);
    // The moved-from buffer no longer holds a block.
    EXPECT_EQ(nullptr, assigned.data());
}

TEST(ByteBuffer, EditingReturnsPositionsInTheNewBlock) {
    bytes b{1, 2};
    unsigned char const more[] = {7, 8, 9};
    // The returned pointer is into the block after any regrowth, pointing at the first inserted
    // byte.
    unsigned char* gap = b.insert(b.begin() + 1, more, more + 3);
    EXPECT_EQ(b.begin() + 1, gap);
    EXPECT_EQ((std::vector<unsigned char>{1, 7, 8, 9, 2}), contents(b));
    gap = b.insert(b.end(), 2, 0xAA);
    EXPECT_EQ(b.begin() + 5, gap);
    // Removes 7, 8 and 9 and returns the position that followed them.
    EXPECT_EQ(b.begin() + 1, b.erase(b.begin() + 1, b.begin() + 4));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 0xAA, 0xAA}), contents(b));
    EXPECT_EQ(b.begin() + 2, b.erase(b.begin() + 2, b.begin() + 2));
    b.assign(3, 4);
    EXPECT_EQ((std::vector<unsigned char>{4, 4, 4}), contents(b));
}

TEST(ByteBuffer, ResizeFillsOnlyNewBytes) {
    bytes b{1, 2, 3};
    unsigned char* block = b.data();
    // Resizing to the current size keeps the same block.
    b.resize(3, 9);
    EXPECT_EQ(block, b.data());
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), contents(b));
    b.resize(6, 9);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 9, 9, 9}), contents(b));
    unsigned int capacity = b.capacity();
    // Shrinking keeps the capacity.
    b.resize(1);
    EXPECT_EQ((std::vector<unsigned char>{1}), contents(b));
    EXPECT_EQ(capacity, b.capacity());
}

TEST(ByteBuffer, ReserveZeroedClearsEverythingPastTheEnd) {
    bytes b(8u, 0xFF);
    b.resize(2); // the old block's slack still holds 0xFF
    // Every byte from the size up to at least 40 must read zero, including the old slack set to
    // 0xFF above.
    b.reserveZeroed(40);
    ASSERT_GE(b.capacity(), 40u);
    EXPECT_EQ(2u, b.size());
    for (unsigned int i = 2; i < 40; ++i)
        EXPECT_EQ(0, b.data()[i]) << i;
}

void reserveFourBillionWords() {
    vector<unsigned int> v;
    v.reserve(0x40000000u); // four bytes each passes 32 bits
}

void reserveAllBytes() {
    bytes b(1u);
    // The message for this request names the byte instance's reserve_int.
    b.reserve(0xFFFFFFFFu);
}

void openAGapPastThirtyTwoBits() {
    bytes b(2u);
    // 2 existing bytes plus 0xFFFFFFFF new ones come to 0x100000001, past 32 bits.
    b.insert(b.end(), 0xFFFFFFFFu, 0);
}

TEST(VectorDeathTest, ImpossibleSizesAbortWithTheOperationNamed) {
    // Each block asks for the fatal message to be reported before the doomed call, so EXPECT_DEATH
    // can match the operation named in it.
    useRerunDeathTests();
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            reserveFourBillionWords();
        },
        "vector_base::reserve_raw out of memory");
    // The byte instance reserves through its own path, so its message differs from the typed
    // vector's reserve_raw.
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            reserveAllBytes();
        },
        "vector<unsigned char>::reserve_int out of memory");
    // Constructing at this size fails in alloc_int rather than in reserve.
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            bytes b(0xFFFFFFFFu);
        },
        "vector<unsigned char>::alloc_int out of memory");
    EXPECT_DEATH(
        {
            reportFatalMessageOnStop();
            openAGapPastThirtyTwoBits();
        },
        "vector<unsigned char>::reserve_int out of memory");
}

} // namespace
