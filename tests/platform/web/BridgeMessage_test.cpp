/*
 * Pins the text format spoken between a page's script and the program. parseBridgeCall turns one
 * JSON object into a BridgeCall or refuses it with an error text, bridgeCallNumber reads just the
 * number off the front of a message, and bridgeValueJson and bridgeRejectScript write the answers.
 * The tests share no state and need no web view.
 */
#include "platform/web/BridgeMessage.h"

#include <gtest/gtest.h>

namespace {

using web::BridgeCall;
using web::BridgeValue;

TEST(BridgeMessage, ParsesCallsOfEveryKind) {
    std::string error;
    auto call = web::parseBridgeCall(
        R"({"call":7,"handle":2,"member":"CreateGame","kind":"call","args":[0,"a\"b\u00e9\ud83d\ude00",true,null,{"handle":3},-1.5e2]})",
        &error);
    ASSERT_TRUE(call) << error;
    EXPECT_EQ(call->call, 7u);
    EXPECT_EQ(call->handle, 2u);
    EXPECT_EQ(call->member, "CreateGame");
    EXPECT_EQ(call->kind, BridgeCall::Kind::Call);
    ASSERT_EQ(call->args.size(), 6u);
    EXPECT_EQ(call->args[0], BridgeValue::of(0.0));
    EXPECT_EQ(call->args[1], BridgeValue::of(std::string("a\"b\xC3\xA9\xF0\x9F\x98\x80")));
    EXPECT_EQ(call->args[2], BridgeValue::of(true));
    EXPECT_EQ(call->args[3], BridgeValue::null());
    EXPECT_EQ(call->args[4], BridgeValue::objectHandle(3));
    EXPECT_EQ(call->args[5], BridgeValue::of(-150.0));

    // Member may come before call, and a missing handle reads as 0.
    auto get = web::parseBridgeCall(R"({"member":"IsVantorIDE","call":1,"kind":"get","args":[]})", &error);
    ASSERT_TRUE(get) << error;
    EXPECT_EQ(get->kind, BridgeCall::Kind::Get);
    EXPECT_EQ(get->handle, 0u);
}

TEST(BridgeMessage, RefusesWhatIsNotACall) {
    // The loop runs from 0 through kBridgeArgsMax inclusive, so the list holds one argument more
    // than that constant.
    const std::string tooManyArgs = [] {
        std::string s = R"({"call":1,"member":"m","args":[)";
        for (std::size_t i = 0; i <= web::kBridgeArgsMax; ++i)
            s += i ? ",1" : "1";
        return s + "]}";
    }();
    const std::string tooLong =
        R"({"call":1,"member":"m","args":[")" + std::string(web::kBridgeMessageMax, 'x') + "\"]}";
    const char* cases[] = {
        "",
        "[]",
        R"({"member":"m"})",                                  // no call number
        R"({"call":1})",                                      // no member
        R"({"call":1,"member":""})",                          // empty member
        R"({"call":-1,"member":"m"})",                        // negative number
        R"({"call":1.5,"member":"m"})",                       // fraction
        R"({"call":4294967296,"member":"m"})",                // past 32 bits
        R"({"call":1,"member":"m","kind":"delete"})",         // unknown kind
        R"({"call":1,"member":"m","kind":"put","args":[]})",  // put without a value
        R"({"call":1,"member":"m","args":[[1]]})",            // nested array
        R"({"call":1,"member":"m","args":[{"x":1}]})",        // object that is no handle
        R"({"call":1,"member":"m","args":["\ud800"]})",       // lone surrogate
        R"({"call":1,"member":"m","args":["\q"]})",           // bad escape
        R"({"call":1,"member":"m","args":[1e999]})",          // infinite
        R"({"call":1,"member":"m","extra":1})",               // unknown field
        R"({"call":1,"member":"m"} x)",                       // trailing text
        R"({"call":1,"member":"m","args":["open)",            // unterminated
    };
    for (const char* text : cases) {
        // A fresh string for each case, so a text left by an earlier refusal cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(web::parseBridgeCall(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_FALSE(web::parseBridgeCall(tooManyArgs, &error));
    EXPECT_FALSE(web::parseBridgeCall(tooLong, &error));
    EXPECT_FALSE(web::parseBridgeCall(
        std::string(R"({"call":1,"member":")") + std::string(web::kBridgeMemberMax + 1, 'm') + "\"}", &error));
}

// A refused message still names the Promise to reject when it starts as
// the page's script writes it, however long it is.
TEST(BridgeMessage, ARefusedCallStillTellsItsNumber) {
    // The string argument is never closed and the text is over four times kBridgeMessageMax, so
    // the number has to be found without a complete parse.
    const std::string huge = R"({"call":7,"member":"m","args":[")" + std::string(4 * web::kBridgeMessageMax, 'x');
    const struct {
        std::string text;
        long number;  // -1: none
    } cases[] = {
        {huge, 7},
        {R"({"call":12,"member":""})", 12},
        {R"({"call":4294967295,"member":"m","args":[[1]]})", 4294967295},
        {R"({"member":"m","call":3})", -1},
        {R"({"call":-1,"member":"m"})", -1},
        {R"([{"call":1}])", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        std::uint32_t number = 0;
        // A call field that follows member counts as no number, as with call 3, while call 12 is
        // found although its empty member gets the message refused. Cutting the text to 40
        // characters keeps a failure on the huge case readable.
        EXPECT_EQ(web::bridgeCallNumber(c.text, &number), c.number >= 0) << c.text.substr(0, 40);
        if (c.number >= 0)
            EXPECT_EQ(number, static_cast<std::uint32_t>(c.number)) << c.text.substr(0, 40);
    }
}

TEST(BridgeMessage, AnswersCannotBreakOutOfTheirScript) {
    struct Case {
        BridgeValue value;
        const char* json;
    };
    const Case cases[] = {
        {BridgeValue::of(std::string("</script><b>&")), R"("\u003c/script\u003e\u003cb\u003e\u0026")"},
        {BridgeValue::of(std::string("a\"\\\n\x01")), R"("a\"\\\n\u0001")"},
        {BridgeValue::of(std::string("line\xE2\x80\xA8sep")), R"("line\u2028sep")"},
        {BridgeValue::of(42.0), "42"},
        {BridgeValue::of(false), "false"},
        {BridgeValue::null(), "null"},
        {BridgeValue::objectHandle(5), R"({"handle":5})"},
        {BridgeValue::list({BridgeValue::of(42.0), BridgeValue::list({BridgeValue::of(std::string("<"))})}),
         R"([42,["\u003c"]])"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::bridgeValueJson(c.value), c.json);
    // The leading test of window.__vntExternal makes the script do nothing on a page that lacks
    // the object. Then settle gets the call number, false for a refusal, and the error text as an
    // escaped literal.
    EXPECT_EQ(web::bridgeRejectScript(3, "no <access>"),
              R"(window.__vntExternal&&window.__vntExternal.settle(3,false,"no \u003caccess\u003e"))");
}

}  // namespace
