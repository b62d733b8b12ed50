/*
 * Pins the bytes the string dictionary puts on the wire and the slot bookkeeping that both ends
 * must keep in step. A writer sends texts through a BitStream, and a separate reader fills its own
 * slots purely from what it reads, in the same order. Slots run from 1 to 127, because byte 0
 * stands for empty text and the top bit marks a text being placed in its slot.
 */
#include "network/replication/SharedStringDictionary.h"

#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include <gtest/gtest.h>

#include <string>

using VNT::BitStream;
using VNT::Network::SharedStringDictionary;

TEST(SharedStringDictionary, EmptyTextIsTheByteZeroAndTakesNoSlot) {
    SharedStringDictionary cache;
    BitStream s;
    cache.write(s, "");
    EXPECT_EQ(s.GetWriteOffset(), 8);
    EXPECT_EQ(s.GetData()[0], 0);
    EXPECT_EQ(cache.nextWriteSlot(), 1);
    SharedStringDictionary reader;
    EXPECT_EQ(reader.read(s), "");
}

TEST(SharedStringDictionary, RepeatedTextCostsOneByte) {
    SharedStringDictionary writer, reader;
    BitStream s;
    writer.write(s, "Part");
    EXPECT_EQ(s.GetData()[0], 0x81);
    const int first = s.GetWriteOffset();
    writer.write(s, "Part");
    EXPECT_EQ(s.GetWriteOffset() - first, 8);
    EXPECT_EQ(reader.read(s), "Part");
    EXPECT_EQ(reader.read(s), "Part");
}

TEST(SharedStringDictionary, SlotsAreReusedInRotation) {
    SharedStringDictionary writer, reader;
    BitStream s;
    for (int i = 0; i < 128; ++i)
        writer.write(s, "text" + std::to_string(i));
    // The 128th text took slot 1; the first text is forgotten on both sides.
    EXPECT_EQ(writer.slotOf("text127"), 1);
    EXPECT_EQ(writer.slotOf("text0"), 0);
    EXPECT_EQ(writer.nextWriteSlot(), 2);
    const int before = s.GetWriteOffset();
    writer.write(s, "text0");
    // Slot 2 is next in rotation, so text0 is sent anew there, at the cost of text1. Indexing by
    // before / 8 relies on the offset being a whole number of bytes.
    EXPECT_EQ(s.GetData()[before / 8], 0x80 + 2);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(reader.read(s), "text" + std::to_string(i));
    EXPECT_EQ(reader.read(s), "text0");
    // Bare slot numbers, without the top bit, reveal what the reader's slots hold after the
    // replay.
    BitStream again;
    again.Write(std::uint8_t(1));
    again.Write(std::uint8_t(2));
    EXPECT_EQ(reader.read(again), "text127");
    EXPECT_EQ(reader.read(again), "text0");
}

TEST(SharedStringDictionary, UnfilledSlotReadsEmptyAndShortInputThrows) {
    SharedStringDictionary reader;
    BitStream s;
    s.Write(std::uint8_t(77));
    EXPECT_EQ(reader.read(s), "");
    try {
        // The only byte is already consumed, so this read has no input left.
        reader.read(s);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "BitStream >> unsigned char failed");
    }
}

TEST(SharedStringDictionary, RefusedTextLeavesTheSlotsAsTheyWere) {
    SharedStringDictionary writer;
    BitStream s;
    // The length must be refused before a slot or a marker byte is spent, or the two ends would
    // number later texts differently.
    EXPECT_THROW(writer.write(s, std::string(200001, 'a')), std::runtime_error);
    EXPECT_EQ(writer.nextWriteSlot(), 1);
    EXPECT_EQ(s.GetWriteOffset(), 0);
}
