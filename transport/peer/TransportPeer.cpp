// The peer's life (construction, start-up, shutdown), its settings and the
// owner's queries of the remote-system table, plug-ins, statistics and
// compression. The handshake, the update loop, unconnected messages, sending
// and receiving and remote procedure calls live in files of their own.
#include "transport/peer/TransportPeer.h"

#include "transport/compression/HuffmanTree.h"
#include "transport/compression/TextCompressor.h"
#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"
#include "transport/peer/RsaKey.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PluginInterface.h"
#include "platform/crash/ThreadSignalStack.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace VNT {

// ================================================================ life

void TransportPeer::sleepFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Paired with the Release that ends the destructor.
TransportPeer::TransportPeer() { TextCompressor::Acquire(); }

// Shutdown joins the update thread before the members go: the thread's function holds this, and
// destroying a std::thread that is still joinable ends the program. With a block time of 0 it does
// not wait for connections to close.
TransportPeer::~TransportPeer() {
    ClearBans();
    Shutdown(0, 0);
    TextCompressor::Release();
}

// Opens the sockets, builds the slot table if there is none, resets the counters, starts the
// update thread and then tells the plug-ins. It returns false without touching anything when the
// peer is active, no binding is given or the connection count is 0.
bool TransportPeer::Startup(std::uint16_t maximumConnections, int sleepMs, const SocketBinding* bindings,
                            unsigned bindingCount) {
    if (IsActive() || !bindings || bindingCount == 0 || maximumConnections == 0)
        return false;
    if (updateThread.joinable() && !updateThreadRunning)
        updateThread.join();  // a thread that left its loop after a socket failure

    // Sockets can still be open when an earlier Shutdown ran on the update thread, since it
    // returns before closing them. They go first so that their ports can be bound again.
    for (win::SOCKET s : sockets)
        win::closesocket(s);
    sockets.clear();
    for (unsigned i = 0; i < bindingCount; ++i) {
        const win::SOCKET s = UdpSockets::CreateBoundSocket(bindings[i].port, bindings[i].hostAddress);
        if (s == win::INVALID_SOCKET) {
            // All bindings must succeed: one failure closes the sockets already opened by this
            // call.
            for (win::SOCKET open : sockets)
                win::closesocket(open);
            sockets.clear();
            return false;
        }
        sockets.push_back(s);
    }

    // Shutdown sets maximumPeers to 0 when it clears the table. A table that was not cleared is
    // kept at its old size, whatever maximumConnections says.
    if (maximumPeers == 0) {
        // The incoming limit is only ever lowered here: a limit of 50 with 32 connections becomes
        // 32, while a limit of 10 stays.
        if (maximumIncoming > maximumConnections)
            maximumIncoming = maximumConnections;
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        maximumPeers = maximumConnections;
        slots.reset(new RemoteSlot[maximumConnections]);
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            slots[i].active = false;
            slots[i].address = UnassignedAddress;
            slots[i].mode = Idle;
            // Simulation settings made before the start reach the new links here.
            slots[i].link.SimulateNetwork(simulatedMaximumBps, simulatedExtraPing, simulatedPingVariance,
                                          simulatedLoss);
        }
        lookup.clear();
        totalHeldBytes = 0;
    }

    if (stopFlag) {
        std::memset(frequencyTable, 0, sizeof frequencyTable);
        rawBytesSent = compressedBytesSent = compressedBytesReceived = decompressedBytesReceived = 0;
        // A requested sleep of 0 or less becomes 1 ms.
        threadSleepMs = std::max(sleepMs, 1);
        // Commands left in the queue from before this start are discarded, not carried out.
        PendingCommand stale;
        while (commands.Pop(stale)) {
        }
        std::memset(localAddressTable, 0, sizeof localAddressTable);
        UdpSockets::GetLocalAddresses(localAddressTable);
        {
            std::lock_guard<std::recursive_mutex> hold(tableLock);
            // The port is read back from the socket because binding to port 0 lets the system
            // choose one.
            ownAddress.port = UdpSockets::GetBoundPort(sockets[0]);
            // Without a host address in the first binding, the first entry of the local address
            // table stands for this peer.
            if (bindings[0].hostAddress[0] != '\0')
                ownAddress.binaryAddress = win::inet_addr(bindings[0].hostAddress);
            else
                ownAddress.binaryAddress = win::inet_addr(localAddressTable[0]);
        }
        // The peer counts as active from here on, before the thread exists. If the thread cannot
        // be created, Shutdown sets the flag again and releases the sockets and the table.
        stopFlag = false;
        if (!updateThreadRunning) {
            // Assigning to a std::thread that is still joinable ends the program, so a finished
            // thread is joined first.
            if (updateThread.joinable())
                updateThread.join();
            try {
                updateThread = std::thread([this] {
                    // Declared ahead of the main function so that it lasts for the thread's whole
                    // run.
                    const crash::ThreadSignalStack signalStack;
                    updateThreadMain();
                });
            } catch (const std::system_error&) {
                Shutdown(0, 0);
                return false;
            }
            // Polls every 10 ms until the thread reports itself running, so a successful start
            // does not return before that.
            while (!updateThreadRunning)
                sleepFor(10);
        }
    }

    // Plug-ins are called on the caller's thread, at a time when the update thread is already
    // running.
    forEachPlugin([this](PluginInterface* p) { p->OnStartup(this); });
    return true;
}

