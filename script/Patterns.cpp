/*
 * Matches Lua patterns against text for searching, iterating and substituting, and installs the
 * results in the string table. A search fills a MatchState on its C stack and calls match for one
 * starting position after another. match and doMatch recurse through the expansion and capture
 * helpers, which hand the rest of the pattern back to match, so a non-null result means that the
 * whole remaining pattern fitted. Captures sit in the shared state: a branch that fails undoes its
 * own change before returning null. Errors leave through luaL_error, which does not return.
 */
#include "script/Patterns.h"

#include "script/LuaApi.h"
#include "script/ScriptContext.h"

#include <cctype>
#include <cstddef>
#include <cstring>

namespace VNT {
namespace Lua {

namespace {

const char ESCAPE = '%';
const char* const SPECIALS = "^$*+?.([%-";
// Negative lengths mark captures that have no text length: one still open, or one that records
// only a position. Real lengths start at 0, so they cannot collide with the marks.
const std::ptrdiff_t CAPTURE_UNFINISHED = -1;
const std::ptrdiff_t CAPTURE_POSITION = -2;
const int MAX_CAPTURES = 32;

// The ctype functions need a non-negative value, and set ranges compare in byte order. Where char
// is signed, byte 0xE9 would otherwise arrive as -23 instead of 233.
inline int uchar(char c) { return static_cast<unsigned char>(c); }

// level counts the captures opened so far, closed ones included, and depth the match calls now
// nested. steps runs on across starting positions, so many short failed attempts reach the timeout
// check as surely as one long one.
struct MatchState {
    const char* sourceStart;
    const char* sourceEnd;
    lua_State* L;
    int level;
    int depth;
    long steps;
    struct {
        const char* init;
        std::ptrdiff_t length;
    } capture[MAX_CAPTURES];
};

void step(MatchState* ms) {
    if (++ms->steps % Patterns::CHECK_INTERVAL == 0)
        ScriptContext::checkTimeout(ms->L);
}

// Turns a back-reference digit into an index: '1' gives 0, while '0' gives -1 and is refused. An
// open capture is refused too, since its length is not known yet.
int checkCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].length == CAPTURE_UNFINISHED)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so a ")" closes the innermost open one. In "(a(b)c)" the
// first ")" finds index 1; the second passes over it, now closed, and finds 0.
int captureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].length == CAPTURE_UNFINISHED)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the position just past one single-character item, where a repetition sign may stand.
// doMatch handles the pattern's end first, so p is not at the terminating zero here.
const char* classEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case ESCAPE:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        // The first character of a set is consumed before a "]" is looked for, so "[]]" is a set
        // that holds "]".
        do {
            if (*p == '\0')
                luaL_error(ms->L, "malformed pattern (missing ']')");
            // Skips the escaped character as well, so the "]" of "%]" does not end the set. At the
            // terminating zero it stays put and lets the loop report the missing bracket.
            if (*(p++) == ESCAPE && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    default: return p;
    }
}

bool matchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
    }
    // The switch tested the lower-case letter; an upper-case one asks for the complement, so "%D"
    // accepts what "%d" refuses.
    return std::islower(cl) ? res : !res;
}

// p at the '[', end at the ']'.
bool matchBracketClass(int c, const char* p, const char* end) {
    // The answer for a character that is listed. A leading "^" flips it, so the returns below
    // serve both forms of set.
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        p++;
    }
    while (++p < end) {
        if (*p == ESCAPE) {
            p++;
            if (matchClass(c, uchar(*p)))
                return found;
        } else if (*(p + 1) == '-' && p + 2 < end) {
            // Moves to the upper end of the range, so the loop goes on after it: in "[a-z]" p - 2
            // is 'a' and p is 'z', both included. The test against end leaves the "-" of "[a-]" an
            // ordinary character.
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p))
                return found;
        } else if (uchar(*p) == c) {
            return found;
        }
    }
    return !found;
}

