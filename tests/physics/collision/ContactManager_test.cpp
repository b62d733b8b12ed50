#include "physics/collision/BallBallContact.h"
#include "physics/collision/BallBlockContact.h"
#include "physics/collision/BlockBlockContact.h"
#include "physics/collision/ContactManager.h"
#include "physics/collision/HitTestFilter.h"
#include "physics/collision/SpatialHash.h"
#include "physics/geometry/Extents.h"
#include "physics/geometry/Geometry.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"
#include "physics/stages/IStage.h"
#include "physics/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace contact_manager_test {

using namespace VNT;

namespace {

// A world that removes its primitives before it goes.
struct Scene {
    World world;
    std::vector<std::unique_ptr<Primitive>> parts;

    ~Scene() {
        for (auto& p : parts)
            if (p->getWorld())
                world.removePrimitive(p.get());
    }

    Primitive* add(const V3D::Vector3& size, const V3D::Vector3& at, int type = Geometry::BLOCK,
                   bool anchored = false) {
        parts.emplace_back(new Primitive(type));
        Primitive* p = parts.back().get();
        p->setSize(size);
        p->setAnchor(anchored);
        p->setCoordinateFrame(V3D::CoordinateFrame(at));
        world.insertPrimitive(p);
        return p;
    }
    ContactManager* cm() { return world.getContactManager(); }
};

}  // namespace

TEST(ContactManager, LevelsAndCellCounts) {
    struct Case {
        const char* name;
        V3D::Vector3 low, high;
        bool anchored;
        int level;
        std::int64_t cells;
    } cases[] = {
        {"brick", V3D::Vector3(-2.01f, -0.61f, -1.01f), V3D::Vector3(2.01f, 0.61f, 1.01f), false, 0, 8},
        {"baseplate 2048 anchored", V3D::Vector3(-1024.01f, -0.51f, -1024.01f), V3D::Vector3(1024.01f, 0.51f, 1024.01f),
         true, 2, 66 * 2 * 66},
        {"baseplate 2048 free", V3D::Vector3(-1024.01f, -0.51f, -1024.01f), V3D::Vector3(1024.01f, 0.51f, 1024.01f),
         false, 3, 34 * 2 * 34},
        {"plate 512 anchored", V3D::Vector3(-256.01f, -0.51f, -256.01f), V3D::Vector3(256.01f, 0.51f, 256.01f), true, 2,
         18 * 2 * 18},
        {"plate 512 free", V3D::Vector3(-256.01f, -0.51f, -256.01f), V3D::Vector3(256.01f, 0.51f, 256.01f), false, 3,
         10 * 2 * 10},
        {"100 cells stay", V3D::Vector3(0, 0, 0), V3D::Vector3(39.9f, 39.9f, 31.9f), false, 0, 100},
        {"125 cells go up", V3D::Vector3(0, 0, 0), V3D::Vector3(39.9f, 39.9f, 39.9f), false, 1, 27},
        {"negative side", V3D::Vector3(-8.0f, -0.5f, -0.5f), V3D::Vector3(-0.5f, -0.1f, -0.1f), false, 0, 1},
    };
    for (const Case& c : cases) {
        const Extents box(c.low, c.high);
        const int level = SpatialHash::chooseLevel(box, c.anchored);
        EXPECT_EQ(level, c.level) << c.name;
        EXPECT_EQ(SpatialHash::cellRange(box, level).count(), c.cells) << c.name;
    }
    // The bucket of a cell: three products XORed, masked by level.
    EXPECT_EQ(SpatialHash::bucketOf(1, 0, 0, 0), 73856093u & 0xFFFFu);
    EXPECT_EQ(SpatialHash::bucketOf(-1, 2, 3, 3),
              (0xFFFFFFFFu * 73856093u ^ 2u * 19349663u ^ 3u * 83492791u) & 0x1FFFu);
}

