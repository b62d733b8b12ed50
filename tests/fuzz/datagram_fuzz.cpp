// Feeds each input to a datagram link's receive path as one datagram from a
// peer, then lets the link answer (into a sink, not a socket) and drains
// what it delivered. The link must neither read outside the datagram nor
// hold unbounded memory, whatever the bytes.
#include "transport/net/PeerAddress.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/DatagramLink.h"
#include "transport/reliability/DatagramSink.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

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
    const VNT::PeerAddress from(0x0100007Fu, 5000);

    VNT::DatagramLink link;
    link.SetDatagramSink(&sink);
    link.Reset(true);
    // The datagram is handled in place; give it a buffer of its own size.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    std::uint64_t time = 1000000;
    link.HandleDatagram(copy.get(), std::uint32_t(size), from, plugins, time);
    // A second, identical datagram exercises the duplicate window.
    if (size)
        std::memcpy(copy.get(), data, size);
    link.HandleDatagram(copy.get(), std::uint32_t(size), from, plugins, time + 1000);
    time += 200000;
    link.Update(-1, from, 1492, time, 0, plugins);
    std::unique_ptr<std::uint8_t[]> message;
    while (link.Receive(message) != 0) {
    }
    link.GetStatistics();
    return 0;
}
