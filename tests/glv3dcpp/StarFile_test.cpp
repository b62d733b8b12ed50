/*
 * Checks the star format in both directions: from bytes through BinaryInput into records and on to
 * directions and intensities, and from quantized records through encode back to the same records.
 * content() builds unpacked bytes by hand, so that a count can disagree with the records behind
 * it. Failure shows in two ways: read returns false and sets error for a bad count, while input
 * that ends too early for the count itself makes the reader throw.
 */
#include "GLV3D/StarFile.h"

#include "V3D/BinaryInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using V3D::BinaryInput;
using V3D::StarFile;

constexpr int littleEndian = 1;

// Content bytes: header, a count and records of four 16-bit values.
std::vector<std::uint8_t> content(int count, const std::vector<std::int16_t>& values) {
    // The count goes out low byte first, to match littleEndian. A count of 2 becomes 2, 0, and -1,
    // which the caller masks to 65535, becomes 0xff, 0xff.
    std::vector<std::uint8_t> b = {'h', 'e', 'a', 'd', 'r', std::uint8_t(count & 0xff), std::uint8_t(count >> 8)};
    for (std::int16_t v : values) {
        b.push_back(std::uint8_t(std::uint16_t(v) & 0xff));
        b.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
    return b;
}

TEST(StarFile, RecordsMapToDirectionsAndIntensities) {
    // A stored v stands for (2v + 1) / 65535. This reaches both ends exactly but has no zero: 0
    // gives 1/65535, -1 gives -1/65535 and 16383 gives 32767/65535.
    const std::vector<std::uint8_t> bytes = content(2, {32767, -32768, 0, 32767, -1, 0, 16383, -32768});
    BinaryInput in(bytes.data(), int(bytes.size()), littleEndian);
    StarFile file;
    ASSERT_TRUE(file.read(in)) << file.error;
    ASSERT_EQ(2u, file.records.size());
    const V3D::Vector4 first = StarFile::direction(file.records[0]);
    EXPECT_FLOAT_EQ(1.0f, first.x);
    EXPECT_FLOAT_EQ(-1.0f, first.y);
    EXPECT_FLOAT_EQ(1.0f / 65535.0f, first.z);
    EXPECT_EQ(0.0f, first.w);
    EXPECT_FLOAT_EQ(1.3f, StarFile::intensity(file.records[0]));
    const V3D::Vector4 second = StarFile::direction(file.records[1]);
    EXPECT_FLOAT_EQ(-1.0f / 65535.0f, second.x);
    EXPECT_FLOAT_EQ(32767.0f / 65535.0f, second.z);
    // Brightness -32768 gives the same 1.3 as 32767, so at the ends of the range the sign makes no
    // difference.
    EXPECT_FLOAT_EQ(1.3f, StarFile::intensity(file.records[1]));
}

TEST(StarFile, CountsThatDoNotMatchTheRecordsAreRefused) {
    struct Case {
        const char* name;
        int count;
        int records;
        bool accepted;
    };
    const Case cases[] = {
        {"exact", 3, 3, true},      {"extra bytes after", 1, 2, true}, {"none", 0, 0, true},
        {"one short", 3, 2, false}, {"negative", -1, 4, false},        {"most negative", -32768, 4, false},
        {"huge", 32767, 4, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = content(c.count & 0xffff, std::vector<std::int16_t>(4 * c.records, 7));
        BinaryInput in(bytes.data(), int(bytes.size()), littleEndian);
        StarFile file;
        EXPECT_EQ(c.accepted, file.read(in)) << c.name;
        EXPECT_EQ(c.accepted, file.error.empty()) << c.name;
        // A refused file leaves no records behind, so no partial list can be picked up. Bytes
        // after the counted records are ignored: count 1 with two records present gives one.
        EXPECT_EQ(c.accepted ? std::size_t(c.count) : 0u, file.records.size()) << c.name;
    }
}

TEST(StarFile, AHeaderCutShortIsTheReadersError) {
    // Five header bytes and only the first of the two count bytes.
    const std::vector<std::uint8_t> bytes = {'h', 'e', 'a', 'd', 'r', 1};
    BinaryInput in(bytes.data(), int(bytes.size()), littleEndian);
    StarFile file;
    EXPECT_THROW(file.read(in), BinaryInput::ReadError);
}

TEST(StarFile, WrittenFilesReadBack) {
    StarFile written;
    for (float v : {-1.0f, -0.5f, 0.0f, 0.25f, 1.0f})
        written.records.push_back(
            {StarFile::quantize(v), StarFile::quantize(-v), StarFile::quantize(v / 2), StarFile::quantize(v * v)});
    const std::vector<std::uint8_t> bytes = written.encode();
    // The last argument makes the reader unpack the data, since encode returns the packed form,
    // unlike content().
    BinaryInput in(bytes.data(), int(bytes.size()), littleEndian, true);
    StarFile read;
    ASSERT_TRUE(read.read(in)) << read.error;
    ASSERT_EQ(written.records.size(), read.records.size());
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        const StarFile::Record& a = written.records[i];
        const StarFile::Record& b = read.records[i];
        EXPECT_EQ(a.x, b.x) << i;
        EXPECT_EQ(a.y, b.y) << i;
        EXPECT_EQ(a.z, b.z) << i;
        EXPECT_EQ(a.brightness, b.brightness) << i;
    }
    // Quantizing maps back within one step and keeps the ends.
    for (float v : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f}) {
        const StarFile::Record r = {StarFile::quantize(v), 0, 0, 0};
        // Neighbouring codes lie 2/65535 apart, so the nearest one is at most 1/65535 away. Zero
        // is such a worst case, halfway between codes -1 and 0.
        EXPECT_NEAR(v, StarFile::direction(r).x, 1.0f / 65535.0f) << v;
    }
    StarFile tooMany;
    // One more than 32767, the largest count a signed 16-bit field can hold.
    tooMany.records.resize(32768);
    EXPECT_THROW(tooMany.encode(), std::invalid_argument);
}

}  // namespace

namespace {

TEST(StarFile, TheShippedStarsAreUnitDirections) {
    V3D::BinaryInput in(std::string(VANTOR_FIXTURES) + "/../../content/sky/real.str", littleEndian, true);
    StarFile file;
    ASSERT_TRUE(file.read(in)) << file.error;
    ASSERT_EQ(3000u, file.records.size());
    int bright = 0;
    for (const StarFile::Record& r : file.records) {
        const V3D::Vector4 d = StarFile::direction(r);
        // Rounding moves each component by a small amount, so the squared length is only close to
        // 1.
        EXPECT_NEAR(1.0f, d.x * d.x + d.y * d.y + d.z * d.z, 1e-3f);
        // The comparison adds 1 or 0, so this counts the stars above 0.8.
        bright += StarFile::intensity(r) > 0.8f;
    }
    // Most stars are dim, a few bright.
    EXPECT_GT(bright, 30);
    EXPECT_LT(bright, 900);
}

}  // namespace