// Works in two parts: an optional wait in which active connections are dropped while the update
// thread still runs, then the stop and the release of everything Startup made. Calling it on a
// peer that is already stopped is allowed, and the destructor does so after an earlier Shutdown.
void TransportPeer::Shutdown(std::uint32_t blockDurationMs, std::uint8_t orderingChannel) {
    if (blockDurationMs > 0 && slots && !stopFlag) {
        std::vector<PeerAddress> active;
        {
            // The addresses are copied so that the lock is free during the drops and the wait
            // below.
            std::lock_guard<std::recursive_mutex> hold(tableLock);
            for (std::uint16_t i = 0; i < maximumPeers; ++i)
                if (slots[i].active)
                    active.push_back(slots[i].address);
        }
        for (PeerAddress a : active)
            dropConnection(a, true, false, orderingChannel);
        const std::uint32_t start = ClockMs();
        // Ends early when no slot is active or the update thread has stopped. With a block time of
        // 300 ms the slots are looked at about 20 times at most.
        while (ClockMs() - start < blockDurationMs && updateThreadRunning) {
            if (CountActiveSlots() == 0)
                break;
            sleepFor(15);
        }
    }

    // Plug-ins hear of the shutdown while the sockets and slots still exist.
    forEachPlugin([this](PluginInterface* p) { p->OnShutdown(this); });

    // The update thread cannot be waited for on itself.
    const bool onUpdateThread = updateThread.joinable() && updateThread.get_id() == std::this_thread::get_id();
    stopFlag = true;
    // On the update thread only the stop flag is set. The sockets, slots and queues stay until
    // Shutdown is called from another thread, or until Startup replaces what it needs to.
    if (onUpdateThread)
        return;
    // Everything below relies on this join: afterwards the update thread can no longer use the
    // sockets, slots or queues being released.
    if (updateThread.joinable())
        updateThread.join();
    updateThreadRunning = false;

    {
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            slots[i].active = false;
            slots[i].link.Reset(false);
        }
        lookup.clear();
        // A size of 0 makes the next Startup build a new table.
        maximumPeers = 0;
        totalHeldBytes = 0;
        endpointBans.clear();
    }
    // Packets the owner has not fetched are freed here, both those in the incoming queue and those
    // held back.
    freeHeldAndIncoming();
    waitingForReply = false;
    for (win::SOCKET s : sockets)
        win::closesocket(s);
    sockets.clear();
    PendingCommand command;
    while (commands.Pop(command)) {
    }
    std::unique_ptr<PendingConnect> connect;
    // Each entry is owned by the unique_ptr, so the next Pop, or the end of this function, frees
    // it.
    while (pendingConnectQueue.Pop(connect)) {
    }
    pendingConnects.clear();
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // Queries test slots for null under the same lock, so they find either the whole table or
    // none.
    slots.reset();
}

// Follows the stop flag, not the thread, so it turns false as soon as Shutdown sets the flag,
// before the join.
bool TransportPeer::IsActive() const { return !stopFlag; }

void TransportPeer::freeHeldAndIncoming() {
    Packet* p = nullptr;
    while (incoming.Pop(p))
        freePacket(p);
    for (Packet* h : held)
        freePacket(h);
    held.clear();
}

// ================================================================ queries

void TransportPeer::SetIncomingLimit(std::uint16_t limit) { maximumIncoming = limit; }
std::uint16_t TransportPeer::GetIncomingLimit() const { return maximumIncoming; }
void TransportPeer::SetConnectionsPerAddressLimit(std::uint16_t limit) { maximumPerAddress = limit; }
std::uint16_t TransportPeer::GetConnectionsPerAddressLimit() const { return maximumPerAddress; }

