/*
 * Checks how a bucket keeps its members in two lists, one for the 2D pass and one for the 3D pass,
 * and how that shows in each member's bucket pointer and two indexes. Drawable answers the
 * questions about the passes from plain flags and draws its name as text, so the texts recorded in
 * a pass are the order of that list. Changing a flag moves nothing by itself; the tests call
 * updateBucket afterwards to bring the lists in line.
 */
#include "world/interfaces/IRenderableBucket.h"

#include "world/RecordingAdorn.h"
#include "world/interfaces/IRenderable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Draws its name as text, so a pass shows its order.
struct Drawable : IRenderable {
    Drawable(std::string name, bool in2d, bool in3d) : name(std::move(name)), in2d(in2d), in3d(in3d) {}
    bool shouldRender2d() override { return in2d; }
    bool shouldRender3dAdorn() override { return in3d; }
    void render2d(Adorn* adorn) override {
        adorn->drawFont2d(name, V3D::Vector2(), 10, V3D::Color4(), V3D::Color4(), 0, 0, 0);
    }
    void render3dAdorn(Adorn* adorn) override {
        // The same call as in 2D, so both passes can be read from the adorn's texts.
        adorn->drawFont2d(name, V3D::Vector2(), 10, V3D::Color4(), V3D::Color4(), 0, 0, 0);
    }

    std::string name;
    // Open to the tests, which change a wish after the member has been added.
    bool in2d;
    bool in3d;
};

std::vector<std::string> pass2d(IRenderableBucket& bucket) {
    // A new adorn for each pass, so the texts of an earlier one never mix in.
    RecordingAdorn adorn;
    bucket.render2dAll(&adorn);
    return adorn.texts;
}

std::vector<std::string> pass3d(IRenderableBucket& bucket) {
    RecordingAdorn adorn;
    bucket.render3dAdornAll(&adorn);
    return adorn.texts;
}

// An index of -1 means that the renderable is not in that list; otherwise it is its place there.
void expectIndexes(const IRenderable& r, int index2d, int index3d, const std::string& what) {
    EXPECT_EQ(index2d, r.getIndex2d()) << what;
    EXPECT_EQ(index3d, r.getIndex3d()) << what;
}

TEST(IRenderableBucket, ANewRenderableIsInNoBucketAndNoList) {
    Drawable a("a", true, true);
    expectIndexes(a, -1, -1, "new");
    EXPECT_EQ(nullptr, a.getBucket());
    EXPECT_FALSE(IRenderable().shouldRender2d());
    EXPECT_FALSE(IRenderable().shouldRender3dAdorn()) << "only classes that draw ask for a pass";
}

TEST(IRenderableBucket, AMemberWithoutWishesKeepsTheBucketForALaterUpdate) {
    Drawable a("a", false, false);
    IRenderableBucket bucket;
    bucket.add(&a);
    // The pointer is set although both lists are empty. updateBucket goes through it, so without
    // it the later wish for 3D would reach no bucket.
    EXPECT_EQ(&bucket, a.getBucket());
    EXPECT_EQ(0u, bucket.size2d());
    EXPECT_EQ(0u, bucket.size3d());
    expectIndexes(a, -1, -1, "no wishes");
    a.in3d = true;
    a.updateBucket();
    expectIndexes(a, -1, 0, "wants 3D");
    EXPECT_EQ(std::vector<std::string>{"a"}, pass3d(bucket));
}

TEST(IRenderableBucket, RepeatedUpdatesAndAddsChangeNothing) {
    // c stays out of the 3D list, so the two lists differ in length and an index mixed up between
    // them would show.
    Drawable a("a", true, true), b("b", true, true), c("c", true, false);
    IRenderableBucket bucket;
    for (Drawable* r : {&a, &b, &c})
        bucket.add(r);
    // Covers all three ways to repeat a request: update and add on the bucket, and updateBucket on
    // the member.
    for (int i = 0; i < 2; ++i) {
        bucket.update(&a);
        bucket.add(&b);
        a.updateBucket();
    }
    expectIndexes(a, 0, 0, "a");
    expectIndexes(b, 1, 1, "b");
    expectIndexes(c, 2, -1, "c");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), pass2d(bucket)) << "nobody moved or came twice";
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), pass3d(bucket));
}