bool singleMatch(int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return true;
    case ESCAPE: return matchClass(c, uchar(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return uchar(*p) == c;
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

// p points at the two delimiters. For "%b()" on "(a(b))c" the count goes 1, 2, 1, 0 and the result
// points at "c".
const char* matchBalance(MatchState* ms, const char* s, const char* p) {
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms->L, "unbalanced pattern");
    if (*s != *p)
        return nullptr;
    const int b = *p;
    const int e = *(p + 1);
    int open = 1;
    while (++s < ms->sourceEnd) {
        step(ms);
        // The closing delimiter is tested first, so when both are the same character the next one
        // ends the run instead of nesting.
        if (*s == e) {
            if (--open == 0)
                return s + 1;
        } else if (*s == b) {
            open++;
        }
    }
    return nullptr;
}

// Takes as many characters as fit, then gives them back one by one until the rest of the pattern
// matches. "a*ab" on "aaab" counts 3, fails at "b", and succeeds with 2. Zero is tried last.
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0;
    while (s + i < ms->sourceEnd && singleMatch(uchar(*(s + i)), p, ep)) {
        step(ms);
        i++;
    }
    while (i >= 0) {
        if (const char* res = match(ms, s + i, ep + 1))
            return res;
        i--;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails. Each
// turn's match returns before the next, so depth does not grow with the text, and doMatch counts
// the steps.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* res = match(ms, s, ep + 1))
            return res;
        if (s < ms->sourceEnd && singleMatch(uchar(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// what is the length to record at first: the open mark for "(", or the position mark for "()",
// which needs no closing.
const char* startCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
    const int level = ms->level;
    if (level >= MAX_CAPTURES)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].length = what;
    ms->level = level + 1;
    const char* res = match(ms, s, p);
    // Gives the slot back, so the caller's next alternative starts with the captures it had
    // before.
    if (!res)
        ms->level--;
    return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p) {
    const int l = captureToClose(ms);
    ms->capture[l].length = s - ms->capture[l].init;
    const char* res = match(ms, s, p);
    // Reopens the capture so that another split can close it elsewhere. "(a*)ab" on "aaab" first
    // closes with length 3, is reopened, then closes with length 2.
    if (!res)
        ms->capture[l].length = CAPTURE_UNFINISHED;
    return res;
}

const char* matchCapture(MatchState* ms, const char* s, int l) {
    l = checkCapture(ms, l);
    // A position capture's negative mark turns into a huge size here, more than the text can have
    // left, so a back-reference to it does not match.
    const std::size_t length = static_cast<std::size_t>(ms->capture[l].length);
    if (static_cast<std::size_t>(ms->sourceEnd - s) >= length && std::memcmp(ms->capture[l].init, s, length) == 0)
        return s + length;
    return nullptr;
}

// Returns the end of the match or null. Items with a single outcome are handled by looping, so
// plain text such as "abc" costs one level of depth; captures and repetitions recurse.
const char* doMatch(MatchState* ms, const char* s, const char* p) {
    for (;;) {
        step(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                return startCapture(ms, s, p + 2, CAPTURE_POSITION);
            return startCapture(ms, s, p + 1, CAPTURE_UNFINISHED);
        case ')': return endCapture(ms, s, p + 1);
        case '\0': return s;
        case '$':
            // "$" anchors only as the pattern's last character; elsewhere it falls through to the
            // ordinary comparison.
            if (*(p + 1) == '\0')
                return s == ms->sourceEnd ? s : nullptr;
            break;
        case ESCAPE:
            if (*(p + 1) == 'b') {
                s = matchBalance(ms, s, p + 2);
                if (!s)
                    return nullptr;
                // Passes "%b" and its two delimiters, which matchBalance has found to be present.
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = classEnd(ms, p);
                // The text counts as having a zero byte on either side: this one before the start,
                // and the Lua string's own terminator at the end. So "%f[%w]" can match at the
                // start of a word that opens the text. s does not move.
                const char previous = s == ms->sourceStart ? '\0' : *(s - 1);
                if (matchBracketClass(uchar(previous), p, ep - 1) || !matchBracketClass(uchar(*s), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(uchar(*(p + 1)))) {
                s = matchCapture(ms, s, uchar(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default: break;
        }
        // One single-character class, with its repetition if any.
        const char* ep = classEnd(ms, p);
        // The bound is tested first, since "." would accept the terminating zero as a character.
        const bool m = s < ms->sourceEnd && singleMatch(uchar(*s), p, ep);
        switch (*ep) {
        case '?': {
            const char* res;
            // Only the attempt that uses the character recurses; skipping the item just continues
            // the loop.
            if (m && (res = match(ms, s + 1, ep + 1)) != nullptr)
                return res;
            p = ep + 1;
            continue;
        }
        case '*': return maxExpand(ms, s, p, ep);
        // The first character is already taken, so giving back down to zero in maxExpand still
        // leaves one.
        case '+': return m ? maxExpand(ms, s + 1, p, ep) : nullptr;
        case '-': return minExpand(ms, s, p, ep);
        default:
            if (!m)
                return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

// The helpers recurse only through here, which is what makes the depth limit hold. An error skips
// the decrement, but it abandons the whole state as well.
const char* match(MatchState* ms, const char* s, const char* p) {
    if (++ms->depth > Patterns::MAX_DEPTH)
        luaL_error(ms->L, "pattern too complex");
    const char* res = doMatch(ms, s, p);
    ms->depth--;
    return res;
}

void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    // Without captures, index 0 stands for the whole match, so "%1" then inserts the same text as
    // "%0".
    if (i >= ms->level) {
        if (i == 0)
            lua_pushlstring(ms->L, s, e - s);
        else
            luaL_error(ms->L, "invalid capture index");
        return;
    }
    const std::ptrdiff_t l = ms->capture[i].length;
    if (l == CAPTURE_UNFINISHED)
        luaL_error(ms->L, "unfinished capture");
    if (l == CAPTURE_POSITION)
        lua_pushinteger(ms->L, ms->capture[i].init - ms->sourceStart + 1);
    else
        lua_pushlstring(ms->L, ms->capture[i].init, l);
}

// A null s suppresses the whole-match value: find passes it because it has already pushed the two
// positions.
int pushCaptures(MatchState* ms, const char* s, const char* e) {
    const int levels = ms->level == 0 && s ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        pushOneCapture(ms, i, s, e);
    return levels;
}

void initState(MatchState& ms, lua_State* L, const char* s, std::size_t length) {
    ms.L = L;
    ms.sourceStart = s;
    ms.sourceEnd = s + length;
    ms.level = 0;
    ms.depth = 0;
    ms.steps = 0;
}

// A negative position counts from the end: with length 5, -1 gives 5, and -9 gives -3, which
// becomes 0.
std::ptrdiff_t relativePosition(std::ptrdiff_t position, std::size_t length) {
    if (position < 0)
        position += static_cast<std::ptrdiff_t>(length) + 1;
    return position >= 0 ? position : 0;
}

const char* findPlain(const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
    if (l2 == 0)
        return s1;
    if (l2 > l1)
        return nullptr;
    // l1 becomes the number of places where s2 can begin: lengths 10 and 3 leave 8. memchr looks
    // for the first byte among them and memcmp checks the rest.
    l2--;
    l1 -= l2;
    const char* init;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        init++;
        if (std::memcmp(init, s2 + 1, l2) == 0)
            return init - 1;
        l1 -= init - s1;
        s1 = init;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find) {
    std::size_t l1 = 0, l2 = 0;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    // From here on init is an offset from 0, held between 0 and l1. At l1 itself an empty pattern
    // can still match.
    std::ptrdiff_t init = relativePosition(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<std::size_t>(init) > l1)
        init = static_cast<std::ptrdiff_t>(l1);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, SPECIALS) == nullptr)) {
        if (const char* s2 = findPlain(s + init, l1 - init, p, l2)) {
            lua_pushinteger(L, s2 - s + 1);
            // The last position is inclusive: "lo" in "hello" gives 4 and 5.
            lua_pushinteger(L, s2 - s + l2);
            return 2;
        }
    } else {
        MatchState ms;
        const bool anchor = *p == '^';
        if (anchor)
            p++;
        const char* s1 = s + init;
        initState(ms, L, s, l1);
        // The old s1 is compared with the end, so the end itself is tried as a last start; this
        // lets "x*" match an empty text.
        do {
            ms.level = 0;
            if (const char* res = match(&ms, s1, p)) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);
                    lua_pushinteger(L, res - s);
                    return pushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return pushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.sourceEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int stringFind(lua_State* L) { return findOrMatch(L, true); }

int stringMatch(lua_State* L) { return findOrMatch(L, false); }

// Upvalues: the text, the pattern and where the next search starts.
int gmatchNext(lua_State* L) {
    MatchState ms;
    std::size_t length = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    initState(ms, L, s, length);
    // After an empty match at the end the stored start is length + 1, so the loop does not run and
    // the iteration ends with no values.
    for (const char* src = s + static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.sourceEnd;
         src++) {
        ms.level = 0;
        if (const char* e = match(&ms, src, p)) {
            lua_Integer next = e - s;
            // An empty match moves on by at least one character.
            if (e == src)
                next++;
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return pushCaptures(&ms, src, e);
        }
    }
    return 0;
}

// The checks turn numbers into strings in place, so gmatchNext can read its upvalues unchecked. A
// leading "^" is not stripped here and matches as an ordinary character.
int stringGmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, guarded<gmatchNext>, 3);
    return 1;
}

// Copies the replacement, expanding "%0" to the whole match and "%1" to "%9" to captures; "%%"
// yields a single "%".
void addString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    std::size_t length = 0;
    const char* replacement = lua_tolstring(ms->L, 3, &length);
    for (std::size_t i = 0; i < length; i++) {
        if (replacement[i] != ESCAPE) {
            luaL_addchar(b, replacement[i]);
            continue;
        }
        i++;
        if (!std::isdigit(uchar(replacement[i]))) {
            luaL_addchar(b, replacement[i]);
        } else if (replacement[i] == '0') {
            luaL_addlstring(b, s, e - s);
        } else {
            pushOneCapture(ms, replacement[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

void addValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: addString(ms, b, s, e); return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        // The first capture is the key, or the whole match when there are no captures.
        pushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    // False or nil keeps the matched text as it was.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, e - s);
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int stringGsub(lua_State* L) {
    std::size_t length = 0;
    const char* src = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checkstring(L, 2);
    const int type = lua_type(L, 3);
    // A text of n characters has n + 1 places to match, so the default never cuts the work short.
    const int maxReplacements = luaL_optint(L, 4, static_cast<int>(length + 1));
    const bool anchor = *p == '^';
    if (anchor)
        p++;
    luaL_argcheck(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                  "string/function/table expected");
    int n = 0;
    MatchState ms;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    initState(ms, L, src, length);
    while (n < maxReplacements) {
        // A successful match leaves its captures counted, so they must be cleared before the next
        // attempt.
        ms.level = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            n++;
            addValue(&ms, &b, src, e);
        }
        // A match that consumed text resumes at its end; otherwise one character is copied and
        // passed, so empty matches cannot loop forever. Replacing "x*" with "-" in "abc" gives
        // "-a-b-c-" and a count of 4.
        if (e && e > src)
            src = e;
        else if (src < ms.sourceEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    luaL_addlstring(&b, src, ms.sourceEnd - src);
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

}  // namespace

void Patterns::open(lua_State* L) {
    static const luaL_Reg functions[] = {{"find", guarded<stringFind>},
                                         {"match", guarded<stringMatch>},
                                         {"gmatch", guarded<stringGmatch>},
                                         {"gsub", guarded<stringGsub>},
                                         {nullptr, nullptr}};
    lua_getglobal(L, LUA_STRLIBNAME);
    // With a null name luaL_register fills the table on top of the stack, replacing these four
    // entries and keeping the others.
    if (lua_istable(L, -1))
        luaL_register(L, nullptr, functions);
    lua_pop(L, 1);
}

}  // namespace Lua
}  // namespace VNT
