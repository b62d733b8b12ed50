/*
 * Checks how V3D::TextInput splits text into tokens, converts numbers, counts positions and
 * reports errors. One large table pairs texts and settings with the tokens expected of them, which
 * allTokens collects up to the END token. The other tests call the typed reads, peek and push
 * directly; these leave a token in place or put it back, so the order of calls within a test
 * matters. Each input is built from a string with its own settings and nothing is shared between
 * tests.
 */
#include "V3D/TextInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using V3D::TextInput;
using V3D::Token;

struct Expected {
    Token::Type type;
    std::string text;
};

std::vector<Token> allTokens(TextInput& in) {
    std::vector<Token> tokens;
    // The END token stops the loop and is not stored, so the expected lists leave it out.
    for (Token t = in.read(); t.type() != Token::END; t = in.read())
        tokens.push_back(t);
    return tokens;
}

// With these settings a minus sign comes out as a symbol of its own: "x -5" gives three tokens
// instead of two.
TextInput::Settings unsignedNumbers() {
    TextInput::Settings s;
    s.signedNumbers = false;
    return s;
}

TEST(TextInput, TokensOfTexts) {
    TextInput::Settings plain;
    TextInput::Settings noSingle;
    noSingle.singleQuotedStrings = false;
    TextInput::Settings hashComments;
    hashComments.commentCharacter = '#';
    TextInput::Settings noEscapes;
    noEscapes.escapeSequences = false;
    TextInput::Settings noComments;
    noComments.lineComments = false;
    noComments.blockComments = false;

    struct Case {
        const char* name;
        std::string text;
        TextInput::Settings settings;
        std::vector<Expected> tokens;
    };
    const auto S = Token::SYMBOL;
    const auto N = Token::NUMBER;
    const auto T = Token::STRING;
    // Operators take the longest match, so four points split into "..." and ".". An unknown escape
    // such as \q adds nothing to the string. A string without its closing quote ends with the
    // input and keeps its text, and an unclosed block comment hides the rest. The comment
    // character stands for itself after a backslash, both outside and inside a string.
    const Case cases[] = {
        {"compound assignment", "a+=1", plain, {{S, "a"}, {S, "+="}, {N, "1"}}},
        {"signed number", "x -5", plain, {{S, "x"}, {N, "-5"}}},
        {"unsigned minus", "x -5", unsignedNumbers(), {{S, "x"}, {S, "-"}, {N, "5"}}},
        {"plus sign not kept", "+7", plain, {{N, "7"}}},
        {"leading point", ".5", plain, {{N, ".5"}}},
        {"three points", "...", plain, {{S, "..."}}},
        {"four points", "....", plain, {{S, "..."}, {S, "."}}},
        {"member access", "a.b", plain, {{S, "a"}, {S, "."}, {S, "b"}}},
        {"operators",
         "!= == <= >> && || -> :: -- ++ ^= ~",
         plain,
         {{S, "!="},
          {S, "=="},
          {S, "<="},
          {S, ">>"},
          {S, "&&"},
          {S, "||"},
          {S, "->"},
          {S, "::"},
          {S, "--"},
          {S, "++"},
          {S, "^="},
          {S, "~"}}},
        {"one-character symbols",
         "#$(),;?@[]{}",
         plain,
         {{S, "#"},
          {S, "$"},
          {S, "("},
          {S, ")"},
          {S, ","},
          {S, ";"},
          {S, "?"},
          {S, "@"},
          {S, "["},
          {S, "]"},
          {S, "{"},
          {S, "}"}}},
        {"identifiers", "_a1 B_2", plain, {{S, "_a1"}, {S, "B_2"}}},
        {"exponent", "1e5 2.5E-3", plain, {{N, "1e5"}, {N, "2.5E-3"}}},
        {"hexadecimal", "0x1F", plain, {{N, "0x1F"}}},
        {"strings", "\"a b\" 'c'", plain, {{T, "a b"}, {T, "c"}}},
        {"escapes", "\"\\t\\q\\n\\\\\"", plain, {{T, "\t\n\\"}}},
        {"no escapes", "\"a\\tb\"", noEscapes, {{T, "a\\tb"}}},
        {"single quote as symbol", "'a'", noSingle, {{S, "'"}, {S, "a"}, {S, "'"}}},
        {"line and block comments", "a // b\n/* c\n d */ e", plain, {{S, "a"}, {S, "e"}}},
        {"unterminated block comment", "a /* b", plain, {{S, "a"}}},
        {"unterminated string", "\"abc", plain, {{T, "abc"}}},
        {"comment character", "a # b c\nd", hashComments, {{S, "a"}, {S, "d"}}},
        {"escaped comment character", "\\# a", hashComments, {{S, "#"}, {S, "a"}}},
        {"escaped comment character in string", "\"\\#\"", hashComments, {{T, "#"}}},
        {"slashes without comments", "a//b", noComments, {{S, "a"}, {S, "/"}, {S, "/"}, {S, "b"}}},
        {"percent ends the input", "a % b", plain, {{S, "a"}}},
    };
    for (const Case& c : cases) {
        TextInput in(c.text, c.settings);
        const std::vector<Token> tokens = allTokens(in);
        // This has to be an ASSERT: the loop below indexes both lists with the same i and would
        // run past the shorter one.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.name;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].type(), c.tokens[i].type) << c.name << " token " << i;
            EXPECT_EQ(tokens[i].string(), c.tokens[i].text) << c.name << " token " << i;
        }
    }
}

