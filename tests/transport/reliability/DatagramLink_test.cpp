#include "transport/reliability/DatagramLink.h"

#include "transport/BitStream.h"
#include "transport/net/DatagramHandler.h"
#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/DatagramSink.h"
#include "transport/reliability/HandMadeDatagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace VNT;

namespace {

constexpr int mtu = 1492;
const PeerAddress addressA(0x0100007F, 1000), addressB(0x0100007F, 2000);
const std::vector<PluginInterface*> noPlugins;

using Bytes = std::vector<std::uint8_t>;

// Collects what a link sends.
struct Capture : DatagramSink {
    std::vector<Bytes> datagrams;
    void SendDatagram(const std::uint8_t* data, std::uint32_t length, PeerAddress) override {
        datagrams.emplace_back(data, data + length);
    }
};

// Sees every message record the link writes or reads.
struct RecordSpy : PluginInterface {
    struct Seen {
        bool send;
        std::uint32_t splitIndex, splitCount, dataBits, number;
    };
    std::vector<Seen> seen;
    void OnMessageRecord(const MessageRecord& r, std::uint32_t, std::uint32_t, std::uint16_t, std::uint32_t,
                         bool isSend) override {
        seen.push_back({isSend, r.splitIndex, r.splitCount, r.dataBits, r.messageNumber});
    }
};

Bytes payload(std::size_t size, std::uint32_t tag) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = std::uint8_t(tag * 131 + i * 7);
    if (size >= 4)
        std::memcpy(b.data(), &tag, 4);
    return b;
}

bool send(DatagramLink& link, const Bytes& b, SendReliability r, std::uint8_t channel, std::uint64_t time,
          SendPriority p = HighPriority) {
    return link.Send(b.data(), std::uint32_t(b.size() * 8), p, r, channel, mtu, time);
}

std::vector<Bytes> drain(DatagramLink& link) {
    std::vector<Bytes> out;
    std::unique_ptr<std::uint8_t[]> data;
    while (std::uint32_t bits = link.Receive(data))
        out.emplace_back(data.get(), data.get() + (bits + 7) / 8);
    return out;
}

bool deliver(DatagramLink& to, Bytes datagram, std::uint64_t time) {
    return to.HandleDatagram(datagram.data(), std::uint32_t(datagram.size()), addressA, noPlugins, time);
}

using handmade::Block;
using handmade::datagram;

// Two links joined by in-memory channels. With loss, each datagram is
// dropped with that probability; the others arrive after a random delay, so
// that they overtake each other. Time is simulated, 1 ms per step.
struct LinkPair {
    struct InFlight {
        std::uint64_t at;
        Bytes bytes;
    };
    struct Channel : DatagramSink {
        LinkPair* pair;
        std::vector<InFlight>* flight;
        void SendDatagram(const std::uint8_t* data, std::uint32_t length, PeerAddress) override {
            if (pair->unit(pair->random) < pair->loss)
                return;
            const std::uint64_t delay = pair->maximumDelayUs ? pair->random() % pair->maximumDelayUs : 0;
            flight->push_back({pair->time + delay, Bytes(data, data + length)});
        }
    };

    DatagramLink a, b;
    Channel toB, toA;
    std::vector<InFlight> flightToB, flightToA;
    std::mt19937 random{12345};
    std::uniform_real_distribution<double> unit{0.0, 1.0};
    double loss = 0;
    std::uint64_t maximumDelayUs = 0;
    std::uint64_t time = 1000000;

    LinkPair() {
        toB.pair = toA.pair = this;
        toB.flight = &flightToB;
        toA.flight = &flightToA;
        a.SetDatagramSink(&toB);
        b.SetDatagramSink(&toA);
    }

    static void land(std::vector<InFlight>& flight, DatagramLink& to, std::uint64_t now) {
        std::vector<InFlight> due;
        for (std::size_t i = 0; i < flight.size();) {
            if (flight[i].at <= now) {
                due.push_back(std::move(flight[i]));
                flight[i] = std::move(flight.back());
                flight.pop_back();
            } else {
                ++i;
            }
        }
        for (InFlight& d : due)
            to.HandleDatagram(d.bytes.data(), std::uint32_t(d.bytes.size()), addressA, noPlugins, now);
    }

    void step(std::uint64_t us = 1000) {
        time += us;
        a.Update(win::INVALID_SOCKET, addressB, mtu, time, 0, noPlugins);
        b.Update(win::INVALID_SOCKET, addressA, mtu, time, 0, noPlugins);
        land(flightToB, b, time);
        land(flightToA, a, time);
    }
};

}  // namespace

// The wire form of one reliable byte on a fresh link, bit for bit.
TEST(DatagramLink, OneReliableByteOnTheWire) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    const std::uint64_t t = 5000000;
    ASSERT_TRUE(send(link, {0xA5}, Reliable, 0, t));
    link.Update(win::INVALID_SOCKET, addressB, mtu, t + 1, 0, noPlugins);
    ASSERT_EQ(capture.datagrams.size(), 1u);

    BitStream expected;
    expected.WriteZeroBit();              // no acknowledgements
    expected.WriteOneBit();               // messages follow
    expected.Write(std::uint32_t(5000));  // time stamp, ms
    expected.Write(std::uint32_t(0));     // message number
    const std::uint8_t reliable = Reliable;
    expected.AppendBits(&reliable, 3, true);
    expected.WriteZeroBit();                 // not split
    expected.WritePacked(std::uint16_t(8));  // length in bits
    expected.AlignWriteToByteBoundary();
    expected.Write(std::uint8_t(0xA5));
    EXPECT_EQ(capture.datagrams[0], Bytes(expected.GetData(), expected.GetData() + expected.GetByteLength()));
}

TEST(DatagramLink, ReliableByteIsAcknowledgedWithOneRangeAndFreed) {
    LinkPair p;
    Capture fromB;
    ASSERT_TRUE(send(p.a, {7}, Reliable, 0, p.time));
    p.step();
    EXPECT_EQ(p.a.GetStatistics().messagesAwaitingAcknowledgement, 1u);
    EXPECT_EQ(drain(p.b), std::vector<Bytes>{{7}});
    EXPECT_TRUE(p.b.HasPendingAcks());
    p.b.SetDatagramSink(&fromB);
    p.step();
    ASSERT_EQ(fromB.datagrams.size(), 1u);
    // Acknowledgement-only: 1, echoed time, packed count 1, single 1, number 0.
    BitStream ack(fromB.datagrams[0].data(), std::uint32_t(fromB.datagrams[0].size()), false);
    bool has, single;
    std::uint32_t echoed, number;
    std::uint16_t count;
    ASSERT_TRUE(ack.Read(has) && ack.Read(echoed) && ack.ReadPacked(count) && ack.Read(single) && ack.Read(number));
    EXPECT_TRUE(has);
    EXPECT_EQ(echoed, std::uint32_t((p.time - 1000) / 1000));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(single);
    EXPECT_EQ(number, 0u);
    deliver(p.a, fromB.datagrams[0], p.time);
    EXPECT_EQ(p.a.GetStatistics().messagesAwaitingAcknowledgement, 0u);
    EXPECT_FALSE(p.a.HasPendingOutput());
}

