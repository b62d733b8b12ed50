// The camera owner's list of parts that the view's pick ignores.
#include "world/interfaces/ICameraOwner.h"

#include "physics/Primitive.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// The list does not keep its parts alive, and it gives back primitives in the order the parts were
// set.
TEST(ICameraOwner, PickIgnoreListKeepsOnlyPartsThatStillExist) {
    OpenDataModel game;
    ICameraOwner* owner = game.workspace();
    auto a = partAt(V3D::Vector3(0, 1, 0), game.workspace());
    auto b = partAt(V3D::Vector3(5, 1, 0), game.workspace());
    // A model has no place in the result and is passed over without leaving a gap.
    auto model = make<ModelInstance>();
    owner->setPickIgnoreParts({a, model, b});

    std::vector<Primitive*> primitives;
    owner->getPickIgnorePrimitives(primitives);
    EXPECT_EQ((std::vector<Primitive*>{a->getPrimitive(), b->getPrimitive()}), primitives) << "parts only";

    Primitive* kept = b->getPrimitive();
    // Taking the part out of the tree and dropping the test's own pointer releases it; either one
    // alone would leave a reference.
    a->setParent(nullptr);
    a.reset();
    // The null entry put in beforehand shows that the call appends and does not clear the vector.
    primitives.assign(1, nullptr);
    owner->getPickIgnorePrimitives(primitives);
    EXPECT_EQ((std::vector<Primitive*>{nullptr, kept}), primitives) << "appends; a destroyed part drops out";

    owner->setPickIgnorePart(model);
    primitives.clear();
    owner->getPickIgnorePrimitives(primitives);
    EXPECT_TRUE(primitives.empty()) << "replaced by the one instance";
}

}  // namespace