TEST(ContactManager, PrimitivesTakeTheCellsOfTheirLevel) {
    Scene s;
    Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3());
    EXPECT_EQ(SpatialHash::levelOf(brick), 0);
    EXPECT_EQ(s.world.getNumHashNodes(), 8);
    EXPECT_EQ(brick->cellBox.low[0], -1);
    EXPECT_EQ(brick->cellBox.high[0], 0);

    // A resize keeps the level while the cells stay within
    // kMaxMovedCells; past them the part enters at the level it would
    // choose.
    brick->setSize(V3D::Vector3(100, 1, 50));
    EXPECT_EQ(SpatialHash::levelOf(brick), 0);
    EXPECT_EQ(s.world.getNumHashNodes(), 14 * 2 * 8);
    brick->setSize(V3D::Vector3(500, 1, 500));
    EXPECT_EQ(SpatialHash::levelOf(brick), 3);
    EXPECT_EQ(s.world.getNumHashNodes(), 8 * 2 * 8);

    Primitive* plate = s.add(V3D::Vector3(512, 1, 512), V3D::Vector3(0, -100, 0), Geometry::BLOCK, true);
    EXPECT_EQ(SpatialHash::levelOf(plate), 2);
    EXPECT_EQ(s.world.getNumHashNodes(), 8 * 2 * 8 + 18 * 1 * 18);
    EXPECT_GT(s.world.getMaxBucketSize(), 0);

    s.world.removePrimitive(brick);
    s.world.removePrimitive(plate);
    EXPECT_EQ(s.world.getNumHashNodes(), 0);
    EXPECT_EQ(s.cm()->getSpatialHash()->countNodes(), 0);
    EXPECT_EQ(SpatialHash::levelOf(brick), -1);
}

// The tables start small and double as the world fills them, yet they
// behave as the full tables: "Max Bucket Size" counts only entries of the
// walked bucket (not others sharing a small table's chain), and a cell's
// entries keep their order through every doubling.
TEST(ContactManager, SmallTablesBehaveAsFullOnes) {
    Scene s;
    const V3D::Vector3 unit(1, 1, 1);
    auto cellCentre = [](std::int32_t x) { return V3D::Vector3(static_cast<float>(x) * 8.0f + 4.0f, 4.0f, 4.0f); };
    // Cell x = 65,536 has the bucket of cell 0; cell `near` only its chain
    // while the level's table is small.
    const std::uint32_t small = static_cast<std::uint32_t>(s.cm()->getSpatialHash()->entryChains(0) - 1);
    std::int32_t near = 1;
    while ((SpatialHash::bucketOf(near, 0, 0, 0) & small) != SpatialHash::bucketOf(0, 0, 0, 0) ||
           SpatialHash::bucketOf(near, 0, 0, 0) == SpatialHash::bucketOf(0, 0, 0, 0))
        ++near;
    ASSERT_EQ(SpatialHash::bucketOf(65536, 0, 0, 0), SpatialHash::bucketOf(0, 0, 0, 0));

    // An insertion visits its own new entry too.
    Primitive* a = s.add(unit, cellCentre(0));
    EXPECT_EQ(s.world.getMaxBucketSize(), 1);
    s.add(unit, cellCentre(near));
    EXPECT_EQ(s.world.getMaxBucketSize(), 1) << "an entry of another bucket in the same chain was counted";
    s.add(unit, cellCentre(65536));
    EXPECT_EQ(s.world.getMaxBucketSize(), 2);
    Primitive* d = s.add(unit, cellCentre(0));
    EXPECT_EQ(s.world.getMaxBucketSize(), 3);
    EXPECT_NE(Primitive::getContact(a, d), nullptr);

    // More bricks in cell 0, then enough elsewhere to double the tables
    // several times: the cell's entries answer in the same order.
    for (int i = 0; i < 3; ++i)
        s.add(unit, cellCentre(0) + V3D::Vector3(0.5f * static_cast<float>(i) - 0.5f, 0, 0));
    const Extents cell0(V3D::Vector3(0.5f, 0.5f, 0.5f), V3D::Vector3(7.5f, 7.5f, 7.5f));
    V3D::Array<Primitive*> before, after;
    s.cm()->getPrimitivesTouchingExtents(cell0, nullptr, before);
    ASSERT_EQ(before.size(), 5);
    const std::size_t chainsBefore = s.cm()->getSpatialHash()->entryChains(0);
    for (int i = 0; i < 600; ++i)
        s.add(unit, cellCentre(1000 + 2 * i));
    EXPECT_GE(s.cm()->getSpatialHash()->entryChains(0), 4 * chainsBefore);
    s.cm()->getPrimitivesTouchingExtents(cell0, nullptr, after);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    const int pairsInCell0 = 5 * 4 / 2;
    EXPECT_EQ(s.world.getNumContacts(), pairsInCell0);
    // A full table's bucket holds cells 0 and 65,536: five and one entries.
    EXPECT_EQ(s.world.getMaxBucketSize(), 6);
    V3D::Array<Primitive*> far;
    s.cm()->getPrimitivesTouchingExtents(Extents(cellCentre(1598) - unit, cellCentre(1598) + unit), nullptr, far);
    EXPECT_EQ(far.size(), 1);
}

