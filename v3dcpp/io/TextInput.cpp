/*
 * Splits a text into symbols, numbers and quoted strings on demand. nextToken skips white space
 * and comments, notes the position and picks a branch by the first character, looking ahead with
 * peekChar and consuming with takeChar, which keeps the line and column. read, peek and push share
 * a stack of waiting tokens that is used up before new text is scanned. The typed readers build on
 * read() and push a token of the wrong type back before they throw, so a caller can catch the
 * exception and read it another way.
 */
#include "V3D/TextInput.h"

#include "V3D/System.h"

#include <cctype>

namespace V3D {

namespace {

const char* typeName(Token::Type t) {
    switch (t) {
    case Token::STRING: return "Token::STRING";
    case Token::SYMBOL: return "Token::SYMBOL";
    case Token::NUMBER: return "Token::NUMBER";
    case Token::END: return "Token::END";
    }
    return "?";
}

// These are plain ASCII ranges, so the locale has no influence and the -1 that peekChar returns at
// the end fits none of them.
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Sets the common start of the message, such as "a.txt(3) : ", to which the derived types append
// their own text.
TextInput::TokenException::TokenException(const std::string& sourceName, int line, int character)
    : sourceFile(sourceName),
      line(line),
      character(character),
      message(format("%s(%d) : ", sourceName.c_str(), line)) {}

TextInput::WrongTokenType::WrongTokenType(const std::string& sourceName, int line, int character, Token::Type expected,
                                          Token::Type actual)
    : TokenException(sourceName, line, character), expected(expected), actual(actual) {
    message += format("Expected token of type %s, found type %s.", typeName(expected), typeName(actual));
}

TextInput::WrongSymbol::WrongSymbol(const std::string& sourceName, int line, int character, const std::string& expected,
                                    const std::string& actual)
    : TokenException(sourceName, line, character), expected(expected), actual(actual) {
    message += format("Expected symbol '%s', found symbol '%s'.", expected.c_str(), actual.c_str());
}

TextInput::TextInput(const std::string& text) : TextInput(text, Settings()) {}

TextInput::TextInput(const std::string& text, const Settings& settings) : options(settings) {
    buffer.resize(int(text.size()));
    for (int i = 0; i < buffer.size(); ++i)
        buffer[i] = text[std::size_t(i)];
    lineNumber = options.firstLineOffset + 1;
    if (options.sourceName.empty()) {
        // Ten characters and three dots make 13, so only a text of 14 or more is shortened.
        if (text.size() > 13)
            options.sourceName = "\"" + text.substr(0, 10) + "...\"";
        else
            options.sourceName = "\"" + text + "\"";
    }
}

// The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would look like the -1 that
// marks the end of the text.
int TextInput::peekChar(int distance) const {
    const int index = currentCharOffset + distance;
    if (index >= buffer.size())
        return -1;
    return static_cast<unsigned char>(buffer[index]);
}

// Does nothing at the end of the text, so callers may take more than is left. Only '\n' starts a
// new line, which makes a "\r\n" pair count once.
void TextInput::takeChar() {
    if (currentCharOffset >= buffer.size())
        return;
    const char c = buffer[currentCharOffset++];
    if (c == '\n') {
        ++lineNumber;
        charNumber = 1;
    } else {
        ++charNumber;
    }
}

// An option set to 0 is switched off, so a zero byte in the text does not start a comment.
bool TextInput::isCommentCharacter(int c) const {
    return (options.commentCharacter != 0 && c == static_cast<unsigned char>(options.commentCharacter)) ||
           (options.commentCharacter2 != 0 && c == static_cast<unsigned char>(options.commentCharacter2));
}

// Waiting tokens come out latest push first. To put two back, push the later one first, as
// readNumber does.
Token TextInput::read() {
    if (!stack.empty()) {
        Token t = stack.front();
        stack.pop_front();
        return t;
    }
    return nextToken();
}

void TextInput::push(const Token& token) { stack.push_front(token); }

// The scanned token stays on the stack, so the next read() returns this same token.
Token TextInput::peek() {
    if (stack.empty())
        stack.push_front(nextToken());
    return stack.front();
}

bool TextInput::hasMore() { return peek().type() != Token::END; }

// Starts over after each space or comment, since another may follow, and returns only when a pass
// finds neither.
void TextInput::skipWhitespaceAndComments() {
    for (;;) {
        const int c = peekChar();
        if (c >= 0 && std::isspace(c)) {
            takeChar();
            continue;
        }
        if ((options.lineComments && c == '/' && peekChar(1) == '/') || (c >= 0 && isCommentCharacter(c))) {
            // The line end itself is left for the white-space step.
            while (peekChar() != '\n' && peekChar() != '\r' && peekChar() != -1)
                takeChar();
            continue;
        }
        if (options.blockComments && c == '/' && peekChar(1) == '*') {
            // Both opening characters are taken before the search, so the star that opens the
            // comment cannot also close it. Comments do not nest: the first star and slash end
            // them.
            takeChar();
            takeChar();
            while (peekChar() != -1 && !(peekChar() == '*' && peekChar(1) == '/'))
                takeChar();
            // If the comment was never closed, the text is used up and these two calls do nothing.
            takeChar();
            takeChar();
            continue;
        }
        return;
    }
}

Token TextInput::nextToken() {
    skipWhitespaceAndComments();

    // The position is noted after skipping, so it is that of the token's first character. SYMBOL
    // is the default, which the end, number and string branches replace.
    Token t;
    t.lineNumber = lineNumber;
    t.characterNumber = charNumber;
    t.tokenType = Token::SYMBOL;
    t.extType = Token::SYMBOL_TYPE;

    const int c = peekChar();
    if (c == -1) {
        t.tokenType = Token::END;
        t.extType = Token::END_TYPE;
        return t;
    }
    const int next = peekChar(1);

    switch (c) {
    case '!':
    case '*':
    case '/':
    case '=':
    case '^':
    case '~':
        t.text += char(c);
        takeChar();
        if (next == '=') {
            t.text += '=';
            takeChar();
        }
        return t;

    case '#':
    case '$':
    case '(':
    case ')':
    case ',':
    case ';':
    case '?':
    case '@':
    case '[':
    case ']':
    case '{':
    case '}':
        t.text += char(c);
        takeChar();
        return t;

    case '&':
    case '<':
    case '>':
    case '|':
        t.text += char(c);
        takeChar();
        // At most two characters are joined, so "<<=" comes out as "<<" and then "=".
        if (next == '=' || next == c) {
            t.text += char(next);
            takeChar();
        }
        return t;

    case '+':
    case '-': scanSignOrOperator(t, c, next); return t;

    case '.':
        if (isDigit(next)) {
            scanNumber(t);
            return t;
        }
        t.text = ".";
        takeChar();
        // Stops at three dots, so four in a row give "..." and then ".".
        for (int dots = 1; dots < 3 && peekChar() == '.'; ++dots) {
            t.text += '.';
            takeChar();
        }
        return t;

    case ':':
        t.text = ":";
        takeChar();
        if (peekChar() == ':') {
            t.text += ':';
            takeChar();
        }
        return t;

    case '\\':
        // The backslash is dropped and the comment character becomes a symbol. Both must be taken
        // here, or the next scan would treat that character as the start of a comment.
        if (next != -1 && isCommentCharacter(next)) {
            t.text = std::string(1, char(next));
            takeChar();
            takeChar();
            return t;
        }
        t.text = "\\";
        takeChar();
        return t;

    case '"': scanQuoted(t, '"'); return t;

    case '\'':
        if (options.singleQuotedStrings) {
            scanQuoted(t, '\'');
            return t;
        }
        t.text = "'";
        takeChar();
        return t;

    default: break;
    }

    if (isDigit(c)) {
        scanNumber(t);
        return t;
    }
    if (isLetter(c) || c == '_') {
        while (isLetter(peekChar()) || isDigit(peekChar()) || peekChar() == '_') {
            t.text += char(peekChar());
            takeChar();
        }
        return t;
    }

    // Any other character ends the input here without being taken.
    t.tokenType = Token::END;
    t.extType = Token::END_TYPE;
    return t;
}

// A '+' or '-': a two-character operator ("++", "+=", "--", "-=", "->"), a
// signed number when the options allow one (a plus sign is not kept), or
// the sign alone.
void TextInput::scanSignOrOperator(Token& t, int c, int next) {
    // Operators are tried before signed numbers, so "--5" gives "--" and then 5.
    if (next == c || next == '=' || (c == '-' && next == '>')) {
        t.text = std::string(1, char(c)) + char(next);
        takeChar();
        takeChar();
        return;
    }
    // What stands before the sign is not considered: with signedNumbers on, "3-5" gives the
    // numbers 3 and -5.
    if (options.signedNumbers && (isDigit(next) || (next == '.' && isDigit(peekChar(2))))) {
        if (c == '-')
            t.text = "-";
        takeChar();
        scanNumber(t);
        return;
    }
    t.text = std::string(1, char(c));
    takeChar();
}

// Appends to t.text and does not reset it, because scanSignOrOperator may already have stored a
// minus sign there.
void TextInput::scanNumber(Token& t) {
    t.tokenType = Token::NUMBER;
    t.extType = Token::INTEGER_TYPE;
    if (peekChar() == '.')
        t.extType = Token::FLOATING_POINT_TYPE;

    // Returns before the exponent step, as e is a hex digit: "0x1e5" is one integer. Only a
    // lower-case x counts, so "0X1F" gives the number 0 and then the symbol "X1F".
    if (peekChar() == '0' && peekChar(1) == 'x') {
        t.text += "0x";
        takeChar();
        takeChar();
        while (isHexDigit(peekChar())) {
            t.text += char(peekChar());
            takeChar();
        }
        return;
    }

    while (isDigit(peekChar())) {
        t.text += char(peekChar());
        takeChar();
    }

    if (peekChar() == '.') {
        t.extType = Token::FLOATING_POINT_TYPE;
        t.text += '.';
        takeChar();
        if (options.msvcSpecials && peekChar() == '#') {
            scanSpecial(t);
            return;
        }
        while (isDigit(peekChar())) {
            t.text += char(peekChar());
            takeChar();
        }
    }

    // Reached with or without a fraction, so "1e5" is a floating-point token even though it has no
    // dot.
    if (peekChar() == 'e' || peekChar() == 'E') {
        t.extType = Token::FLOATING_POINT_TYPE;
        t.text += char(peekChar());
        takeChar();
        if (peekChar() == '-' || peekChar() == '+') {
            t.text += char(peekChar());
            takeChar();
        }
        while (isDigit(peekChar())) {
            t.text += char(peekChar());
            takeChar();
        }
    }
}

// Called with the digits and the dot already taken, as in "1.#INF00". After the '#' it accepts
// INF00 or IND00, in capitals only.
void TextInput::scanSpecial(Token& t) {
    static const char* letters = "Incorrect floating-point special (inf or nan) format.";
    static const char* zeros = "Incorrect floating-point special (inf ornan) format.";
    t.text += '#';
    takeChar();
    // The caller's test looks at the current character, and on success that same character is
    // appended and taken. A mismatch reports the current column, not the token's start, and
    // characters already taken are not put back.
    const auto expect = [&](bool ok, const char* description) {
        if (!ok)
            throw BadMSVCSpecial(description, t.lineNumber, charNumber);
        t.text += char(peekChar());
        takeChar();
    };
    expect(peekChar() == 'I', letters);
    expect(peekChar() == 'N', letters);
    expect(peekChar() == 'F' || peekChar() == 'D', letters);
    expect(peekChar() == '0', zeros);
    expect(peekChar() == '0', zeros);
}

// The token gets the contents without the quotes. Line ends inside the string are kept as ordinary
// characters.
void TextInput::scanQuoted(Token& t, char quote) {
    t.tokenType = Token::STRING;
    t.extType = quote == '"' ? Token::DOUBLE_QUOTED_TYPE : Token::SINGLE_QUOTED_TYPE;
    takeChar();
    for (;;) {
        const int c = peekChar();
        if (c == -1)
            return;  // an unterminated string ends with the text
        takeChar();
        if (c == quote)
            return;
        // With escapeSequences off, a backslash is an ordinary character and a quote after it ends
        // the string.
        if (c == '\\' && options.escapeSequences) {
            const int e = peekChar();
            if (e == -1)
                return;
            // Taken here, before the loop can compare it with the closing quote, so an escaped
            // quote does not end the string.
            takeChar();
            switch (e) {
            case '0': t.text += '\0'; break;
            case 'n': t.text += '\n'; break;
            case 'r': t.text += '\r'; break;
            case 't': t.text += '\t'; break;
            case '"':
            case '\'':
            case '\\': t.text += char(e); break;
            default:
                if (isCommentCharacter(e))
                    t.text += char(e);
                // any other pair is dropped
                break;
            }
            continue;
        }
        t.text += char(c);
    }
}

double TextInput::readNumber() {
    Token first = read();
    if (first.type() == Token::NUMBER)
        return first.number();

    // With signedNumbers off the sign is a token of its own. It counts only if the number starts
    // in the next column of the same line: "-5" gives -5, while "- 5" ends in the exception.
    if (!options.signedNumbers && first.type() == Token::SYMBOL && (first.string() == "-" || first.string() == "+")) {
        Token second = read();
        if (second.type() == Token::NUMBER && second.line() == first.line() &&
            second.character() == first.character() + 1)
            return first.string() == "-" ? -second.number() : second.number();
        // The later token goes back first, so that after push(first) below both come out again in
        // text order.
        push(second);
    }

    push(first);
    throw WrongTokenType(options.sourceName, first.line(), first.character(), Token::NUMBER, first.type());
}

Token TextInput::readSymbolToken() {
    Token t = read();
    if (t.type() != Token::SYMBOL) {
        push(t);
        throw WrongTokenType(options.sourceName, t.line(), t.character(), Token::SYMBOL, t.type());
    }
    return t;
}

std::string TextInput::readSymbol() { return readSymbolToken().string(); }

// A symbol with other text is put back as well, so a caller can catch WrongSymbol and try an
// alternative.
void TextInput::readSymbol(const std::string& expected) {
    Token t = readSymbolToken();
    if (t.string() != expected) {
        push(t);
        throw WrongSymbol(options.sourceName, t.line(), t.character(), expected, t.string());
    }
}

}  // namespace V3D
