/*
 * Evaluates string-library expressions in raw Lua states and compares the outcomes as text. The
 * helper wraps an expression so that its return values, or the error it raises, become a single
 * string. The first test feeds each case to two states, one with the stock libraries alone and one
 * on which Lua::Patterns::open was also called, and takes the stock answer as the expected one.
 * The second test uses only the latter kind of state and checks a pattern on either side of the
 * nesting limit. Each test creates and closes its own states.
 */
#include "script/Patterns.h"

#include "script/LuaApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace VNT;

namespace {

// Runs "return EXPRESSION" under pcall and gives every result as text.
std::string results(lua_State* L, const std::string& expression) {
    // The count comes from select('#', ...) so that nil results keep their place, and tostring
    // makes every value fit for table.concat. The first field is pcall's status: finding 'o w' in
    // 'hello world' gives "true|5|7", no match gives "true|nil", and a raised error gives "false|"
    // and its message.
    const std::string chunk = "local function all(...) local t = {} for i = 1, select('#', ...) do "
                              "t[i] = tostring((select(i, ...))) end return table.concat(t, '|') end "
                              "return all(pcall(function() return " +
                              expression + " end))";
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        // Copied before the pop, since Lua may free the string once it has left the stack.
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "load error: " + error;
    }
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

}  // namespace

// The sandbox's matcher gives the stock library's results, errors included.
TEST(Patterns, SameResultsAsTheStockLibrary) {
    lua_State* stock = luaL_newstate();
    luaL_openlibs(stock);
    lua_State* ours = luaL_newstate();
    luaL_openlibs(ours);
    // Must follow luaL_openlibs, which would otherwise register the stock functions over the names
    // the cases call.
    Lua::Patterns::open(ours);
    // No expected values are listed, so a case must print the same in any state: one returning a
    // table or function would show its address and differ. Doubled backslashes reach Lua as its
    // own escapes.
    const char* const cases[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello world', 'l', -3)",
        "string.find('hello', 'l', 10)",
        "string.find('hello', '', 10)",
        "string.find('a.b', '.', 1, true)",
        "string.find('a+b', '+', 1, true)",
        "string.find('hello', '(l)(l)')",
        "string.find('hello', '()ll()')",
        "string.find('', '')",
        "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.match('  trim  ', '^%s*(.-)%s*$')",
        "string.match('2024-05-06', '(%d+)-(%d+)-(%d+)')",
        "string.match('abc', '^b')",
        "string.match('abc', 'c$')",
        "string.match('a$b', '%$b')",
        "string.match('a$b', '$b')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+')",
        "string.match('hello world', '%f[%w]%w+$')",
        "string.match('x = [[y]]', '%[%[(.-)%]%]')",
        "string.match('a1B2c3', '[%a]+')",
        "string.match('a1B2c3', '[^%d]+', 2)",
        "string.match('a-z', '[a%-z]+')",
        "string.match(']]x', '[]]+')",
        "string.match('aaa', 'a-b')",
        "string.match('aaab', 'a-b')",
        "string.match('aaab', 'a*')",
        "string.match('aaab', 'a+b')",
        "string.match('b', 'a?b')",
        "string.match('abcabc', '(abc)%1')",
        "string.match('tab\\there', '%s')",
        "string.match('x\\0y', '%z')",
        "string.match('AbC', '%u%l%u')",
        "string.match('AbC', '%U')",
        "string.match('0x1F', '0x(%x+)')",
        "string.match('a,b;c', '%p')",
        "string.match('\\1\\2a', '%c+')",
        "string.match('hello', '.-(l+)(.*)')",
        "string.match('[x]', '[%[]')",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(o)', '<%1>')",
        "string.gsub('hello', '', '-')",
        "string.gsub('hello world', '%w+', '%0 %0', 1)",
        "string.gsub('abc', '%w', '%%')",
        "string.gsub('abc', '^a', 'x')",
        "string.gsub('$1 and $2', '%$(%d)', {['1'] = 'one'})",
        "string.gsub('abc', '%w', function(c) return c:upper() .. '.' end)",
        "string.gsub('abc', '%w', function(c) if c == 'b' then return false end return 1 end)",
        "string.gsub('abc', '(a)(b)', '%2%1')",
        "string.gsub('abc', 'b*', 'X')",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ';') end)()",
        "(function() local n = 0 for w in string.gmatch('one two  three', '%a*') do n = n + 1 end return n end)()",
        "(function() local t = {} for p in string.gmatch('abc', '()') do t[#t + 1] = p end "
        "return table.concat(t, ',') end)()",
        "('x'):rep(3):find('xx', 2)",
        // Errors.
        "string.find('a', '%')",
        "string.find('a', '[a')",
        "string.find('a', '(a')",
        "string.find('a', 'a)')",
        "string.find('a', '%1')",
        "string.find('a', '%b')",
        "string.find('a', '%f')",
        "string.gsub('a', '(a)', '%2')",
        "string.gsub('a', 'a', {a = {}})",
        "string.gsub('a', 'a', true)",
        "string.find(nil, 'a')",
    };
    for (const char* c : cases)
        EXPECT_EQ(results(ours, c), results(stock, c)) << c;
    lua_close(stock);
    lua_close(ours);
}

// Nesting that would overflow the native stack fails with an error.
TEST(Patterns, DeepPatternsFailCleanly) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    Lua::Patterns::open(L);
    const std::string deep = results(L, "string.find(('a'):rep(5000), ('a?'):rep(5000))");
    // Searching backwards from position 0 can only match at the start, so this checks that pcall
    // reported failure.
    EXPECT_EQ(deep.rfind("false|", 0), 0u) << deep;
    EXPECT_NE(deep.find("pattern too complex"), std::string::npos) << deep;
    // Each of the 100 optional items takes one character, so the match spans 1 to 100; this keeps
    // the limit from refusing moderate nesting.
    EXPECT_EQ(results(L, "string.find(('a'):rep(100), ('a?'):rep(100))"), "true|1|100");
    lua_close(L);
}