// The helper threads ask ahead which moved primitives change cells (level 0
// cells are 8 studs; the brick at the origin covers cells -1 to 0 in x); only
// those are moved. A primitive outside the hash never changes cells.
TEST(ContactManager, CellChangesFoundAheadAreThoseOfTheMove) {
    Scene s;
    Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3());
    const struct {
        const char* name;
        float x;
        bool changes;
    } cases[] = {{"in place", 0.0f, false},
                 {"within its cells", 1.0f, false},
                 {"into the next cell", 7.0f, true},
                 {"far away", 100.0f, true}};
    for (const auto& c : cases) {
        const Extents moved(V3D::Vector3(c.x - 2.0f, -0.6f, -1.0f), V3D::Vector3(c.x + 2.0f, 0.6f, 1.0f));
        EXPECT_EQ(c.changes, SpatialHash::cellsChange(brick, moved)) << c.name;
    }
    EXPECT_FALSE(SpatialHash::cellsChange(brick, brick->getStoredFuzzyExtents()));
    Primitive loose(Geometry::BLOCK);
    EXPECT_FALSE(SpatialHash::cellsChange(&loose, Extents(V3D::Vector3(50, 0, 0), V3D::Vector3(60, 1, 1))));
}

TEST(ContactManager, SharingACellMakesAContactAndLeavingEndsIt) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3());
    Primitive* b = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4.5f, 0, 0));  // 0.5 apart
    Edge* c = Primitive::getContact(a, b);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<BlockBlockContact*>(c), nullptr);
    EXPECT_EQ(s.world.getNumContacts(), 1);

    // Within the same cells nothing changes.
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(4.7f, 0.5f, 0)));
    EXPECT_EQ(Primitive::getContact(a, b), c);

    // Disjoint cells end the contact.
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(100, 0, 0)));
    EXPECT_EQ(Primitive::getContact(a, b), nullptr);
    EXPECT_EQ(s.world.getNumContacts(), 0);

    // Overlapping old and new ranges: growing into a shared cell makes the
    // pair, shrinking out of it ends it.
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(12, 0, 0)));  // cells x 1
    EXPECT_EQ(Primitive::getContact(a, b), nullptr);
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(9, 0, 0)));  // cells x 0 to 1
    EXPECT_NE(Primitive::getContact(a, b), nullptr);
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(12, 0, 0)));
    EXPECT_EQ(Primitive::getContact(a, b), nullptr);
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(9, 0, 0)));

    s.world.removePrimitive(b);
    EXPECT_EQ(a->getNumContacts(), 0);
    EXPECT_EQ(s.world.getNumContacts(), 0);
}

TEST(ContactManager, CoarseAndFineEntriesPairBothWays) {
    // A fine primitive entered under a coarse one pairs upwards; a coarse one
    // entered over fine ones reaches them through the cell nodes.
    Scene s;
    Primitive* plate = s.add(V3D::Vector3(512, 1, 512), V3D::Vector3(), Geometry::BLOCK, true);
    Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(100, 1, -70));
    EXPECT_NE(Primitive::getContact(plate, brick), nullptr);
    Primitive* far = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(100, 100, -70));
    EXPECT_EQ(Primitive::getContact(plate, far), nullptr);

    Scene t;
    Primitive* b1 = t.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-200, 1, 130));
    Primitive* b2 = t.add(V3D::Vector3(1, 1, 1), V3D::Vector3(3, -1, 3));
    Primitive* big = t.add(V3D::Vector3(512, 1, 512), V3D::Vector3(), Geometry::BLOCK, true);
    EXPECT_NE(Primitive::getContact(big, b1), nullptr);
    EXPECT_NE(Primitive::getContact(big, b2), nullptr);
    EXPECT_EQ(Primitive::getContact(b1, b2), nullptr);
    // Fine entries leaving drop the nodes they needed, not the plate's.
    const int nodes = t.cm()->getSpatialHash()->countNodes();
    t.world.removePrimitive(b1);
    t.world.removePrimitive(b2);
    EXPECT_LT(t.cm()->getSpatialHash()->countNodes(), nodes);
    t.world.removePrimitive(big);
    EXPECT_EQ(t.cm()->getSpatialHash()->countNodes(), 0);
}