TEST(TextInput, ExtendedTypes) {
    TextInput in("'s' \"d\" sym 12 1.5 .5 3e2");
    // A point or an exponent makes a number floating point whatever its value, so 3e2 is not an
    // integer although it equals 300.
    const Token::ExtendedType expected[] = {
        Token::SINGLE_QUOTED_TYPE,  Token::DOUBLE_QUOTED_TYPE,  Token::SYMBOL_TYPE,        Token::INTEGER_TYPE,
        Token::FLOATING_POINT_TYPE, Token::FLOATING_POINT_TYPE, Token::FLOATING_POINT_TYPE};
    for (Token::ExtendedType e : expected)
        EXPECT_EQ(in.read().extendedType(), e);
    const Token end = in.read();
    EXPECT_EQ(end.type(), Token::END);
    EXPECT_EQ(end.extendedType(), Token::END_TYPE);
    EXPECT_EQ(end.string(), "");
}

TEST(TextInput, NumberValues) {
    struct Case {
        const char* text;
        double value;
    };
    // 0xFFFFFFFF is 4294967295, too large for a signed 32-bit conversion. The fractions chosen are
    // exact in binary, so comparing with == is sound.
    const Case cases[] = {
        {"0x1F", 31}, {"0xFFFFFFFF", 4294967295.0}, {"42", 42}, {"-2.5", -2.5}, {".25", 0.25}, {"1e3", 1000},
    };
    for (const Case& c : cases) {
        TextInput in(c.text);
        EXPECT_EQ(in.readNumber(), c.value) << c.text;
    }
    EXPECT_EQ(Token().number(), 0);
}

TEST(TextInput, ReadNumberJoinsADetachedSignOnlyWhenAdjacent) {
    TextInput joined("x -5", unsignedNumbers());
    EXPECT_EQ(joined.readSymbol(), "x");
    // The input yields "-" and "5" as separate tokens, and readNumber joins them because nothing
    // stands between them.
    EXPECT_EQ(joined.readNumber(), -5);
    EXPECT_FALSE(joined.hasMore());

    // The space keeps sign and number apart, so readNumber fails on the symbol and puts it back.
    TextInput apart("- 5", unsignedNumbers());
    EXPECT_THROW(apart.readNumber(), TextInput::WrongTokenType);
    // The sign is read again, then the number.
    EXPECT_EQ(apart.readSymbol(), "-");
    EXPECT_EQ(apart.readNumber(), 5);
}

TEST(TextInput, MsvcSpecials) {
    TextInput::Settings s;
    s.msvcSpecials = true;
    TextInput in("1.#INF00 2 -1.#INF00 -1.#IND00", s);
    EXPECT_EQ(in.readNumber(), HUGE_VAL);
    EXPECT_EQ(in.readNumber(), 2);
    EXPECT_EQ(in.readNumber(), -HUGE_VAL);
    // NaN is unequal to everything, itself included, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(in.readNumber()));

    // Q starts none of the accepted specials, which makes the token itself fail in read, before
    // any conversion to a number.
    TextInput badLetter("1.#Q", s);
    try {
        badLetter.read();
        FAIL() << "no exception";
    } catch (const TextInput::BadMSVCSpecial& e) {
        EXPECT_EQ(e.sourceFile, "Incorrect floating-point special (inf or nan) format.");
        EXPECT_EQ(e.message, "Incorrect floating-point special (inf or nan) format.(1) : ");
    }
    // The letters are right, but the second of the two closing zeros is an x. This is reported
    // with a different text than a wrong letter.
    TextInput badZero("1.#INF0x", s);
    try {
        badZero.read();
        FAIL() << "no exception";
    } catch (const TextInput::BadMSVCSpecial& e) {
        EXPECT_EQ(e.sourceFile, "Incorrect floating-point special (inf ornan) format.");
    }
}

