// Feeds each input to a datagram link's receive path as one datagram from a
// peer, then lets the link answer (into a sink, not a socket) and drains
// what it delivered. The link must neither read outside the datagram nor
// hold unbounded memory, whatever the bytes.
#include "fuzz/DatagramLinkFuzzing.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VNT::PeerAddress from(0x0100007Fu, 5000);
    fuzzing::FuzzedLink fuzzed;
    // The datagram is handled in place; give it a buffer of its own size.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    std::uint64_t time = 1000000;
    fuzzed.link.HandleDatagram(copy.get(), std::uint32_t(size), from, fuzzed.plugins, time);
    // A second, identical datagram exercises the duplicate window.
    if (size)
        std::memcpy(copy.get(), data, size);
    fuzzed.link.HandleDatagram(copy.get(), std::uint32_t(size), from, fuzzed.plugins, time + 1000);
    fuzzed.answerAndDrain(from, time + 200000);
    return 0;
}
