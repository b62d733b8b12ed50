/*
 * Turns a page's JSON call into a BridgeCall, and turns answers into the scripts that settle the
 * page's Promise. Both reading functions drive a BridgeReader, whose reading methods return false
 * on failure while the first error is kept, so a parse is a chain of tests that stops at the first
 * bad piece. On the way out a value becomes JSON text, with its strings escaped by jsonString, and
 * is placed in a settle script together with the call's number.
 */
#include "platform/web/BridgeMessage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace web {

// Text must be passed as a std::string: a string literal would pick this overload, because pointer
// to bool is a built-in conversion and beats the one to std::string. An int does not compile, as
// bool and double match it equally well.
BridgeValue BridgeValue::of(bool b) {
    BridgeValue v;
    v.type = Type::Boolean;
    v.boolean = b;
    return v;
}

BridgeValue BridgeValue::of(double n) {
    BridgeValue v;
    v.type = Type::Number;
    v.number = n;
    return v;
}

BridgeValue BridgeValue::of(std::string s) {
    BridgeValue v;
    v.type = Type::String;
    v.text = std::move(s);
    return v;
}

BridgeValue BridgeValue::objectHandle(std::uint32_t h) {
    BridgeValue v;
    v.type = Type::Handle;
    v.handle = h;
    return v;
}

BridgeValue BridgeValue::list(std::vector<BridgeValue> values) {
    BridgeValue v;
    v.type = Type::Array;
    v.items = std::move(values);
    return v;
}

// Compares only the field that the type selects, so leftovers in the other fields do not matter.
// Lists compare item by item through this same operator, and a NaN number is unequal even to
// itself.
bool BridgeValue::operator==(const BridgeValue& o) const {
    if (type != o.type)
        return false;
    switch (type) {
    case Type::Null: return true;
    case Type::Boolean: return boolean == o.boolean;
    case Type::Number: return number == o.number;
    case Type::String: return text == o.text;
    case Type::Handle: return handle == o.handle;
    case Type::Array: return items == o.items;
    }
    return false;
}

namespace {

// A cursor over the message with the first error it met.
struct BridgeReader {
    // Keeps a reference to the text, not a copy, so the string must outlive the reader.
    explicit BridgeReader(const std::string& text) : s(text) {}

    const std::string& s;
    std::size_t at = 0;
    std::string error;

