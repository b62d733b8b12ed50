#include "world/model/SelectionBoxes.h"

#include "world/RecordingAdorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/interfaces/IRenderable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// An object with a selection box of its own frame and size, or (boxed
// false) one that draws some other selection figure.
struct Selectable : IRenderable {
    V3D::CoordinateFrame frame;
    V3D::Vector3 size = V3D::Vector3(2, 1, 4);
    bool boxed = true;
    int ownDraws = 0;
    bool selectionBox(V3D::CoordinateFrame& f, V3D::Vector3& s) override {
        f = frame;
        s = size;
        return boxed;
    }
    void render3dSelect(Adorn*, int) override { ++ownDraws; }
};

// Records the batches drawn on it, then draws them box by box.
struct BatchAdorn : RecordingAdorn {
    struct Drawn {
        std::uint64_t id;
        std::uint64_t revision;
        std::size_t boxes;
    };
    std::vector<Drawn> batches;
    void boxBatch(const AdornBoxBatch& batch) override {
        batches.push_back({batch.id(), batch.revision(), batch.boxes().size()});
        Adorn::boxBatch(batch);
    }
};

TEST(SelectionBoxes, TheBatchIsRebuiltOnlyWhenTheSelectionOrABoxChanges) {
    Selectable a, b, c;
    a.frame = V3D::CoordinateFrame(V3D::Vector3(0, 1, 0));
    b.frame = V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.5f), V3D::Vector3(5, 1, 0));
    c.frame = V3D::CoordinateFrame(V3D::Vector3(-5, 1, 0));
    SelectionBoxes boxes;
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<IRenderable*> selected;
        bool rebuilt;
    };
    const Step steps[] = {
        {"first frame", [] {}, {&a, &b}, true},
        {"nothing changed", [] {}, {&a, &b}, false},
        {"a moved", [&] { a.frame.translation.y = 2; }, {&a, &b}, true},
        {"still", [] {}, {&a, &b}, false},
        {"b turned",
         [&] { b.frame.rotation = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.6f); },
         {&a, &b},
         true},
        {"b resized", [&] { b.size.x = 3; }, {&a, &b}, true},
        {"c selected too", [] {}, {&a, &b, &c}, true},
        {"the same three", [] {}, {&a, &b, &c}, false},
        {"another order", [] {}, {&c, &a, &b}, true},
        {"a deselected", [] {}, {&c, &b}, true},
    };
    std::uint64_t revision = 0;
    for (const Step& step : steps) {
        step.change();
        BatchAdorn adorn;
        const int before = boxes.rebuilds();
        boxes.draw(&adorn, step.selected);
        EXPECT_EQ(boxes.rebuilds() - before, step.rebuilt ? 1 : 0) << step.what;
        ASSERT_EQ(adorn.batches.size(), 1u) << step.what << ": one batch per frame";
        EXPECT_EQ(adorn.batches[0].id, boxes.batch().id()) << step.what;
        EXPECT_EQ(adorn.batches[0].revision != revision, step.rebuilt) << step.what;
        revision = adorn.batches[0].revision;
        // Every selected object's twelve bars, in selection order, each in
        // its object's frame, as DrawAdorn::selectionBox draws them.
        ASSERT_EQ(adorn.boxes.size(), 12 * step.selected.size()) << step.what;
        for (std::size_t i = 0; i < step.selected.size(); ++i) {
            const auto* s = static_cast<const Selectable*>(step.selected[i]);
            V3D::AABox bars[DrawAdorn::kSelectionBars];
            DrawAdorn::selectionBars(s->size, bars);
            for (int k = 0; k < DrawAdorn::kSelectionBars; ++k) {
                const RecordingAdorn::Box& drawn = adorn.boxes[12 * i + std::size_t(k)];
                EXPECT_TRUE(drawn.frame == s->frame) << step.what << " object " << i;
                EXPECT_TRUE(drawn.box.low() == bars[k].low() && drawn.box.high() == bars[k].high())
                    << step.what << " object " << i << " bar " << k;
                EXPECT_EQ(drawn.color, V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f)) << step.what;
            }
        }
    }
}

TEST(SelectionBoxes, OtherFiguresAreDrawnByTheirObjectsEveryFrame) {
    Selectable part, face;
    face.boxed = false;
    SelectionBoxes boxes;
    for (int frame = 0; frame < 3; ++frame) {
        BatchAdorn adorn;
        boxes.draw(&adorn, {&face, &part});
        EXPECT_EQ(face.ownDraws, frame + 1);
        EXPECT_EQ(part.ownDraws, 0) << "a boxed object is drawn through the batch";
        ASSERT_EQ(adorn.batches.size(), 1u);
        EXPECT_EQ(adorn.batches[0].boxes, 12u);
    }
    EXPECT_EQ(boxes.rebuilds(), 1);
    // Without boxed objects no batch is drawn at all.
    BatchAdorn adorn;
    boxes.draw(&adorn, {&face});
    EXPECT_TRUE(adorn.batches.empty());
    boxes.draw(&adorn, {});
    EXPECT_TRUE(adorn.batches.empty());
    EXPECT_TRUE(adorn.boxes.empty());
}

TEST(AdornBoxBatch, EveryChangeGivesANewRevisionAndEveryBatchItsOwnId) {
    AdornBoxBatch first;
    AdornBoxBatch second;
    EXPECT_NE(first.id(), second.id());
    const std::uint64_t start = first.revision();
    first.add(V3D::CoordinateFrame(), V3D::AABox(V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1)),
              V3D::Color4(1, 0, 0, 1));
    const std::uint64_t added = first.revision();
    EXPECT_NE(added, start);
    AdornBoxBatch copy(first);
    EXPECT_NE(copy.id(), first.id()) << "a copy is another batch";
    EXPECT_EQ(copy.boxes().size(), 1u);
    second = first;
    EXPECT_NE(second.id(), first.id());
    EXPECT_EQ(second.boxes().size(), 1u);
    first.clear();
    EXPECT_NE(first.revision(), added);
    EXPECT_TRUE(first.empty());
}

TEST(AdornBoxBatch, TheDefaultDrawsEachBoxThroughItsFrame) {
    AdornBoxBatch batch;
    const V3D::CoordinateFrame turned(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 0.3f), V3D::Vector3(1, 2, 3));
    const V3D::AABox unit(V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1));
    batch.add(turned, unit, V3D::Color4(1, 0, 0, 1));
    batch.add(V3D::CoordinateFrame(), V3D::AABox(V3D::Vector3(0, 0, 0), V3D::Vector3(2, 3, 4)),
              V3D::Color4(0, 1, 0, 1));
    RecordingAdorn adorn;
    Adorn& surface = adorn;
    surface.boxBatch(batch);
    ASSERT_EQ(adorn.boxes.size(), 2u);
    EXPECT_TRUE(adorn.boxes[0].frame == turned);
    EXPECT_TRUE(adorn.boxes[0].box.low() == unit.low() && adorn.boxes[0].box.high() == unit.high());
    EXPECT_EQ(adorn.boxes[0].color, V3D::Color4(1, 0, 0, 1));
    EXPECT_EQ(adorn.boxes[0].second, V3D::Color4::clear());
    EXPECT_TRUE(adorn.boxes[1].frame == V3D::CoordinateFrame());
    EXPECT_EQ(adorn.boxes[1].color, V3D::Color4(0, 1, 0, 1));
}

}  // namespace
