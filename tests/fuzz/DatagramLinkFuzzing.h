// What the datagram fuzz targets share: a sink that discards what the link
// sends, a plug-in that reads every record the link passes it (so that a
// record with a wrong length shows up under the address sanitizer), and the
// link's answer and delivery after the inputs were handled.
#pragma once

#include "transport/net/PeerAddress.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/DatagramLink.h"
#include "transport/reliability/DatagramSink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fuzzing {

class DiscardingSink : public VNT::DatagramSink {
public:
    void SendDatagram(const std::uint8_t*, std::uint32_t, VNT::PeerAddress) override {}
};

class TouchingPlugin : public VNT::PluginInterface {
public:
    void OnMessageRecord(const VNT::MessageRecord& record, std::uint32_t, std::uint32_t, std::uint16_t, std::uint32_t,
                         bool) override {
        const std::uint8_t* d = record.bytes();
        for (std::uint32_t i = 0; d && i < record.dataBytes(); ++i)
            sum += d[i];
    }
    unsigned sum = 0;
};

// A fresh link that sends into a discarding sink, and the plug-ins to hand it.
struct FuzzedLink {
    DiscardingSink sink;
    TouchingPlugin plugin;
    std::vector<VNT::PluginInterface*> plugins{&plugin};
    VNT::DatagramLink link;
    FuzzedLink() {
        link.SetDatagramSink(&sink);
        link.Reset(true);
    }
    // Lets the link answer at the time, then drains what it delivered.
    void answerAndDrain(VNT::PeerAddress from, std::uint64_t time) {
        link.Update(-1, from, 1492, time, 0, plugins);
        std::unique_ptr<std::uint8_t[]> message;
        while (link.Receive(message) != 0) {
        }
        link.GetStatistics();
    }
};

}  // namespace fuzzing