// A part keeps its level as it moves until a move would give it more than
// kMaxMovedCells cells there: a rod turned across the diagonals would cover
// some 1,300 cells of 8 studs. It then enters afresh at the level its
// extents choose (never a finer one), keeps the contacts its new cells
// still give, ends the others and makes those its new cells give.
TEST(ContactManager, APartTurnedAcrossManyCellsEntersAtACoarserLevel) {
    Scene s;
    const V3D::Vector3 centre(0, 4, 4);
    Primitive* rod = s.add(V3D::Vector3(400, 1, 1), centre);
    Primitive* onTheRod = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(190, 4, 4));
    Primitive* onTheDiagonal = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(100, 4, -96));
    ASSERT_EQ(SpatialHash::levelOf(rod), 0);
    const float quarter = 0.7853982f;
    const struct {
        const char* name;
        V3D::Matrix3 turn;
        bool coarser;  // than level 0
        bool touchesOnTheRod, touchesOnTheDiagonal;
    } cases[] = {
        {"along x", V3D::Matrix3::identity(), false, true, false},
        {"tilted up a little", V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.1f), false, true, false},
        {"across the diagonal", V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), quarter), true, false, true},
        {"back along x", V3D::Matrix3::identity(), true, true, false},
    };
    for (const auto& c : cases) {
        rod->setCoordinateFrame(V3D::CoordinateFrame(c.turn, centre));
        const int level = SpatialHash::levelOf(rod);
        EXPECT_EQ(level > 0, c.coarser) << c.name;
        EXPECT_LE(rod->cellBox.count(), c.coarser ? SpatialHash::kMaxCells : SpatialHash::kMaxMovedCells) << c.name;
        EXPECT_EQ(rod->cellBox, SpatialHash::cellRange(rod->getFastFuzzyExtents(), level)) << c.name;
        EXPECT_EQ(Primitive::getContact(rod, onTheRod) != nullptr, c.touchesOnTheRod) << c.name;
        EXPECT_EQ(Primitive::getContact(rod, onTheDiagonal) != nullptr, c.touchesOnTheDiagonal) << c.name;
    }
    EXPECT_EQ(s.world.getNumContacts(), 1);
    s.world.removePrimitive(rod);
    s.world.removePrimitive(onTheRod);
    s.world.removePrimitive(onTheDiagonal);
    EXPECT_EQ(s.cm()->getSpatialHash()->countNodes(), 0);
    EXPECT_EQ(s.world.getNumHashNodes(), 0);
}

TEST(ContactManager, ContactKindFollowsTheShapes) {
    struct Case {
        int typeA, typeB;
        const char* kind;  // "ballball", "ballblock", "blockblock" or "none"
    } cases[] = {
        {Geometry::BALL, Geometry::BALL, "ballball"},   {Geometry::BALL, Geometry::BLOCK, "ballblock"},
        {Geometry::BLOCK, Geometry::BALL, "ballblock"}, {Geometry::BLOCK, Geometry::BLOCK, "blockblock"},
        {Geometry::NONE, Geometry::BLOCK, "none"},      {Geometry::BALL, Geometry::NONE, "none"},
    };
    for (const Case& c : cases) {
        Primitive a(c.typeA), b(c.typeB);
        std::unique_ptr<Contact> contact(ContactManager::createContact(&a, &b));
        const std::string name = std::to_string(c.typeA) + "," + std::to_string(c.typeB);
        if (std::string(c.kind) == "none") {
            EXPECT_EQ(contact, nullptr) << name;
            continue;
        }
        ASSERT_NE(contact, nullptr) << name;
        EXPECT_TRUE(contact->isContact());
        EXPECT_LE(contact->primitive0->getGeometryType(), contact->primitive1->getGeometryType()) << name;
        const bool ok = std::string(c.kind) == "ballball" ? dynamic_cast<BallBallContact*>(contact.get()) != nullptr
                        : std::string(c.kind) == "ballblock"
                            ? dynamic_cast<BallBlockContact*>(contact.get()) != nullptr
                            : dynamic_cast<BlockBlockContact*>(contact.get()) != nullptr;
        EXPECT_TRUE(ok) << name;
    }
}

TEST(ContactManager, ShapeChangeReplacesContacts) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3());
    Primitive* b = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(3, 0, 0));
    Primitive* c = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 3, 0));
    a->setGeometryType(Geometry::BALL);
    for (Primitive* other : {b, c}) {
        Edge* e = Primitive::getContact(a, other);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(dynamic_cast<BallBlockContact*>(e), nullptr);
        EXPECT_EQ(e->primitive0, a);  // the ball first
    }
    EXPECT_NE(dynamic_cast<BlockBlockContact*>(Primitive::getContact(b, c)), nullptr);
    EXPECT_EQ(s.world.getNumContacts(), 3);
}

