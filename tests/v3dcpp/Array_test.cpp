/*
 * Pins down how V3D::Array grows, shrinks, copies and frees its storage. Capacity is compared with
 * exact numbers, so a change to the growth rule shows up here at once. Four-float values exercise
 * the rule for 16-byte elements, strings show whether elements are really copied, and an instance
 * counter shows whether constructions and destructions balance. The counter is shared by the tests
 * that use it, and each of them relies on it being zero at the start.
 */
#include "V3D/Array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A 16-byte value of four floats, like the library's four-component vector.
struct Float4 {
    float x, y, z, w;
};
static_assert(sizeof(Float4) == 16, "16-byte element");

Float4 f4(float v) { return Float4{v, v + 1, v + 2, v + 3}; }

// Counts live instances, so that every constructed element is destroyed
// exactly once.
struct Tracked {
    // Temporaries count too, so a check on this number belongs after the statement that made them
    // has ended.
    static int alive;
    int value;
    Tracked() : value(-1) { ++alive; }
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(const Tracked& o) : value(o.value) { ++alive; }
    Tracked& operator=(const Tracked& o) = default;
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

// Returns the capacity seen after each append, so entry i belongs to size i + 1.
template <class T>
std::vector<int> capacitiesWhileAppending(int count, const T& value) {
    V3D::Array<T> a;
    std::vector<int> capacities;
    for (int i = 0; i < count; ++i) {
        a.append(value);
        capacities.push_back(a.capacity());
    }
    return capacities;
}

}  // namespace

TEST(Array, AppendingGrowsByTheRule) {
    std::vector<int> expected = {1};
    // The first append takes room for exactly one. The second jumps to the minimum of 10 for
    // 16-byte elements, which lasts for sizes 2 to 10; one-byte elements get a minimum of 32
    // below.
    expected.insert(expected.end(), 9, 10);
    expected.push_back(31);  // 11 + 3 x 10 - 10
    EXPECT_EQ(capacitiesWhileAppending(11, f4(0)), expected);

    std::vector<int> bytes = {1};
    bytes.insert(bytes.end(), 31, 32);
    bytes.push_back(97);  // 33 + 3 x 32 - 32
    EXPECT_EQ(capacitiesWhileAppending<std::uint8_t>(33, 7), bytes);
    EXPECT_EQ(capacitiesWhileAppending<char>(33, 'c'), bytes);
}

TEST(Array, GrowthFactorFollowsTheStorageSize) {
    struct Case {
        int capacity, grownTo, expected;
    };
    // The new capacity is the requested count plus the factor times the old capacity, less the old
    // capacity. The last case gives 9000 + 2 x 5000 - 5000 = 14000.
    const Case cases[] = {
        {4000, 4001, 12001},    // 64,000 bytes: still tripled
        {5000, 5001, 10001},    // 80,000 bytes: doubled
        {25000, 25001, 50001},  // 400,000 bytes: doubled
        {30000, 30001, 45001},  // 480,000 bytes: half again
        {5000, 9000, 14000},    // the step adds to the requested count
    };
    for (const Case& c : cases) {
        V3D::Array<Float4> a;
        a.resize(c.capacity);
        ASSERT_EQ(a.capacity(), c.capacity) << "an empty array takes exactly the count";
        a.resize(c.grownTo);
        EXPECT_EQ(a.capacity(), c.expected) << c.capacity << " -> " << c.grownTo;
    }
    V3D::Array<Float4> small;
    // Tripling would give 5 + 9 - 3 = 11 here, so the expected 10 shows that the minimum replaces
    // the rule rather than being a lower bound to it.
    small.resize(3);
    small.resize(5);
    EXPECT_EQ(small.capacity(), 10) << "below the minimum the minimum is taken";
}

