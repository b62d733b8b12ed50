#include "V3D/Token.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace V3D {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

double Token::number() const {
    if (tokenType != NUMBER)
        return 0;
    if (text == "-1.#IND00")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "1.#INF00")
        return std::numeric_limits<double>::infinity();
    if (text == "-1.#INF00")
        return -std::numeric_limits<double>::infinity();
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x') {
        // Unsigned 32-bit; digits beyond eight wrap instead of overflowing.
        std::uint32_t value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                break;
            value = (value << 4) | std::uint32_t(d);
        }
        return double(value);
    }
    // The longest leading decimal number, as "%lg" reads it; the runtime
    // knows no hexadecimal floating point, so "-0x10" reads as -0.
    const std::size_t x = text.find('x');
    return std::strtod(text.substr(0, x).c_str(), nullptr);
}

}  // namespace V3D