TEST(ContactManager, OverlapQueryFindsEachTouchingPrimitiveOnce) {
    Scene s;
    Primitive* plate = s.add(V3D::Vector3(512, 1, 512), V3D::Vector3(), Geometry::BLOCK, true);
    Primitive* near = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 1.5f, 0));
    Primitive* apart = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 10, 0));
    V3D::Array<Primitive*> out;
    s.cm()->getPrimitivesTouchingExtents(near->getFastFuzzyExtents(), near, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0], plate);

    out.resize(0);
    s.cm()->getPrimitivesTouchingExtents(Extents(V3D::Vector3(-300, -5, -300), V3D::Vector3(300, 20, 300)), nullptr,
                                         out);
    EXPECT_EQ(out.size(), 3);
    out.resize(0);
    s.cm()->getPrimitivesTouchingExtents(apart->getFastFuzzyExtents(), apart, out);
    EXPECT_EQ(out.size(), 0);
}

namespace {

// What a query meets walking every cell of the box's range at each level:
// each primitive once, where first met, if its box meets the query's.
std::vector<Primitive*> walkEveryCell(SpatialHash& hash, const Extents& box) {
    std::vector<Primitive*> met, found;
    for (int level = 0; level < SpatialHash::kNumLevels; ++level) {
        const CellBox r = SpatialHash::cellRange(box, level);
        for (std::int32_t x = r.low[0]; x <= r.high[0]; ++x)
            for (std::int32_t y = r.low[1]; y <= r.high[1]; ++y)
                for (std::int32_t z = r.low[2]; z <= r.high[2]; ++z)
                    hash.visitCell(level, x, y, z, [&](Primitive* q) {
                        if (std::find(met.begin(), met.end(), q) != met.end())
                            return;
                        met.push_back(q);
                        if (box.intersectsWithMargin(q->getFastFuzzyExtents(), 0.0f))
                            found.push_back(q);
                    });
    }
    return found;
}

}  // namespace

// A query over a box of many cells walks only the occupied ones, found
// through the nodes: it meets the same primitives in the same order as a
// walk of every cell (callers such as the tunnel guard act on the first
// they meet), over parts at every level, crowded cells and negative
// coordinates. The walk it answers counts the nodes it looked through.
TEST(ContactManager, AQueryOverManyCellsMeetsWhatAWalkOfEveryCellMeets) {
    Scene s;
    s.add(V3D::Vector3(512, 1, 512), V3D::Vector3(0, -0.5f, 0), Geometry::BLOCK, true);
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i);
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-150 + 7.3f * f, 1 + 0.9f * float(i % 5), 40 - 3.1f * f));
        s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(-60 + 2.9f * f, 3, -70 + 3.7f * f), Geometry::BALL);
    }
    for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        s.add(V3D::Vector3(400, 1, 1), V3D::Vector3(0, 6 + f, -100 + 17 * f));
        s.add(V3D::Vector3(1, 1, 300), V3D::Vector3(-90 + 15 * f, 7 + f, 0));
        s.add(V3D::Vector3(40, 40, 40), V3D::Vector3(-200 + 37 * f, 20, 150 - 29 * f));
    }
    for (int i = 0; i < 200; ++i)
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(33, 12, -47));
    const struct {
        const char* name;
        V3D::Vector3 low, high;
    } boxes[] = {
        {"a brick's box", V3D::Vector3(30, 10, -50), V3D::Vector3(36, 14, -44)},
        {"a rod's box", V3D::Vector3(-200.5f, 5, -100.5f), V3D::Vector3(200.5f, 8, -99.5f)},
        {"a turned rod swept", V3D::Vector3(-150, -2, -150), V3D::Vector3(150, 30, 150)},
        {"the whole scene", V3D::Vector3(-300, -10, -300), V3D::Vector3(300, 60, 300)},
        {"negative corner", V3D::Vector3(-260, -5, -260), V3D::Vector3(-20, 25, -20)},
        {"empty sky", V3D::Vector3(-300, 200, -300), V3D::Vector3(300, 400, 300)},
    };
    SpatialHash& hash = *s.cm()->getSpatialHash();
    for (const auto& b : boxes) {
        const Extents box(b.low, b.high);
        V3D::Array<Primitive*> out;
        const std::int64_t walk = s.cm()->getPrimitivesTouchingExtents(box, nullptr, out);
        const std::vector<Primitive*> expected = walkEveryCell(hash, box);
        EXPECT_EQ(std::vector<Primitive*>(out.getCArray(), out.getCArray() + out.size()), expected) << b.name;
        std::vector<CellKey> cells;
        hash.rangeCells(box, cells);
        std::int64_t range = 0;
        for (int level = 0; level < SpatialHash::kNumLevels; ++level)
            range += SpatialHash::cellRange(box, level).count();
        std::int64_t entries = 0;
        for (const CellKey& c : cells)
            hash.visitCell(c.level, c.x, c.y, c.z, [&](Primitive*) { ++entries; });
        // The walk a sweep is charged: its cells and entries, and for a
        // large range the top cells looked up and the nodes walked too.
        if (range > SpatialHash::kDirectRangeCells) {
            EXPECT_LT(static_cast<std::int64_t>(cells.size()), range) << b.name << ": only occupied cells";
            EXPECT_GT(walk, static_cast<std::int64_t>(cells.size()) + entries) << b.name << ": nodes count";
        } else {
            EXPECT_EQ(walk, range + entries) << b.name;
        }
    }
}