TEST(IRenderableBucket, RemovalMovesTheLastMemberIntoTheHole) {
    // The hole is filled by the last member, not by moving all the others up: taking a out of a,
    // b, c gives c, b. The last column is c's index afterwards, -1 when c itself was removed.
    const struct {
        const char* what;
        int removed;
        std::vector<std::string> order;
        int indexOfThird;
    } rows[] = {{"the first of three", 0, {"c", "b"}, 0},
                {"the middle one", 1, {"a", "c"}, 1},
                {"the last one only shrinks the list", 2, {"a", "b"}, -1}};
    for (const auto& row : rows) {
        // New members and a new bucket for each row, as a removal changes both.
        Drawable a("a", true, true), b("b", true, true), c("c", true, true);
        IRenderableBucket bucket;
        Drawable* members[] = {&a, &b, &c};
        for (Drawable* r : members)
            bucket.add(r);
        Drawable* removed = members[row.removed];
        bucket.remove(removed);
        expectIndexes(*removed, -1, -1, row.what);
        EXPECT_EQ(nullptr, removed->getBucket()) << row.what;
        EXPECT_EQ(row.order, pass2d(bucket)) << row.what;
        EXPECT_EQ(row.order, pass3d(bucket)) << row.what;
        // The member that was moved has to learn its new place, or its own removal later would hit
        // the wrong slot.
        expectIndexes(c, row.indexOfThird, row.indexOfThird, row.what);
    }
}

TEST(IRenderableBucket, AnUpdateLeavesOnlyTheListNoLongerWanted) {
    Drawable a("a", true, true), b("b", true, true);
    IRenderableBucket bucket;
    bucket.add(&a);
    bucket.add(&b);
    // a leaves the 2D list only, so b moves from 1 to 0 there and stays at 1 in the 3D list: the
    // two indexes of a member are independent.
    a.in2d = false;
    a.updateBucket();
    expectIndexes(a, -1, 0, "a left the 2D list");
    expectIndexes(b, 0, 1, "b took its place there");
    EXPECT_EQ(std::vector<std::string>{"b"}, pass2d(bucket));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), pass3d(bucket));
    a.in2d = true;
    a.updateBucket();
    // A member that returns is appended and does not get its old place back.
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), pass2d(bucket)) << "back at the end";
}

TEST(IRenderableBucket, UpdatesOutsideTheBucketDoNothing) {
    Drawable stranger("stranger", true, true);
    Drawable gone("gone", true, true);
    IRenderableBucket bucket;
    stranger.updateBucket();
    // Both flags of the stranger are set, yet an update must not take it in; only add does that.
    bucket.update(&stranger);
    expectIndexes(stranger, -1, -1, "never added");
    bucket.add(&gone);
    bucket.remove(&gone);
    gone.updateBucket();
    // Removing it a second time must be harmless, although it has no bucket any more.
    bucket.remove(&gone);
    expectIndexes(gone, -1, -1, "removed");
    EXPECT_EQ(0u, bucket.size2d());
    EXPECT_EQ(0u, bucket.size3d());
}

TEST(IRenderableBucket, AMemberBelongsToOneBucketAtATime) {
    // Members live longer than their buckets, as the children of a world
    // may outlive it.
    Drawable a("a", true, true), b("b", true, true);
    IRenderableBucket first;
    first.add(&a);
    first.add(&b);
    {
        IRenderableBucket second;
        // Adding to the second bucket takes a out of the first without a call to remove. There a
        // was at 0, so b moves from 1 to 0 in both lists.
        second.add(&a);
        EXPECT_EQ(&second, a.getBucket());
        EXPECT_EQ(std::vector<std::string>{"b"}, pass2d(first));
        expectIndexes(b, 0, 0, "b moved into the hole");
        first.remove(&a);
        EXPECT_EQ(&second, a.getBucket()) << "another bucket cannot remove it";
    }
    // The bucket's end leaves no member pointing at it.
    EXPECT_EQ(nullptr, a.getBucket());
    expectIndexes(a, -1, -1, "after its bucket ended");
}

}  // namespace
