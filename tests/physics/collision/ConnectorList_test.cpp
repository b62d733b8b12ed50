#include "physics/collision/ConnectorList.h"

#include "physics/collision/ContactConnector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace VNT;

namespace {

std::unique_ptr<ContactConnector> connector(float stiffness) {
    return std::make_unique<ContactConnector>(stiffness, std::uint8_t{1}, 0.3f);
}

std::vector<float> stiffnesses(const ConnectorList& list) {
    std::vector<float> out;
    for (int i = 0; i < list.size(); ++i)
        out.push_back(list[i]->stiffness);
    return out;
}

}  // namespace

// The list keeps its order through the growth of its block (four, then
// eight, then sixteen), a removal moves the last connector into the gap,
// the block goes with the last connector, and a list taken out by place
// keeps nothing.
TEST(ConnectorList, KeepsOrderThroughGrowthAndRemovals) {
    ConnectorList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.size(), 0);
    for (int i = 0; i < 11; ++i)
        list.pushBack(connector(float(i)));
    EXPECT_EQ(stiffnesses(list), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(list.back()->stiffness, 10.0f);

    std::unique_ptr<ContactConnector> taken = list.takeAt(2);
    EXPECT_EQ(taken->stiffness, 2.0f);
    EXPECT_EQ(stiffnesses(list), (std::vector<float>{0, 1, 10, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list.takeBack()->stiffness, 9.0f);
    while (list.size() > 1)
        list.takeAt(0);
    EXPECT_FALSE(list.empty());
    list.takeAt(0);
    EXPECT_TRUE(list.empty());

    // Taken out by place, in list order: the caller owns them.
    for (int i = 0; i < 3; ++i)
        list.pushBack(connector(float(i)));
    std::vector<std::unique_ptr<ContactConnector>> owned;
    for (int i = 0; i < list.size(); ++i)
        owned.emplace_back(list[i]);
    list.forget();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(owned[2]->stiffness, 2.0f);

    // A list that goes with connectors deletes them (the sanitizers see a leak otherwise).
    ConnectorList full;
    for (int i = 0; i < 5; ++i)
        full.pushBack(connector(float(i)));
}

// The step of the last touch shares the block: it survives the growth of
// the block, the last connector's removal and a list emptied by place, and
// forgetting the touch keeps the connectors. A list holding only a touch
// frees its block when it goes (the sanitizers see a leak otherwise).
TEST(ConnectorList, KeepsTheTouchStepWithAndWithoutConnectors) {
    ConnectorList list;
    EXPECT_EQ(list.touchStep(), -1);
    list.setTouchStep(7);
    EXPECT_EQ(list.touchStep(), 7);
    EXPECT_TRUE(list.empty());

    // A single-connector kind's first room is one: the second grows it.
    list.pushBack(connector(1.0f), 1);
    list.pushBack(connector(2.0f), 1);
    EXPECT_EQ(stiffnesses(list), (std::vector<float>{1, 2}));
    EXPECT_EQ(list.touchStep(), 7);
    list.takeAt(0);
    list.takeAt(0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.touchStep(), 7);

    list.pushBack(connector(3.0f));
    std::unique_ptr<ContactConnector> owned(list[0]);
    list.forget();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.touchStep(), 7);

    list.pushBack(connector(4.0f));
    list.setTouchStep(-1);
    EXPECT_EQ(list.touchStep(), -1);
    EXPECT_EQ(stiffnesses(list), (std::vector<float>{4}));
    list.setTouchStep(9);
    list.takeBack();
    EXPECT_EQ(list.touchStep(), 9);
    list.setTouchStep(-1);
    EXPECT_EQ(list.touchStep(), -1);
    EXPECT_TRUE(list.empty());

    ConnectorList touchOnly;
    touchOnly.setTouchStep(3);
}
