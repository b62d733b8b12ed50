/*
 * Checks that items given to DebrisService lose their parent when their lifetime ends, when the
 * maximum is exceeded and when the game closes. The fixture makes TimerService read a
 * GameplayClock that tests advance by hand, and due items go at the next heartbeat. A lifetime
 * test therefore adds an item, moves the clock and then calls heartbeat, in that order. Tests hold
 * the parts by shared pointer, so removal shows as a null parent.
 */
#include "core/ServiceProvider.h"
#include "world/gameplay/DebrisService.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/Value.h"
#include "core/Security.h"
#include "world/gameplay/GameplayClock.h"
#include "world/gameplay/TimerService.h"
#include "world/model/RunService.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace VNT {
namespace {

using test::GameplayClock;
using test::make;

class DebrisTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimerService::setClock(&GameplayClock::read);
        debris = ServiceProvider::create<DebrisService>(game.get());
    }
    // The clock is set statically and outlives the fixture, so without this reset later tests in
    // the same program would still read GameplayClock.
    void TearDown() override { TimerService::setClock(nullptr); }

    std::vector<std::shared_ptr<PartInstance>> parts(int n) {
        std::vector<std::shared_ptr<PartInstance>> list;
        for (int i = 0; i < n; ++i)
            list.push_back(test::partAt(V3D::Vector3(0.0f, 10.0f * i, 0.0f), game.workspace()));
        return list;
    }
    void heartbeat() { ServiceProvider::create<RunService>(game.get())->heartbeat(0.1f); }

    test::OpenDataModel game;
    DebrisService* debris = nullptr;
};

TEST_F(DebrisTest, MaximumKeepsTheNewestItems) {
    // The third item exceeds the maximum of 2, so the oldest, p[0], goes at once, long before its
    // ten seconds are over and without a heartbeat.
    debris->setMaxItems(2);
    auto p = parts(3);
    for (const auto& part : p)
        debris->addItem(part, 10.0);
    EXPECT_EQ(p[0]->getParent(), nullptr);
    EXPECT_EQ(p[1]->getParent(), game.workspace());
    EXPECT_EQ(p[2]->getParent(), game.workspace());
}

TEST_F(DebrisTest, LoweringTheMaximumRemovesTheOldestAtOnce) {
    auto p = parts(50);
    for (const auto& part : p)
        debris->addItem(part, 100.0);
    // With 50 queued and 10 allowed, the 40 oldest go inside this call: indices 0 to 39 lose their
    // parent and 40 to 49 keep it.
    debris->setMaxItems(10);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(p[i]->getParent() != nullptr, i >= 40) << i;
}

TEST_F(DebrisTest, LifetimeRemovesTheItemAtTheFirstStepAfterItIsDue) {
    auto p = parts(1);
    debris->addItem(p[0], 5.0);
    // 4.9 is short of the lifetime of 5, and 4.9 + 0.2 = 5.1 is past it. Moving the clock only
    // changes a number, so a heartbeat must follow each time.
    GameplayClock::time() += 4.9;
    heartbeat();
    EXPECT_NE(p[0]->getParent(), nullptr);
    GameplayClock::time() += 0.2;
    heartbeat();
    EXPECT_EQ(p[0]->getParent(), nullptr);
}

// Calls "AddItem" as a script does, with the lifetime when there is one.
void callAddItem(DebrisService* debris, const std::shared_ptr<Instance>& item, double lifetime = -1) {
    const auto& functions = debris->getDescriptor().functions;
    auto it = functions.findDescriptor("AddItem");
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_NE(it, functions.end());
    struct Arguments : Reflection::FunctionDescriptor::Arguments {
        std::shared_ptr<Instance> item;
        double lifetime;
        // Arguments are numbered from 1. Returning false reports one as absent, which a negative
        // lifetime stands for; 0.0 still counts as given.
        bool getArgument(int index, Reflection::Value& value) override {
            if (index == 1)
                value = Reflection::Value(item);
            else if (index == 2 && lifetime >= 0)
                value = Reflection::Value(lifetime);
            else
                return false;
            return true;
        }
    } arguments;
    arguments.item = item;
    arguments.lifetime = lifetime;
    (*it)->execute(debris, arguments);
}

TEST_F(DebrisTest, AddItemThroughReflectionDefaultsToTenSeconds) {
    auto p = parts(1);
    callAddItem(debris, p[0]);
    // No lifetime was passed, so the default applies: the item survives 9.9 seconds and is gone at
    // 10.1.
    GameplayClock::time() += 9.9;
    heartbeat();
    EXPECT_NE(p[0]->getParent(), nullptr);
    GameplayClock::time() += 0.2;
    heartbeat();
    EXPECT_EQ(p[0]->getParent(), nullptr);
}

// A script may not hand Debris what it may not remove itself (the data
// model's services); what it may remove goes as before.
TEST_F(DebrisTest, AddItemAppliesTheCallersPermission) {
    auto p = parts(1);
    Instance* runService = ServiceProvider::create<RunService>(game.get());
    {
        // The calls in this block run under identity 2, while the checks after it are back under
        // the test's own.
        Security::Impersonator gameScript(2);
        // The cast gives both list elements the type Instance*, without which the list's type
        // could not be deduced.
        for (Instance* service : {static_cast<Instance*>(game.workspace()), runService}) {
            try {
                callAddItem(debris, shared_from(service), 0.0);
                // Reached only when the call did not throw, so a missing refusal is reported and
                // the loop still tries the other service.
                ADD_FAILURE() << service->getName();
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "The current security context cannot change the parent of " + service->getName());
            }
        }
        callAddItem(debris, p[0], 0.5);
    }
    // Only the part was queued. The refused services left no entry behind, so the heartbeat below
    // cannot remove them later.
    EXPECT_EQ(debris->queuedCount(), 1u);
    GameplayClock::time() += 1.0;
    heartbeat();
    EXPECT_EQ(p[0]->getParent(), nullptr);
    EXPECT_EQ(game.workspace()->getParent(), game.get());
    EXPECT_EQ(runService->getParent(), game.get());
}

TEST_F(DebrisTest, MaximumMustBePositive) {
    for (int bad : {0, -1}) {
        try {
            debris->setMaxItems(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "DebrisService MaxItems must be greater than 0");
        }
        // The maximum is still the default of 300, so a refused value changes nothing.
        EXPECT_EQ(debris->getMaxItems(), 300);
    }
}

TEST_F(DebrisTest, ItemsAreHeldWeaklyAndRemovedWhenTheGameCloses) {
    auto kept = parts(1);
    {
        // Destroyed at the end of this block, because the queue does not own it. Its entry stays,
        // which is why the count below is 2.
        auto gone = make<PartInstance>();
        debris->addItem(gone, 1.0);
    }
    debris->addItem(kept[0], 100.0);
    EXPECT_EQ(debris->queuedCount(), 2u);
    // Closing removes the kept part although its 100 seconds have not passed, and has to cope with
    // the entry whose item is gone.
    DataModel::close(game.dataModel, true);
    EXPECT_EQ(kept[0]->getParent(), nullptr);
}

TEST_F(DebrisTest, OutsideADataModelLifetimesAreIgnored) {
    auto loose = make<DebrisService>();
    auto item = make<PartInstance>();
    auto holder = make<PartInstance>();
    item->setParent(holder.get());
    // A lifetime of 0 would be due at once, but this service belongs to no data model, so the item
    // keeps its parent.
    loose->addItem(item, 0.0);
    heartbeat();
    EXPECT_EQ(item->getParent(), holder.get());
}

}  // namespace
}  // namespace VNT
