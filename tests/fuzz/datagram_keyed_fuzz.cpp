// The datagram link's receive path with a connection key set, as every
// datagram of a secured connection takes it. Each input is handled twice:
// encrypted with the same key by a sending encryptor (so that it passes the
// checksum and the link parses the plain bytes), and as it is, as ciphertext
// that must be refused or parsed without reading outside the datagram.
#include "transport/crypto/BlockEncryptor.h"
#include "transport/net/PeerAddress.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/DatagramLink.h"
#include "transport/reliability/DatagramSink.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const std::uint8_t key[VNT::BlockEncryptor::keyBytes] = {0x5a, 0x13, 0x77, 0x21, 0x9c, 0x42, 0x08, 0xe1,
                                                        0x3d, 0x6b, 0xa4, 0x55, 0x10, 0xfe, 0x87, 0x2c};

class DiscardingSink : public VNT::DatagramSink {
public:
    void SendDatagram(const std::uint8_t*, std::uint32_t, VNT::PeerAddress) override {}
};

// Reads every record the link passes to its plug-ins, so that a record with
// a wrong length shows up under the address sanitizer.
class TouchingPlugin : public VNT::PluginInterface {
public:
    void OnMessageRecord(const VNT::MessageRecord& record, std::uint32_t, std::uint32_t, std::uint16_t, std::uint32_t,
                         bool) override {
        const std::uint8_t* d = record.data.get();
        for (std::uint32_t i = 0; d && i < record.dataBytes(); ++i)
            sum += d[i];
    }
    unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DiscardingSink sink;
    static TouchingPlugin plugin;
    static const std::vector<VNT::PluginInterface*> plugins{&plugin};
    static VNT::BlockEncryptor sender;
    static const bool keyed = (sender.SetKey(key), true);
    (void)keyed;
    if (size > std::size_t(VNT::DatagramLink::datagramStreamBytes))
        return 0;
    const VNT::PeerAddress from(0x0100007Fu, 5000);

    VNT::DatagramLink link;
    link.SetDatagramSink(&sink);
    link.Reset(true);
    link.SetKey(key);

    // Room for the encryption's overhead; the link decrypts in place.
    const std::size_t room = size + VNT::BlockEncryptor::maximumOverhead;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[room]);
    if (size)
        std::memcpy(buffer.get(), data, size);
    std::uint32_t sealed = 0;
    sender.Encrypt(buffer.get(), std::uint32_t(size), buffer.get(), &sealed);
    std::uint64_t time = 1000000;
    link.HandleDatagram(buffer.get(), sealed, from, plugins, time);

    std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(raw.get(), data, size);
    link.HandleDatagram(raw.get(), std::uint32_t(size), from, plugins, time + 1000);

    time += 200000;
    link.Update(-1, from, 1492, time, 0, plugins);
    std::unique_ptr<std::uint8_t[]> message;
    while (link.Receive(message) != 0) {
    }
    link.GetStatistics();
    return 0;
}
