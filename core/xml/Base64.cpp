/*
 * Converts between bytes and base64 text through 24-bit groups, each holding three bytes or four
 * six-bit values. Decoding shifts characters into a group and empties it at the fourth; encoding
 * cuts the stream into blocks of three and sends every character, fill included, through one
 * LineWriter, which tracks the output column.
 */
#include "core/xml/Base64.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace VNT {

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

const int lineLength = 72;

class LineWriter {
public:
    explicit LineWriter(std::ostream& out) : out(out) {}
    void put(char c) {
        out.put(c);
        // Counts fill too, and breaks as soon as the line is full: 54 input bytes give 72
        // characters and end with a line break.
        if (++column == lineLength) {
            out.write("\r\n", 2);
            column = 0;
        }
    }

private:
    std::ostream& out;
    int column = 0;
};

}  // namespace

std::string base64Decode(const std::string& text) {
    std::string bytes;
    // Only a capacity hint: six characters reserve 3 bytes but decode to 4.
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int count = 0;
    for (unsigned char c : text) {
        if (c == '=')
            break;
        const int s = sextet(c);
        if (s < 0)
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(s);
        if (++count == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Two characters carry 12 bits, so the low 4 are dropped: "QQ" gives 16 and 16, the group
    // 1040, and 1040 >> 4 is 65, "A". Three carry 18 bits and drop 2.
    if (count == 2) {
        bytes += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
    return bytes;
}

void base64Encode(std::istream& in, std::ostream& out) {
    LineWriter line(out);
    char block[3];
    for (;;) {
        in.read(block, 3);
        const std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        // Going through unsigned char keeps bytes above 127 from sign-extending into the group's
        // upper bits.
        const std::uint32_t b0 = static_cast<unsigned char>(block[0]);
        const std::uint32_t b1 = n > 1 ? static_cast<unsigned char>(block[1]) : 0;
        const std::uint32_t b2 = n > 2 ? static_cast<unsigned char>(block[2]) : 0;
        const std::uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        line.put(alphabet[(group >> 18) & 63]);
        line.put(alphabet[(group >> 12) & 63]);
        line.put(n > 1 ? alphabet[(group >> 6) & 63] : '=');
        line.put(n > 2 ? alphabet[group & 63] : '=');
        if (n < 3)
            break;
    }
}

}  // namespace VNT