namespace {

struct ByPrimitive : HitTestFilter {
    std::vector<std::pair<const Primitive*, Result>> rules;
    Result filterResult(const Primitive* p) const override {
        for (auto& r : rules)
            if (r.first == p)
                return r.second;
        return INCLUDE_TEST;
    }
};

}  // namespace

TEST(ContactManager, RayCast) {
    Scene s;
    // Blocks along +x: near at 20, far at 60, beyond at 4500 and 6000, and a
    // blocker sharing the cell of `inCell`.
    Primitive* near = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(20, 0, 0), Geometry::BLOCK, true);
    Primitive* far = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(60, 0, 0), Geometry::BLOCK, true);
    Primitive* beyond = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(4500, 0, 0), Geometry::BLOCK, true);
    Primitive* tooFar = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(6000, 0, 0), Geometry::BLOCK, true);
    Primitive* blocker = s.add(V3D::Vector3(1, 4, 4), V3D::Vector3(100.5f, 0, 4), Geometry::BLOCK, true);
    Primitive* inCell = s.add(V3D::Vector3(1, 4, 4), V3D::Vector3(102.5f, 0, 4), Geometry::BLOCK, true);
    Primitive* nextCell = s.add(V3D::Vector3(1, 4, 4), V3D::Vector3(110.5f, 0, 4), Geometry::BLOCK, true);
    (void)tooFar;

    ByPrimitive filter;
    filter.rules = {{blocker, HitTestFilter::STOP_TEST}};
    ByPrimitive ignoreNear;
    ignoreNear.rules = {{near, HitTestFilter::IGNORE_TEST}};
    const std::vector<const Primitive*> ignoreList = {near, far};
    const std::vector<const Primitive*> ignoreThree = {near, far, beyond};
    const V3D::Vector3 origin(0.5f, 0.5f, 0.5f), originZ(0.5f, 0.5f, 4);

    struct Case {
        const char* name;
        V3D::Vector3 origin, direction;
        const std::vector<const Primitive*>* ignore;
        const HitTestFilter* filter;
        Primitive* expected;
        float hitX;
    } cases[] = {
        {"nearest", origin, V3D::Vector3(100, 0, 0), nullptr, nullptr, near, 19},
        {"too short", origin, V3D::Vector3(10, 0, 0), nullptr, nullptr, nullptr, 0},
        {"filter ignores", origin, V3D::Vector3(100, 0, 0), nullptr, &ignoreNear, far, 59},
        {"ignore list", origin, V3D::Vector3(10000, 0, 0), &ignoreList, nullptr, beyond, 4499},
        {"cut to 5000", V3D::Vector3(1000.5f, 0.5f, 0.5f), V3D::Vector3(100000, 0, 0), &ignoreList, nullptr, beyond,
         4499},
        {"cut to 5000 misses", origin, V3D::Vector3(100000, 0, 0), &ignoreThree, nullptr, nullptr, 0},
        {"within 5000", V3D::Vector3(4600.5f, 0.5f, 0.5f), V3D::Vector3(100000, 0, 0), nullptr, nullptr, tooFar, 5999},
        {"stop in the same cell", originZ, V3D::Vector3(200, 0, 0), nullptr, &filter, nullptr, 0},
        {"zero length", origin, V3D::Vector3(), nullptr, nullptr, nullptr, 0},
        {"backwards", V3D::Vector3(30, 0.5f, 0.5f), V3D::Vector3(-100, 0, 0), nullptr, nullptr, near, 21},
    };
    (void)inCell;
    (void)nextCell;
    for (const Case& c : cases) {
        V3D::Vector3 hit(1, 1, 1);
        bool inside = true;
        Primitive* p =
            s.cm()->getHit(V3D::Ray::fromOriginAndDirection(c.origin, c.direction), c.ignore, c.filter, hit, inside);
        EXPECT_EQ(p, c.expected) << c.name;
        EXPECT_FALSE(inside) << c.name;
        if (p)
            EXPECT_NEAR(hit.x, c.hitX, 1e-3f) << c.name;
        else
            EXPECT_EQ(hit, V3D::Vector3()) << c.name;
    }

    // A stop met in an earlier cell does not end the cast.
    ByPrimitive stopNear;
    stopNear.rules = {{near, HitTestFilter::STOP_TEST}};
    V3D::Vector3 hit;
    bool inside = false;
    EXPECT_EQ(s.cm()->getHit(V3D::Ray::fromOriginAndDirection(origin, V3D::Vector3(100, 0, 0)), nullptr, &stopNear, hit,
                             inside),
              far);

    // A block's hit from inside lies behind the origin and is passed over; a
    // ball's is its exit point.
    EXPECT_EQ(s.cm()->getHit(V3D::Ray::fromOriginAndDirection(V3D::Vector3(20, 0.5f, 0.5f), V3D::Vector3(100, 0, 0)),
                             nullptr, nullptr, hit, inside),
              far);
    Primitive* ball = s.add(V3D::Vector3(4, 4, 4), V3D::Vector3(0, 50, 0), Geometry::BALL, true);
    EXPECT_EQ(s.cm()->getHit(V3D::Ray::fromOriginAndDirection(V3D::Vector3(0, 50.5f, 0), V3D::Vector3(0, 10, 0)),
                             nullptr, nullptr, hit, inside),
              ball);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(hit.y, 52.0f, 1e-4f);

    float distance = -1;
    EXPECT_EQ(s.cm()->getHitWithin(V3D::Ray::fromOriginAndDirection(origin, V3D::Vector3(1, 0, 0)), near, nullptr, 100,
                                   hit, distance),
              far);
    EXPECT_NEAR(distance, 58.5f, 1e-3f);
    EXPECT_EQ(s.cm()->getHitWithin(V3D::Ray::fromOriginAndDirection(origin, V3D::Vector3(0, -1, 0)), nullptr, nullptr,
                                   100, hit, distance),
              nullptr);
    EXPECT_EQ(distance, 0.0f);
}

