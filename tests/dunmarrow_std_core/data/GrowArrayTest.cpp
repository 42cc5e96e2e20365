/*
 * Checks how GrowArray and its string version GrowStringArray manage their storage. The tests read
 * items, count and capacity directly, because the capacity left by an operation is part of what is
 * fixed here: growth doubles from 2, while copies and several conversions are sized exactly. Slots
 * between count and capacity hold built objects, which the tests on defaults, removal and
 * destruction order depend on. Small helpers copy the counted elements into standard vectors so
 * that whole contents can be compared.
 */
#include "dunmarrow_std_core/data/GrowArray.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Ids in the order their objects were destroyed. All Tracked objects write here, so a test has to
// clear it just before the part it wants to observe.
std::vector<int> destroyed;

// Records its own destruction. A slot that was built but never assigned keeps id -1, which tells
// spare slots from pushed elements.
struct Tracked {
    int id = -1;
    Tracked() = default;
    explicit Tracked(int i) : id(i) {}
    Tracked(const Tracked&) = default;
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { destroyed.push_back(id); }
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

template <typename T>
std::vector<T> contents(const GrowArray<T>& a)
{
    // For an empty array this is null plus 0, a valid empty range.
    return std::vector<T>(a.items, a.items + a.count);
}

std::vector<std::string> texts(const GrowArray<GrowString>& a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a.count; ++i)
        out.emplace_back(a.items[i].c_str());
    return out;
}

}  // namespace

TEST(GrowArrayTest, EmptyArrayHasNoStorage)
{
    const GrowArray<int> a;
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    const GrowArray<int> copy(a);
    EXPECT_EQ(copy.items, nullptr);
    EXPECT_EQ(copy.capacity, 0);
}

TEST(GrowArrayTest, PushDoublesFromTwo)
{
    GrowArray<int> a;
    // Storage doubles only when it is full: the first push makes 2 slots, the third 4 and the
    // fifth 8.
    const int expected[] = {2, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i) {
        a.push(i * 10);
        EXPECT_EQ(a.capacity, expected[i]);
        EXPECT_EQ(a.count, i + 1);
    }
    EXPECT_EQ(contents(a), (std::vector<int>{0, 10, 20, 30, 40}));
}

TEST(GrowArrayTest, CopiesAreExactlySized)
{
    GrowArray<int> a;
    for (int i = 0; i < 3; ++i)
        a.push(i);
    GrowArray<int> b(a);
    // The source has 4 slots for its 3 elements, but the copy gets just 3. It is therefore full,
    // and the next push doubles 3 to 6.
    EXPECT_EQ(b.capacity, 3);
    EXPECT_NE(b.items, a.items);
    b.push(3);
    EXPECT_EQ(b.capacity, 6);
    EXPECT_EQ(contents(b), (std::vector<int>{0, 1, 2, 3}));

    GrowArray<int> c;
    c.push(7);
    c = a;
    EXPECT_EQ(c.capacity, 3);
    EXPECT_EQ(contents(c), contents(a));
    // Assigning an empty array gives the storage up instead of keeping it for reuse.
    c = GrowArray<int>();
    EXPECT_EQ(c.items, nullptr);
    EXPECT_EQ(c.capacity, 0);

    const GrowArray<int>& alias = a;
    a = alias;
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2}));
    // A real copy would have shrunk the capacity to 3, so 4 shows that self-assignment leaves the
    // array alone.
    EXPECT_EQ(a.capacity, 4);
}

TEST(GrowArrayTest, SetGrowsToReachIndex)
{
    GrowArray<float> a;
    // Index 5 needs six slots, and doubling through 2 and 4 reaches 8. The count becomes index +
    // 1, not one more than before.
    a.set(5, 2.5f);
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(a.capacity, 8);
    EXPECT_EQ(a.items[5], 2.5f);
    a.set(1, 1.0f);
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(a.items[1], 1.0f);
    // A negative index is ignored.
    a.set(-1, 9.0f);
    EXPECT_EQ(a.count, 6);

    GrowStringArray s;
    s.set(2, "c");
    EXPECT_EQ(texts(s), (std::vector<std::string>{"", "", "c"}));
    // The slots passed over hold real empty strings whose one counted byte is the NUL, not strings
    // without a buffer.
    EXPECT_EQ(s.items[0].byteCount, 1);
}

