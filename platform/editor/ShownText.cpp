/*
 * Converts between the model's raw bytes and the characters a text widget shows. The conversions
 * walk the bytes from the front and let sequenceLength decide where each character ends; a result
 * of 0 makes them step over a single byte. Because they share that rule, offsets computed here
 * agree with the text that shownText builds.
 */
#include "platform/editor/ShownText.h"

namespace win {
namespace editor {

int sequenceLength(const std::string& bytes, std::size_t at) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (b == 0)
        return 0;
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes, while a stray 0x80
    // fits no pattern and gives 0.
    const int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut short by the end of the text is refused here, before the loop reads its
    // continuation bytes.
    if (n == 0 || at + static_cast<std::size_t>(n) > bytes.size())
        return 0;
    for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    const auto c1 = static_cast<unsigned char>(n > 1 ? bytes[at + 1] : 0);
    // For example, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000.
    if ((n == 2 && b < 0xC2) || (n == 3 && b == 0xE0 && c1 < 0xA0) || (n == 3 && b == 0xED && c1 >= 0xA0) ||
        (n == 4 && b == 0xF0 && c1 < 0x90) || (n == 4 && (b > 0xF4 || (b == 0xF4 && c1 >= 0x90))))
        return 0;
    return n;
}

std::string shownText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const int n = sequenceLength(bytes, at);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else if (n == 3 && bytes.compare(at, 3, "\xE2\x80\xA9") == 0) {
            // The paragraph separator would break the line in the view,
            // where the model sees none.
            out += "\xEF\xBF\xBD";
            // Three bytes become one character, just as characterOfByte counts them, so positions
            // after it still agree.
            at += 3;
        } else {
            out.append(bytes, at, static_cast<std::size_t>(n));
            at += static_cast<std::size_t>(n);
        }
    }
    return out;
}

std::size_t characterOfByte(const std::string& bytes, std::size_t position) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < position && at < bytes.size(); ++characters) {
        const int n = sequenceLength(bytes, at);
        at += n == 0 ? 1 : static_cast<std::size_t>(n);
    }
    return characters;
}

std::size_t byteOfCharacter(const std::string& bytes, std::size_t character) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < character && at < bytes.size(); ++k) {
        const int n = sequenceLength(bytes, at);
        at += n == 0 ? 1 : static_cast<std::size_t>(n);
    }
    return at;
}

// The walk never goes back, hence the ascending order: in "a", C3 A9, "b", positions 1 and 3
// become 1 and 2.
void charactersOfBytes(const std::string& bytes, std::vector<std::size_t>& positions) {
    std::size_t at = 0, characters = 0;
    for (std::size_t& p : positions) {
        while (at < p && at < bytes.size()) {
            const int n = sequenceLength(bytes, at);
            at += n == 0 ? 1 : static_cast<std::size_t>(n);
            ++characters;
        }
        p = characters;
    }
}

}  // namespace editor
}  // namespace win
