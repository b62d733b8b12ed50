// One token of TextInput: its characters, where it starts and what it is.
#pragma once

#include <string>

namespace V3D {

class Token {
public:
    enum Type { STRING = 0, SYMBOL = 1, NUMBER = 2, END = 3 };
    enum ExtendedType {
        SINGLE_QUOTED_TYPE = 0,
        DOUBLE_QUOTED_TYPE = 1,
        SYMBOL_TYPE = 2,
        INTEGER_TYPE = 3,
        FLOATING_POINT_TYPE = 4,
        END_TYPE = 5
    };

    Token() = default;
    Token(Type type, ExtendedType extendedType, const std::string& text, int line, int character)
        : text(text), lineNumber(line), characterNumber(character), tokenType(type), extType(extendedType) {}

    // The characters (without the quotes of a string).
    const std::string& string() const { return text; }
    int line() const { return lineNumber; }
    // 1 for the first character of a line.
    int character() const { return characterNumber; }
    Type type() const { return tokenType; }
    ExtendedType extendedType() const { return extType; }

    // The value of a NUMBER token, 0 for any other. "1.#INF00", "-1.#INF00"
    // and "-1.#IND00" are the runtime's infinities and not-a-number; "0x"
    // and hexadecimal digits give an unsigned 32-bit value.
    double number() const;

private:
    friend class TextInput;

    std::string text;
    int lineNumber = 0;
    int characterNumber = 0;
    Type tokenType = END;
    ExtendedType extType = END_TYPE;
};

}  // namespace V3D
