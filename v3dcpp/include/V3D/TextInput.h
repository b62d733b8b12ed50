// Splits a text held in memory into symbols, numbers and quoted strings for
// the library's small text formats, skipping comments and keeping the line
// and character of every token. Tokens can be pushed back and peeked.
#pragma once

#include "V3D/Array.h"
#include "V3D/Token.h"

#include <deque>
#include <string>

namespace V3D {

class TextInput {
public:
    struct Settings {
        // "/*" ... "*/" is a comment.
        bool blockComments = true;
        // "//" comments to the end of the line.
        bool lineComments = true;
        // Backslash escapes inside quoted strings.
        bool escapeSequences = true;
        // Characters (0 for none) that start a comment to the end of the line.
        char commentCharacter = 0;
        char commentCharacter2 = 0;
        // A "+" or "-" directly before a number belongs to the number.
        bool signedNumbers = true;
        // "'" starts a quoted string; otherwise it is a symbol.
        bool singleQuotedStrings = true;
        // Shown in error messages; empty means: made from the text.
        std::string sourceName;
        // The first line is numbered this plus 1.
        int firstLineOffset = 0;
        // Numbers may be the Microsoft runtime's "1.#INF00" and "-1.#IND00".
        bool msvcSpecials = false;
    };

    // Errors of reading; the message starts with "<source>(<line>) : ".
    class TokenException {
    public:
        TokenException(const std::string& sourceName, int line, int character);
        virtual ~TokenException() = default;

        std::string sourceFile;
        int line;
        int character;
        std::string message;
    };

    class WrongTokenType : public TokenException {
    public:
        WrongTokenType(const std::string& sourceName, int line, int character, Token::Type expected,
                       Token::Type actual);
        ~WrongTokenType() override = default;

        Token::Type expected;
        Token::Type actual;
    };

    class WrongSymbol : public TokenException {
    public:
        WrongSymbol(const std::string& sourceName, int line, int character, const std::string& expected,
                    const std::string& actual);
        ~WrongSymbol() override = default;

        std::string expected;
        std::string actual;
    };

    // Made with the description in the place of the source name.
    class BadMSVCSpecial : public TokenException {
    public:
        BadMSVCSpecial(const std::string& description, int line, int character)
            : TokenException(description, line, character) {}
        ~BadMSVCSpecial() override = default;
    };

    explicit TextInput(const std::string& text);
    TextInput(const std::string& text, const Settings& settings);

    // The newest pushed-back token, else the next one scanned.
    Token read();
    // The token is read again before anything else.
    void push(const Token& token);
    Token peek();
    bool hasMore();

    // A number token's value; without signedNumbers a "-" or "+" symbol
    // directly followed by a number also counts.
    double readNumber();
    Token readSymbolToken();
    std::string readSymbol();
    // Reads a symbol and throws WrongSymbol when it is not `expected`.
    void readSymbol(const std::string& expected);

    const Settings& settings() const { return options; }

private:
    // The character `distance` ahead, as 0..255, or -1 past the end.
    int peekChar(int distance = 0) const;
    // Takes the current character, keeping the line and character count.
    void takeChar();
    Token nextToken();
    void skipWhitespaceAndComments();
    void scanSignOrOperator(Token& t, int c, int next);
    void scanNumber(Token& t);
    void scanSpecial(Token& t);
    void scanQuoted(Token& t, char quote);
    bool isCommentCharacter(int c) const;

    std::deque<Token> stack;
    Array<char> buffer;
    int currentCharOffset = 0;
    int lineNumber = 1;
    int charNumber = 1;
    Settings options;
};

}  // namespace V3D
