/*
 * Tests the two halves of a dictionary that replaces class and property names with short indices.
 * The sending side writes a table of indices and texts; the receiving side resolves each text to a
 * descriptor and then reads bare indices whose width follows from the entry count. The table must
 * therefore be read before the first index. Some tables here are written by hand to reach unknown
 * names and malformed counts.
 */
#include "network/replication/ReplicationDictionary.h"

#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/PropertyDescriptor.h"
#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include <gtest/gtest.h>

namespace replication_dictionary_test {

using VNT::BitStream;
using VNT::Network::ReplicationDictionary;
using VNT::Network::WireFormat;
using VNT::Reflection::ClassDescriptor;
using VNT::Reflection::PropertyDescriptor;

namespace {

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

const PropertyDescriptor* objectValueProperty() {
    return *VNT::ObjectValue::classDescriptor().properties.findDescriptor("Value");
}

}  // namespace

TEST(ReplicationDictionary, EntriesResolveToTheSameDescriptorsOnTheOtherEnd) {
    ReplicationDictionary<ClassDescriptor> classesOut, classesIn;
    ReplicationDictionary<PropertyDescriptor> propertiesOut, propertiesIn;
    BitStream s;
    classesOut.writeEntries(s);
    propertiesOut.writeEntries(s);
    classesIn.readEntries(s);
    propertiesIn.readEntries(s);
    // No bits left over shows that both tables took exactly what was written, in the same order:
    // classes, then properties.
    EXPECT_EQ(s.GetUnreadBits(), 0);
    EXPECT_EQ(classesIn.receiveCount(), classesOut.sendCount());
    EXPECT_EQ(classesIn.receiveWidth(), WireFormat::bitLength(std::uint32_t(classesOut.sendCount())));

    const ClassDescriptor* instance = &VNT::Instance::classDescriptor();
    const PropertyDescriptor* value = objectValueProperty();
    BitStream items;
    classesOut.writeIndex(items, instance);
    propertiesOut.writeIndex(items, value);
    EXPECT_EQ(items.GetWriteOffset(), classesOut.sendWidth() + propertiesOut.sendWidth());
    EXPECT_EQ(classesIn.readIndex(items), instance);
    EXPECT_EQ(propertiesIn.readIndex(items), value);
}

TEST(ReplicationDictionary, PropertyTextsNameTheDeclaringClass) {
    EXPECT_EQ(ReplicationDictionary<PropertyDescriptor>::entryName(*objectValueProperty()), "ObjectValue:Value");
    EXPECT_EQ(ReplicationDictionary<PropertyDescriptor>::resolve("ObjectValue:Value"), objectValueProperty());
    // An unknown property, an unknown class or a text without a colon each resolve to null rather
    // than throwing.
    EXPECT_EQ(ReplicationDictionary<PropertyDescriptor>::resolve("ObjectValue:NoSuchProperty"), nullptr);
    EXPECT_EQ(ReplicationDictionary<PropertyDescriptor>::resolve("NoSuchClass:Value"), nullptr);
    EXPECT_EQ(ReplicationDictionary<PropertyDescriptor>::resolve("ObjectValue"), nullptr);
    EXPECT_EQ(ReplicationDictionary<ClassDescriptor>::resolve("NeverDeclaredClassName"), nullptr);
}

TEST(ReplicationDictionary, IndexWidthIsTheBitLengthOfTheCount) {
    // One entry, 1-bit indices; unknown names map to nothing.
    BitStream s;
    // Three entries: 3 is 11 in binary, so each index takes 2 bits. An entry is a 32-bit index
    // followed by its text.
    s.Write(std::uint32_t(3));
    const char* names[] = {"Instance", "NoSuchClass", "ObjectValue"};
    for (int i = 0; i < 3; ++i) {
        s.Write(std::int32_t(i));
        WireFormat::writeString(s, names[i]);
    }
    ReplicationDictionary<ClassDescriptor> in;
    in.readEntries(s);
    EXPECT_EQ(in.receiveWidth(), 2);
    EXPECT_EQ(in.receivedAt(0), &VNT::Instance::classDescriptor());
    // An unknown name keeps its slot as null, so the entries after it do not move.
    EXPECT_EQ(in.receivedAt(1), nullptr);

    BitStream index;
    // Each refused index still uses up its 2 bits, so the reads below stay aligned and the fourth
    // finds the stream empty.
    WireFormat::writeBits(index, 1, 2);
    WireFormat::writeBits(index, 3, 2);
    WireFormat::writeBits(index, 2, 2);
    EXPECT_EQ(errorOf([&] { in.readIndex(index); }), "Replication: dictionary index 1 names nothing here");
    EXPECT_EQ(errorOf([&] { in.readIndex(index); }), "Replication: dictionary index 3 out of range");
    EXPECT_EQ(in.readIndex(index), &VNT::ObjectValue::classDescriptor());
    EXPECT_EQ(errorOf([&] { in.readIndex(index); }), "BitStream >> size_t failed");
}

TEST(ReplicationDictionary, HostileEntriesAreRefused) {
    ReplicationDictionary<ClassDescriptor> in;
    BitStream huge;
    // So many entries could not fit in the message, and the count is refused on that ground.
    huge.Write(std::uint32_t(0xFFFFFFFF));
    EXPECT_EQ(errorOf([&] { in.readEntries(huge); }),
              "Replication: dictionary of 4294967295 entries longer than its message");

    BitStream outside;
    // A table of one entry admits only index 0.
    outside.Write(std::uint32_t(1));
    outside.Write(std::int32_t(5));
    WireFormat::writeString(outside, "Instance");
    EXPECT_EQ(errorOf([&] { in.readEntries(outside); }), "Replication: dictionary index 5 out of range");
    EXPECT_EQ(in.receiveCount(), 0u);

    BitStream empty;
    // With no entries the width is 0 bits, so reading an index takes nothing from the stream and
    // yields 0, which fails the range check instead of running out of data.
    empty.Write(std::uint32_t(0));
    in.readEntries(empty);
    EXPECT_EQ(in.receiveWidth(), 0);
    BitStream none;
    EXPECT_EQ(errorOf([&] { in.readIndex(none); }), "Replication: dictionary index 0 out of range");
}

}  // namespace replication_dictionary_test