// Counts active slots in whatever mode they are, so the number can be higher than that of
// ListConnections, which takes only those in mode Connected.
std::uint16_t TransportPeer::CountActiveSlots() const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    std::uint16_t n = 0;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        if (slots[i].active)
            ++n;
    return n;
}

std::uint16_t TransportPeer::GetSlotCount() const { return maximumPeers; }

// count is read as the room in addresses and written as the number of connections found, which may
// be larger. With 5 connections and room for 3, three addresses are written and count becomes 5,
// so the caller must not read past its own room. Null addresses just counts.
bool TransportPeer::ListConnections(PeerAddress* addresses, std::uint16_t* count) const {
    if (!count)
        return false;
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (!slots || stopFlag) {
        *count = 0;
        return false;
    }
    std::uint16_t found = 0;
    const std::uint16_t room = *count;
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        if (!slots[i].active || slots[i].mode != Connected)
            continue;
        if (addresses && found < room)
            addresses[found] = slots[i].address;
        ++found;
    }
    *count = found;
    return true;
}

bool TransportPeer::IsConnected(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    return findSlotOwner(address, true) != nullptr;
}

int TransportPeer::GetIndexOf(PeerAddress address) const {
    if (address == UnassignedAddress)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, true);
    // The slot's distance from the start of the array is its index, the same number GetAddressAt
    // takes.
    return s ? int(s - slots.get()) : -1;
}

PeerAddress TransportPeer::GetAddressAt(int index) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // Indexes from 0 to GetSlotCount() - 1 can be tried in turn; one that is out of range or not
    // in mode Connected gives UnassignedAddress.
    if (!slots || index < 0 || index >= maximumPeers || slots[index].mode != Connected)
        return UnassignedAddress;
    return slots[index].address;
}

void TransportPeer::SetHeldBytesLimit(std::uint64_t bytes) { heldBytesLimit = bytes; }

TransportPeer::ConnectMode TransportPeer::GetConnectMode(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, true);
    // An unknown address also gives Idle, so the answer does not tell the two cases apart.
    return s ? s->mode : Idle;
}

int TransportPeer::GetAveragePing(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, false);
    // -1 stands both for an unknown address and for a connection without ping samples.
    return s ? s->pings.Average() : -1;
}

int TransportPeer::GetLastPing(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, false);
    if (!s)
        return -1;
    // The integer division drops the fraction: 45900 gives 45.
    return int(s->link.LastRoundTrip() / 1000);
}

int TransportPeer::GetLowestPing(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, false);
    // A known connection without a sample gives 65535, the history's noSample value, and not -1.
    return s ? int(s->pings.Lowest()) : -1;
}

void TransportPeer::SetKeepalivePing(bool on) { keepalivePing = on; }
void TransportPeer::AllowReplyFromOtherAddress(bool allow) { acceptReplyFromOtherAddress = allow; }

PeerAddress TransportPeer::GetLocalAddress(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // UnassignedAddress asks for the peer's own address as set by Startup; another address asks
    // for the local end of the socket its slot uses.
    if (address == UnassignedAddress)
        return ownAddress;
    const RemoteSlot* s = findSlotOwner(address, true);
    // The index is checked because Shutdown empties the socket list before it frees the slots.
    if (!s || s->socketIndex >= sockets.size())
        return UnassignedAddress;
    PeerAddress local(0, 0);
    win::getsockname(sockets[s->socketIndex], &local.binaryAddress, &local.port);
    return local;
}

PeerAddress TransportPeer::GetPublicAddress(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* lastInactive = nullptr;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i) {
        const RemoteSlot& s = slots[i];
        // UnassignedAddress matches every slot. The first active match answers at once; failing
        // that, the last inactive match gives the address still stored in its slot.
        if (address != UnassignedAddress && s.address != address)
            continue;
        if (s.active)
            return s.ownExternalAddress;
        lastInactive = &s;
    }
    return lastInactive ? lastInactive->ownExternalAddress : UnassignedAddress;
}

void TransportPeer::SetConnectionTimeout(std::uint32_t milliseconds, PeerAddress address) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // The lookup is const and returns a const slot, hence the cast; the lock is held throughout.
    // An unknown address changes nothing.
    if (RemoteSlot* s = const_cast<RemoteSlot*>(findSlotOwner(address, true)))
        s->link.SetTimeout(milliseconds);
}

bool TransportPeer::SetMtu(int size) {
    if (IsActive())
        return false;
    // Sizes are held between 512 and 1492: 100 becomes 512 and 1500 becomes 1492.
    mtuDefault = std::max(512, std::min(size, 1492));
    return true;
}

