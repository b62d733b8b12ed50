/*
 * Turns a version block into bytes and back, looks up its strings, and extracts a named section
 * from an ELF file. encode and decode must keep the same field order and widths, since the format
 * carries no field tags. Reader does the bounds checking for decode and also parses the ELF
 * headers in readElfSection. Its failure state is sticky, so callers can read several fields and
 * test ok() once before relying on them.
 */
#include "version/VersionBlock.h"

#include <cstdio>
#include <cstring>

namespace VNT {

namespace {

const char kMagic[] = "VNTVERS1";
// Leaves out the literal's terminating null, which is not part of the encoding.
constexpr std::size_t kMagicSize = 8;

void putU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putText(std::string& out, const std::string& text) {
    // The length field has 16 bits, so longer text is cut to 65535 bytes to keep the length and
    // the bytes written in agreement.
    const std::size_t n = text.size() > 0xffff ? 0xffff : text.size();
    putU16(out, static_cast<std::uint16_t>(n));
    out.append(text, 0, n);
}

// Reads little-endian fields from a byte range; any read past its end
// marks it failed and yields zeros.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes(bytes) {}
    bool ok() const { return good; }
    bool atEnd() const { return at == bytes.size(); }
    // Cannot wrap, because the position only advances after a check that enough bytes remain.
    std::size_t left() const { return bytes.size() - at; }
    // Assembles n bytes, lowest first: e4 04 gives 0xe4 | 0x04 << 8 = 0x04e4, or 1252. n must not
    // exceed 8, the width of the result. A failed read leaves the position where it was.
    std::uint64_t le(std::size_t n) {
        if (!good || left() < n) {
            good = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += n;
        return v;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(le(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(le(4)); }
    std::string text() {
        const std::size_t n = u16();
        if (!good || left() < n) {
            good = false;
            return {};
        }
        std::string s(bytes.substr(at, n));
        at += n;
        return s;
    }
    // The returned view points into the bytes given to the constructor, so it is valid only as
    // long as they are.
    std::string_view raw(std::size_t n) {
        if (!good || left() < n) {
            good = false;
            return {};
        }
        std::string_view s = bytes.substr(at, n);
        at += n;
        return s;
    }

private:
    std::string_view bytes;
    std::size_t at = 0;
    bool good = true;
};

// Must format exactly as FileVersionReader::getString does, because queryString compares the two
// keys as text.
std::string translationKey(const VersionBlock::Translation& t) {
    char key[16];
    std::snprintf(key, sizeof key, "%04x%04x", unsigned(t.language), unsigned(t.codePage));
    return key;
}

}  // namespace

std::string VersionBlock::encode() const {
    std::string out(kMagic, kMagicSize);
    for (std::uint16_t v : fileVersion)
        putU16(out, v);
    for (std::uint16_t v : productVersion)
        putU16(out, v);
    putU32(out, static_cast<std::uint32_t>(translations.size()));
    for (const Translation& t : translations) {
        putU16(out, t.language);
        putU16(out, t.codePage);
    }
    putU32(out, static_cast<std::uint32_t>(tables.size()));
    for (const StringTable& table : tables) {
        putU16(out, table.translation.language);
        putU16(out, table.translation.codePage);
        putU32(out, static_cast<std::uint32_t>(table.strings.size()));
        for (const auto& entry : table.strings) {
            putText(out, entry.first);
            putText(out, entry.second);
        }
    }
    return out;
}

std::optional<VersionBlock> VersionBlock::decode(std::string_view bytes) {
    if (bytes.size() > kLargestBlock)
        return std::nullopt;
    Reader in(bytes);
    // Input shorter than the magic yields an empty view here, which compares unequal and is
    // rejected too.
    if (in.raw(kMagicSize) != std::string_view(kMagic, kMagicSize))
        return std::nullopt;
    VersionBlock block;
    for (std::uint16_t& v : block.fileVersion)
        v = in.u16();
    for (std::uint16_t& v : block.productVersion)
        v = in.u16();
    // Every count is checked against the bytes left before anything is
    // allocated for it.
    const std::uint32_t translations = in.u32();
    // A translation takes 4 bytes, so 12 bytes left allow a count of at most 3. Dividing the
    // remainder avoids a multiplication that could overflow.
    if (!in.ok() || translations > in.left() / 4)
        return std::nullopt;
    for (std::uint32_t i = 0; i < translations; ++i) {
        Translation t;
        t.language = in.u16();
        t.codePage = in.u16();
        block.translations.push_back(t);
    }
    const std::uint32_t tables = in.u32();
    // 8 bytes is the smallest table: language, code page and a string count of zero.
    if (!in.ok() || tables > in.left() / 8)
        return std::nullopt;
    for (std::uint32_t i = 0; i < tables && in.ok(); ++i) {
        StringTable table;
        table.translation.language = in.u16();
        table.translation.codePage = in.u16();
        const std::uint32_t strings = in.u32();
        // 4 bytes is the smallest string entry: two length fields, both zero.
        if (!in.ok() || strings > in.left() / 4)
            return std::nullopt;
        // The count check assumes minimal entries, so longer texts can still run out of bytes. The
        // loop then stops, and the partly read entry is dropped with the whole block by the final
        // check.
        for (std::uint32_t j = 0; j < strings && in.ok(); ++j) {
            std::string name = in.text();
            std::string value = in.text();
            table.strings.emplace_back(std::move(name), std::move(value));
        }
        block.tables.push_back(std::move(table));
    }
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return block;
}

bool VersionBlock::queryString(const std::string& path, std::string& value) const {
    static const std::string prefix = "\\StringFileInfo\\";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = path.substr(prefix.size());
    // The first backslash ends the key, so a name may itself contain backslashes.
    const std::size_t slash = rest.find('\\');
    if (slash == std::string::npos)
        return false;
    const std::string key = rest.substr(0, slash);
    const std::string name = rest.substr(slash + 1);
    // Several tables may share a key: the search continues past one that lacks the name, and the
    // first match wins. value is written only on success.
    for (const StringTable& table : tables) {
        if (translationKey(table.translation) != key)
            continue;
        for (const auto& entry : table.strings)
            if (entry.first == name) {
                value = entry.second;
                return true;
            }
    }
    return false;
}

std::optional<std::string> readElfSection(std::istream& file, const std::string& name, std::size_t largest) {
    auto readAt = [&](std::uint64_t offset, std::size_t n) -> std::optional<std::string> {
        // An earlier read that hit the end leaves error bits set, which would make the following
        // read fail.
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        if (!file)
            return std::nullopt;
        std::string bytes(n, '\0');
        file.read(bytes.data(), static_cast<std::streamsize>(n));
        if (static_cast<std::size_t>(file.gcount()) != n)
            return std::nullopt;
        return bytes;
    };
    if (!file)
        return std::nullopt;
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    if (end < 0)
        return std::nullopt;
    const std::uint64_t fileSize = static_cast<std::uint64_t>(end);
    const auto inside = [&](std::uint64_t offset, std::uint64_t size) {
        // Written as a subtraction because offset + size, both taken from the file, could wrap
        // around and appear to fit.
        return offset <= fileSize && size <= fileSize - offset;
    };

    // 64 bytes is the full 64-bit ELF header. The 32-bit one is shorter, but a file under 64 bytes
    // is refused in either case.
    const std::optional<std::string> ident = readAt(0, 64);
    if (!ident || ident->compare(0, 4,
                                 "\x7f"
                                 "ELF") != 0)
        return std::nullopt;
    // Byte 4 is the class, 1 for 32 bit and 2 for 64 bit. Byte 5 must be 1, little endian, the
    // only order Reader handles.
    const unsigned char elfClass = static_cast<unsigned char>((*ident)[4]);
    if ((elfClass != 1 && elfClass != 2) || (*ident)[5] != 1)
        return std::nullopt;
    const bool wide = elfClass == 2;
    Reader header(*ident);
    header.raw(16 + 2 + 2 + 4);  // ident, type, machine, version
    header.le(wide ? 8 : 4);     // entry
    header.le(wide ? 8 : 4);     // program headers
    const std::uint64_t sectionsAt = header.le(wide ? 8 : 4);
    header.u32();  // flags
    header.u16();  // header size
    header.u16();  // program header entry size
    header.u16();  // program header count
    const std::uint16_t entrySize = header.u16();
    const std::uint16_t count = header.u16();
    const std::uint16_t namesIndex = header.u16();
    // The section header sizes of the two classes. Larger entries are accepted, and section()
    // steps by the file's own entry size.
    const std::size_t minimumEntry = wide ? 64 : 40;
    if (!header.ok() || entrySize < minimumEntry || count == 0 || namesIndex >= count ||
        !inside(sectionsAt, std::uint64_t(entrySize) * count))
        return std::nullopt;

    struct Section {
        std::uint32_t name;
        std::uint64_t offset;
        std::uint64_t size;
        std::uint32_t type;
    };
    // Reads the leading fields in their on-disk order, which is the same in both classes; only the
    // widths from flags onward differ.
    auto section = [&](std::uint16_t index) -> std::optional<Section> {
        const std::optional<std::string> entry = readAt(sectionsAt + std::uint64_t(entrySize) * index, entrySize);
        if (!entry)
            return std::nullopt;
        Reader in(*entry);
        Section s{};
        s.name = in.u32();
        s.type = in.u32();
        in.le(wide ? 8 : 4);  // flags
        in.le(wide ? 8 : 4);  // address
        s.offset = in.le(wide ? 8 : 4);
        s.size = in.le(wide ? 8 : 4);
        if (!in.ok())
            return std::nullopt;
        return s;
    };
    const std::optional<Section> names = section(namesIndex);
    // Caps what a size field in the file can make readAt allocate.
    constexpr std::uint64_t kLargestNameTable = 1u << 20;
    if (!names || names->size > kLargestNameTable || !inside(names->offset, names->size))
        return std::nullopt;
    const std::optional<std::string> nameTable = readAt(names->offset, static_cast<std::size_t>(names->size));
    if (!nameTable)
        return std::nullopt;
    // A section of this type occupies no bytes in the file, so there is no content to return.
    constexpr std::uint32_t kNoBits = 8;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::optional<Section> s = section(i);
        if (!s || s->name >= nameTable->size())
            continue;
        const char* text = nameTable->data() + s->name;
        const std::size_t room = nameTable->size() - s->name;
        // The length is bounded by the rest of the table, as the last name may lack a terminator.
        // Comparing lengths first rejects names that merely begin with the wanted one and keeps
        // memcmp inside the table.
        if (strnlen(text, room) != name.size() || std::memcmp(text, name.data(), name.size()) != 0)
            continue;
        // The first section with the name decides: if it is unusable the search ends, and later
        // sections of that name are not tried.
        if (s->type == kNoBits || s->size > largest || !inside(s->offset, s->size))
            return std::nullopt;
        return readAt(s->offset, static_cast<std::size_t>(s->size));
    }
    return std::nullopt;
}

}  // namespace VNT