TEST(DatagramLink, AcknowledgementOfNothingWaitingIsADuplicate) {
    DatagramLink link;
    EXPECT_TRUE(deliver(link, datagram({}, {{3, 3}}), 2000000));
    EXPECT_EQ(link.GetStatistics().duplicateAcknowledgements, 1u);
    EXPECT_FALSE(link.HasPendingOutput());
}

TEST(DatagramLink, ReliableMessageReceivedTwiceIsDeliveredOnceAndAcknowledgedTwice) {
    DatagramLink link;
    Block b;
    b.number = 0;
    ASSERT_TRUE(deliver(link, datagram({b}), 2000000));
    ASSERT_TRUE(deliver(link, datagram({b}), 2000001));
    EXPECT_EQ(drain(link).size(), 1u);
    const PeerStatistics s = link.GetStatistics();
    EXPECT_EQ(s.acknowledgementsOwed, 2u);
    EXPECT_EQ(s.duplicateMessagesReceived, 1u);
    EXPECT_EQ(s.messagesReceived, 1u);
}

TEST(DatagramLink, ResendAfterThreeIntervalsAndDeadAfterTheTimeout) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    std::uint64_t t = 1000000;
    ASSERT_TRUE(send(link, {1, 2, 3}, Reliable, 0, t));
    link.Update(win::INVALID_SOCKET, addressB, mtu, ++t, 0, noPlugins);
    ASSERT_EQ(capture.datagrams.size(), 1u);
    const std::uint64_t sentAt = t;
    // Next action: now + 3 × (send interval + 100000) µs.
    const std::uint64_t resendAt = sentAt + 3 * (DatagramLink::initialSendInterval + 100000);
    for (t = sentAt + 1000; t <= resendAt; t += 1000)
        link.Update(win::INVALID_SOCKET, addressB, mtu, t, 0, noPlugins);
    EXPECT_EQ(capture.datagrams.size(), 1u);
    link.Update(win::INVALID_SOCKET, addressB, mtu, resendAt + 1, 0, noPlugins);
    EXPECT_EQ(capture.datagrams.size(), 2u);
    // The same message under the same number; only the time stamp (bits 2 to 33) is new.
    EXPECT_EQ(Bytes(capture.datagrams[1].begin() + 5, capture.datagrams[1].end()),
              Bytes(capture.datagrams[0].begin() + 5, capture.datagrams[0].end()));
    EXPECT_EQ(link.GetStatistics().messagesResent, 1u);

    // No acknowledgement for 10000 ms while the message waits: dead.
    EXPECT_FALSE(link.IsDead());
    link.Update(win::INVALID_SOCKET, addressB, mtu, sentAt + 10000000, 0, noPlugins);
    EXPECT_FALSE(link.IsDead());
    EXPECT_TRUE(link.AckOverdue(sentAt + 10000001));
    link.Update(win::INVALID_SOCKET, addressB, mtu, sentAt + 10000001, 0, noPlugins);
    EXPECT_TRUE(link.IsDead());
    const std::size_t before = capture.datagrams.size();
    link.Update(win::INVALID_SOCKET, addressB, mtu, sentAt + 20000000, 0, noPlugins);
    EXPECT_EQ(capture.datagrams.size(), before) << "a dead link sends nothing";
}

TEST(DatagramLink, ShorterTimeoutDeclaresDeathSooner) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    link.SetTimeout(500);
    EXPECT_EQ(link.GetTimeout(), 500u);
    ASSERT_TRUE(send(link, {1}, ReliableOrdered, 0, 1000000));
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1000001, 0, noPlugins);
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1500001, 0, noPlugins);
    EXPECT_FALSE(link.IsDead());
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1500002, 0, noPlugins);
    EXPECT_TRUE(link.IsDead());
}

TEST(DatagramLink, SplitSizesAtTheDefaultMtu) {
    struct Case {
        const char* name;
        std::size_t bytes;
        SendReliability reliability;
        std::vector<std::uint32_t> fragmentBytes;  // empty: sent whole
    };
    const Case cases[] = {
        {"unordered at the limit", mtu - 35, Reliable, {}},
        {"unordered one byte over", mtu - 34, Reliable, {1447, 11}},
        {"ordered at the limit", mtu - 40, ReliableOrdered, {}},
        {"ordered one byte over", mtu - 39, ReliableOrdered, {1442, 11}},
        {"5000 bytes ordered", 5000, ReliableOrdered, {1442, 1442, 1442, 674}},
        {"unreliable 3000 bytes", 3000, Unreliable, {1447, 1447, 106}},
    };
    for (const Case& c : cases) {
        LinkPair p;
        RecordSpy spy;
        std::vector<PluginInterface*> plugins{&spy};
        const Bytes message = payload(c.bytes, 9);
        ASSERT_TRUE(send(p.a, message, c.reliability, 2, p.time));
        for (int i = 0; i < 2000 && p.b.GetStatistics().outputQueueMessages == 0; ++i) {
            p.time += 1000;
            p.a.Update(win::INVALID_SOCKET, addressB, mtu, p.time, 0, plugins);
            p.b.Update(win::INVALID_SOCKET, addressA, mtu, p.time, 0, noPlugins);
            LinkPair::land(p.flightToB, p.b, p.time);
            LinkPair::land(p.flightToA, p.a, p.time);
        }
        std::vector<std::uint32_t> fragments;
        bool whole = false;
        for (const RecordSpy::Seen& s : spy.seen) {
            if (!s.send)
                continue;
            if (s.splitCount == 0)
                whole = true;
            else
                fragments.push_back(s.dataBits / 8);
        }
        EXPECT_EQ(whole, c.fragmentBytes.empty()) << c.name;
        EXPECT_EQ(fragments, c.fragmentBytes) << c.name;
        EXPECT_EQ(drain(p.b), std::vector<Bytes>{message}) << c.name;
    }
}

TEST(DatagramLink, FragmentsOfOneMessageShareASplitIdAndTheNextMessageTakesTheNext) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    ASSERT_TRUE(send(link, payload(3000, 1), Reliable, 0, 1000000));
    ASSERT_TRUE(send(link, payload(3000, 2), Reliable, 0, 1000000));
    // A fresh link may send a burst of up to 100 datagrams at once.
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1000001, 0, noPlugins);
    std::vector<std::uint16_t> ids;
    for (const Bytes& d : capture.datagrams) {
        BitStream s(d.data(), std::uint32_t(d.size()), false);
        bool flag;
        std::uint32_t stamp, number;
        std::uint8_t reliability = 0;
        std::uint16_t id;
        ASSERT_TRUE(s.Read(flag) && !flag && s.Read(flag) && flag && s.Read(stamp) && s.Read(number) &&
                    s.ExtractBits(&reliability, 3, true) && s.Read(flag) && flag && s.Read(id));
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{0, 0, 0, 1, 1, 1}));
}

