// The messages a page's window.external sends to the program and the
// answers that settle its Promises. A call is one JSON object:
//
//     {"call":7,"handle":0,"member":"GetApp","kind":"call","args":[1,"x",{"handle":3}]}
//
// "call" numbers the page's Promise, "handle" names the object the member
// belongs to (0 is the external object itself; others are objects handed
// to the page earlier), "kind" is "call", "get" or "put". Arguments are
// null, booleans, numbers, strings or object handles. The parser takes
// only that shape and bounds every size, since pages are untrusted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct BridgeValue {
    enum class Type { Null, Boolean, Number, String, Handle, Array };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::uint32_t handle = 0;
    std::vector<BridgeValue> items;  // an answer's list (never an argument)

    static BridgeValue null() { return {}; }
    static BridgeValue of(bool b);
    static BridgeValue of(double n);
    static BridgeValue of(std::string s);
    static BridgeValue objectHandle(std::uint32_t h);
    static BridgeValue list(std::vector<BridgeValue> values);
    bool operator==(const BridgeValue& other) const;
};

struct BridgeCall {
    enum class Kind { Call, Get, Put };
    std::uint32_t call = 0;
    std::uint32_t handle = 0;
    std::string member;
    Kind kind = Kind::Call;
    std::vector<BridgeValue> args;
};

// Bounds on what one message may hold, and on the lists of an answer.
constexpr std::size_t kBridgeMessageMax = 64 * 1024;
constexpr std::size_t kBridgeArgsMax = 32;
constexpr std::size_t kBridgeMemberMax = 128;
constexpr std::size_t kBridgeListMax = 10000;
constexpr int kBridgeListDepthMax = 8;

// The call in `text`, or nullopt with the reason in *error.
std::optional<BridgeCall> parseBridgeCall(const std::string& text, std::string* error);

// The number of the call a message the parser refused starts with, as the
// page's own script writes it ({"call":N first); false when its first few
// bytes are not that. The page's Promise is then rejected, not left waiting.
bool bridgeCallNumber(const std::string& text, std::uint32_t* call);

// A value as JSON text that is safe inside a script the program evaluates
// (no raw "<", ">", "&" or line separators).
std::string bridgeValueJson(const BridgeValue& value);
// The script that settles the page's Promise `call`: resolved with the value,
// or rejected with an Error carrying the message.
std::string bridgeResolveScript(std::uint32_t call, const BridgeValue& value);
std::string bridgeRejectScript(std::uint32_t call, const std::string& message);
// A text as a JSON string literal, escaped as bridgeValueJson does.
std::string jsonString(const std::string& text);

}  // namespace web