// Rays from eyes on the cell grid (cells are 8 studs wide) and off it, aimed
// at the centre, the edge middles and the corners of every face of a lone
// block that faces the eye, meet the block where they aim.
TEST(ContactManager, ARayMeetsTheBlockWhereItAimsFromAnyEye) {
    const struct {
        const char* name;
        V3D::Vector3 size, at;
    } blocks[] = {
        {"brick", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0)},
        {"cube filling a cell", V3D::Vector3(8, 8, 8), V3D::Vector3(-12, 4, 20)},
        {"plate across cells", V3D::Vector3(24, 1, 12), V3D::Vector3(3.5f, -0.5f, -6)},
        {"post", V3D::Vector3(1, 10, 1), V3D::Vector3(-20.5f, 5, -30.5f)},
    };
    const struct {
        const char* name;
        V3D::Vector3 at;
    } eyes[] = {
        {"on two cell faces", V3D::Vector3(0, 30, 40)},
        {"on a cell corner", V3D::Vector3(8, 16, -32)},
        {"on a cell edge", V3D::Vector3(-24, 8, 0.5f)},
        {"on a cell corner above the brick", V3D::Vector3(10, 24, 0)},
        {"inside a cell", V3D::Vector3(3.3f, 17.7f, 25.1f)},
    };
    for (const auto& block : blocks) {
        Scene s;
        Primitive* p = s.add(block.size, block.at, Geometry::BLOCK, true);
        const V3D::Vector3 half = block.size / 2.0f;
        for (const auto& eye : eyes)
            for (int axis = 0; axis < 3; ++axis)
                for (float side : {-1.0f, 1.0f}) {
                    // Faces seen edge-on or from behind are left out.
                    const float facePlane = block.at[axis] + side * half[axis];
                    if (!(side * (eye.at[axis] - facePlane) > 0.5f))
                        continue;
                    const int u = (axis + 1) % 3;
                    const int v = (axis + 2) % 3;
                    for (float du : {-1.0f, 0.0f, 1.0f})
                        for (float dv : {-1.0f, 0.0f, 1.0f}) {
                            V3D::Vector3 aim = block.at;
                            aim[axis] = facePlane;
                            aim[u] += du * (half[u] - 0.01f);
                            aim[v] += dv * (half[v] - 0.01f);
                            const V3D::Vector3 toAim = aim - eye.at;
                            const V3D::Vector3 direction = toAim * ((toAim.length() + 10.0f) / toAim.length());
                            V3D::Vector3 hit;
                            bool inside = true;
                            EXPECT_EQ(s.cm()->getHit(V3D::Ray::fromOriginAndDirection(eye.at, direction), nullptr,
                                                     nullptr, hit, inside),
                                      p)
                                << block.name << " from the eye " << eye.name << ", face " << axis << "/" << side
                                << " at " << du << "," << dv;
                            EXPECT_LT((hit - aim).length(), 2e-3f) << block.name << " from the eye " << eye.name;
                            EXPECT_FALSE(inside);
                        }
                }
    }
}