// The lossy channel: 30 % of the datagrams in both directions are lost and the
// rest arrive in random order. Every reliable-ordered message of mixed sizes
// arrives exactly once, in order per channel.
TEST(DatagramLink, LossyReorderingChannelDeliversEveryOrderedMessageOnceInOrder) {
    LinkPair p;
    p.loss = 0.3;
    p.maximumDelayUs = 30000;
    const std::size_t sizes[] = {1, 17, 200, 1400, 1452, 1453, 3000, 5000, 64};
    const int perChannel = 60;
    std::map<int, std::vector<Bytes>> sent;
    std::uint32_t tag = 0;
    for (int i = 0; i < perChannel; ++i) {
        for (std::uint8_t channel : {0, 7, 31}) {
            Bytes m = payload(sizes[(i + channel) % 9] + 4, tag++);
            m[0] = channel;
            sent[channel].push_back(m);
            ASSERT_TRUE(send(p.a, m, ReliableOrdered, channel, p.time, SendPriority(i % 4)));
        }
    }
    // Traffic the other way too, so acknowledgements ride with messages.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(send(p.b, payload(100, 1000 + i), ReliableOrdered, 1, p.time));

    std::map<int, std::vector<Bytes>> received;
    std::vector<Bytes> back;
    const std::size_t total = sent.size() * perChannel;
    std::size_t count = 0;
    for (int i = 0; i < 600000 && (count < total || back.size() < 40); ++i) {
        p.step();
        for (Bytes& m : drain(p.b)) {
            received[m[0]].push_back(m);
            ++count;
        }
        for (Bytes& m : drain(p.a))
            back.push_back(m);
        ASSERT_FALSE(p.a.IsDead() || p.b.IsDead()) << "at " << p.time;
    }
    EXPECT_EQ(received, sent);
    ASSERT_EQ(back.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(back[i], payload(100, 1000 + i));
    const PeerStatistics s = p.a.GetStatistics();
    EXPECT_GT(s.messagesResent, 0u);
    EXPECT_GT(p.b.GetStatistics().orderedHeldBack, 0u);
    // Everything acknowledged in the end.
    for (int i = 0; i < 5000 && p.a.HasPendingOutput(); ++i)
        p.step();
    EXPECT_EQ(p.a.GetStatistics().messagesAwaitingAcknowledgement, 0u);
}

TEST(DatagramLink, EncryptedLinksExchangeAndRefuseForeignDatagrams) {
    const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    LinkPair p;
    p.a.SetKey(key);
    p.b.SetKey(key);
    const Bytes big = payload(4000, 3), small = payload(20, 4);
    ASSERT_TRUE(send(p.a, big, ReliableOrdered, 0, p.time));
    ASSERT_TRUE(send(p.a, small, ReliableOrdered, 0, p.time));
    std::vector<Bytes> got;
    for (int i = 0; i < 5000 && got.size() < 2; ++i) {
        p.step();
        for (Bytes& m : drain(p.b))
            got.push_back(m);
    }
    EXPECT_EQ(got, (std::vector<Bytes>{big, small}));
    EXPECT_GT(p.a.GetStatistics().encryptionBitsAdded, 0u);
    // A clear datagram (of whole blocks) is refused and counted.
    Bytes clear = datagram({Block()});
    clear.resize(32, 0);
    EXPECT_FALSE(deliver(p.b, clear, p.time));
    EXPECT_EQ(p.b.GetStatistics().undecryptableDatagrams, 1u);
}

TEST(DatagramLink, MessageQueuedBeforeTheKeyStillGoesOut) {
    const std::uint8_t key[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    LinkPair p;
    const Bytes largest = payload(mtu - 35, 1);  // whole without a key, too large for the keyed budget
    ASSERT_TRUE(send(p.a, largest, Reliable, 0, p.time));
    ASSERT_TRUE(send(p.a, {5}, Reliable, 0, p.time));
    p.a.SetKey(key);
    p.b.SetKey(key);
    std::vector<Bytes> got;
    for (int i = 0; i < 3000 && got.size() < 2; ++i) {
        p.step();
        for (Bytes& m : drain(p.b))
            got.push_back(m);
    }
    EXPECT_EQ(got, (std::vector<Bytes>{largest, {5}}));
}

TEST(DatagramLink, OrderedMessagesWaitForTheMissingOne) {
    DatagramLink link;
    auto ordered = [](std::uint32_t number, std::uint32_t index) {
        Block b;
        b.number = number;
        b.reliability = ReliableOrdered;
        b.channel = 5;
        b.index = index;
        b.data = {std::uint8_t(index)};
        return b;
    };
    ASSERT_TRUE(deliver(link, datagram({ordered(2, 2)}), 2000000));
    EXPECT_TRUE(drain(link).empty());
    ASSERT_TRUE(deliver(link, datagram({ordered(0, 0)}), 2000001));
    EXPECT_EQ(drain(link), std::vector<Bytes>{{0}});
    // Another channel is not held by channel 5's gap.
    Block other = ordered(3, 0);
    other.channel = 6;
    other.data = {9};
    ASSERT_TRUE(deliver(link, datagram({other}), 2000002));
    EXPECT_EQ(drain(link), std::vector<Bytes>{{9}});
    ASSERT_TRUE(deliver(link, datagram({ordered(1, 1)}), 2000003));
    EXPECT_EQ(drain(link), (std::vector<Bytes>{{1}, {2}}));
}

TEST(DatagramLink, SequencedMessagesDropOlderOnes) {
    DatagramLink link;
    std::uint32_t number = 0;
    auto sequenced = [&number](std::uint32_t index, std::uint8_t reliability) {
        Block b;
        b.number = number++;
        b.reliability = reliability;
        b.channel = 3;
        b.index = index;
        b.data = {std::uint8_t(index)};
        return datagram({b});
    };
    std::uint64_t t = 2000000;
    deliver(link, sequenced(7, UnreliableSequenced), ++t);
    deliver(link, sequenced(5, UnreliableSequenced), ++t);
    deliver(link, sequenced(8, ReliableSequenced), ++t);
    EXPECT_EQ(drain(link), (std::vector<Bytes>{{7}, {8}}));
    EXPECT_EQ(link.GetStatistics().sequencedDroppedAsOld, 1u);

    // Across the 32-bit wrap: from 2^32 - 16, index 3 is newer.
    deliver(link, sequenced(0x7FFFFFFFu, UnreliableSequenced), ++t);
    deliver(link, sequenced(0xFFFFFFEFu, UnreliableSequenced), ++t);  // lowest acceptable now 2^32 - 16
    deliver(link, sequenced(3, UnreliableSequenced), ++t);
    deliver(link, sequenced(3, UnreliableSequenced), ++t);  // lowest acceptable now 4: old
    EXPECT_EQ(drain(link).size(), 3u);
    EXPECT_EQ(link.GetStatistics().sequencedDroppedAsOld, 2u);
}

TEST(DatagramLink, UnreliableLifetimeDropsStaleUnreliableMessagesOnly) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    link.SetUnreliableLifetime(100);
    ASSERT_TRUE(send(link, {1}, Unreliable, 0, 1000000));
    ASSERT_TRUE(send(link, {2}, Reliable, 0, 1000000));
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1150000, 0, noPlugins);
    DatagramLink receiver;
    for (Bytes& d : capture.datagrams)
        deliver(receiver, d, 1150001);
    EXPECT_EQ(drain(receiver), std::vector<Bytes>{{2}});
}

