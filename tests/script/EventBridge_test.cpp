#include "script/EventBridge.h"

#include "core/Creatable.h"
#include "script/LuaApi.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include "LuaTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;

namespace {

class EventBridgeTest : public ScriptTest::LuaTest {
protected:
    EventBridgeTest() { defaultIdentity = 3; }
    void SetUp() override {
        LuaTest::SetUp();
        part = Creatable<Instance>::createInstance<PartInstance>();
        part->setName("P");
        context->openState();
        lua_State* L = context->getState();
        ScriptContext::pushInstance(L, part);
        lua_setglobal(L, "part");
    }

    std::shared_ptr<PartInstance> part;
};

}  // namespace

TEST_F(EventBridgeTest, ConnectFiresAndDisconnects) {
    EXPECT_EQ(line("print(rawequal(part.Changed, part.Changed), tostring(part.Changed))"), "true Signal Changed");
    run("names = {} c = part.Changed:connect(function(name) names[#names + 1] = name end) "
        "c2 = part.Changed:connect(function() end)");
    part->setName("Q");
    EXPECT_EQ(line("print(table.concat(names, ','), c.connected, c == c, c == c2, tostring(c))"),
              "Name true true false Connection");
    run("c:disconnect() c:disconnect()");
    part->setName("R");
    EXPECT_EQ(line("print(#names, c.connected, c2.connected)"), "1 false true");
}

TEST_F(EventBridgeTest, Errors) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"local x = part.Changed.disconnect",
         "Event:disconnect() has been deprecated. Use connection object returned by connect()"},
        {"local x = part.Changed.foo", "foo is not a valid member"},
        {"part.Changed.foo = 1", "foo cannot be assigned to"},
        {"local c = part.Changed:connect(print) local x = c.foo", "foo is not a valid member"},
        {"local c = part.Changed:connect(print) c.connected = false", "connected cannot be assigned to"},
        // The functions of events and connections check what they are
        // called on.
        {"part.Changed.connect(Vector3.new(), print)",
         "bad argument #1 to 'connect' (VNTScriptSignal expected, got userdata)"},
        {"part.Changed.connect(part, print)", "bad argument #1 to 'connect' (VNTScriptSignal expected, got userdata)"},
        {"local c = part.Changed:connect(print) c.disconnect(part.Changed)",
         "bad argument #1 to 'disconnect' (VNTScriptConnection expected, got userdata)"},
        {"local c = part.Changed:connect(print) local d = c.disconnect d(Vector3.new())",
         "bad argument #1 to 'd' (VNTScriptConnection expected, got userdata)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(c.source), c.expected) << c.source;
}

// A handler that fails runs once, is reported and is disconnected.
TEST_F(EventBridgeTest, FailingHandlerIsDisconnected) {
    run("c = part.Changed:connect(5)");
    ScriptTest::Capture capture;
    part->setName("Q");
    EXPECT_EQ(capture.texts(MessageType::Error).size(), 1u);
    EXPECT_NE(capture.texts(MessageType::Error)[0].find("attempt to call"), std::string::npos);
    EXPECT_EQ(line("print(c.connected)"), "false");
    capture.clear();
    part->setName("R");
    EXPECT_TRUE(capture.texts(MessageType::Error).empty());
}

// A handler that changes the property it watches re-enters itself: six
// nested runs complete and the seventh is dropped with one error line.
TEST_F(EventBridgeTest, ReentrancyLimit) {
    run("runs = 0 part.Changed:connect(function() runs = runs + 1 part.Name = part.Name .. 'x' end)");
    ScriptTest::Capture capture;
    part->setName("Q");
    EXPECT_EQ(capture.texts(MessageType::Error), std::vector<std::string>{"maximum event re-entrancy depth exceeded"});
    EXPECT_EQ(line("print(runs)"), "6");
}

// A handler that waits gives its thread away: the next firing runs in a new
// thread, and the parked one resumes at the wait queue's step.
TEST_F(EventBridgeTest, HandlerThatWaits) {
    run("log = {} part.Changed:connect(function(n) log[#log + 1] = 'in' wait() log[#log + 1] = 'out' end)");
    part->setName("Q");
    part->setName("R");
    EXPECT_EQ(line("print(table.concat(log, ','))"), "in,in");
    context->onHeartbeat(Heartbeat{1.0f, 0.03f});
    EXPECT_EQ(line("print(table.concat(log, ','))"), "in,in,out,out");
}

// event:wait() parks the thread until the next firing and returns its
// arguments.
TEST_F(EventBridgeTest, WaitReturnsTheFiringArguments) {
    run("result = 'none' delay(0, function() result = part.Changed:wait() end)");
    context->onHeartbeat(Heartbeat{1.0f, 0.03f});
    EXPECT_EQ(line("print(result)"), "none");
    part->setName("Q");
    EXPECT_EQ(line("print(result)"), "Name");
    part->setName("R");
    EXPECT_EQ(line("print(result)"), "Name");
}

