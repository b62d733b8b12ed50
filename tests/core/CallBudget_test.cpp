#include "core/CallBudget.h"

#include "core/Creatable.h"
#include "core/Instance.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

using VNT::CallBudget;
using VNT::Instance;

namespace {

extern const char sBudgetNode[] = "BudgetNode";
class BudgetNode : public VNT::FactoryProduct<BudgetNode, Instance, sBudgetNode> {};
const BudgetNode::Creator budgetNodeCreator;

// Notes each check; throws at the check after `stopAfter` instances.
class RecordingBudget : public CallBudget {
public:
    explicit RecordingBudget(std::size_t stopAfter = 0) : stopAfter(stopAfter) {}
    std::vector<std::size_t> checks;

protected:
    void check(std::size_t instances, std::size_t bytes) override {
        EXPECT_EQ(bytes, instances * kInstanceBytes);
        checks.push_back(instances);
        if (stopAfter && instances >= stopAfter)
            throw std::runtime_error("over budget");
    }

private:
    std::size_t stopAfter;
};

std::shared_ptr<Instance> treeOf(std::size_t children) {
    auto root = VNT::Creatable<Instance>::createInstance<BudgetNode>();
    for (std::size_t i = 0; i < children; ++i)
        VNT::Creatable<Instance>::createInstance<BudgetNode>()->setParent(root.get());
    return root;
}

std::size_t childCount(const Instance& i) { return i.getChildren() ? i.getChildren()->size() : 0; }

}  // namespace

// A copy counts each instance it writes and each it makes; the budget on
// the thread checks every kStride of them, and the innermost one counts.
TEST(CallBudget, ACopyIsCheckedEveryStrideOfInstances) {
    const std::shared_ptr<Instance> tree = treeOf(1000);
    {
        RecordingBudget outer;
        {
            RecordingBudget inner;
            ASSERT_EQ(childCount(*tree->clone()), 1000u);
            // 1001 written and 1001 made.
            EXPECT_EQ(inner.checks, (std::vector<std::size_t>{256, 512, 768, 1024, 1280, 1536, 1792}));
        }
        tree->clone();
        EXPECT_EQ(outer.checks.size(), 7u);
    }
    // Without a budget nothing is counted.
    EXPECT_EQ(childCount(*tree->clone()), 1000u);
}

// A check that throws ends the copy; the original stays whole.
TEST(CallBudget, ACheckThatThrowsEndsTheCopy) {
    const std::shared_ptr<Instance> tree = treeOf(1000);
    RecordingBudget budget(512);
    EXPECT_THROW(tree->clone(), std::runtime_error);
    EXPECT_EQ(budget.checks, (std::vector<std::size_t>{256, 512}));
    EXPECT_EQ(childCount(*tree), 1000u);
}