TEST(TextInput, PositionsCountFromOne) {
    TextInput in("// comment\n  abc /* x */ d\n\"s\"");
    const Token abc = in.read();
    EXPECT_EQ(abc.line(), 2);
    EXPECT_EQ(abc.character(), 3);
    const Token d = in.read();
    EXPECT_EQ(d.line(), 2);
    // Comments count towards the position: abc ends at 5, the block comment covers 7 to 13, and d
    // follows a space at 15.
    EXPECT_EQ(d.character(), 15);
    const Token s = in.read();
    EXPECT_EQ(s.line(), 3);
    EXPECT_EQ(s.character(), 1);

    TextInput::Settings offset;
    // The offset is added to the line number counted from one, so the first line is 11.
    offset.firstLineOffset = 10;
    TextInput shifted("a\nb", offset);
    EXPECT_EQ(shifted.read().line(), 11);
    EXPECT_EQ(shifted.read().line(), 12);
}

TEST(TextInput, PushPeekAndHasMore) {
    TextInput in("a b");
    EXPECT_EQ(in.peek().string(), "a");
    EXPECT_EQ(in.peek().string(), "a");
    const Token a = in.read();
    const Token b = in.read();
    // Pushed tokens come back last in, first out, so b has to go in before a to restore the order
    // of the text.
    in.push(b);
    in.push(a);
    EXPECT_EQ(in.read().string(), "a");
    EXPECT_EQ(in.read().string(), "b");
    EXPECT_FALSE(in.hasMore());

    // A percent sign ends the input, so hasMore turns false after "a" although a character is
    // left.
    TextInput percent("a %");
    EXPECT_TRUE(percent.hasMore());
    percent.read();
    EXPECT_FALSE(percent.hasMore());
}

TEST(TextInput, ErrorsNameTheSourceAndPushTheTokenBack) {
    TextInput in("\"str\" foo");
    try {
        in.readSymbol();
        FAIL() << "no exception";
    } catch (const TextInput::WrongTokenType& e) {
        // Without a given source name the message starts with the input text in quotes, followed
        // by the line in parentheses. The input begins with a quote itself, hence the two in a
        // row.
        EXPECT_EQ(e.message, "\"\"str\" foo\"(1) : Expected token of type Token::SYMBOL, found type Token::STRING.");
        EXPECT_EQ(e.expected, Token::SYMBOL);
        EXPECT_EQ(e.actual, Token::STRING);
        EXPECT_EQ(e.character, 1);
    }
    // The failed readSymbol put the string token back, so a plain read still finds it.
    EXPECT_EQ(in.read().string(), "str");
    try {
        in.readSymbol("bar");
        FAIL() << "no exception";
    } catch (const TextInput::WrongSymbol& e) {
        EXPECT_EQ(e.message, "\"\"str\" foo\"(1) : Expected symbol 'bar', found symbol 'foo'.");
    }
    in.readSymbol("foo");
    // Nothing is left, so the END token is what has the wrong type here.
    EXPECT_THROW(in.readNumber(), TextInput::WrongTokenType);
}

TEST(TextInput, SourceNames) {
    // Texts of up to 13 characters are used whole as the name. Longer ones keep their first 10 and
    // add three points, which again makes 13.
    EXPECT_EQ(TextInput("short text").settings().sourceName, "\"short text\"");
    EXPECT_EQ(TextInput("exactly 13 ch").settings().sourceName, "\"exactly 13 ch\"");
    EXPECT_EQ(TextInput("fourteen chars").settings().sourceName, "\"fourteen c...\"");
    TextInput::Settings named;
    named.sourceName = "file.txt";
    // A name that was set is kept as it is, without quotes.
    EXPECT_EQ(TextInput("x", named).settings().sourceName, "file.txt");
}

}  // namespace
