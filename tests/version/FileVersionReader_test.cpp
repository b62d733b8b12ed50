/*
 * Checks that FileVersionReader finds a version block in an ELF file and picks the right string
 * table from it, and that VersionBlock survives encoding and decoding. sampleBlock makes a block,
 * its encoded bytes go into a small ELF image built by elfWith, and tempFile writes that image to
 * disk for the reader to open. Damaged variants are made by changing the encoded bytes or the
 * finished image. Each test removes the files it wrote.
 */
#include "version/FileVersionReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace VNT {
namespace {

// Appends the low bytes of v, least significant first: put(out, 258, 2) adds 02 01. Higher bytes
// of v are dropped.
void put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A minimal little-endian ELF file (64 or 32 bit) whose sections are the
// empty one, the name table and one named section with the contents.
std::string elfWith(const std::string& sectionName, const std::string& contents, bool wide = true) {
    // The length 11 is needed because the literal starts with a zero byte and would otherwise
    // count as empty. Names are found by offset: 0 is the empty name, 1 is ".shstrtab" and 11 is
    // sectionName.
    const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
    const std::size_t headerSize = wide ? 64 : 52;
    const std::size_t entrySize = wide ? 64 : 40;
    // The file is laid out as header, names, contents and section table. The offsets are worked
    // out first because the header already has to state where the table starts.
    const std::size_t namesAt = headerSize;
    const std::size_t contentsAt = namesAt + names.size();
    const std::size_t sectionsAt = contentsAt + contents.size();
    const int word = wide ? 8 : 4;
    // The literal is split because E is a hexadecimal digit and would be taken into the \x7f
    // escape.
    std::string out("\x7f"
                    "ELF",
                    4);
    out.push_back(wide ? 2 : 1);
    out.push_back(1);
    out.push_back(1);
    // Four magic bytes, the class, the byte order and the version make 7; nine zeros fill the
    // identification up to its 16 bytes.
    out.append(9, '\0');
    put(out, 2, 2);              // type
    put(out, wide ? 62 : 3, 2);  // machine
    put(out, 1, 4);              // version
    put(out, 0, word);           // entry
    put(out, 0, word);           // program headers
    put(out, sectionsAt, word);  // section headers
    put(out, 0, 4);              // flags
    put(out, headerSize, 2);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, entrySize, 2);
    put(out, 3, 2);  // section count
    put(out, 1, 2);  // name table index
    out += names;
    out += contents;
    auto section = [&](std::uint32_t name, std::uint32_t type, std::uint64_t offset, std::uint64_t size) {
        const std::size_t start = out.size();
        put(out, name, 4);
        put(out, type, 4);
        put(out, 0, word);
        put(out, 0, word);
        put(out, offset, word);
        put(out, size, word);
        // The fields after the size stay zero. In the 64-bit form 40 bytes are written and 24
        // padded, in the 32-bit form 24 written and 16 padded.
        out.append(entrySize - (out.size() - start), '\0');
    };
    section(0, 0, 0, 0);
    // Type 3 is a string table and type 1 is plain program data; the first number is the name's
    // offset in the name table.
    section(1, 3, namesAt, names.size());
    section(11, 1, contentsAt, contents.size());
    return out;
}

std::string tempFile(const std::string& name, const std::string& bytes) {
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps test programs that run at the same time from writing to each other's
    // files. Within one program an equal name overwrites the earlier file.
    const std::string path = std::string(dir ? dir : "/tmp") + "/vntver-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The two tables hold different FileVersion strings, so the string returned tells which table the
// reader chose. The translation entry, if present, points to the English one; the neutral one is
// language 0 with code page 0x04e4, which is 1252.
VersionBlock sampleBlock(bool withTranslations) {
    VersionBlock block;
    block.fileVersion[1] = 1;
    if (withTranslations)
        block.translations.push_back({0x0409, 0x04b0});
    VersionBlock::StringTable english;
    english.translation = {0x0409, 0x04b0};
    english.strings = {{"FileVersion", "1.2.3.4"}, {"ProductName", "Vantor"}};
    VersionBlock::StringTable neutral;
    neutral.translation = {0x0000, 0x04e4};
    neutral.strings = {{"FileVersion", "neutral 5:6"}};
    block.tables = {english, neutral};
    return block;
}

TEST(FileVersionReader, ReadsTheFileVersionOfTheFirstTranslation) {
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "64 bit" : "32 bit");
        const std::string path =
            tempFile("with.elf", elfWith(VersionBlock::kSectionName, sampleBlock(true).encode(), wide));
        FileVersionReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(reader.getFileVersion(), "1.2.3.4");
        EXPECT_EQ(reader.getString("ProductName"), "Vantor");
        EXPECT_EQ(reader.getString("Missing"), "");
        EXPECT_EQ(reader.translationCount(), 1);
        EXPECT_EQ(reader.language(), 0x0409);
        std::remove(path.c_str());
    }
}