TEST(GrowArrayTest, InsertKeepsOneFreeSlot)
{
    GrowArray<int*> a;
    int v[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 3; ++i)
        a.push(&v[i]);
    ASSERT_EQ(a.capacity, 4);
    // Insert wants a slot left free after the new element. Here 3 + 1 would fill all 4 slots, so
    // the storage doubles first, where push would still have fitted.
    a.insert(1, &v[4]);
    EXPECT_EQ(a.capacity, 8);
    EXPECT_EQ(contents(a), (std::vector<int*>{&v[0], &v[4], &v[1], &v[2]}));
    // An index equal to the count appends; 9 and -1 below are out of range and change nothing.
    a.insert(4, &v[3]);
    EXPECT_EQ(a.items[4], &v[3]);
    a.insert(9, &v[3]);
    a.insert(-1, &v[3]);
    EXPECT_EQ(a.count, 5);

    GrowArray<int*> empty;
    empty.insert(0, &v[0]);
    EXPECT_EQ(empty.count, 1);
    EXPECT_EQ(empty.capacity, 2);
}

TEST(GrowArrayTest, RemoveAt)
{
    GrowStringArray s{"a", "b", "c"};
    s.removeAt(7);
    s.removeAt(-1);
    // Index 3 is one past the last element and is ignored like 7 and -1.
    s.removeAt(3);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "b", "c"}));
    s.removeAt(0);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(s.capacity, 3);
    EXPECT_STREQ(s.items[2].c_str(), "c");  // the vacated slot keeps the old last element
}

TEST(GrowArrayTest, Append)
{
    GrowArray<int> a;
    const GrowArray<int> none;
    // Appending nothing to an array without storage must not allocate.
    a.append(none);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.capacity, 0);

    GrowArray<int> one;
    one.push(1);
    a.append(one);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.capacity, 2);

    GrowArray<int> three;
    for (int i = 2; i <= 4; ++i)
        three.push(i);
    a.append(three);
    EXPECT_EQ(a.count, 4);
    // 1 + 3 elements fill the 4 slots exactly; unlike insert, append keeps no slot free.
    EXPECT_EQ(a.capacity, 4);
    // Source and target are the same array: growing from 4 to 8 moves the elements being read, and
    // the count to copy has to be the one from before the append.
    a.append(a);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(a.capacity, 8);

    GrowStringArray s{"x"};
    s.appendAll(GrowStringArray{"y", "z"});
    EXPECT_EQ(texts(s), (std::vector<std::string>{"x", "y", "z"}));
    // Doubling from the single slot of the list would give 2 and then 4, so 3 shows that appendAll
    // sizes the storage to the exact total.
    EXPECT_EQ(s.capacity, 3);
}

TEST(GrowArrayTest, PushOfOwnElementSurvivesGrowth)
{
    GrowStringArray s{"first", "second"};
    // The array must be full here, so that the push has to replace the storage its own argument
    // refers to.
    ASSERT_EQ(s.count, s.capacity);
    s.push(s.items[0]);
    // Fills up to index 7, leaving count and capacity at 8. The insert that follows must then grow
    // and shift while its argument still refers to an element of the array.
    s.set(7, s.items[1]);
    s.insert(0, s.items[2]);
    EXPECT_EQ(texts(s),
              (std::vector<std::string>{"first", "first", "second", "first", "", "", "", "", "second"}));
}

TEST(GrowArrayTest, ClassSlotsAreBuiltAndDestroyedLastFirst)
{
    {
        GrowArray<Tracked> a;
        for (int i = 0; i < 3; ++i)
            a.push(Tracked(i));
        ASSERT_EQ(a.capacity, 4);
        // Drops what the temporaries passed to push have logged, so only the array's own
        // destruction is recorded.
        destroyed.clear();
    }
    // Slot 3 was never assigned, so its -1 comes first, followed by the pushed elements from last
    // to first.
    EXPECT_EQ(destroyed, (std::vector<int>{-1, 2, 1, 0}));

    GrowArray<GrowString> strings;
    strings.grow();
    EXPECT_EQ(strings.items[1].byteCount, 1);  // new slots hold the empty string
}

TEST(GrowArrayTest, RecordSlotsGetDefaultsWhenGrown)
{
    GrowArray<Point> points;
    points.push(Point{0.5f, 0.25f});
    points.push(Point{1.0f, 1.0f});
    // The third push grows the storage from 2 to 4, which makes slot 3 a spare one that must carry
    // Point's defaults.
    points.push(Point{2.0f, 2.0f});
    ASSERT_EQ(points.capacity, 4);
    EXPECT_EQ(points.items[3].x, 0.0f);
    EXPECT_EQ(points.items[3].y, 0.0f);
    EXPECT_EQ(points.items[0].y, 0.25f);
}

