// The image editor's metafile player: Windows metafiles (with and without
// the placeable header) and enhanced metafiles written record by record,
// played at a small size and probed pixel by pixel; malformed files refused.
#include "toolkit/customize/editor/ImageEditorMetafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using namespace VNT;

namespace {

using MfBytes = std::vector<std::uint8_t>;

// Negative values go out in two's complement because each byte is masked from the int: -16 becomes
// F0 FF, which the signed window extents below depend on.
void mfPut16(MfBytes& b, int v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t((v >> 8) & 0xFF));
}
// The 64-bit parameter holds unsigned constants such as 0x9AC6CDD7 and negative coordinates alike;
// the low 32 bits are written, lowest byte first.
void mfPut32(MfBytes& b, std::int64_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t((v >> (8 * i)) & 0xFF));
}
// A COLORREF as the file stores it: red, green, blue, 0.
void mfPutColor(MfBytes& b, std::uint32_t rgb) {
    // Swaps red and blue so that the low byte written first is red: 0xFF0000 becomes 0x0000FF and
    // is stored as FF 00 00 00.
    mfPut32(b, ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// Written as 0xRRGGBB to match the low 24 bits of the decoded picture's pixels; mfPutColor
// converts them for the file.
constexpr std::uint32_t kMfRed = 0xFF0000, kMfGreen = 0x00FF00, kMfBlue = 0x0000FF, kMfWhite = 0xFFFFFF;

// ---- Windows metafiles: records of 16-bit words -------------------------
struct MfWmf {
    // Holds the drawing records alone; file() puts the headers before them and the end record
    // after them, so one builder can be wrapped with or without a box.
    MfBytes records;
    // The size of the object table as the header states it. It has to cover each brush and pen
    // alive at once; the cases below need two at most.
    int objects = 4;
    // The size field counts 16-bit words and includes itself (two words) and the function (one),
    // hence the 3. Parameters are given in file order, which for most calls is the reverse of the
    // GDI argument order: a rectangle is bottom, right, top, left.
    void record(int function, std::initializer_list<int> words) {
        mfPut32(records, 3 + std::int64_t(words.size()));
        mfPut16(records, function);
        for (int w : words)
            mfPut16(records, w);
    }
    // For parameters that mix 16-bit and 32-bit fields. They must come to an even number of bytes,
    // since the size is halved to words and an odd byte would shift the records after it.
    void raw(int function, const MfBytes& params) {
        mfPut32(records, 3 + std::int64_t(params.size() / 2));
        mfPut16(records, function);
        records.insert(records.end(), params.begin(), params.end());
    }
    // Creates a solid brush but does not select it. A new object takes the lowest free slot, so
    // callers select by order of creation: the first object is 0, the next 1.
    void brush(std::uint32_t rgb) {
        MfBytes p;
        mfPut16(p, 0);
        mfPutColor(p, rgb);
        mfPut16(p, 0);
        raw(0x02FC, p);
    }
    // A pen that draws nothing. With it selected no outline is painted, so a probe sees either the
    // brush or an untouched pixel.
    void nullPen() {
        MfBytes p;
        mfPut16(p, 5);
        mfPut16(p, 0);
        mfPut16(p, 0);
        mfPutColor(p, 0);
        raw(0x02FA, p);
    }
    // The file, with a placeable box when `box` holds four values.
    MfBytes file(std::initializer_list<int> box = {}) const {
        MfBytes b;
        if (box.size() == 4) {
            // The placeable header is 22 bytes: key, handle, box, units per inch, a reserved value
            // and a checksum. The checksum stays 0, and the play cases expect such a file to be
            // accepted.
            mfPut32(b, 0x9AC6CDD7);
            mfPut16(b, 0);
            for (int v : box)
                mfPut16(b, v);
            mfPut16(b, 1440);
            mfPut32(b, 0);
            mfPut16(b, 0);
        }
        mfPut16(b, 1);
        mfPut16(b, 9);
        mfPut16(b, 0x0300);
        // The length in words: 9 for this header, the records, and 3 for the end record. The
        // placeable header in front is not counted.
        mfPut32(b, 9 + std::int64_t(records.size() / 2) + 3);
        mfPut16(b, objects);
        mfPut32(b, 0);
        mfPut16(b, 0);
        b.insert(b.end(), records.begin(), records.end());
        mfPut32(b, 3);
        mfPut16(b, 0);
        return b;
    }
};

// ---- Enhanced metafiles: records of 32-bit values ------------------------
struct MfEmf {
    MfBytes records;
    // Here the size is in bytes and includes the 8 bytes of type and size: an ellipse with four
    // values takes 24. Rectangles are in natural order, left, top, right, bottom.
    void record(std::uint32_t type, std::initializer_list<std::int64_t> values) {
        mfPut32(records, type);
        mfPut32(records, 8 + 4 * std::int64_t(values.size()));
        for (std::int64_t v : values)
            mfPut32(records, v);
    }
    // Unlike in a Windows metafile, the file names the slot itself. The cases use slot 1 because
    // index 0 is reserved for the metafile.
    void brush(std::uint32_t slot, std::uint32_t rgb) {
        mfPut32(records, 39);
        mfPut32(records, 24);
        mfPut32(records, slot);
        mfPut32(records, 0);
        mfPutColor(records, rgb);
        mfPut32(records, 0);
    }
    // The bounds are inclusive, so 0 to 15 means 16 pixels. The byte and record counts are left 0,
    // and the play cases expect the file to play all the same.
    MfBytes file(int left, int top, int right, int bottom, int handles = 4) const {
        MfBytes b;
        mfPut32(b, 1);
        mfPut32(b, 88);
        for (int v : {left, top, right, bottom})
            mfPut32(b, v);
        for (int i = 0; i < 4; ++i)
            mfPut32(b, 0);  // frame
        mfPut32(b, 0x464D4520);
        mfPut32(b, 0x10000);
        mfPut32(b, 0);  // bytes
        mfPut32(b, 0);  // records
        mfPut16(b, handles);
        mfPut16(b, 0);
        // The fields above take 60 bytes; zeros fill the rest up to the 88 that the header claims,
        // so the first record starts where a reader will look for it.
        while (b.size() < 88)
            b.push_back(0);
        b.insert(b.end(), records.begin(), records.end());
        mfPut32(b, 14);
        mfPut32(b, 20);
        mfPut32(b, 0);
        mfPut32(b, 0);
        mfPut32(b, 20);
        return b;
    }
};

constexpr std::uint32_t kMfClear = 0;  // a probe expecting no drawn pixel

// Coordinates are pixels of the played picture, not logical units. The colour 0 could also mean
// black, so the separate flag tells a transparent pixel from a drawn one.
struct MfProbe {
    int x, y;
    std::uint32_t rgb;  // kMfClear: transparent
    bool drawn = true;
};

MfProbe mfAt(int x, int y, std::uint32_t rgb) { return {x, y, rgb, true}; }
MfProbe mfClear(int x, int y) { return {x, y, kMfClear, false}; }

struct PlayCase {
    std::string name;
    MfBytes file;
    std::vector<MfProbe> probes;
};

std::vector<PlayCase> playCases() {
    std::vector<PlayCase> cases;
    {
        // A 32-unit placeable box on 16 pixels: the 16-unit square is a quarter.
        MfWmf w;
        w.brush(kMfRed);
        w.record(0x012D, {0});
        w.nullPen();
        w.record(0x012D, {1});
        // 16 of 32 units on 16 pixels fill columns and rows 0 to 7, so (3, 3) is red while (12,
        // 12) and (3, 12) stay clear.
        w.record(0x041B, {16, 16, 0, 0});
        cases.push_back({"wmf placeable box scales",
                         w.file({0, 0, 32, 32}),
                         {mfAt(3, 3, kMfRed), mfClear(12, 12), mfClear(3, 12)}});
    }
    {
        // Window origin (0, 16) and extent (16, -16): y grows upwards.
        MfWmf w;
        // Both window records store y before x. Logical y maps to (y - 16) / -16 * 16: y 0 lands
        // on row 16 and y 8 on row 8, so the rectangle fills rows 8 to 15.
        w.record(0x020B, {16, 0});
        w.record(0x020C, {-16, 16});
        w.brush(kMfGreen);
        w.record(0x012D, {0});
        w.nullPen();
        w.record(0x012D, {1});
        w.record(0x041B, {8, 16, 0, 0});  // logical y 0..8: the lower half
        cases.push_back({"wmf window extent turns y up", w.file(), {mfAt(8, 12, kMfGreen), mfClear(8, 3)}});
    }
    {
        // An outer and an inner square in one polygon set: the inner is a hole.
        MfWmf w;
        w.brush(kMfBlue);
        w.record(0x012D, {0});
        w.nullPen();
        w.record(0x012D, {1});
        // Two polygons of four points each, the counts ahead of the points. Both run in the same
        // direction, so a winding fill would paint (8, 8) too; the even-odd rule crosses two
        // outlines there and leaves it clear.
        w.record(0x0538, {2, 4, 4, 0, 0, 16, 0, 16, 16, 0, 16, 4, 4, 12, 4, 12, 12, 4, 12});
        cases.push_back(
            {"wmf polygon set keeps its hole", w.file({0, 0, 16, 16}), {mfAt(1, 8, kMfBlue), mfClear(8, 8)}});
    }
    {
        // A selected brush deleted: the default white brush paints.
        MfWmf w;
        w.brush(kMfRed);
        w.record(0x012D, {0});
        // Deleting frees slot 0, so the pen created next takes it and is selected as 0 rather than
        // 1. Had the red brush stayed in use, (5, 5) would be red.
        w.record(0x01F0, {0});
        w.nullPen();
        w.record(0x012D, {0});
        w.record(0x041B, {16, 16, 0, 0});
        cases.push_back({"wmf deleted selected brush", w.file({0, 0, 16, 16}), {mfAt(5, 5, kMfWhite)}});
    }
    {
        // A 2 x 1 24-bit DIB (red, blue) stretched over the whole picture.
        MfWmf w;
        MfBytes p;
        mfPut32(p, 0x00CC0020);  // SRCCOPY
        mfPut16(p, 0);
        // Source height, width, y and x, then the same four for the destination: 2 x 1 pixels onto
        // 16 x 16, so each source pixel covers eight columns.
        for (int v : {1, 2, 0, 0, 16, 16, 0, 0})
            mfPut16(p, v);
        mfPut32(p, 40);
        mfPut32(p, 2);
        mfPut32(p, 1);
        mfPut16(p, 1);
        mfPut16(p, 24);
        for (int i = 0; i < 6; ++i)
            mfPut32(p, 0);
        // Pixels are stored blue, green, red; the last two bytes pad the 6-byte row to a multiple
        // of four.
        for (std::uint8_t v : {0, 0, 255, 255, 0, 0, 0, 0})
            p.push_back(v);
        w.raw(0x0F43, p);
        cases.push_back({"wmf stretched dib", w.file({0, 0, 16, 16}), {mfAt(3, 8, kMfRed), mfAt(12, 8, kMfBlue)}});
    }
    {
        // Bounds 0..15 are 16 pixels; a green ellipse over them.
        MfEmf e;
        e.brush(1, kMfGreen);
        e.record(37, {1});
        // The high bit marks a stock object, so no slot is created or used up for the pen.
        e.record(37, {0x80000000LL | 8});  // the stock null pen
        // The corner pixels show that an ellipse and not its box is filled: the centre of pixel
        // (0, 0) is about 10.6 from (8, 8), beyond the radius of 8.
        e.record(42, {0, 0, 16, 16});
        cases.push_back({"emf ellipse in its bounds",
                         e.file(0, 0, 15, 15),
                         {mfAt(8, 8, kMfGreen), mfClear(0, 0), mfClear(15, 15)}});
    }
    {
        // Anisotropic: window 100 x 100 on a 16 x 16 viewport.
        MfEmf e;
        // The mode has to come before the extents, because GDI ignores extents set in the default
        // text mode.
        e.record(17, {8});
        e.record(9, {100, 100});
        e.record(11, {16, 16});
        e.brush(1, kMfRed);
        e.record(37, {1});
        e.record(37, {0x80000000LL | 8});
        // 50 of 100 units on 16 pixels reach pixel 8, so columns and rows 0 to 7 are red.
        e.record(43, {0, 0, 50, 50});
        cases.push_back(
            {"emf anisotropic window", e.file(0, 0, 15, 15), {mfAt(3, 3, kMfRed), mfClear(12, 12), mfClear(12, 3)}});
    }
    {
        // A 16-bit polygon: the left-hand triangle.
        MfEmf e;
        e.brush(1, kMfBlue);
        e.record(37, {1});
        e.record(37, {0x80000000LL | 8});
        // Written by hand because record() puts out 32-bit values only and these points are pairs
        // of 16-bit ones.
        MfBytes& r = e.records;
        mfPut32(r, 86);
        mfPut32(r, 8 + 16 + 4 + 3 * 4);
        // The record's own bounds are left empty; the polygon is expected to be drawn regardless.
        for (int i = 0; i < 4; ++i)
            mfPut32(r, 0);
        mfPut32(r, 3);
        for (int v : {0, 0, 16, 16, 0, 16})
            mfPut16(r, v);
        cases.push_back({"emf 16-bit polygon", e.file(0, 0, 15, 15), {mfAt(2, 12, kMfBlue), mfClear(12, 2)}});
    }
    return cases;
}

}  // namespace

TEST(ImageEditorMetafile, RecordsDrawWhereTheirMappingSays) {
    for (const PlayCase& c : playCases()) {
        SCOPED_TRACE(c.name);
        STKFilePicture picture;
        ASSERT_TRUE(STKReadMetafilePicture(c.file.data(), c.file.size(), 16, 16, &picture));
        ASSERT_EQ(picture.width, 16);
        ASSERT_EQ(picture.height, 16);
        for (const MfProbe& p : c.probes) {
            // Rows run from the top, 16 pixels each. The size assertions above stop the test first
            // if this index could fall outside.
            const std::uint32_t got = picture.argb[std::size_t(p.y) * 16 + std::size_t(p.x)];
            if (p.drawn)
                EXPECT_EQ(got, 0xFF000000u | p.rgb) << "at " << p.x << "," << p.y;
            else
                EXPECT_EQ(got >> 24, 0u) << "at " << p.x << "," << p.y << " holds " << std::hex << got;
        }
    }
}

TEST(ImageEditorMetafile, MalformedFilesAreRefused) {
    MfWmf overrun;
    overrun.record(0x041B, {16, 16, 0, 0});
    MfBytes overrunFile = overrun.file({0, 0, 16, 16});
    // The 22 bytes of placeable header and 18 of the main one put the record's size at offset 40;
    // its low byte goes from 7 to 255 words.
    overrunFile[22 + 18] = 0xFF;  // the first record claims more words than the file holds

    MfWmf shortPolygon;
    // The count says 200 points, but words for only two follow.
    shortPolygon.record(0x0324, {200, 0, 0, 4, 4});

    MfWmf zeroRecord;
    zeroRecord.record(0x041B, {1, 1, 0, 0});
    MfBytes zeroRecordFile = zeroRecord.file();
    // Without a box the first record starts right after the 18-byte header. Its size of 7 fits in
    // this byte, so clearing it makes the whole field 0.
    zeroRecordFile[18] = 0;  // size 0 would never advance

    MfWmf manyObjects;
    manyObjects.objects = 5000;

    MfWmf shortDib;  // a 2 x 2 24-bit header with one row of bits
    MfBytes p;
    mfPut32(p, 0x00CC0020);
    mfPut16(p, 0);
    for (int v : {2, 2, 0, 0, 16, 16, 0, 0})
        mfPut16(p, v);
    mfPut32(p, 40);
    mfPut32(p, 2);
    mfPut32(p, 2);
    mfPut16(p, 1);
    mfPut16(p, 24);
    for (int i = 0; i < 6; ++i)
        mfPut32(p, 0);
    // Two rows of 8 bytes, padding included, would need 16.
    for (int i = 0; i < 8; ++i)
        p.push_back(0);
    shortDib.raw(0x0F43, p);

    MfEmf emfOk;
    MfEmf emfHuge;
    // A count chosen to overflow: 0x40000000 points of 8 bytes wrap to 0 in 32 bits, so a length
    // check done in 32 bits would let it through.
    emfHuge.record(3, {0, 0, 0, 0, 0x40000000});

    const struct {
        const char* name;
        MfBytes file;
        // Used for the height as well. The last row's file has no planted defect; the requested
        // side of 257 alone must cause the refusal.
        int width;
    } refused[] = {
        {"empty", {}, 16},
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'e', 't', 'a', 'f', 'i', 'l', 'e', 0, 0, 0, 0, 0}, 16},
        {"record past the end", overrunFile, 16},
        {"polygon with fewer points than counted", shortPolygon.file({0, 0, 16, 16}), 16},
        {"record of size zero", zeroRecordFile, 16},
        {"object table over the bound", manyObjects.file({0, 0, 16, 16}), 16},
        {"empty placeable box", MfWmf().file({0, 0, 0, 16}), 16},
        {"dib shorter than its header says", shortDib.file({0, 0, 16, 16}), 16},
        {"enhanced bounds inverted", emfOk.file(10, 0, 0, 10), 16},
        {"enhanced point count past the record", emfHuge.file(0, 0, 15, 15), 16},
        {"picture too large", MfWmf().file({0, 0, 16, 16}), 257},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        STKFilePicture picture;
        // For the empty file data() may be null, with a size of 0.
        EXPECT_FALSE(STKReadMetafilePicture(c.file.data(), c.file.size(), c.width, c.width, &picture));
    }
}
