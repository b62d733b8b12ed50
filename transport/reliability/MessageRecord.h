// One message inside the reliability layer, from its send (or receipt) to
// its acknowledgement (or delivery).
#pragma once

#include "transport/reliability/SendTypes.h"

#include <cstdint>
#include <memory>

namespace VNT {

struct MessageRecord {
    static constexpr std::uint32_t unassignedNumber = 0xFFFFFFFFu;

    std::uint32_t messageNumber = unassignedNumber;
    bool numberAssigned = false;
    std::uint32_t datagramNumber = 0;  // the datagram that carried it last
    SendPriority priority = HighPriority;
    SendReliability reliability = Reliable;
    std::uint8_t orderingChannel = 0;  // 0..31; 255 on a reassembled message without ordering
    std::uint32_t orderingIndex = 0;
    std::uint16_t splitId = 0;
    std::uint32_t splitIndex = 0;
    std::uint32_t splitCount = 0;      // 0: not split
    std::uint64_t creationTime = 0;    // µs
    std::uint64_t nextActionTime = 0;  // µs; 0 once acknowledged
    // µs of its only sending, the start of a round-trip sample when its
    // acknowledgement comes; 0 while unsent and once sent again, as an
    // acknowledgement cannot tell which of several sendings it answers.
    std::uint64_t firstSendTime = 0;
    std::uint32_t dataBits = 0;
    // The record's own bytes; a fragment being sent has none and reads
    // its piece of the whole message, which all its fragments share.
    std::unique_ptr<std::uint8_t[]> data;
    std::shared_ptr<const std::uint8_t> whole;
    const std::uint8_t* piece = nullptr;

    std::uint32_t dataBytes() const { return (dataBits + 7) / 8; }
    const std::uint8_t* bytes() const { return data ? data.get() : piece; }
};

}  // namespace VNT