TEST(Array, ResizeNeverLowersTheCapacity) {
    // The values 333 and 334 lie on either side of a third of the capacity, and 0 empties the
    // array without giving up its storage.
    for (int n : {5, 300, 333, 334, 0}) {
        V3D::Array<Tracked> a;
        a.resize(1000);
        for (int i = 0; i < 1000; ++i)
            a[i].value = i;
        a.resize(n, true);
        EXPECT_EQ(a.capacity(), 1000) << n;
        EXPECT_EQ(a.size(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(a[i].value, i) << n;
        EXPECT_EQ(Tracked::alive, n) << "the cut elements are destroyed";
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Array, NewElementsAreDefaultConstructed) {
    V3D::Array<Float4> a;
    a.append(f4(9));
    a.resize(12);
    EXPECT_EQ(a[0].x, 9);
    // Float4 has no member initialisers, so plain default initialisation would leave these floats
    // indeterminate. The zeros are part of what resize promises.
    for (int i = 1; i < 12; ++i)
        EXPECT_TRUE(a[i].x == 0 && a[i].y == 0 && a[i].z == 0 && a[i].w == 0) << i;
    V3D::Array<Tracked> t;
    t.resize(3);
    EXPECT_EQ(t[2].value, -1);
}

TEST(Array, AppendingItsOwnElementWhenFull) {
    V3D::Array<Float4> a;
    for (int i = 0; i < 10; ++i)
        a.append(f4(float(i)));
    ASSERT_EQ(a.capacity(), a.size());
    // The argument refers into storage that this append has to replace, so its value must be taken
    // before the old elements go.
    a.append(a[3]);
    EXPECT_EQ(a.size(), 11);
    EXPECT_EQ(a[10].x, 3);
    EXPECT_EQ(a[10].w, 6);

    V3D::Array<std::string> s;
    for (int i = 0; i < 10; ++i)
        s.append("text number " + std::to_string(i));
    // All four arguments point into the full array. Strings own memory, so reading one after its
    // destruction would not go unnoticed as easily as with plain floats.
    s.append(s[0], s[9], s[4], s[4]);
    ASSERT_EQ(s.size(), 14);
    EXPECT_EQ(s[10], "text number 0");
    EXPECT_EQ(s[11], "text number 9");
    EXPECT_EQ(s[13], "text number 4");
}

TEST(Array, AppendingFourValues) {
    V3D::Array<int> a;
    a.append(1, 2, 3, 4);
    EXPECT_EQ(a.capacity(), 4);
    a.append(5, 6, 7, 8);
    // Eight elements do not fit in 4, and a capacity below the minimum goes to 10. The next four
    // need 12, which gives 12 + 30 - 10 = 32.
    EXPECT_EQ(a.capacity(), 10);
    a.append(9, 10, 11, 12);
    EXPECT_EQ(a.capacity(), 12 + 30 - 10);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a[i], i + 1);
}

TEST(Array, ClearFreesEverything) {
    {
        V3D::Array<Tracked> a;
        for (int i = 0; i < 25; ++i)
            a.append(Tracked(i));
        // Unlike a resize to 0, clear also gives up the storage, so the next append starts again
        // at a capacity of 1.
        a.clear();
        EXPECT_EQ(a.size(), 0);
        EXPECT_EQ(a.capacity(), 0);
        EXPECT_EQ(a.getCArray(), nullptr);
        EXPECT_EQ(Tracked::alive, 0);
        a.append(Tracked(1));
        EXPECT_EQ(a.capacity(), 1) << "starts over after clear";
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Array, StorageIsSixteenByteAligned) {
    V3D::Array<char> text;
    V3D::Array<double> numbers;
    for (int i = 0; i < 100; ++i) {
        // Neither char nor double needs 16-byte alignment itself, so the array has to provide it.
        // Checking after each append covers every reallocation on the way.
        text.append('x');
        numbers.append(i);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(text.getCArray()) % 16, 0u) << i;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(numbers.getCArray()) % 16, 0u) << i;
    }
}

TEST(Array, CopiesAreIndependent) {
    V3D::Array<std::string> a;
    a.append("one");
    a.append("two");
    V3D::Array<std::string> b(a);
    b[0] = "changed";
    EXPECT_EQ(a[0], "one");
    V3D::Array<std::string> c;
    c.append("x");
    c = a;
    EXPECT_EQ(c.size(), 2);
    EXPECT_EQ(c[1], "two");
    V3D::Array<std::string> d(std::move(c));
    EXPECT_EQ(d.size(), 2);
    EXPECT_EQ(c.size(), 0);
}