TEST(DatagramLink, BandwidthLimitMakesLaterDatagramsWait) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    std::uint64_t t = 1000000;
    ASSERT_TRUE(send(link, payload(989, 1), Unreliable, 0, t));
    ASSERT_TRUE(send(link, payload(989, 2), Unreliable, 0, t));
    link.Update(win::INVALID_SOCKET, addressB, mtu, ++t, 8000, noPlugins);
    ASSERT_EQ(capture.datagrams.size(), 1u);
    ASSERT_EQ(capture.datagrams[0].size(), 1000u);  // 1000 bytes: one second of debt at 8000 bits/s
    for (t += 100000; t < 1000000 + 950000; t += 100000)
        link.Update(win::INVALID_SOCKET, addressB, mtu, t, 8000, noPlugins);
    EXPECT_EQ(capture.datagrams.size(), 1u);
    for (; t < 1000000 + 1300000; t += 100000)
        link.Update(win::INVALID_SOCKET, addressB, mtu, t, 8000, noPlugins);
    EXPECT_EQ(capture.datagrams.size(), 2u);
}

TEST(DatagramLink, ProgressNotificationsEveryTwoFragments) {
    DatagramLink sender, receiver;
    Capture capture;
    sender.SetDatagramSink(&capture);
    receiver.SetSplitProgressInterval(2);
    const Bytes message = payload(5 * 1442 - 100, 6);
    ASSERT_TRUE(send(sender, message, ReliableOrdered, 0, 1000000));
    std::uint64_t t = 1000001;
    sender.Update(win::INVALID_SOCKET, addressB, mtu, t, 0, noPlugins);
    ASSERT_EQ(capture.datagrams.size(), 5u);
    std::vector<Bytes> notes;
    for (int i = 0; i < 5; ++i) {
        deliver(receiver, capture.datagrams[i], t + i);
        for (Bytes& m : drain(receiver))
            notes.push_back(m);
    }
    ASSERT_EQ(notes.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const Bytes& n = notes[i];
        ASSERT_EQ(n.size(), 13u + 1442);
        EXPECT_EQ(n[0], ID_DOWNLOAD_PROGRESS);
        EXPECT_EQ(n[1], 2 + 2 * i);
        EXPECT_EQ(n[5], 5);
        EXPECT_EQ(n[9] | n[10] << 8, 1442);
        EXPECT_TRUE(std::equal(n.begin() + 13, n.end(), message.begin()));
    }
    EXPECT_EQ(notes[2], message);
}

TEST(DatagramLink, IncompleteUnreliableSplitIsPurgedAfterTheTimeout) {
    DatagramLink link;
    Block fragment;
    fragment.reliability = Unreliable;
    fragment.split = true;
    fragment.splitId = 1;
    fragment.splitCount = 2;
    fragment.data = Bytes(100, 1);
    deliver(link, datagram({fragment}), 2000000);
    EXPECT_EQ(link.GetStatistics().splitFragmentsWaiting, 1u);
    Block other = fragment;
    other.number = 1;
    other.splitId = 2;
    deliver(link, datagram({other}), 2000000 + 5000000);
    EXPECT_EQ(link.GetStatistics().splitFragmentsWaiting, 2u);
    Block third = fragment;
    third.number = 2;
    third.splitId = 3;
    deliver(link, datagram({third}), 2000000 + 10000001);
    EXPECT_EQ(link.GetStatistics().splitFragmentsWaiting, 2u) << "only the 10 s old one is gone";
    // The purged message cannot complete any more.
    Block last = fragment;
    last.number = 3;
    last.splitIndex = 1;
    deliver(link, datagram({last}), 2000000 + 10000002);
    EXPECT_TRUE(drain(link).empty());
}

TEST(DatagramLink, ZeroToTwoByteDatagramsAreIgnored) {
    DatagramLink link;
    std::uint8_t bytes[2] = {0xFF, 0xFF};
    EXPECT_TRUE(link.HandleDatagram(bytes, 0, addressA, noPlugins, 1000));
    EXPECT_TRUE(link.HandleDatagram(bytes, 2, addressA, noPlugins, 1000));
    EXPECT_TRUE(link.HandleDatagram(nullptr, 5, addressA, noPlugins, 1000));
    EXPECT_EQ(link.GetStatistics().datagramsReceived, 0u);
}

// ---- hostile input

TEST(DatagramLink, MalformedMessageBlocksAreRefused) {
    struct Case {
        const char* name;
        Block block;
    };
    std::vector<Case> cases;
    auto add = [&cases](const char* name, auto change) {
        Block b;
        b.data = {1, 2, 3};
        change(b);
        cases.push_back({name, b});
    };
    add("reliability 5", [](Block& b) { b.reliability = 5; });
    add("reliability 7", [](Block& b) { b.reliability = 7; });
    add("length 0", [](Block& b) { b.lengthBits = 0; });
    add("length of 1492 bytes", [](Block& b) { b.data.assign(1492, 0); });
    add("length past the datagram", [](Block& b) { b.lengthBits = 100; });
    add("split count 0", [](Block& b) { b.split = true, b.splitCount = 0; });
    add("split index at the count", [](Block& b) { b.split = true, b.splitCount = 3, b.splitIndex = 3; });
    add("split index far past the count",
        [](Block& b) { b.split = true, b.splitCount = 3, b.splitIndex = 0xFFFFFFFF; });
    add("split count huge", [](Block& b) { b.split = true, b.splitCount = 0xFFFFFFFF; });
    for (const Case& c : cases) {
        DatagramLink link;
        EXPECT_FALSE(deliver(link, datagram({c.block}), 2000000)) << c.name;
        EXPECT_TRUE(drain(link).empty()) << c.name;
        EXPECT_FALSE(link.HasPendingAcks()) << c.name;
        const PeerStatistics s = link.GetStatistics();
        EXPECT_EQ(s.splitFragmentsWaiting, 0u) << c.name;
        EXPECT_EQ(s.messagesReceived, 0u) << c.name;
    }
}

TEST(DatagramLink, MalformedAcknowledgementBlockChangesNothing) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    ASSERT_TRUE(send(link, {1}, Reliable, 0, 1000000));
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1000001, 0, noPlugins);
    Block carried;
    EXPECT_FALSE(deliver(link, datagram({carried}, {{0, 0}, {9, 4}}), 1000002));
    EXPECT_EQ(link.GetStatistics().messagesAwaitingAcknowledgement, 1u);
    EXPECT_TRUE(drain(link).empty()) << "messages after a bad acknowledgement block are not read";
    // A count larger than the ranges present.
    BitStream s;
    s.WriteOneBit();
    s.Write(std::uint32_t(0));
    s.WritePacked(std::uint16_t(50));
    s.WriteOneBit();
    s.Write(std::uint32_t(0));
    Bytes shortBlock(s.GetData(), s.GetData() + s.GetByteLength());
    EXPECT_FALSE(deliver(link, shortBlock, 1000003));
    EXPECT_EQ(link.GetStatistics().messagesAwaitingAcknowledgement, 1u);
}