TEST(GrowArrayTest, FromVectorIsExactlySized)
{
    struct Format {
        int32_t a = 1, b = 8, c = 0;
    };
    const GrowArray<Format> formats(std::vector<Format>{Format{2, 16, 1}, Format{}, Format{3, 3, 3}});
    EXPECT_EQ(formats.count, 3);
    EXPECT_EQ(formats.capacity, 3);
    EXPECT_EQ(formats.items[0].b, 16);
    EXPECT_EQ(formats.items[1].a, 1);
    EXPECT_EQ(formats.items[2].c, 3);
    const GrowArray<Format> none(std::vector<Format>{});
    EXPECT_EQ(none.items, nullptr);
    EXPECT_EQ(none.capacity, 0);
}

TEST(GrowArrayTest, ClearReleasesStorage)
{
    GrowArray<int> a;
    a.push(1);
    a.clear();
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    a.push(2);
    EXPECT_EQ(a.capacity, 2);
}

TEST(GrowArrayTest, PointerCopiesAreShallow)
{
    int x = 1;
    GrowArray<int*> a;
    a.push(&x);
    const GrowArray<int*> b(a);
    // Only the address is copied. Both arrays end while holding the address of a local variable,
    // so the array must not delete what its pointers refer to.
    EXPECT_EQ(b.items[0], &x);
}

TEST(GrowArrayTest, IndexOf)
{
    GrowStringArray s{"a", "", "b"};
    EXPECT_EQ(s.indexOf("b"), 2);
    EXPECT_EQ(s.indexOf("zz"), -1);
    // A string without a buffer compares equal to "" and so finds the empty element.
    EXPECT_EQ(s.indexOf(GrowString(static_cast<const char*>(nullptr))), 1);
    EXPECT_EQ(GrowStringArray().indexOf("a"), -1);
}

TEST(GrowArrayTest, StringArrayConversions)
{
    const GrowStringArray fromList{"a", "bb", "ccc"};
    EXPECT_EQ(fromList.count, 3);
    EXPECT_EQ(fromList.capacity, 3);
    EXPECT_EQ(fromList.items[1].capacity, 3);  // elements are exact copies
    const GrowStringArray emptyList(std::initializer_list<GrowString>{});
    EXPECT_EQ(emptyList.items, nullptr);

    const GrowStringArray fromGrow(std::vector<GrowString>{"x", "y"});
    EXPECT_EQ(fromGrow.count, 2);
    EXPECT_EQ(fromGrow.capacity, 2);
    EXPECT_EQ(GrowStringArray(std::vector<GrowString>{}).items, nullptr);

    const std::vector<DMString> dm = {DMString("one"), DMString("two"),
                                      DMString(std::string("th\0ree", 6))};
    const GrowStringArray fromDm(dm);
    EXPECT_EQ(fromDm.count, 3);
    // Three strings in 4 slots: this conversion grows by doubling, while the ones from GrowString
    // lists above are sized exactly.
    EXPECT_EQ(fromDm.capacity, 4);
    EXPECT_EQ(texts(fromDm), (std::vector<std::string>{"one", "two", "th"}));
    EXPECT_EQ(GrowStringArray(std::vector<DMString>{}).items, nullptr);

    const std::vector<DMString> back = fromDm.toStringVector();
    // The round trip does not restore the third string, since its bytes from the NUL onwards were
    // dropped on the way in.
    EXPECT_EQ(back, (std::vector<DMString>{DMString("one"), DMString("two"), DMString("th")}));
    EXPECT_TRUE(GrowStringArray().toStringVector().empty());
}

TEST(GrowArrayTest, StorageNeverOverflowsItsCounters)
{
    GrowArray<int> a;
    a.push(1);
    int* real = a.items;
    const int32_t realCapacity = a.capacity;
    // Claims the largest possible size without allocating it. Doubling this would overflow the
    // 32-bit counter, so growing has to throw before it touches the storage.
    a.capacity = std::numeric_limits<int32_t>::max();
    a.count = std::numeric_limits<int32_t>::max();
    EXPECT_THROW(a.grow(), std::length_error);
    EXPECT_THROW(a.append(a), std::length_error);
    EXPECT_EQ(a.items, real);
    a.set(std::numeric_limits<int32_t>::max(), 5);  // count could not be raised past it
    EXPECT_EQ(a.items, real);
    // The true counters must be back before the array is read again or destroyed.
    a.capacity = realCapacity;
    a.count = 1;
    EXPECT_EQ(a.items[0], 1);
}