// A thread resumed out of a wait by other means (its coroutine resumed by
// the script) that waits again is resumed only by its new wait: neither the
// old wait's time nor the old event's firing takes it out early.
TEST_F(EventBridgeTest, AWaitLeftEarlyNeverResumesTheThreadOutOfItsNextWait) {
    for (const char* first : {"wait(0.1)", "part.Changed:wait()"}) {
        run(std::string("stage = 'none' co = coroutine.create(function() ") + first +
            " stage = 'first over' wait(10) stage = 'second over' end) "
            "coroutine.resume(co) coroutine.resume(co)");
        EXPECT_EQ(line("print(stage)"), "first over") << first;
        context->onHeartbeat(Heartbeat{1.0f, 0.25f});
        part->setName(part->getName() + "x");
        EXPECT_EQ(line("print(stage)"), "first over") << first;
        context->onHeartbeat(Heartbeat{11.0f, 10.0f});
        EXPECT_EQ(line("print(stage)"), "second over") << first;
    }
}

// A wait where Lua cannot yield fails and leaves nothing connected that
// would resume the thread later.
TEST_F(EventBridgeTest, WaitThatCannotYieldLeavesNothingBehind) {
    const std::string message =
        error("local t = setmetatable({}, {__index = function() return part.Changed:wait() end}) "
              "local x = t.x");
    EXPECT_NE(message.find("attempt to yield across metamethod/C-call boundary"), std::string::npos) << message;
    ScriptTest::Capture capture;
    part->setName("Q");
    EXPECT_TRUE(capture.all().empty());
}

// A handle names its link's record by generation: once the link's handler
// has gone, the record serves a later link, and the old handle reads as
// disconnected and never disconnects the new one. Collecting a handle
// leaves its handler connected. The firing order is that of connection
// throughout.
TEST_F(EventBridgeTest, HandlesOfGoneLinksNeverReachTheLinksAfterThem) {
    run("hits = {} handles = {} "
        "local function connect(i) "
        "  handles[i] = part.Changed:connect(function() hits[#hits + 1] = i end) "
        "end "
        "for i = 1, 200 do connect(i) end "
        "for i = 1, 200, 2 do handles[i]:disconnect() end "
        "for i = 2, 200, 4 do handles[i] = nil end "
        "collectgarbage('collect') "
        "for i = 201, 260 do connect(i) end "
        "for i = 1, 199, 2 do handles[i]:disconnect() end");
    part->setName("Q");
    // 2, 4, ..., 200 (their handles collected or not), then 201 to 260.
    std::string expected;
    for (int i = 2; i <= 260; i += i < 200 ? 2 : 1)
        expected += std::to_string(i) + ",";
    EXPECT_EQ(line("print(table.concat(hits, ',') .. ',')"), expected);
    EXPECT_EQ(line("local wrong = {} "
                   "for i, c in pairs(handles) do "
                   "  if c.connected ~= (i > 200 or i % 2 == 0) then wrong[#wrong + 1] = i end "
                   "end "
                   "print(#wrong, handles[1] == handles[201], handles[201] == handles[201])"),
              "0 false true");
}

// Handlers disconnected during a firing: one that disconnects itself and
// a later one, and one that connects another handler, which takes the
// place of the later one's link. The firing calls those connected when it
// began less those disconnected since, in connection order.
TEST_F(EventBridgeTest, DisconnectingAndConnectingDuringAFiring) {
    run("log = {} "
        "a = part.Changed:connect(function() log[#log + 1] = 'a' a:disconnect() c:disconnect() end) "
        "b = part.Changed:connect(function() log[#log + 1] = 'b' "
        "  if not d then d = part.Changed:connect(function() log[#log + 1] = 'd' end) end end) "
        "c = part.Changed:connect(function() log[#log + 1] = 'c' end)");
    part->setName("Q");
    EXPECT_EQ(line("print(table.concat(log, ','), a.connected, b.connected, c.connected, d.connected)"),
              "a,b false true false true");
    run("c:disconnect() a:disconnect()");
    part->setName("R");
    EXPECT_EQ(line("print(table.concat(log, ','), d.connected)"), "a,b,b,d true");
}

// A link whose handler outlives the state (its object lives on) lets its
// record go when the handler goes, after the state has closed.
TEST_F(EventBridgeTest, HandlersThatOutliveTheState) {
    run("kept = part.Changed:connect(function() end) part.Changed:connect(function() end):disconnect()");
    context->closeState();
    part->setName("Q");
    part.reset();
    context->openState();
    EXPECT_EQ(line("local p = Instance.new('Part') local c = p.Changed:connect(print) print(c.connected)"), "true");
}