    bool fail(const char* why) {
        if (error.empty())
            error = std::string(why) + " at " + std::to_string(at);
        return false;
    }
    void blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    bool take(char c) {
        blanks();
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool expect(char c) { return take(c) || fail((std::string("expected '") + c + "'").c_str()); }
    // Matches at the cursor without skipping blanks, and moves only on a match. What follows the
    // word is not looked at: "nullx" reads as null, and the caller then fails on the "x" where it
    // wants a comma or a bracket.
    bool word(const char* w) {
        std::size_t n = std::char_traits<char>::length(w);
        if (s.compare(at, n, w) != 0)
            return false;
        at += n;
        return true;
    }

    // Writes one code point as one to four bytes, with six bits in each byte after the first.
    // U+20AC takes the three-byte branch and gives E2 82 AC. The largest value string() can pass
    // is 0x10FFFF, which fits the last branch.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    // Reads exactly four hex digits in either case. The length is tested first, so the loop can
    // index without a check of its own.
    bool hex4(std::uint32_t* out) {
        if (at + 4 > s.size())
            return fail("short escape");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s[at++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= std::uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= std::uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= std::uint32_t(c - 'A' + 10);
            else
                return fail("bad escape");
        }
        *out = v;
        return true;
    }
    bool string(std::string* out) {
        blanks();
        if (at >= s.size() || s[at] != '"')
            return fail("expected a string");
        ++at;
        out->clear();
        while (at < s.size()) {
            char c = s[at++];
            if (c == '"')
                return true;
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in string");
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (at >= s.size())
                break;
            char e = s[at++];
            switch (e) {
            case '"': *out += '"'; break;
            case '\\': *out += '\\'; break;
            case '/': *out += '/'; break;
            case 'b': *out += '\b'; break;
            case 'f': *out += '\f'; break;
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case 't': *out += '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(&cp))
                    return false;
                // A high surrogate must be followed at once by an escaped low one, and the two
                // make a single code point: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                // A half on its own is refused, since it has no valid UTF-8 form.
                if (cp >= 0xD800 && cp < 0xDC00) {
                    std::uint32_t low = 0;
                    if (!(word("\\u") && hex4(&low) && low >= 0xDC00 && low < 0xE000))
                        return fail("unpaired surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return fail("unpaired surrogate");
                }
                appendUtf8(*out, cp);
                break;
            }
            default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }
    // Gathers a run of number characters and lets strtod judge it, requiring that it use the whole
    // run: "1-2" is gathered but refused because strtod stops at the second sign. Limiting the
    // characters keeps out the "inf", "nan" and hex forms strtod would take, and the isfinite test
    // refuses an overflow such as 1e999.
    bool number(double* out) {
        blanks();
        std::size_t start = at;
        if (at < s.size() && s[at] == '-')
            ++at;
        while (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == '.' || s[at] == 'e' || s[at] == 'E' ||
                                 s[at] == '+' || s[at] == '-'))
            ++at;
        if (at == start || at - start > 64)
            return fail("bad number");
        std::string digits = s.substr(start, at - start);
        char* end = nullptr;
        double v = std::strtod(digits.c_str(), &end);
        if (!end || *end != '\0' || !std::isfinite(v))
            return fail("bad number");
        *out = v;
        return true;
    }
    bool unsignedNumber(std::uint32_t* out) {
        double v = 0;
        if (!number(&v))
            return false;
        // The range is tested before the cast, because converting a double that does not fit to an
        // unsigned integer is undefined. 7.0 and 1e3 pass as whole numbers; 7.5 and -1 do not.
        if (v < 0 || v > 4294967295.0 || v != std::floor(v))
            return fail("expected a whole number");
        *out = static_cast<std::uint32_t>(v);
        return true;
    }
    // Chooses the form by the first character, and whatever is not a string, an object or one of
    // the three words falls through to number(). A nested list therefore fails as a bad number.
    // The method does not call itself, so a message cannot drive the stack deeper by nesting.
    bool value(BridgeValue* out) {
        blanks();
        if (at >= s.size())
            return fail("expected a value");
        char c = s[at];
        if (c == '"') {
            out->type = BridgeValue::Type::String;
            return string(&out->text);
        }
        if (c == '{') {
            // Only {"handle":N}.
            ++at;
            std::string key;
            if (!string(&key) || key != "handle")
                return fail("expected an object handle");
            if (!expect(':'))
                return false;
            out->type = BridgeValue::Type::Handle;
            return unsignedNumber(&out->handle) && expect('}');
        }
        if (word("null")) {
            *out = BridgeValue::null();
            return true;
        }
        if (word("true")) {
            *out = BridgeValue::of(true);
            return true;
        }
        if (word("false")) {
            *out = BridgeValue::of(false);
            return true;
        }
        out->type = BridgeValue::Type::Number;
        return number(&out->number);
    }
};

}  // namespace

// Succeeds only when "call" is the very first field; *call is written only on success. What comes
// after the number is not examined, so a message that breaks later can still be matched to its
// Promise.
bool bridgeCallNumber(const std::string& text, std::uint32_t* call) {
    // Only the start is read, however long the message.
    const std::string start = text.substr(0, 64);
    BridgeReader r(start);
    std::string key;
    return r.expect('{') && r.string(&key) && key == "call" && r.expect(':') && r.unsignedNumber(call);
}

// Fields may come in any order, and a repeated one replaces the earlier value. Only "call" and
// "member" are required: without "handle" the call goes to object 0, and without "kind" it is a
// plain call. The size is checked before any reading, and each failure returns at once, so a
// half-filled call does not get out.
std::optional<BridgeCall> parseBridgeCall(const std::string& text, std::string* error) {
    auto failWith = [&](std::string why) -> std::optional<BridgeCall> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > kBridgeMessageMax)
        return failWith("message too long");
    BridgeReader r(text);
    BridgeCall call;
    bool haveCall = false, haveMember = false;
    if (!r.expect('{'))
        return failWith(r.error);
    if (!r.take('}')) {
        do {
            std::string key;
            if (!r.string(&key) || !r.expect(':'))
                return failWith(r.error);
            if (key == "call") {
                if (!r.unsignedNumber(&call.call))
                    return failWith(r.error);
                haveCall = true;
            } else if (key == "handle") {
                if (!r.unsignedNumber(&call.handle))
                    return failWith(r.error);
            } else if (key == "member") {
                if (!r.string(&call.member))
                    return failWith(r.error);
                if (call.member.empty() || call.member.size() > kBridgeMemberMax)
                    return failWith("bad member name");
                haveMember = true;
            } else if (key == "kind") {
                std::string kind;
                if (!r.string(&kind))
                    return failWith(r.error);
                if (kind == "call")
                    call.kind = BridgeCall::Kind::Call;
                else if (kind == "get")
                    call.kind = BridgeCall::Kind::Get;
                else if (kind == "put")
                    call.kind = BridgeCall::Kind::Put;
                else
                    return failWith("unknown kind " + kind);
            } else if (key == "args") {
                if (!r.expect('['))
                    return failWith(r.error);
                // A second "args" field starts afresh instead of adding to the first.
                call.args.clear();
                if (!r.take(']')) {
                    do {
                        // Tested before the next value is read, so 32 arguments pass and a 33rd is
                        // refused unparsed.
                        if (call.args.size() == kBridgeArgsMax)
                            return failWith("too many arguments");
                        BridgeValue v;
                        if (!r.value(&v))
                            return failWith(r.error);
                        call.args.push_back(std::move(v));
                    } while (r.take(','));
                    if (!r.expect(']'))
                        return failWith(r.error);
                }
            } else {
                // The name comes from the page, so at most 32 bytes of it go into the error.
                return failWith("unknown field " + key.substr(0, 32));
            }
        } while (r.take(','));
        if (!r.expect('}'))
            return failWith(r.error);
    }
    // Blanks may follow the closing brace, but anything else there fails the whole message.
    r.blanks();
    if (r.at != text.size())
        return failWith("text after the message");
    if (!haveCall || !haveMember)
        return failWith("missing call or member");
    // Can be tested only after the loop, because "args" may come before "kind".
    if (call.kind == BridgeCall::Kind::Put && call.args.size() != 1)
        return failWith("a put takes one value");
    return call;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char buf[8];
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<':
        case '>':
        case '&':
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            break;
        default:
            // U+2028 and U+2029 end a line inside a script.
            if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the last two bytes of the separator; the loop's own step passes the first.
                i += 2;
            } else if (c < 0x20 || c == 0x7F) {
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

// Lists are written by recursion, one level of calls for each level of nesting, so a list holding
// 1 and a list of 2 gives [1,[2]].
std::string bridgeValueJson(const BridgeValue& v) {
    switch (v.type) {
    case BridgeValue::Type::Null: return "null";
    case BridgeValue::Type::Boolean: return v.boolean ? "true" : "false";
    case BridgeValue::Type::Number: {
        // JSON has no form for NaN or infinity.
        if (!std::isfinite(v.number))
            return "null";
        char buf[32];
        // Seventeen significant digits bring back the same double when read, at the price of
        // longer text: 0.1 is written as 0.10000000000000001. The longest result, with sign and
        // exponent, is 24 characters and fits the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", v.number);
        return buf;
    }
    case BridgeValue::Type::String: return jsonString(v.text);
    case BridgeValue::Type::Handle: return "{\"handle\":" + std::to_string(v.handle) + "}";
    case BridgeValue::Type::Array: {
        std::string out = "[";
        for (std::size_t i = 0; i < v.items.size(); ++i)
            out += (i ? "," : "") + bridgeValueJson(v.items[i]);
        return out + "]";
    }
    }
    return "null";
}

// The leading test makes the script do nothing in a page that lacks the __vntExternal object. Call
// 7 answered with true ends in settle(7,true,true), where the first true means resolved and the
// second is the value.
std::string bridgeResolveScript(std::uint32_t call, const BridgeValue& value) {
    return "window.__vntExternal&&window.__vntExternal.settle(" + std::to_string(call) + ",true," +
           bridgeValueJson(value) + ")";
}

// The message passes through jsonString, so quotes or markup in it stay inside the literal.
std::string bridgeRejectScript(std::uint32_t call, const std::string& message) {
    return "window.__vntExternal&&window.__vntExternal.settle(" + std::to_string(call) + ",false," +
           jsonString(message) + ")";
}

}  // namespace web
