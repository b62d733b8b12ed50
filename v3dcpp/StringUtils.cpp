/*
 * Holds small text helpers and a table-driven checksum over raw bytes.
 */
#include "V3D/StringUtils.h"

#include <array>
#include <cctype>

namespace V3D {

namespace {

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        // Entry n is the effect of shifting the byte n through the register bit by bit, so crc32
        // needs one lookup per byte instead of eight steps.
        table[n] = c;
    }
    return table;
}

}  // namespace

bool beginsWith(const std::string& text, const std::string& prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string stringJoin(const Array<std::string>& parts, char separator) {
    std::string result;
    // The last part is added after the loop without a separator, so an empty array must leave
    // before its index becomes -1.
    if (parts.size() == 0)
        return result;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        result += parts[i];
        result += separator;
    }
    result += parts[parts.size() - 1];
    return result;
}

std::string toUpper(const std::string& text) {
    // The process never changes its C locale, so std::toupper maps exactly
    // the ASCII letters, as the runtime's "C" locale does.
    std::string result = text;
    // A negative char passed to std::toupper is undefined behaviour, hence the cast.
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::uint32_t crc32(const void* bytes, std::size_t numBytes) {
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t value = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < numBytes; ++i)
        value = (value >> 8) ^ table[(p[i] ^ value) & 0xFF];
    // The register is returned without a closing inversion, so zero bytes of input give
    // 0xFFFFFFFF.
    return value;
}

}  // namespace V3D
