// The datagram link's receive path with a connection key set, as every
// datagram of a secured connection takes it. Each input is handled twice:
// encrypted with the same key by a sending encryptor (so that it passes the
// checksum and the link parses the plain bytes), and as it is, as ciphertext
// that must be refused or parsed without reading outside the datagram.
#include "fuzz/DatagramLinkFuzzing.h"
#include "transport/crypto/BlockEncryptor.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

const std::uint8_t key[VNT::BlockEncryptor::keyBytes] = {0x5a, 0x13, 0x77, 0x21, 0x9c, 0x42, 0x08, 0xe1,
                                                         0x3d, 0x6b, 0xa4, 0x55, 0x10, 0xfe, 0x87, 0x2c};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static VNT::BlockEncryptor sender;
    static const bool keyed = (sender.SetKey(key), true);
    (void)keyed;
    if (size > std::size_t(VNT::DatagramLink::datagramStreamBytes))
        return 0;
    const VNT::PeerAddress from(0x0100007Fu, 5000);
    fuzzing::FuzzedLink fuzzed;
    fuzzed.link.SetKey(key);

    // Room for the encryption's overhead; the link decrypts in place.
    std::unique_ptr<std::uint8_t[]> sealed(new std::uint8_t[size + VNT::BlockEncryptor::maximumOverhead]);
    if (size)
        std::memcpy(sealed.get(), data, size);
    std::uint32_t sealedLength = 0;
    sender.Encrypt(sealed.get(), std::uint32_t(size), sealed.get(), &sealedLength);
    const std::uint64_t time = 1000000;
    fuzzed.link.HandleDatagram(sealed.get(), sealedLength, from, fuzzed.plugins, time);

    std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(raw.get(), data, size);
    fuzzed.link.HandleDatagram(raw.get(), std::uint32_t(size), from, fuzzed.plugins, time + 1000);
    fuzzed.answerAndDrain(from, time + 200000);
    return 0;
}