TEST(FileVersionReader, WithoutATranslationTableAsksForLanguageZeroAndCodePage1252) {
    const std::string path = tempFile("neutral.elf", elfWith(VersionBlock::kSectionName, sampleBlock(false).encode()));
    FileVersionReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.language(), 0);
    EXPECT_EQ(reader.codePage(), 1252);
    EXPECT_EQ(reader.getFileVersion(), "neutral 5:6");
    std::remove(path.c_str());
}

TEST(FileVersionReader, FilesWithoutAWholeBlockFailAndAnswerEmpty) {
    const std::string encoded = sampleBlock(true).encode();
    // Apart from the plain text, each case starts from bytes that work in the tests above and
    // breaks one thing. The cut file keeps its 64-byte header, but the section table it points to
    // lies beyond the 100 bytes left.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not ELF", "just some text"},
        {"no such section", elfWith(".other", encoded)},
        {"truncated block", elfWith(VersionBlock::kSectionName, encoded.substr(0, encoded.size() - 3))},
        {"trailing bytes", elfWith(VersionBlock::kSectionName, encoded + "x")},
        {"wrong magic", elfWith(VersionBlock::kSectionName, "XXXXXXXX" + encoded.substr(8))},
        {"cut file", elfWith(VersionBlock::kSectionName, encoded).substr(0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempFile("bad.elf", c.bytes);
        FileVersionReader reader;
        EXPECT_FALSE(reader.open(path));
        // After a failed open the reader still answers, with an empty string and the default code
        // page.
        EXPECT_EQ(reader.getFileVersion(), "");
        EXPECT_EQ(reader.codePage(), 1252);
        std::remove(path.c_str());
    }
    FileVersionReader reader;
    EXPECT_FALSE(reader.open("/nonexistent/file"));
    // The test program itself has no block.
    EXPECT_FALSE(reader.openModule());
    EXPECT_EQ(reader.getFileVersion(), "");
}

TEST(FileVersionReader, AFailedOpenDropsTheEarlierBlock) {
    const std::string good = tempFile("good.elf", elfWith(VersionBlock::kSectionName, sampleBlock(true).encode()));
    // The same reader is used for both opens, since the point is that nothing of the good file
    // remains.
    FileVersionReader reader;
    ASSERT_TRUE(reader.open(good));
    EXPECT_FALSE(reader.open("/nonexistent/file"));
    EXPECT_EQ(reader.getFileVersion(), "");
    EXPECT_EQ(reader.language(), 0);
    std::remove(good.c_str());
}

TEST(VersionBlock, EncodesAndDecodesEveryField) {
    const VersionBlock block = sampleBlock(true);
    const std::optional<VersionBlock> back = VersionBlock::decode(block.encode());
    ASSERT_TRUE(back);
    // Comparing the encoded bytes covers everything encode writes, including fields that are not
    // checked one by one below.
    EXPECT_EQ(back->encode(), block.encode());
    EXPECT_EQ(back->fileVersion[1], 1);
    ASSERT_EQ(back->tables.size(), 2u);
    EXPECT_EQ(back->tables[1].strings[0].second, "neutral 5:6");
    // Counts that promise more than the bytes hold are refused unallocated.
    std::string lying = block.encode();
    // Bytes 24 to 27 hold a count. Read low byte first it becomes 0x7FFFFFFF, far more entries
    // than the string has bytes.
    lying[24] = '\xff';
    lying[25] = '\xff';
    lying[26] = '\xff';
    lying[27] = '\x7f';
    EXPECT_FALSE(VersionBlock::decode(lying));
}

}  // namespace
}  // namespace VNT
