#include "core/reflection/SlotList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VNT::Reflection;

namespace {

class FunctionSlot : public Slot {
public:
    explicit FunctionSlot(std::function<void()> f) : f(std::move(f)) {}
    void call(void* const*) override { f(); }
    std::function<void()> f;
};

Connection connect(SlotList& list, std::function<void()> f) {
    return list.connect(std::make_unique<FunctionSlot>(std::move(f)));
}

TEST(SlotList, FiresInOrderOfConnection) {
    SlotList list;
    std::string heard;
    connect(list, [&] { heard += "a"; });
    Connection b = connect(list, [&] { heard += "b"; });
    connect(list, [&] { heard += "c"; });
    list.fire(nullptr);
    EXPECT_EQ("abc", heard);
    b.disconnect();
    EXPECT_FALSE(b.connected());
    list.fire(nullptr);
    EXPECT_EQ("abcac", heard);
}

TEST(SlotList, ChangesDuringAFiring) {
    SlotList list;
    std::string heard;
    Connection second;
    Connection self;
    // The first handler disconnects the second and connects a new one: the
    // second is skipped at once, the new one heard from the next firing on.
    connect(list, [&] {
        heard += "1";
        second.disconnect();
        connect(list, [&] { heard += "n"; });
    });
    second = connect(list, [&] { heard += "2"; });
    self = connect(list, [&] {
        heard += "3";
        self.disconnect();
        heard += self.connected() ? "!" : "";
    });
    list.fire(nullptr);
    EXPECT_EQ("13", heard);
    heard.clear();
    list.fire(nullptr);
    EXPECT_EQ("1n", heard);
}

TEST(SlotList, HandlesOutliveNothing) {
    Connection kept;
    {
        SlotList list;
        kept = connect(list, [] {});
        EXPECT_TRUE(kept.connected());
        EXPECT_FALSE(list.empty());
        // Dropping a copy of the handle leaves the handler connected.
        { Connection copy = kept; }
        EXPECT_TRUE(kept.connected());
    }
    EXPECT_FALSE(kept.connected());
    kept.disconnect();
    EXPECT_FALSE(Connection().connected());
}

}  // namespace