// The whole 32-bit range acknowledges the one waiting message at once;
// the duplicates are counted from the range's width, not walked one by
// one (a walk of 2^33 numbers would seem to hang).
TEST(DatagramLink, WideAcknowledgementRangeIsCheap) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    ASSERT_TRUE(send(link, {1}, Reliable, 0, 1000000));
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1000001, 0, noPlugins);
    EXPECT_TRUE(deliver(link, datagram({}, {{0, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu}}), 1000002));
    const PeerStatistics s = link.GetStatistics();
    EXPECT_EQ(s.messagesAwaitingAcknowledgement, 0u);
    EXPECT_EQ(s.duplicateAcknowledgements, 0xFFFFFFFFu + 0xFFFFFFFFu + 1u);  // wraps as a 32-bit counter
    EXPECT_FALSE(link.HasPendingOutput());
}

TEST(DatagramLink, FarAheadMessageNumberIsNeitherTakenNorAcknowledged) {
    DatagramLink link;
    Block far;
    far.number = 50000000;
    EXPECT_TRUE(deliver(link, datagram({far}), 2000000));
    EXPECT_TRUE(drain(link).empty());
    EXPECT_FALSE(link.HasPendingAcks());
    // The number is taken once the window reaches it.
    Block near;
    near.number = 1000;
    EXPECT_TRUE(deliver(link, datagram({near}), 2000001));
    EXPECT_EQ(drain(link).size(), 1u);
}

TEST(DatagramLink, PeerThatFloodsTheOrderedHoldBackIsDropped) {
    DatagramLink link;
    std::uint64_t t = 2000000;
    std::uint32_t number = 0;
    // Order index 0 never comes: everything is held back until the bound.
    const std::size_t perMessage = 1400;
    const std::size_t needed = DatagramLink::maximumHeldBytes / perMessage + 2;
    for (std::size_t i = 0; i < needed && !link.IsDead(); ++i) {
        Block b;
        b.number = number++;
        b.reliability = ReliableOrdered;
        b.index = std::uint32_t(i + 1);
        b.data.assign(perMessage, std::uint8_t(i));
        deliver(link, datagram({b}), ++t);
    }
    EXPECT_TRUE(link.IsDead());
    EXPECT_LE(link.GetStatistics().orderedHeldBack, needed);
}

TEST(DatagramLink, PeerThatFloodsSplitReassemblyIsDropped) {
    DatagramLink link;
    std::uint64_t t = 2000000;
    std::uint32_t number = 0;
    const std::size_t perFragment = 1400;
    const std::size_t needed = DatagramLink::maximumHeldBytes / perFragment + 2;
    for (std::size_t i = 0; i < needed && !link.IsDead(); ++i) {
        Block b;
        b.number = number++;
        b.reliability = Reliable;
        b.split = true;
        b.splitId = std::uint16_t(i / 60000);
        b.splitIndex = std::uint32_t(i % 60000);
        b.splitCount = DatagramLink::maximumSplitCount;
        b.data.assign(perFragment, 1);
        deliver(link, datagram({b}), ++t);
    }
    EXPECT_TRUE(link.IsDead());
}

// A held message of one byte costs this side its record too: the held bytes
// count it, so a peer sending many tiny fragments or out-of-order messages
// reaches the bound by what it makes this side keep, and a peer sending the
// most fragments a message may have (all but its first) is dropped once the
// bound is lowered to what they cost.
TEST(DatagramLink, TinyHeldMessagesAreChargedWhatTheirRecordsCost) {
    struct Case {
        const char* name;
        bool split;
    };
    const std::uint32_t count = 1000;
    for (const Case& c : {Case{"fragments without their first", true}, Case{"ordered without index 0", false}}) {
        DatagramLink link;
        std::uint64_t t = 2000000;
        for (std::uint32_t i = 1; i <= count; ++i) {
            Block b;
            b.number = i;
            b.reliability = c.split ? Reliable : ReliableOrdered;
            b.index = i;
            b.split = c.split;
            b.splitId = 3;
            b.splitIndex = i;
            b.splitCount = DatagramLink::maximumSplitCount;
            b.data = {std::uint8_t(i)};
            ASSERT_TRUE(deliver(link, datagram({b}), ++t)) << c.name;
        }
        EXPECT_FALSE(link.IsDead()) << c.name;
        EXPECT_GE(link.HeldBytes(), std::uint64_t(count) * (1 + sizeof(MessageRecord))) << c.name;
    }
    // The record, a map node's links and a block's allocation.
    EXPECT_GE(DatagramLink::heldRecordBytes, sizeof(MessageRecord) + 4 * sizeof(void*));
}

// A split message comes out whole whatever order its fragments arrive in
// (the first one first or not, some repeated, one longer than the first),
// and once it is out nothing of it is held.
TEST(DatagramLink, SplitMessageIsWholeInAnyArrivalOrder) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> order;  // split indices as they arrive
        std::size_t lastBytes;             // the last fragment's length (the others 100)
    };
    for (const Case& c : {Case{"in order", {0, 1, 2, 3}, 40}, Case{"reversed", {3, 2, 1, 0}, 40},
                          Case{"one overtaken", {0, 2, 1, 3}, 40}, Case{"first late", {1, 0, 2, 3}, 40},
                          Case{"repeats", {0, 0, 2, 1, 2, 3}, 40}, Case{"last longer", {0, 1, 2, 3}, 180},
                          Case{"last longer ahead", {0, 3, 1, 2}, 180}}) {
        DatagramLink link;
        std::vector<Bytes> pieces;
        Bytes whole;
        for (std::uint32_t i = 0; i < 4; ++i) {
            pieces.push_back(payload(i == 3 ? c.lastBytes : 100, 40 + i));
            whole.insert(whole.end(), pieces.back().begin(), pieces.back().end());
        }
        std::uint32_t number = 0;
        for (std::uint32_t index : c.order) {
            Block b;
            b.number = number++;
            b.reliability = ReliableOrdered;
            b.split = true;
            b.splitId = 9;
            b.splitIndex = index;
            b.splitCount = 4;
            b.data = pieces[index];
            ASSERT_TRUE(deliver(link, datagram({b}), 2000000 + number)) << c.name;
        }
        EXPECT_EQ(drain(link), std::vector<Bytes>{whole}) << c.name;
        EXPECT_EQ(link.HeldBytes(), 0u) << c.name;
        EXPECT_EQ(link.GetStatistics().splitFragmentsWaiting, 0u) << c.name;
        EXPECT_FALSE(link.IsDead()) << c.name;
    }
}

TEST(DatagramLink, FragmentsThatDisagreeWithTheirMessageAreDiscarded) {
    DatagramLink link;
    Block first;
    first.split = true;
    first.splitId = 4;
    first.splitCount = 2;
    first.data = {1};
    deliver(link, datagram({first}), 2000000);
    Block wrongCount = first;
    wrongCount.number = 1;
    wrongCount.splitIndex = 1;
    wrongCount.splitCount = 1000;  // would otherwise hold the record open
    deliver(link, datagram({wrongCount}), 2000001);
    Block again = first;
    again.number = 2;  // index 0 again under a new number
    deliver(link, datagram({again}), 2000002);
    EXPECT_TRUE(drain(link).empty());
    EXPECT_EQ(link.GetStatistics().splitFragmentsWaiting, 1u);
    Block second = first;
    second.number = 3;
    second.splitIndex = 1;
    second.data = {2};
    deliver(link, datagram({second}), 2000003);
    EXPECT_EQ(drain(link), (std::vector<Bytes>{{1, 2}}));
}

