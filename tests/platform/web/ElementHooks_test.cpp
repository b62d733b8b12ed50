/*
 * Checks the texts exchanged with a page about hooked inputs, without running a page. The script
 * builders place a caller's id, markup or value into JavaScript literals, parseHookAnswer sorts
 * the JSON a hook script answers with, and parseElementChange splits a later change message. The
 * hook number ties the three together.
 */
#include "platform/web/ElementHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

// The split is at the first colon, so "7:a:b" gives hook 7 and value "a:b", and "12:" is a valid
// change to an empty value. Hook numbers start at 1 and must fit an int.
TEST(ElementHooks, ChangeMessagesAreANumberAColonAndTheValue) {
    struct Case {
        std::string message;
        bool ok;
        int hook;
        std::string value;
    } cases[] = {
        {"3:0.5", true, 3, "0.5"},
        {"12:", true, 12, ""},
        {"7:a:b", true, 7, "a:b"},  // the value may hold colons
        {":5", false, 0, ""},
        {"0:x", false, 0, ""},
        {"-1:x", false, 0, ""},
        {"1x:5", false, 0, ""},
        {"99999999999:x", false, 0, ""},
        {"5", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        int hook = 0;
        std::string value;
        EXPECT_EQ(parseElementChange(c.message, &hook, &value), c.ok) << c.message;
        if (c.ok) {
            EXPECT_EQ(hook, c.hook) << c.message;
            EXPECT_EQ(value, c.value) << c.message;
        }
    }
}

TEST(ElementHooks, HookAnswersNameTheirKind) {
    struct Case {
        std::string json;
        HookAnswer::Kind kind;
        int hook;
    } cases[] = {
        {"4", HookAnswer::Kind::Hooked, 4},
        {"\"missing\"", HookAnswer::Kind::Missing, 0},
        {"\"notinput\"", HookAnswer::Kind::NotInput, 0},
        {"\"nochannel\"", HookAnswer::Kind::NoChannel, 0},
        {"0", HookAnswer::Kind::Unreadable, 0},
        {"null", HookAnswer::Kind::Unreadable, 0},
        {"4.5", HookAnswer::Kind::Unreadable, 0},
        {"99999999999", HookAnswer::Kind::Unreadable, 0},
    };
    // The hook stays 0 unless the kind is Hooked; 4.5 is not rounded, and a number too large for
    // an int is Unreadable.
    for (const Case& c : cases) {
        const HookAnswer answer = parseHookAnswer(c.json);
        EXPECT_EQ(answer.kind, c.kind) << c.json;
        EXPECT_EQ(answer.hook, c.hook) << c.json;
    }
}

TEST(ElementHooks, CallersTextsStayInsideTheirLiterals) {
    // Neither quote nor markup ends the literal or the page's script.
    const std::string id = "a\"+alert(1)+\"</script>";
    const std::string hook = hookInputScript(id, 2);
    EXPECT_NE(hook.find(R"("a\"+alert(1)+\"\u003c/script\u003e",2))"), std::string::npos) << hook;
    // The argument holds the character U+2028 itself, while the raw string below expects its
    // six-character escape.
    const std::string body = setBodyScript("<b>\u2028</b>");
    EXPECT_NE(body.find(R"("\u003cb\u003e\u2028\u003c/b\u003e")"), std::string::npos) << body;
    EXPECT_NE(setInputValueScript(9, "x\ny").find(R"((9,"x\ny"))"), std::string::npos);
}

}  // namespace
}  // namespace web
