// Datagrams written by hand in the datagram link's wire format, for tests
// that play the sending side: acknowledgement ranges, then messages with
// their numbers, reliability, ordering and split fields.
#pragma once

#include "transport/BitStream.h"
#include "transport/reliability/SendTypes.h"

#include <cstdint>
#include <vector>

namespace handmade {

using Bytes = std::vector<std::uint8_t>;

// The defaults make an unsplit message that carries the single byte 0x42.
struct Block {
    std::uint32_t number = 0;
    std::uint8_t reliability = VNT::Reliable;
    std::uint8_t channel = 0;
    std::uint32_t index = 0;
    bool split = false;
    std::uint16_t splitId = 0;
    std::uint32_t splitIndex = 0, splitCount = 0;
    Bytes data{0x42};
    int lengthBits = -1;  // -1: the data's bits
};

struct Range {
    std::uint32_t first, last;
};

// Both flags are written even when their list is empty. The stamp follows the second flag and is
// left out of a datagram that carries acknowledgements alone.
inline Bytes datagram(const std::vector<Block>& blocks, const std::vector<Range>& acks = {},
                      std::uint32_t stamp = 1000) {
    VNT::BitStream s;
    s.Write(!acks.empty());
    if (!acks.empty()) {
        s.Write(std::uint32_t(999));
        s.WritePacked(std::uint16_t(acks.size()));
        for (const Range& r : acks) {
            // A range of one number, such as 7 to 7, sets the flag and writes 7 once; 7 to 9
            // writes both ends.
            s.Write(r.first == r.last);
            s.Write(r.first);
            if (r.first != r.last)
                s.Write(r.last);
        }
    }
    s.Write(!blocks.empty());
    if (!blocks.empty())
        s.Write(stamp);
    for (const Block& b : blocks) {
        s.Write(b.number);
        s.AppendBits(&b.reliability, 3, true);
        if (b.reliability == 1 || b.reliability == 3 || b.reliability == 4) {
            s.AppendBits(&b.channel, 5, true);
            s.Write(b.index);
        }
        s.Write(b.split);
        if (b.split) {
            s.Write(b.splitId);
            s.WritePacked(b.splitIndex);
            s.WritePacked(b.splitCount);
        }
        // The field holds 16 bits, so one byte gives 8 and 8192 bytes would wrap to 0. A set
        // lengthBits changes just this field; the data still follows whole, so a test can declare
        // a length that disagrees with it.
        s.WritePacked(std::uint16_t(b.lengthBits >= 0 ? b.lengthBits : int(b.data.size() * 8)));
        s.AlignWriteToByteBoundary();
        s.WriteBytes(b.data.data(), std::int32_t(b.data.size()));
    }
    return Bytes(s.GetData(), s.GetData() + s.GetByteLength());
}

}  // namespace handmade