TEST(DatagramLink, TruncatedAndRandomDatagramsAreHandledSafely) {
    std::vector<Block> blocks(3);
    blocks[1].reliability = ReliableOrdered;
    blocks[1].number = 1;
    blocks[2].split = true;
    blocks[2].splitCount = 2;
    blocks[2].number = 2;
    const Bytes whole = datagram(blocks, {{0, 5}});
    std::vector<Bytes> wholeMessages;
    {
        DatagramLink link;
        deliver(link, whole, 2000000);
        wholeMessages = drain(link);
    }
    // The two whole blocks; the split message waits for its other half.
    EXPECT_EQ(wholeMessages.size(), 2u);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        DatagramLink link;
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        deliver(link, cut, 2000000);
        // A cut datagram never yields a message the whole one does not.
        for (const Bytes& message : drain(link))
            EXPECT_NE(std::find(wholeMessages.begin(), wholeMessages.end(), message), wholeMessages.end())
                << "cut at " << n;
    }
    std::mt19937 random(7);
    DatagramLink link;
    std::size_t received = 0;
    for (int i = 0; i < 20000; ++i) {
        Bytes junk(3 + random() % 200);
        for (auto& b : junk)
            b = std::uint8_t(random());
        deliver(link, junk, 2000000 + std::uint64_t(i));
        // Nothing is made up: a message holds no more bytes than came.
        received += junk.size();
        for (const Bytes& message : drain(link))
            ASSERT_LE(message.size(), received) << "junk datagram " << i;
    }
}

TEST(DatagramLink, PluginSeesFirstSendsUnnumberedAndReceivesNumbered) {
    LinkPair p;
    RecordSpy sendSpy;
    std::vector<PluginInterface*> plugins{&sendSpy};
    ASSERT_TRUE(send(p.a, {1}, Reliable, 0, p.time));
    p.a.Update(win::INVALID_SOCKET, addressB, mtu, p.time + 1, 0, plugins);
    ASSERT_EQ(sendSpy.seen.size(), 1u);
    EXPECT_TRUE(sendSpy.seen[0].send);
    EXPECT_EQ(sendSpy.seen[0].number, MessageRecord::unassignedNumber);
    RecordSpy receiveSpy;
    std::vector<PluginInterface*> receivers{&receiveSpy};
    Bytes d = p.flightToB.at(0).bytes;
    p.b.HandleDatagram(d.data(), std::uint32_t(d.size()), addressA, receivers, p.time + 2);
    ASSERT_EQ(receiveSpy.seen.size(), 1u);
    EXPECT_FALSE(receiveSpy.seen[0].send);
    EXPECT_EQ(receiveSpy.seen[0].number, 0u);
}

TEST(DatagramLink, SimulatedExtraPingDelaysDatagrams) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    link.SimulateNetwork(0, 50, 0, 0);
    ASSERT_TRUE(send(link, {1}, Unreliable, 0, 1000000));
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1000001, 0, noPlugins);
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1050001, 0, noPlugins);
    EXPECT_TRUE(capture.datagrams.empty());
    link.Update(win::INVALID_SOCKET, addressB, mtu, 1050002, 0, noPlugins);
    EXPECT_EQ(capture.datagrams.size(), 1u);
}

// The simulator loses about the fraction asked for of the datagrams sent;
// each still counts as sent.
TEST(DatagramLink, SimulatedLossDropsThatFractionOfDatagrams) {
    struct Case {
        double loss;
        std::size_t low, high;  // datagrams of 1000 that arrive
    };
    for (const Case& c : {Case{0, 1000, 1000}, Case{0.25, 650, 850}, Case{1, 0, 0}}) {
        DatagramLink link;
        Capture capture;
        link.SetDatagramSink(&capture);
        link.SimulateNetwork(0, 0, 0, c.loss);
        std::uint64_t t = 1000000;
        for (int i = 0; i < 1000; ++i) {
            send(link, {std::uint8_t(i)}, Unreliable, 0, t);
            link.Update(win::INVALID_SOCKET, addressB, mtu, t += 10000, 0, noPlugins);
        }
        EXPECT_GE(capture.datagrams.size(), c.low) << c.loss;
        EXPECT_LE(capture.datagrams.size(), c.high) << c.loss;
        EXPECT_EQ(link.GetStatistics().datagramsSent, 1000u) << c.loss;
    }
}

// While the link sends continuously, a quick acknowledgement shortens the
// send interval by 2 % and a slow one lengthens it by 4 % (up to its ceiling).
namespace {

// An acknowledgement of the message numbers first .. last echoing the given
// millisecond stamp.
Bytes acknowledgementOf(std::uint32_t first, std::uint32_t last, std::uint32_t stampMs) {
    BitStream out;
    out.WriteOneBit();
    out.Write(stampMs);
    out.WritePacked(std::uint16_t(1));
    out.Write(first == last);
    out.Write(first);
    if (first != last)
        out.Write(last);
    return Bytes(out.GetData(), out.GetData() + out.GetByteLength());
}

Bytes acknowledgementEchoing(std::uint32_t number, std::uint32_t stampMs) {
    return acknowledgementOf(number, number, stampMs);
}

// A link with far more 64-byte reliable messages queued than it may send in
// one burst, so that every update sends continuously.
struct BusyLink {
    DatagramLink link;
    Capture capture;
    std::uint32_t acknowledged = 0;  // messages acknowledged so far

    explicit BusyLink(std::uint64_t t) {
        link.SetDatagramSink(&capture);
        for (int i = 0; i < 20000; ++i)
            send(link, payload(64, std::uint32_t(i)), Reliable, 0, t);
    }
    std::uint32_t sent() { return link.GetStatistics().messagesSent[HighPriority]; }
    void update(std::uint64_t t) { link.Update(win::INVALID_SOCKET, addressB, mtu, t, 0, noPlugins); }
    // Acknowledges every message sent so far at time t, echoing a stamp
    // 400 ms old (which the round trip must not take when the messages were
    // sent once).
    bool acknowledgeAll(std::uint64_t t) {
        const std::uint32_t last = sent() - 1;
        const bool ok = deliver(link, acknowledgementOf(acknowledged, last, std::uint32_t(t / 1000 - 400)), t);
        acknowledged = last + 1;
        return ok;
    }
};

}  // namespace