TEST(ContactManager, TouchesOthersByShapeOverlap) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(), Geometry::BLOCK, true);
    Primitive* b = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(1.9f, 0, 0), Geometry::BLOCK, true);  // 0.1 deep
    Primitive* c = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 2.5f, 0), Geometry::BLOCK, true);  // 0.5 apart
    ASSERT_NE(Primitive::getContact(a, c), nullptr);
    EXPECT_TRUE(s.cm()->touchesAnything(a, 0.0f));
    EXPECT_TRUE(s.cm()->touchesAnything(a, 0.05f));
    EXPECT_FALSE(s.cm()->touchesAnything(a, 0.2f));
    EXPECT_FALSE(s.cm()->touchesAnything(c, 0.0f));
    V3D::Array<Primitive*> group;
    group.append(a);
    group.append(b);
    EXPECT_FALSE(s.cm()->touchesOthers(group, 0.0f));
    group.append(c);
    EXPECT_FALSE(s.cm()->touchesOthers(group, 0.0f));
}

// Contacts ended in any order before the stages have taken them in (the
// list of waiting edges and the manager's own list both fill holes with
// their last entry) leave every other contact whole and passed on.
TEST(ContactManager, EndingContactsBeforeTheStagesTakeThemInKeepsTheRest) {
    Scene s;
    s.add(V3D::Vector3(512.0f, 1.0f, 512.0f), V3D::Vector3(0.0f, -0.5f, 0.0f), Geometry::BLOCK, true);
    // A row of bricks, each overlapping its neighbours and resting on the ground.
    for (int i = 0; i < 24; ++i)
        s.add(V3D::Vector3(4.0f, 1.2f, 2.0f), V3D::Vector3(3.5f * float(i), 0.6f, 0.0f));
    const int before = s.world.getNumContacts();
    ASSERT_GT(before, 24);
    // They wait for the tree stage's update.
    ASSERT_NE(s.parts[5]->firstContact(), nullptr);
    ASSERT_GE(s.parts[5]->firstContact()->treePendingIndex, 0);
    // First, last and middle ones go, with their contacts.
    for (int i : {1, 24, 12, 7, 13, 2})
        s.world.removePrimitive(s.parts[static_cast<std::size_t>(i)].get());
    s.world.assemble();
    int counted = 0;
    for (auto& p : s.parts) {
        if (!p->getWorld())
            continue;
        for (Edge* e = p->firstContact(); e; e = p->nextContact(e)) {
            ++counted;
            EXPECT_TRUE(e->getPrimitive(0)->getWorld() && e->getPrimitive(1)->getWorld());
            EXPECT_GT(e->getStageType(), IStage::TREE_STAGE);
            EXPECT_EQ(e->treePendingIndex, -1);
        }
    }
    EXPECT_EQ(counted, 2 * s.world.getNumContacts());
    EXPECT_LT(s.world.getNumContacts(), before);
    // The world steps on what is left.
    for (int k = 0; k < 10; ++k)
        s.world.step(1.0f / 240.0f, false);
    EXPECT_EQ(s.world.getNumContacts(), counted / 2);
}

}  // namespace contact_manager_test
