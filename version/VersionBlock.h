// The version block of an executable: its file and product version numbers,
// its table of (language, code page) translations and one table of named
// strings per translation ("FileVersion", "ProductVersion", ...). The build
// writes it into the ELF section ".vantor_version" of the program.
//
// Encoding (little-endian, independent of pointer and long sizes):
//   8 bytes  "VNTVERS1"
//   u16 x 4  file version (major, minor, patch, build)
//   u16 x 4  product version
//   u32      translation count, then per translation u16 language, u16 code page
//   u32      string table count, then per table:
//            u16 language, u16 code page, u32 string count, then per string:
//            u16 name length, the name, u16 value length, the value
// Nothing may follow the last table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VNT {

struct VersionBlock {
    struct Translation {
        std::uint16_t language = 0;
        std::uint16_t codePage = 0;
    };
    struct StringTable {
        Translation translation;
        std::vector<std::pair<std::string, std::string>> strings;
    };

    std::uint16_t fileVersion[4] = {0, 0, 0, 0};
    std::uint16_t productVersion[4] = {0, 0, 0, 0};
    std::vector<Translation> translations;
    std::vector<StringTable> tables;

    // The name of the section the build writes the block into.
    static constexpr const char* kSectionName = ".vantor_version";
    // The largest block a reader accepts.
    static constexpr std::size_t kLargestBlock = 64 * 1024;

    std::string encode() const;
    // Empty for bytes that are not one whole, well-formed block.
    static std::optional<VersionBlock> decode(std::string_view bytes);

    // A value by its query path: "\\StringFileInfo\\llllcccc\\Name" (four
    // lower-case hexadecimal digits each of language and code page); false
    // when the block has no such value.
    bool queryString(const std::string& path, std::string& value) const;
};

// The bytes of the named section of an ELF file (32 or 64 bit, little
// endian), read with bounds: empty when the stream is no such file, has no
// such section, or the section is larger than `largest`.
std::optional<std::string> readElfSection(std::istream& file, const std::string& name, std::size_t largest);

}  // namespace VNT