TEST(DatagramLink, RoundTripsSteerTheSendInterval) {
    std::uint64_t t = 9000001;
    BusyLink busy(t - 1);
    DatagramLink& link = busy.link;
    busy.update(t);  // uses the whole burst: continuous sending
    ASSERT_GT(busy.capture.datagrams.size(), 50u);
    const std::uint64_t initial = DatagramLink::initialSendInterval;
    EXPECT_EQ(link.GetSendInterval(), initial);
    // The round trip runs in µs from a message's sending to its
    // acknowledgement; until congestion shows, each one halves the interval
    // (one message acknowledged shows no faster rate).
    EXPECT_TRUE(deliver(link, acknowledgementEchoing(0, std::uint32_t(t / 1000 - 400)), t + 300));
    busy.acknowledged = 1;
    EXPECT_EQ(link.LastRoundTrip(), 300u);
    EXPECT_EQ(link.GetSendInterval(), initial / 2);
    EXPECT_EQ(link.GetLastRateIncreaseTime(), t + 300);
    // A second sample within the same round trip changes nothing.
    EXPECT_TRUE(deliver(link, acknowledgementEchoing(0, std::uint32_t(t / 1000)), t + 400));
    EXPECT_EQ(link.GetSendInterval(), initial / 2);

    // While the rate doubles, one round trip far above the average pauses
    // it; a second one in a row is congestion: +4 %.
    t += 500000;
    busy.update(t);
    EXPECT_TRUE(busy.acknowledgeAll(t + 5000));
    EXPECT_EQ(link.LastRoundTrip(), 5000u);
    EXPECT_EQ(link.GetSendInterval(), initial / 2);
    EXPECT_EQ(link.GetLastRateReductionTime(), 0u);
    t += 500000;
    busy.update(t);
    EXPECT_TRUE(busy.acknowledgeAll(t + 5000));
    EXPECT_EQ(link.GetSendInterval(), initial / 2 + (initial / 2 * 4 + 99) / 100);
    EXPECT_EQ(link.GetLastRateReductionTime(), t + 5000);
    // After congestion the rate rises 2 % per round trip.
    const std::uint64_t congested = link.GetSendInterval();
    t += 1000000;
    busy.update(t);
    EXPECT_TRUE(busy.acknowledgeAll(t + 300));
    EXPECT_EQ(link.GetSendInterval(), congested - (congested * 2 + 99) / 100);
}

// While the rate doubles, the bytes acknowledged since the last step show a
// rate the peer takes; the interval goes straight there when that is faster
// than halving, never below its floor.
TEST(DatagramLink, AcknowledgedBytesSetTheRateWhileItDoubles) {
    struct Case {
        std::uint64_t after;  // µs from the burst to its acknowledgement
    };
    for (const Case& c : {Case{1400}, Case{100}, Case{200000}}) {
        std::uint64_t t = 9000001;
        BusyLink busy(t - 1);
        busy.update(t);
        const std::uint64_t bytes = std::uint64_t(busy.sent()) * 64;
        ASSERT_TRUE(busy.acknowledgeAll(t + c.after));
        const std::uint64_t shown = std::max(DatagramLink::probingIntervalFloor, c.after * 1400 / bytes);
        EXPECT_EQ(busy.link.GetSendInterval(), std::min(DatagramLink::initialSendInterval / 2, shown)) << c.after;
    }
}

// A message sent more than once cannot tell which sending its
// acknowledgement answers; the echoed stamp times that round trip.
TEST(DatagramLink, AcknowledgementOfAResentMessageTakesTheRoundTripFromTheStamp) {
    std::uint64_t t = 9000001;
    BusyLink busy(t - 1);
    busy.update(t);
    t += 3 * (DatagramLink::initialSendInterval + 100000) + 1;
    busy.update(t);
    ASSERT_GT(busy.link.GetStatistics().messagesResent, 0u);
    EXPECT_TRUE(deliver(busy.link, acknowledgementEchoing(0, std::uint32_t(t / 1000 - 2)), t + 10));
    EXPECT_EQ(busy.link.LastRoundTrip(), 2000u + (t + 10) % 1000);
}

// Once round trips are measured, a message waits four of them (10 ms at
// least, 100 ms at most) beyond the send interval, three times, before it
// is sent again.
TEST(DatagramLink, ResendsComeSoonerOnceRoundTripsAreMeasured) {
    std::uint64_t t = 9000001;
    BusyLink busy(t - 1);
    busy.update(t);
    ASSERT_TRUE(busy.acknowledgeAll(t + 300));  // average round trip: 300 µs
    const std::uint64_t interval = busy.link.GetSendInterval();
    const std::uint64_t sentAt = t + 1000;
    busy.update(sentAt);
    ASSERT_GT(busy.sent(), busy.acknowledged);
    const std::uint64_t resendAt = sentAt + 3 * (interval + 10000);
    busy.update(resendAt);
    EXPECT_EQ(busy.link.GetStatistics().messagesResent, 0u);
    busy.update(resendAt + 1);
    EXPECT_GT(busy.link.GetStatistics().messagesResent, 0u);
}

// New reliable messages wait while a window of message bytes is
// unacknowledged, so that a fast sender cannot overflow its receiver's
// socket buffer; an acknowledgement makes room again.
TEST(DatagramLink, NewReliableDataWaitsWhileAWindowIsUnacknowledged) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    std::uint64_t t = 1000000;
    link.Update(win::INVALID_SOCKET, addressB, mtu, t, 0, noPlugins);
    for (int i = 0; i < 1000; ++i)
        send(link, payload(1000, std::uint32_t(i)), Reliable, 0, t);
    const auto sent = [&] { return link.GetStatistics().messagesSent[HighPriority]; };
    for (int k = 0; k < 5; ++k)
        link.Update(win::INVALID_SOCKET, addressB, mtu, t += 50000, 0, noPlugins);
    const std::uint32_t window = std::uint32_t((DatagramLink::maximumBytesInFlight + 999) / 1000);
    EXPECT_EQ(sent(), window);
    EXPECT_TRUE(deliver(link, acknowledgementOf(0, 99, std::uint32_t(t / 1000)), t + 1));
    for (int k = 0; k < 3; ++k)  // before the first resends are due
        link.Update(win::INVALID_SOCKET, addressB, mtu, t += 50000, 0, noPlugins);
    EXPECT_EQ(sent(), window + 100);
    EXPECT_EQ(link.GetStatistics().messagesResent, 0u);
    // Waiting messages are still sent again.
    link.Update(win::INVALID_SOCKET, addressB, mtu, t += 1000000, 0, noPlugins);
    EXPECT_GT(link.GetStatistics().messagesResent, 0u);
    EXPECT_EQ(sent(), window + 100);
}