int TransportPeer::GetMtu(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (address != UnassignedAddress)
        if (const RemoteSlot* s = findSlotOwner(address, true))
            return s->mtu;
    // An address without a slot gets the default, as UnassignedAddress does.
    return mtuDefault;
}

unsigned TransportPeer::CountLocalAddresses() {
    // A table of its own leaves intact the text that GetLocalAddressText has handed out.
    char table[10][16] = {};
    UdpSockets::GetLocalAddresses(table);
    unsigned n = 0;
    for (auto& entry : table)
        if (entry[0] != '\0')
            ++n;
    return n;
}

const char* TransportPeer::GetLocalAddressText(unsigned index) {
    std::memset(localAddressTable, 0, sizeof localAddressTable);
    UdpSockets::GetLocalAddresses(localAddressTable);
    // The pointer leads into a member that the next call rewrites, so the caller must copy text it
    // wants to keep. An index above 9 gives the last entry.
    return localAddressTable[std::min(index, 9u)];
}

void TransportPeer::SetSplitProgressInterval(int interval) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    splitProgressInterval = interval;
    // Links in the table get the new interval at once, with a negative value passed on as 0,
    // though the member keeps the value as given.
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        slots[i].link.SetSplitProgressInterval(std::uint32_t(std::max(interval, 0)));
}

void TransportPeer::SetUnreliableLifetime(std::uint32_t milliseconds) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    unreliableLifetimeMs = milliseconds;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        slots[i].link.SetUnreliableLifetime(milliseconds);
}

// ================================================================ plug-ins, router, simulator

void TransportPeer::AttachPlugin(PluginInterface* plugin) {
    {
        // The update thread walks the list during its pass, under this lock.
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        // Null is ignored, and so is a plug-in already in the list, which gets no second OnAttach.
        if (!plugin || std::find(plugins.begin(), plugins.end(), plugin) != plugins.end())
            return;
        plugins.push_back(plugin);
    }
    // Called without the lock and after the plug-in has entered the list, so the update thread may
    // reach it before OnAttach has finished.
    plugin->OnAttach(this);
}

void TransportPeer::DetachPlugin(PluginInterface* plugin) {
    if (!plugin)
        return;
    {
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        if (std::find(plugins.begin(), plugins.end(), plugin) == plugins.end())
            return;
    }
    // Called without the lock while the plug-in is still listed. The list may change meanwhile, so
    // the position is searched for again below.
    plugin->OnDetach(this);
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    auto at = std::find(plugins.begin(), plugins.end(), plugin);
    if (at != plugins.end()) {
        *at = plugins.back();
        // The last plug-in has taken the free place, so the order can change: A, B, C without A
        // becomes C, B.
        plugins.pop_back();
    }
}

void TransportPeer::SetRouter(PeerRouter* r) { router = r; }
void TransportPeer::RemoveRouter(PeerRouter* r) {
    // Removing a router that is no longer the current one leaves its successor in place.
    if (router == r)
        router = nullptr;
}

void TransportPeer::SimulateNetwork(double maximumSendBps, std::uint16_t minimumExtraPingMs,
                                    std::uint16_t extraPingVariance, double lossFraction) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // The values are kept as well as passed on, since Startup applies them to the slots it creates
    // later.
    simulatedMaximumBps = maximumSendBps;
    simulatedExtraPing = minimumExtraPingMs;
    simulatedPingVariance = extraPingVariance;
    simulatedLoss = lossFraction;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        slots[i].link.SimulateNetwork(maximumSendBps, minimumExtraPingMs, extraPingVariance, lossFraction);
}

void TransportPeer::SetSendRateLimit(std::uint32_t bitsPerSecond) { bandwidthLimit = bitsPerSecond; }

bool TransportPeer::IsNetworkSimulated() const {
    return simulatedMaximumBps > 0 || simulatedExtraPing != 0 || simulatedPingVariance != 0 || simulatedLoss > 0;
}

