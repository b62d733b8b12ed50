// The numbering of class descriptors (D = ClassDescriptor) or property
// descriptors (D = PropertyDescriptor) that one replicator uses on the
// wire. The send side numbers the process-wide list (ordered by names, so
// two copies of the program agree) from 0; the receive side learns the
// peer's numbering from the dictionaries message and keeps, for each index,
// its own descriptor of that name or nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VNT {

class BitStream;

namespace Network {

template <class D>
class ReplicationDictionary {
public:
    // Numbers the process-wide list of D.
    ReplicationDictionary();

    // The send-side text of a descriptor: the class name, or the declaring
    // class's name, ":" and the property name.
    static std::string entryName(const D& descriptor);
    // The local descriptor of an entry text, or null.
    static const D* resolve(const std::string& text);

    // The send-side index; -1 for a descriptor that is not numbered.
    int indexOf(const D* descriptor) const;
    int sendWidth() const { return sendBits; }
    std::size_t sendCount() const { return sent.size(); }

    // The uint32 count, then per entry its int32 index and its text.
    void writeEntries(BitStream& stream) const;
    // Replaces the receive table. A count the rest of the stream cannot
    // hold, or an index outside the count, throws std::runtime_error; so
    // do the field readers.
    void readEntries(BitStream& stream);

    // Writes an index in the send width.
    void writeIndex(BitStream& stream, const D* descriptor) const;
    // Reads an index in the receive width and gives its local descriptor.
    // An index outside the table or an entry with no local descriptor
    // throws std::runtime_error: the rest of the item cannot be read.
    const D* readIndex(BitStream& stream) const;

    std::size_t receiveCount() const { return received.size(); }
    int receiveWidth() const { return receiveBits; }
    const D* receivedAt(std::size_t index) const { return index < received.size() ? received[index] : nullptr; }

private:
    std::vector<const D*> sent;         // by index
    std::map<const D*, int> sentIndex;  // lookup only, never iterated
    int sendBits = 0;
    std::vector<const D*> received;  // by the peer's index
    int receiveBits = 0;
};

}  // namespace Network
}  // namespace VNT