// Past its burst credit a link sends one datagram per send interval. Once
// the peer has acknowledged every datagram it sent, a new message leaves at
// once whatever is left of the interval, and the pacing counts from then;
// an unacknowledged datagram, or a newest datagram with no reliable message
// (nothing tells that it arrived), keeps the message waiting its turn.
TEST(DatagramLink, AMessageAfterEverythingWasAcknowledgedLeavesAtOnce) {
    struct Case {
        const char* name;
        SendReliability newest;  // the last message of the burst
        bool acknowledged;       // the peer acknowledged it
        bool atOnce;
    };
    for (const Case& c :
         {Case{"all acknowledged", Reliable, true, true}, Case{"newest unacknowledged", Reliable, false, false},
          Case{"newest unreliable", Unreliable, false, false}}) {
        DatagramLink link;
        Capture capture;
        link.SetDatagramSink(&capture);
        const std::uint64_t t = 9000000;
        const auto update = [&](std::uint64_t at) {
            link.Update(win::INVALID_SOCKET, addressB, mtu, at, 0, noPlugins);
        };
        // A datagram per message: the burst credit takes the 100 unreliable
        // ones; the newest goes 200 µs later and puts the next due time an
        // interval on.
        for (int i = 0; i < 100; ++i)
            send(link, payload(1400, std::uint32_t(i)), Unreliable, 0, t);
        send(link, payload(64, 100), c.newest, 0, t);
        update(t);
        ASSERT_EQ(capture.datagrams.size(), 100u) << c.name;
        update(t + 200);
        ASSERT_EQ(capture.datagrams.size(), 101u) << c.name;
        if (c.acknowledged)
            ASSERT_TRUE(deliver(link, acknowledgementEchoing(100, std::uint32_t(t / 1000)), t + 300));
        send(link, payload(64, 500), Reliable, 0, t + 400);
        update(t + 400);
        EXPECT_EQ(capture.datagrams.size(), c.atOnce ? 102u : 101u) << c.name;
        if (c.atOnce) {
            // The message just sent is unacknowledged: the next one waits
            // an interval from now.
            const std::uint64_t interval = link.GetSendInterval();
            ASSERT_GT(interval, 1u);
            send(link, payload(64, 501), Reliable, 0, t + 401);
            update(t + 400 + interval - 1);
            EXPECT_EQ(capture.datagrams.size(), 102u) << c.name;
            update(t + 400 + interval);
            EXPECT_EQ(capture.datagrams.size(), 103u) << c.name;
        } else {
            update(t + 400 + 2 * DatagramLink::initialSendInterval);
            EXPECT_EQ(capture.datagrams.size(), 102u) << c.name;
        }
    }
}

// A link that has only acknowledged what its peer sent (many passes close
// together, each with an acknowledgement) answers at once: acknowledgements
// take none of the send credit its own next message needs.
TEST(DatagramLink, AnAnswerAfterManyAcknowledgementsLeavesAtOnce) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    std::uint64_t t = 9000000;
    for (std::uint32_t i = 0; i < 150; ++i, t += 10) {
        Block b;
        b.number = i;
        ASSERT_TRUE(deliver(link, datagram({b}), t));
        link.Update(win::INVALID_SOCKET, addressB, mtu, t, 0, noPlugins);
        ASSERT_EQ(capture.datagrams.size(), i + 1) << "each pass acknowledges";
    }
    EXPECT_EQ(drain(link).size(), 150u);
    send(link, payload(21, 7), ReliableOrdered, 0, t);
    link.Update(win::INVALID_SOCKET, addressB, mtu, t, 0, noPlugins);
    ASSERT_EQ(capture.datagrams.size(), 151u);
    EXPECT_GT(capture.datagrams.back().size(), 21u) << "the answer went out";
}

// When the link next has something to send of its own, if no datagram
// arrives before: nothing at all, at once, or at its resend or a delayed
// datagram's time.
TEST(DatagramLink, NextUpdateTimeSaysWhenTheLinkHasSomethingToSend) {
    DatagramLink link;
    Capture capture;
    link.SetDatagramSink(&capture);
    const auto update = [&](std::uint64_t at) { link.Update(win::INVALID_SOCKET, addressB, mtu, at, 0, noPlugins); };
    std::uint64_t t = 9000000;
    EXPECT_EQ(link.NextUpdateTime(), UINT64_MAX) << "a fresh link";
    ASSERT_TRUE(send(link, payload(64, 1), Reliable, 0, t));
    EXPECT_EQ(link.NextUpdateTime(), 0u) << "a message on an idle link";
    update(t);
    ASSERT_EQ(capture.datagrams.size(), 1u);
    const std::uint64_t resend = link.NextUpdateTime();
    EXPECT_GT(resend, t + 30000) << "its resend";
    EXPECT_LT(resend, t + DatagramLink::defaultTimeoutMs * 1000);
    update(resend - 1);
    EXPECT_EQ(capture.datagrams.size(), 1u);
    update(resend);
    EXPECT_EQ(capture.datagrams.size(), 2u) << "resent when due";
    t = resend;
    ASSERT_TRUE(deliver(link, acknowledgementEchoing(0, std::uint32_t(t / 1000)), t + 1));
    EXPECT_EQ(link.NextUpdateTime(), UINT64_MAX) << "everything acknowledged";
    Block b;
    ASSERT_TRUE(deliver(link, datagram({b}), t + 2));
    EXPECT_EQ(link.NextUpdateTime(), 0u) << "an acknowledgement owed";
    update(t + 2);
    EXPECT_EQ(link.NextUpdateTime(), UINT64_MAX);
    link.SimulateNetwork(0, 5, 0, 0);
    ASSERT_TRUE(send(link, payload(64, 2), Unreliable, 0, t + 3));
    update(t + 3);
    EXPECT_EQ(link.NextUpdateTime(), t + 3 + 5000 + 1) << "a delayed datagram";
}

namespace {

// One end of a link over a real UDP socket on 127.0.0.1.
struct SocketEnd : DatagramHandler {
    win::SOCKET socket = UdpSockets::CreateBoundSocket(0, "127.0.0.1");
    DatagramLink link;
    PeerAddress peer;
    ~SocketEnd() override { win::closesocket(socket); }
    void HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t address, std::uint16_t port,
                        std::uint32_t) override {
        link.HandleDatagram(data, length, PeerAddress(address, port), noPlugins, ClockUs());
    }
    void pump() {
        int error = 0;
        while (UdpSockets::ReceiveOne(socket, *this, &error, 0) == 1) {
        }
        link.Update(socket, peer, mtu, ClockUs(), 0, noPlugins);
        win::selectReadable(socket, 1000);
    }
};

}  // namespace

TEST(DatagramLink, ExchangesMessagesOverLoopbackSockets) {
    SocketEnd a, b;
    ASSERT_NE(a.socket, win::INVALID_SOCKET);
    ASSERT_NE(b.socket, win::INVALID_SOCKET);
    const std::uint32_t loopback = win::inet_addr("127.0.0.1");
    a.peer = PeerAddress(loopback, UdpSockets::GetBoundPort(b.socket));
    b.peer = PeerAddress(loopback, UdpSockets::GetBoundPort(a.socket));
    a.pump();
    b.pump();
    std::vector<Bytes> sent;
    for (std::uint32_t i = 0; i < 20; ++i) {
        sent.push_back(payload(5 + i * 9, i));
        ASSERT_TRUE(send(a.link, sent.back(), ReliableOrdered, 0, ClockUs()));
    }
    std::vector<Bytes> got;
    const auto start = std::chrono::steady_clock::now();
    while (got.size() < sent.size() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        a.pump();
        b.pump();
        for (Bytes& m : drain(b.link))
            got.push_back(m);
    }
    EXPECT_EQ(got, sent);
    while (a.link.HasPendingOutput() && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        b.pump();
        a.pump();
    }
    EXPECT_FALSE(a.link.HasPendingOutput()) << "every message acknowledged";
}