// The result points to one snapshot shared by all calls, so the next call for any address may
// overwrite it. UnassignedAddress asks for the sum over all active connections.
const PeerStatistics* TransportPeer::GetStatistics(PeerAddress address) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (address == UnassignedAddress) {
        if (!slots)
            return &statisticsSnapshot;
        bool first = true;
        PeerStatistics sum;
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            if (!slots[i].active)
                continue;
            const PeerStatistics s = slots[i].link.GetStatistics();
            if (first) {
                sum = s;
                first = false;
                continue;
            }
            // Every counter word is summed; the rate, start time and
            // bandwidth flag stay those of the first active connection.
            for (int p = 0; p < 4; ++p) {
                sum.messagesWaiting[p] += s.messagesWaiting[p];
                sum.messagesSent[p] += s.messagesSent[p];
                sum.dataBitsSent[p] += s.dataBitsSent[p];
                sum.totalBitsSentPerPriority[p] += s.totalBitsSentPerPriority[p];
            }
            sum.acknowledgementsOwed += s.acknowledgementsOwed;
            sum.acknowledgementRangesPending += s.acknowledgementRangesPending;
            sum.acknowledgementBitsSent += s.acknowledgementBitsSent;
            sum.messagesResent += s.messagesResent;
            sum.messagesResentAgain += s.messagesResentAgain;
            sum.dataBitsResent += s.dataBitsResent;
            sum.totalBitsResent += s.totalBitsResent;
            sum.messagesAwaitingAcknowledgement += s.messagesAwaitingAcknowledgement;
            sum.unsplitMessagesSent += s.unsplitMessagesSent;
            sum.splitMessagesSent += s.splitMessagesSent;
            sum.splitFragmentsMade += s.splitFragmentsMade;
            sum.datagramsSent += s.datagramsSent;
            sum.encryptionBitsAdded += s.encryptionBitsAdded;
            sum.totalBitsSent += s.totalBitsSent;
            sum.sequencedDroppedAsOld += s.sequencedDroppedAsOld;
            sum.sequencedDelivered += s.sequencedDelivered;
            sum.orderedHeldBack += s.orderedHeldBack;
            sum.orderedDeliveredInOrder += s.orderedDeliveredInOrder;
            sum.datagramsReceived += s.datagramsReceived;
            sum.undecryptableDatagrams += s.undecryptableDatagrams;
            sum.bitsReceived += s.bitsReceived;
            sum.undecryptableBits += s.undecryptableBits;
            sum.duplicateAcknowledgements += s.duplicateAcknowledgements;
            sum.messagesReceived += s.messagesReceived;
            sum.duplicateMessagesReceived += s.duplicateMessagesReceived;
            sum.splitFragmentsWaiting += s.splitFragmentsWaiting;
            sum.outputQueueMessages += s.outputQueueMessages;
        }
        // Without an active connection the snapshot keeps its earlier contents, and those are
        // returned.
        if (!first)
            statisticsSnapshot = sum;
        return &statisticsSnapshot;
    }
    // For a single address the answer is null when the peer is stopped or the address has no slot.
    if (!slots || stopFlag)
        return nullptr;
    RemoteSlot* s = const_cast<RemoteSlot*>(findSlotOwner(address, true));
    if (!s)
        return nullptr;
    statisticsSnapshot = s->link.GetStatistics();
    return &statisticsSnapshot;
}

// ================================================================ compression

void TransportPeer::SetByteCounting(bool on) { byteCounting = on; }

bool TransportPeer::GetByteCounts(std::uint32_t (&counters)[256]) const {
    // The counts are readable only while the peer is stopped and counting is on. The next Startup
    // clears them, so they must be fetched before it.
    if (IsActive() || !byteCounting)
        return false;
    std::memcpy(counters, frequencyTable, sizeof frequencyTable);
    return true;
}

bool TransportPeer::BuildCompressionTree(const std::uint32_t (&counters)[256], bool inputLayer) {
    if (IsActive())
        return false;
    // The tree is complete before it replaces the old one, which the assignment frees.
    auto tree = std::make_unique<HuffmanTree>();
    tree->BuildFromFrequencies(counters);
    (inputLayer ? inputTree : outputTree) = std::move(tree);
    return true;
}

bool TransportPeer::DropCompressionTree(bool inputLayer) {
    if (IsActive())
        return false;
    (inputLayer ? inputTree : outputTree).reset();
    return true;
}

float TransportPeer::GetSendCompressionRatio() const {
    // Compressed over raw bytes: 250 sent for 1000 raw gives 0.25. It is 0 when nothing was
    // counted, which also avoids dividing by 0.
    return rawBytesSent == 0 ? 0.0f : float(compressedBytesSent) / float(rawBytesSent);
}

float TransportPeer::GetReceiveExpansionRatio() const {
    // The reverse of the sending ratio: 250 bytes received that unpack to 1000 give 4.
    return compressedBytesReceived == 0 ? 0.0f : float(decompressedBytesReceived) / float(compressedBytesReceived);
}

}  // namespace VNT
