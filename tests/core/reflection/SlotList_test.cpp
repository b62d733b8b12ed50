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

// Handlers that go in numbers, during firings and between them, and
// firings nested in a handler: every firing calls exactly the handlers
// connected when it began and still connected, in order of connection.
TEST(SlotList, ManyHandlersComingAndGoing) {
    SlotList list;
    std::string heard;
    std::vector<Connection> handles;
    for (int i = 0; i < 10; ++i)
        handles.push_back(connect(list, [&heard, i] { heard += static_cast<char>('0' + i); }));
    // Every other handler goes between firings, more during the next one.
    for (int i = 1; i < 10; i += 2)
        handles[i].disconnect();
    list.fire(nullptr);
    EXPECT_EQ("02468", heard);
    heard.clear();
    Connection cutter = connect(list, [&] {
        heard += "x";
        handles[0].disconnect();
        handles[8].disconnect();
    });
    bool nested = false;
    Connection refire = connect(list, [&] {
        if (nested)
            return;
        nested = true;
        heard += "(";
        list.fire(nullptr);
        heard += ")";
    });
    list.fire(nullptr);
    // The nested firing sees the list as it is then: 0 and 8 gone, and
    // itself (heard as nothing, since it returns at once).
    EXPECT_EQ("02468x(246x)", heard);
    EXPECT_FALSE(handles[8].connected());
    EXPECT_TRUE(handles[6].connected());
    heard.clear();
    cutter.disconnect();
    refire.disconnect();
    list.fire(nullptr);
    EXPECT_EQ("246", heard);
    for (Connection& handle : handles)
        handle.disconnect();
    EXPECT_TRUE(list.empty());
    // Handlers connected after the list closed up its places come last.
    connect(list, [&] { heard += "z"; });
    list.fire(nullptr);
    EXPECT_EQ("246z", heard);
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
