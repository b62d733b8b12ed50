/*
 * Maps descriptors to small numbers and back for one connection. The constructor numbers the local
 * list, writeEntries sends that numbering as texts, and the peer's readEntries resolves each text
 * to a descriptor of its own. After that writeIndex and readIndex exchange bare indices, whose
 * width both ends derive from the entry count. The receive table is empty until readEntries has
 * run, so an index read earlier throws.
 */
#include "network/replication/ReplicationDictionary.h"

#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"

#include <stdexcept>

namespace VNT {
namespace Network {

using Reflection::ClassDescriptor;
using Reflection::PropertyDescriptor;

namespace {

// The unnamed pointer is a tag: its type picks the overload, its value is not used.
std::vector<const ClassDescriptor*> listOf(const ClassDescriptor*) {
    return std::vector<const ClassDescriptor*>(ClassDescriptor::allClassesBegin(), ClassDescriptor::allClassesEnd());
}

std::vector<const PropertyDescriptor*> listOf(const PropertyDescriptor*) {
    const auto& all = Reflection::MemberDescriptorContainer<PropertyDescriptor>::allDescriptors();
    return std::vector<const PropertyDescriptor*>(all.begin(), all.end());
}

const ClassDescriptor* findClassNamed(const std::string& text) {
    const Name& name = Name::lookup(text);
    // Names are compared by address; a text that gives the null name cannot be a class here.
    if (&name == &Name::getNullName())
        return nullptr;
    return ClassDescriptor::findClass(name);
}

// The smallest entry: an int32 index and a text's 32-bit length.
constexpr std::int64_t minimumEntryBits = 64;

}  // namespace

template <>
std::string ReplicationDictionary<ClassDescriptor>::entryName(const ClassDescriptor& descriptor) {
    return descriptor.getName().toString();
}

template <>
std::string ReplicationDictionary<PropertyDescriptor>::entryName(const PropertyDescriptor& descriptor) {
    return descriptor.getOwner().getName().toString() + ":" + descriptor.getName().toString();
}

template <>
const ClassDescriptor* ReplicationDictionary<ClassDescriptor>::resolve(const std::string& text) {
    return findClassNamed(text);
}

template <>
const PropertyDescriptor* ReplicationDictionary<PropertyDescriptor>::resolve(const std::string& text) {
    // The first colon splits the text: "Part:size" gives the class "Part" and the property "size".
    // A text without a colon resolves to nothing.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return nullptr;
    const ClassDescriptor* owner = findClassNamed(text.substr(0, colon));
    if (!owner)
        return nullptr;
    const Name& name = Name::lookup(text.substr(colon + 1));
    if (&name == &Name::getNullName())
        return nullptr;
    auto it = owner->properties.findDescriptor(name);
    return it == owner->properties.end() ? nullptr : *it;
}

template <class D>
ReplicationDictionary<D>::ReplicationDictionary() : sent(listOf(static_cast<const D*>(nullptr))) {
    for (std::size_t i = 0; i < sent.size(); ++i)
        sentIndex.emplace(sent[i], int(i));
    // readEntries applies the same function to the count it receives; the two must stay alike, or
    // the indices would be read in the wrong width.
    sendBits = WireFormat::bitLength(std::uint32_t(sent.size()));
}

template <class D>
int ReplicationDictionary<D>::indexOf(const D* descriptor) const {
    auto it = sentIndex.find(descriptor);
    return it == sentIndex.end() ? -1 : it->second;
}

template <class D>
void ReplicationDictionary<D>::writeEntries(BitStream& stream) const {
    stream.Write(std::uint32_t(sent.size()));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        stream.Write(std::int32_t(i));
        WireFormat::writeString(stream, entryName(*sent[i]));
    }
}

template <class D>
void ReplicationDictionary<D>::readEntries(BitStream& stream) {
    const std::uint32_t count = WireFormat::readSizeT(stream);
    // Tested before the table is allocated, so a huge count costs no memory: 1000 entries need at
    // least 64000 unread bits. The product is taken in 64 bits and cannot overflow.
    if (std::int64_t(count) * minimumEntryBits > stream.GetUnreadBits())
        throw std::runtime_error("Replication: dictionary of " + std::to_string(count) +
                                 " entries longer than its message");
    std::vector<const D*> table(count, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t index = WireFormat::readInt(stream);
        const std::string text = WireFormat::readString(stream);
        if (index < 0 || std::uint32_t(index) >= count)
            throw std::runtime_error("Replication: dictionary index " + std::to_string(index) + " out of range");
        // An unknown text leaves null in its place, which matters when readIndex meets it. If an
        // index comes twice, the later entry stands.
        table[std::size_t(index)] = resolve(text);
    }
    // Swapped in after the last entry, so a throw half way leaves the former table and width in
    // use.
    received.swap(table);
    receiveBits = WireFormat::bitLength(count);
}

template <class D>
void ReplicationDictionary<D>::writeIndex(BitStream& stream, const D* descriptor) const {
    const int index = indexOf(descriptor);
    // A null descriptor is not in the index either and is reported as "NULL".
    if (index < 0)
        throw std::runtime_error("Replication: " + (descriptor ? entryName(*descriptor) : std::string("NULL")) +
                                 " has no dictionary index");
    WireFormat::writeBits(stream, std::uint32_t(index), sendBits);
}

template <class D>
const D* ReplicationDictionary<D>::readIndex(BitStream& stream) const {
    std::uint32_t index = 0;
    if (!WireFormat::readBits(stream, index, receiveBits))
        throw std::runtime_error("BitStream >> size_t failed");
    if (index >= received.size())
        throw std::runtime_error("Replication: dictionary index " + std::to_string(index) + " out of range");
    const D* descriptor = received[index];
    if (!descriptor)
        throw std::runtime_error("Replication: dictionary index " + std::to_string(index) + " names nothing here");
    return descriptor;
}

// The member bodies are in this source file, so the two uses of the template are instantiated here
// for the linker.
template class ReplicationDictionary<ClassDescriptor>;
template class ReplicationDictionary<PropertyDescriptor>;

}  // namespace Network
}  // namespace VNT
