/*
 * Keeps the instance tree of this process in step with one remote process. Local events become
 * items in the queue; update sends them through sendData when the transport has room, next to
 * physics. OnReceive takes the peer's messages apart and readItems applies them to the tree. The
 * records map holds what is listened to, and the pending sets tell writeItem which queued items
 * still count. Each write method has a read method that must take the same fields in the same
 * order, and the peer's dictionaries must be read before its data.
 */
#include "network/replication/Replicator.h"

#include "network/physics/DirectPhysicsReceiver.h"
#include "network/physics/InterpolatingPhysicsReceiver.h"
#include "network/replication/Marker.h"
#include "network/NetworkSettings.h"
#include "network/physics/PhysicsSender.h"
#include "network/replication/ReplicatorStatsItem.h"
#include "network/physics/RoundRobinPhysicsSender.h"
#include "network/replication/SharedStringDictionary.h"
#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/Packet.h"

#include "core/profiling/Profiler.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/Service.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "core/xml/XmlElement.h"
#include "network/players/Players.h"
#include "world/interfaces/IPlayers.h"
#include "world/parts/ModelInstance.h"

#include "V3D/System.h"

#include <algorithm>
#include <stdexcept>

namespace VNT {
namespace Network {

const char sNetworkReplicator[] = "NetworkReplicator";

using Reflection::ClassDescriptor;
using Reflection::EnumPropertyDescriptor;
using Reflection::PropertyDescriptor;
using Reflection::RefPropertyDescriptor;
using Reflection::TypedPropertyDescriptor;

namespace {

NetworkSettings& settings() { return *NetworkSettings::singleton(); }

// Texts left out are empty; all five go along and the format uses as many as it names.
void print(MessageType type, const char* format, const std::string& a = std::string(),
           const std::string& b = std::string(), const std::string& c = std::string(),
           const std::string& d = std::string(), const std::string& e = std::string()) {
    StandardOut::singleton()->print(type, format, a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str());
}

std::string idText(const Guid& id) { return id.toString(32); }

std::string idText(Instance* instance) { return instance ? idText(instance->getGuid()) : std::string("NULL"); }

// A part's "size" travels in the brick form; other vectors as floats.
bool isSizeProperty(const PropertyDescriptor& property) {
    // Equal names share one object, so comparing addresses is enough, and the static looks the
    // name up once.
    static const Name& size = Name::declare("size");
    return &property.getName() == &size;
}

const Name& nameOf(const char* text) { return Name::declare(text); }

// A value read from the wire, set when there is an instance to take it.
template <class T>
void setRead(const TypedPropertyDescriptor<T>& property, Instance* instance, const T& value) {
    // The value is an argument, so it has already been read from the stream when the instance is
    // tested; a null instance drops it without losing step.
    if (instance)
        property.setValue(instance, value);
}

}  // namespace

namespace {
// Filled by registerClass. OnReceive raises through it when a connection ends, so registration has
// to come first.
const Reflection::SignalDesc<Replicator, void(std::string, bool)>* eventDisconnection = nullptr;
}  // namespace

const Reflection::SignalDesc<Replicator, void(std::string, bool)>& Replicator::disconnectionSignal() {
    return Reflection::registeredSignal(eventDisconnection, "Disconnection");
}

void Replicator::registerClass() {
    using namespace Reflection;
    classDescriptor();
    eventDisconnection = &signal<Replicator, void(std::string, bool)>("Disconnection", {"peer", "lostConnection"});
    // The lambda widens the marker pointer to the described base that the declared signature
    // returns.
    function<Replicator, std::shared_ptr<Reflection::DescribedBase>()>(
        [](Replicator* r) { return std::shared_ptr<Reflection::DescribedBase>(r->sendMarker()); }, "SendMarker", {}, 1);
    function<Replicator, void()>(&Replicator::requestCharacter, "RequestCharacter", {}, 1);
    function<Replicator, void()>(&Replicator::closeConnection, "CloseConnection", {}, 1);
    function<Replicator, std::shared_ptr<Instance>()>([](Replicator* r) { return shared_from(r->remotePlayer()); },
                                                      "GetPlayer", {}, 1);
}

Replicator::Profilers::Profilers()
    : replication(new Profiling::CodeProfiler("Replication")),
      dataListening(new Profiling::CodeProfiler("Data Listening")),
      dataIn(new Profiling::CodeProfiler("Data In")),
      dataOut(new Profiling::CodeProfiler("Data Out")),
      physicsIn(new Profiling::CodeProfiler("Physics In")),
      physicsOut(new Profiling::CodeProfiler("Physics Out")),
      step(new Profiling::CodeProfiler("Step")),
      write(new Profiling::CodeProfiler("Write")),
      bitsReceived(new Profiling::CountProfiler("Bits Received")),
      bitsSent(new Profiling::CountProfiler("Bits Sent")),
      unsplitMessagesSent(new Profiling::CountProfiler("Unsplit Messages Sent")),
      splitMessagesSent(new Profiling::CountProfiler("Split Messages Sent")) {
    // The nesting follows the scopes opened at run time: update opens replication, then
    // physicsOut, then step; sendPhysics opens physicsOut, then write.
    for (Profiling::CodeProfiler* inner :
         {dataListening.get(), dataIn.get(), dataOut.get(), physicsIn.get(), physicsOut.get()})
        inner->setParent(replication.get());
    step->setParent(physicsOut.get());
    write->setParent(physicsOut.get());
}

Replicator::Profilers::~Profilers() = default;

// The send clock starts at the time of construction, so the first send waits one full interval.
Replicator::Replicator(PeerAddress remote, TransportPeerInterface* transport)
    : lastSendTime(V3D::System::getLocalTime()), profilers(new Profilers), transport(transport), remote(remote) {
    // The settings are read once, here: the choice of sender and receiver does not follow a later
    // change of the settings.
    if (settings().getPhysicsSend() == NetworkSettings::RoundRobin)
        physicsSender.reset(new RoundRobinPhysicsSender(this));
    else
        physicsSender.reset(new PhysicsSender(this));
    if (settings().getPhysicsReceive() == NetworkSettings::Direct)
        physicsReceiver.reset(new DirectPhysicsReceiver(this));
    else
        physicsReceiver.reset(new InterpolatingPhysicsReceiver(this));
    // Being attached is what brings packets to OnReceive. The matching detach is in the destructor
    // or in forgetTransport, whichever comes first.
    if (transport)
        transport->AttachPlugin(this);
    setName(remote.ToString(true));
}

Replicator::~Replicator() {
    // The item's profiling children show this replicator's profilers.
    if (statsItem)
        statsItem->setParent(nullptr);
    unregisterGuid();
    // Listeners must be gone before the object is, because the instances still hold its address
    // for their events.
    releaseAll();
    // Null when forgetTransport has already detached, so the plugin is detached once.
    if (transport)
        transport->DetachPlugin(this);
}

Instance* Replicator::remotePlayer() const {
    // The player given here is the one the Players service calls local. The cast of a null service
    // gives null, so this also works before a provider is set.
    auto* players = dynamic_cast<IPlayers*>(playersService);
    return players ? players->getLocalPlayer() : nullptr;
}

bool Replicator::createdByConnection(const Instance* instance) const {
    // The map is keyed by non-const pointers; the cast serves the lookup and nothing is changed
    // through it.
    auto it = records.find(const_cast<Instance*>(instance));
    return it != records.end() && it->second.createdByRemote;
}

bool Replicator::isReplicable(Instance* instance) const {
    static const Name& camera = nameOf("Camera");
    // The class name itself is compared, so a class derived from Camera would still be replicated.
    return &instance->getClassName() != &camera;
}

bool Replicator::isPlayerOwned(Instance* instance) const {
    static const Name& players = nameOf("Players");
    // The walk starts at the parent, so the Players service does not count as player-owned, but
    // whatever lies below it does.
    for (Instance* i = instance->getParent(); i; i = i->getParent())
        if (&i->getClassName() == &players)
            return true;
    // The local character matches as the instance itself; its parts do not match here. The first
    // global serves as the starting point for finding it, hence the test for an empty list.
    return !globals.empty() && IPlayers::findLocalCharacter(globals.front().get()) == instance;
}

// ---- the replicated tree

Instance* Replicator::lightingGlobal() const {
    static const Name& lighting = nameOf("Lighting");
    // Lighting is looked for at the front because onServiceProviderChanged adds it first. The
    // class test covers the case that it could not be added and another service took its place.
    return !globals.empty() && &globals.front()->getClassName() == &lighting ? globals.front().get() : nullptr;
}

void Replicator::createStatsItem(Stats::StatsService* stats) {
    // An item from an earlier provider is taken out first, so at most one item shows this
    // replicator. A null stats service therefore just removes it.
    if (statsItem) {
        statsItem->setParent(nullptr);
        statsItem.reset();
    }
    std::shared_ptr<Instance> network = stats ? stats->findFirstChild("Network") : nullptr;
    std::shared_ptr<Replicator> self = std::static_pointer_cast<Replicator>(shared_from(this));
    if (!network || !self)
        return;
    statsItem = ReplicatorStatsItem::create(self);
    statsItem->setName(getName());
    statsItem->setParent(network.get());
}

void Replicator::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    // Everything recorded under the old provider is let go before the new one is looked at.
    releaseAll();
    Instance* provider = dynamic_cast<Instance*>(newProvider);
    createStatsItem(newProvider ? newProvider->find<Stats::StatsService>() : nullptr);
    // Without a provider there is no tree to replicate, so the transport is given up as well and
    // update returns early from then on.
    if (!provider) {
        forgetTransport();
        return;
    }
    // An existing service is preferred; one is created where that is asked for. Workspace is not
    // created, and addGlobal skips the null that a missing one gives.
    auto service = [&](const char* name, bool create) -> Instance* {
        if (std::shared_ptr<Instance> existing = newProvider->findServiceByName(nameOf(name)))
            return existing.get();
        return create ? ServiceProvider::findOrCreateService(provider, nameOf(name)) : nullptr;
    };
    // The order of these calls is part of the protocol: writeGlobals sends the ids in this order,
    // without names, and readGlobals matches them by position. Lighting has to stay first for
    // lightingGlobal, and it is the one global whose property changes are listened to.
    addGlobal(service("Lighting", true), true);
    addGlobal(service("StarterPack", true), false);
    addGlobal(service("Workspace", false), false);
    addGlobal(service("JointsService", true), false);
    playersService = newProvider->create<Players>();
    addGlobal(playersService, false);
    addGlobal(service("Teams", true), false);
}

void Replicator::releaseAll() {
    // The copies hold shared pointers, so an instance stays alive while its neighbours are
    // unparented below.
    std::vector<Record> list;
    for (auto& entry : records)
        list.push_back(entry.second);
    // The map is ordered by address, which differs from run to run; sorting by the order of
    // recording makes the removal order repeatable.
    std::sort(list.begin(), list.end(), [](const Record& a, const Record& b) { return a.order < b.order; });
    records.clear();
    // All listeners are removed before the first instance is unparented; otherwise the removals
    // would come back as events and queue items for a connection that is being let go.
    for (Record& record : list) {
        record.instance->Notifier<Instance, ChildAdded>::removeListener(this);
        record.instance->Notifier<Instance, PropertyChanged>::removeListener(this);
    }
    for (Record& record : list)
        if (record.removeOnDisconnect)
            record.instance->setParent(nullptr);
    queue.clear();
    pendingNew.clear();
    pendingChanges.clear();
    pendingDelete.clear();
    globals.clear();
    playersService = nullptr;
}

void Replicator::addGlobal(Instance* instance, bool listenToChanges) {
    if (!instance)
        return;
    globals.push_back(shared_from(instance));
    listenTo(instance, listenToChanges);
    // Children that the listener's greeting has already queued have records, and replicateInstance
    // returns at once for them.
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            replicateInstance(child);
}

void Replicator::listenTo(Instance* instance, bool listenToChanges) {
    // A second call for a recorded instance switches property listening alone and keeps the
    // record's order and flags. readNewInstance relies on this: it calls with false while the
    // values are read and with true afterwards.
    auto it = records.find(instance);
    if (it == records.end()) {
        Record record;
        record.instance = shared_from(instance);
        record.order = nextRecordOrder++;
        record.listensToChanges = listenToChanges;
        // Entered before addListener, whose greeting comes back into onEvent and must find this
        // record.
        records.emplace(instance, record);
        // Children present now are replicated by the caller; the listener
        // is greeted with them and finds their records or queues them.
        instance->Notifier<Instance, ChildAdded>::addListener(this);
        if (listenToChanges)
            instance->Notifier<Instance, PropertyChanged>::addListener(this);
        return;
    }
    if (listenToChanges && !it->second.listensToChanges)
        instance->Notifier<Instance, PropertyChanged>::addListener(this);
    else if (!listenToChanges && it->second.listensToChanges)
        instance->Notifier<Instance, PropertyChanged>::removeListener(this);
    it->second.listensToChanges = listenToChanges;
}

namespace {

// A step of a walk over a subtree: the instance, the children it had when
// the walk reached it and the next of them to visit.
struct WalkFrame {
    Instance* instance;
    std::shared_ptr<const Instances> children;
    std::size_t next;
};

}  // namespace

bool Replicator::stopListening(Instance* instance) {
    // False tells the caller that the instance was not recorded; readDeleteInstance then leaves it
    // where it is.
    if (!records.count(instance))
        return false;
    std::vector<WalkFrame> frames{WalkFrame{instance, instance->getChildren(), 0}};
    // Children are forgotten before their parent: for A with children B and C the order is B, C,
    // A. The explicit stack keeps a deep tree from using up the call stack.
    while (!frames.empty()) {
        WalkFrame& top = frames.back();
        if (top.children && top.next < top.children->size()) {
            Instance* child = (*top.children)[top.next++].get();
            // A child without a record is passed over together with everything below it.
            if (records.count(child))
                frames.push_back(WalkFrame{child, child->getChildren(), 0});
            continue;
        }
        // Copied out first, because top refers to the frame that pop_back destroys.
        Instance* done = top.instance;
        frames.pop_back();
        forget(done);
    }
    return true;
}

void Replicator::forget(Instance* instance) {
    auto it = records.find(instance);
    if (it == records.end())
        return;
    // The copy keeps the instance alive: once the map entry is gone and the parent is cleared, it
    // could be the last reference.
    Record record = it->second;
    records.erase(it);
    instance->Notifier<Instance, ChildAdded>::removeListener(this);
    instance->Notifier<Instance, PropertyChanged>::removeListener(this);
    if (record.removeOnDisconnect)
        instance->setParent(nullptr);
}

void Replicator::replicateInstance(const std::shared_ptr<Instance>& instance) {
    // During a walk the greetings of new listeners arrive here too; the walking flag turns them
    // away, since the walk meets those children itself in the right order.
    if (!instance || !isReplicable(instance.get()) || records.count(instance.get()) || walking)
        return;
    Profiling::CodeProfilerScope replication(*profilers->replication);
    Profiling::CodeProfilerScope listening(*profilers->dataListening);
    // The destructor clears the flag on every way out, a throw included; a flag left set would
    // stop all later instances from being queued.
    struct Walking {
        bool& flag;
        explicit Walking(bool& flag) : flag(flag) { flag = true; }
        ~Walking() { flag = false; }
    } walk(walking);
    std::vector<WalkFrame> frames;
    // Each instance is queued before it listens and before its children:
    // its listener is greeted with the children already there (met by the
    // walk, not by the greeting), and their items must follow their
    // parent's, or the other end would hold their parent as an unknown
    // reference.
    const auto enter = [&](Instance* next) {
        pendingNew.insert(next);
        queue.push_back(Item{NewInstance, shared_from(next), nullptr, 0});
        listenTo(next, true);
        frames.push_back(WalkFrame{next, next->getChildren(), 0});
    };
    enter(instance.get());
    // Depth first, parents before children: for A with children B and C, and D below B, the queue
    // gets A, B, D, C.
    while (!frames.empty()) {
        WalkFrame& top = frames.back();
        if (top.children && top.next < top.children->size()) {
            Instance* child = (*top.children)[top.next++].get();
            // enter may grow the vector and so invalidate top, which is why top is not used after
            // it and is fetched again on the next turn.
            if (child && isReplicable(child) && !records.count(child))
                enter(child);
            continue;
        }
        frames.pop_back();
    }
}

void Replicator::onEvent(Instance* source, const ChildAdded& event) { replicateInstance(event.child); }

void Replicator::onEvent(Instance* source, const PropertyChanged& event) {
    onPropertyChanged(source, event.descriptor);
}

void Replicator::onPropertyChanged(Instance* instance, const PropertyDescriptor* property) {
    // readDeleteInstance sets removing while it takes an instance out, so a deletion that came
    // from the peer is not sent back.
    if (!property || instance == removing)
        return;
    // A value that readValue is setting came from the peer and is not echoed. Other properties
    // that change as a consequence do not match and are sent.
    if (property == applyingProperty && instance == applyingInstance)
        return;
    Profiling::CodeProfilerScope replication(*profilers->replication);
    Profiling::CodeProfilerScope listening(*profilers->dataListening);
    // Comes before the test for an unsent instance, because a change of parent may have to cancel
    // that very item.
    if (property == Instance::parentDescriptor) {
        onParentChanged(instance);
        return;
    }
    // Its new-instance item carries every value as it is when written.
    if (pendingNew.count(instance))
        return;
    // Properties that are not streaming are left out by writeProperties and readProperties as
    // well.
    if (!property->isStreaming())
        return;
    // A change already waiting sends the value of the time it is written:
    // however often the property changes meanwhile, it goes once per send.
    if (!pendingChanges.insert(std::make_pair(instance, property)).second)
        return;
    Item item{ChangeProperty, shared_from(instance), property, 0};
    // Changes inside the remote player's character go first.
    Instance* player = remotePlayer();
    Instance* character = nullptr;
    if (player) {
        static const Name& characterName = nameOf("Character");
        // The character is found through the property table by name, so a player class without
        // such a reference just gives no priority.
        auto it = player->getDescriptor().properties.findDescriptor(characterName);
        if (it != player->getDescriptor().properties.end() && (*it)->getKind() == Reflection::ValueKind::Reference) {
            const auto* reference = static_cast<const RefPropertyDescriptor*>(*it);
            character = dynamic_cast<Instance*>(reference->getRefValue(player));
        }
    }
    // Going to the front cannot overtake the instance's own creation: while its new-instance item
    // is waiting, the function has returned above. Several such changes end up with the newest
    // first.
    if (character && character->isAncestorOf(instance))
        queue.push_front(item);
    else
        queue.push_back(item);
}

void Replicator::onParentChanged(Instance* instance) {
    Instance* parent = instance->getParent();
    // A null parent and a parent without a record both mean that the instance has left the
    // replicated tree.
    if (parent && records.count(parent)) {
        // A move inside the replicated tree; a still-unsent instance goes
        // with its new-instance item, which writes the parent of that time.
        if (!pendingNew.count(instance))
            queue.push_back(Item{ChangeProperty, shared_from(instance), Instance::parentDescriptor, 0});
        return;
    }
    // Drops the records and listeners of the whole subtree, so later changes below it are not
    // seen.
    stopListening(instance);
    // Left the replicated tree: an instance whose new-instance item is still
    // queued is cancelled (the other end never heard of it).
    if (pendingNew.erase(instance))
        return;
    // One item goes out for the top of the subtree. The set lets writeItem send a single deletion
    // even if the instance is queued for it twice.
    pendingDelete.insert(instance);
    queue.push_back(Item{DeleteInstance, shared_from(instance), nullptr, 0});
}

// ---- sending

void Replicator::update() {
    if (!getParent() || !transport)
        return;
    Profiling::CodeProfilerScope replication(*profilers->replication);
    const double now = V3D::System::getLocalTime();
    // With a send rate of 20 the interval is 0.05 seconds. lastSendTime moves on only when there
    // was room to send, so with a full buffer the next update tries again at once.
    if (!(1.0 / double(settings().sendRate) + lastSendTime < now))
        return;
    if (physicsSending) {
        Profiling::CodeProfilerScope physicsOut(*profilers->physicsOut);
        Profiling::CodeProfilerScope step(*profilers->step);
        physicsSender->step();
    }
    if (const PeerStatistics* record = transport->GetStatistics(remote)) {
        // Copied because the sends below go through the same transport that owns the record.
        const PeerStatistics stats = *record;
        profilers->bitsReceived->update(stats.bitsReceived);
        profilers->bitsSent->update(stats.totalBitsSent);
        profilers->unsplitMessagesSent->update(stats.unsplitMessagesSent);
        profilers->splitMessagesSent->update(stats.splitMessagesSent);
        // Room is counted in messages: a limit of 10 with 3 high and 4 medium messages waiting
        // leaves 3. At 0 or less, or with the bandwidth exceeded, nothing is sent and the clock
        // stays.
        int room =
            settings().maxSendBuffer - int(stats.messagesWaiting[HighPriority] + stats.messagesWaiting[MediumPriority]);
        if (room >= 1 && !stats.bandwidthExceeded) {
            // Physics gets one message first, then data has its turn, and physics may use what is
            // left. This way a long item queue cannot hold back physics altogether, nor physics
            // the data.
            if (physicsSending)
                room -= sendPhysics(1);
            if (sendDataWithinLinkCapacity(stats, now))
                room -= 1;
            if (physicsSending)
                sendPhysics(room);
            lastSendTime = now;
        }
        if (settings().printPacketBuffer) {
            // Here high-priority messages count double: 2 medium and 3 high give 8. The figure is
            // for the log and does not affect sending.
            const int v = int(stats.messagesWaiting[MediumPriority] + 2 * stats.messagesWaiting[HighPriority]);
            if (v > settings().maxSendBuffer)
                StandardOut::singleton()->print(MessageType::Warning, "SendBuffer = %d", v);
            else if (v > 0)
                StandardOut::singleton()->print(MessageType::Info, "SendBuffer = %d", v);
        }
    }
    // The side that sends physics does not play back received physics. This runs even when the
    // transport has no statistics for the peer.
    if (!physicsSending) {
        Profiling::CodeProfilerScope physicsIn(*profilers->physicsIn);
        physicsReceiver->step(ClockMs());
    }
}

bool Replicator::sendDataWithinLinkCapacity(const PeerStatistics& stats, double now) {
    // A data message fills about two datagrams; the link lets one out every
    // send interval, so the time since the last send says how many messages
    // it can take without building a backlog. Bounded per update so that one
    // frame never serialises a whole place.
    constexpr double datagramsPerMessage = 2;
    constexpr double maximumMessagesPerUpdate = 64;
    double messages = 1;
    // Without a known send interval, or with no time passed, the estimate stays at one message.
    if (stats.sendIntervalUs != 0 && now > lastSendTime) {
        // With an interval of 1000 microseconds, 0.05 seconds give 50000 / 2000 = 25 messages. One
        // millisecond would give 0.5 and is raised to 1; a full second would give 500 and is cut
        // to 64.
        const double capacity = (now - lastSendTime) * 1e6 / (double(stats.sendIntervalUs) * datagramsPerMessage);
        messages = std::max(1.0, std::min(maximumMessagesPerUpdate, capacity));
    }
    bool wrote = false;
    // The fraction is cut off, and the loop ends early when sendData has nothing more to write.
    for (int i = 0; i < int(messages) && sendData(); ++i)
        wrote = true;
    return wrote;
}

int Replicator::sendPhysics(int count) {
    Profiling::CodeProfilerScope physicsOut(*profilers->physicsOut);
    Profiling::CodeProfilerScope write(*profilers->write);
    return physicsSender->send(count);
}

bool Replicator::sendData() {
    if (!canSendData() || !transport)
        return false;
    Profiling::CodeProfilerScope dataOut(*profilers->dataOut);
    // The budget is in bytes and is tested before each item, not after it: with a budget of 1000,
    // a message at 990 bytes still takes a whole further item.
    const int budget = transport->GetMtu(remote) - settings().replicationMtuAdjust;
    BitStream stream;
    bool wrote = false;
    while (!queue.empty()) {
        if (stream.GetByteLength() >= budget)
            break;
        const Item item = queue.front();
        queue.pop_front();
        // Each item is built apart, so one that turns out to be cancelled leaves no bits behind,
        // and a message in which no item wrote anything is not sent.
        BitStream itemStream;
        writeItem(itemStream, item);
        if (itemStream.GetWriteOffset() == 0)
            continue;
        // The message id is written with the first real item, so an offset of zero at the end
        // means there is nothing to send.
        if (stream.GetWriteOffset() == 0)
            stream.Write(std::uint8_t(ID_DATA));
        itemStream.SetReadOffset(0);
        stream.WriteFrom(itemStream, itemStream.GetWriteOffset());
        wrote = true;
    }
    if (stream.GetWriteOffset() > 0) {
        // The end mark tells readItems where to stop, since the last byte may contain unused bits.
        WireFormat::writeItemType(stream, EndItem);
        // Same ordered channel as the dictionaries, the globals and the character request, so the
        // peer gets them in the order of sending.
        transport->Send(stream, MediumPriority, ReliableOrdered, 0, remote, false);
    }
    // A request put off by requestCharacter goes out once the player's new-instance item has been
    // written, which is after the message above. It is held weakly: if the player is gone, so is
    // the request.
    if (std::shared_ptr<Instance> player = characterRequestWaiting.lock()) {
        if (!isPendingNew(player.get())) {
            characterRequestWaiting.reset();
            writeCharacterRequest(player.get());
        }
    }
    return wrote;
}

void Replicator::writeItem(BitStream& stream, const Item& item) {
    Instance* instance = item.instance.get();
    switch (item.type) {
    case NewInstance: {
        // Failing to erase means that the item was cancelled or already written; leaving the
        // stream empty makes sendData skip it.
        if (!pendingNew.erase(instance))
            return;
        WireFormat::writeItemType(stream, NewInstance);
        serializeId(stream, instance);
        classDictionary.writeIndex(stream, &instance->getDescriptor());
        // One bit, which readNewInstance stores as removeOnDisconnect: what belongs to a player is
        // taken out of the peer's tree when the connection ends.
        stream.Write(isPlayerOwned(instance));
        writeProperties(stream, instance);
        // The parent is the one of this moment, not of the time of queueing, which is why
        // onParentChanged queues no move for an unsent instance.
        serializeId(stream, instance->getParent());
        if (settings().printInstances)
            print(MessageType::Info, "Replication: %s:%s >> %s", instance->getClassName().toString(), idText(instance),
                  remoteText());
        return;
    }
    case ChangeProperty:
        // Erased before the value is read, so that a later change queues a new item. Parent
        // changes are queued without an entry here, and erasing nothing does no harm.
        pendingChanges.erase(std::make_pair(instance, item.property));
        // The instance has left the replicated tree since the change was queued, so the change is
        // dropped.
        if (!records.count(instance))
            return;
        WireFormat::writeItemType(stream, ChangeProperty);
        serializeId(stream, instance);
        propertyDictionary.writeIndex(stream, item.property);
        writeValue(stream, *item.property, instance);
        if (settings().printProperties)
            print(MessageType::Info, "Replication: %s:%s.%s >> %s", instance->getClassName().toString(),
                  idText(instance), item.property->getName().toString(), remoteText());
        return;
    case DeleteInstance:
        if (!pendingDelete.erase(instance))
            return;
        WireFormat::writeItemType(stream, DeleteInstance);
        serializeId(stream, instance);
        if (settings().printInstances)
            print(MessageType::Info, "Replication: ~%s:%s >> %s", instance->getClassName().toString(), idText(instance),
                  remoteText());
        return;
    case Marker:
        WireFormat::writeItemType(stream, Marker);
        // The peer's number goes back unchanged, in its place among the items.
        stream.Write(item.marker);
        if (settings().printInstances)
            StandardOut::singleton()->print(MessageType::Info, "Replication: Sending marker %d to %s", int(item.marker),
                                            remoteText().c_str());
        onMarkerSent(item.marker);
        return;
    default: return;
    }
}

Instance* Replicator::defaultObject(const Name& className) {
    auto it = defaultObjects.find(&className);
    // A failed creation is cached as null too, so the error is logged once for each class and not
    // tried again.
    if (it == defaultObjects.end()) {
        std::shared_ptr<Instance> made;
        {
            // The block ends the borrowed identity before anything is logged or stored.
            Security::Impersonator identity(replicationIdentity);
            try {
                made = Creatable<Instance>::create(&className);
            } catch (const std::exception&) {
            }
        }
        if (!made)
            print(MessageType::Error, "Replication: Can't create default object of type %s", className.toString());
        it = defaultObjects.emplace(&className, made).first;
    }
    return it->second.get();
}

void Replicator::writeProperties(BitStream& stream, Instance* instance) {
    // May be null, in which case no value counts as default and all are written in full.
    Instance* defaults = defaultObject(instance->getClassName());
    const bool verbose = settings().printInstances && settings().printProperties;
    for (const PropertyDescriptor* property : instance->getDescriptor().properties) {
        if (property == Instance::parentDescriptor || !property->isStreaming())
            continue;
        const int before = stream.GetWriteOffset();
        // A bool goes as its own bit: a default flag in front would cost as much as the value.
        if (property->getKind() == Reflection::ValueKind::Bool) {
            writeValue(stream, *property, instance);
            if (verbose)
                StandardOut::singleton()->print(MessageType::Info, "   write %s %s, 1 bit",
                                                property->getType().getName().c_str(), property->getName().c_str());
            continue;
        }
        // A 1 bit stands for "default" and ends the property; a 0 bit is followed by the value. An
        // int at its default so costs one bit. The receiver leaves a flagged property as it is,
        // which fits a freshly created instance of the same class.
        if (defaults && property->equalValues(instance, defaults)) {
            stream.WriteOneBit();
            if (verbose)
                StandardOut::singleton()->print(MessageType::Info, "   write %s %s, 1 bit (default)",
                                                property->getType().getName().c_str(), property->getName().c_str());
            continue;
        }
        stream.WriteZeroBit();
        writeValue(stream, *property, instance);
        if (verbose)
            StandardOut::singleton()->print(MessageType::Info, "   write %s %s, %d bits",
                                            property->getType().getName().c_str(), property->getName().c_str(),
                                            stream.GetWriteOffset() - before);
    }
}

SharedStringDictionary& Replicator::stringCache(const PropertyDescriptor& property) {
    // One cache for each property, made at first use. The texts refer to what was sent before, so
    // both ends must pass the same strings through it in the same order, including values that are
    // then dropped.
    std::unique_ptr<SharedStringDictionary>& cache = stringCaches[&property];
    if (!cache)
        cache.reset(new SharedStringDictionary);
    return *cache;
}

VNT_KIND_SWITCH_BEGIN

void Replicator::writeValue(BitStream& stream, const PropertyDescriptor& property, Instance* instance) {
    using Reflection::ValueKind;
    // Each case must match the one in readKind bit for bit. The values carry no type or length
    // mark of their own, so a difference would shift everything after it.
    switch (property.getKind()) {
    case ValueKind::Bool: WireFormat::writeBool(stream, property.typed<bool>().getValue(instance)); return;
    case ValueKind::Int: WireFormat::writeInt(stream, property.typed<int>().getValue(instance)); return;
    case ValueKind::Float: WireFormat::writeFloat(stream, property.typed<float>().getValue(instance)); return;
    case ValueKind::Double: WireFormat::writeDouble(stream, property.typed<double>().getValue(instance)); return;
    case ValueKind::String:
        stringCache(property).write(stream, property.typed<std::string>().getValue(instance));
        return;
    case ValueKind::Content:
    case ValueKind::MeshContent:
    case ValueKind::TextureContent:
    // The content kinds travel as their text form, without the string cache.
    case ValueKind::SoundContent: WireFormat::writeString(stream, property.toString(instance)); return;
    case ValueKind::BrickColor:
        WireFormat::writeBrickColor(stream, property.typed<BrickColor>().getValue(instance));
        return;
    case ValueKind::Color3: WireFormat::writeColor3(stream, property.typed<V3D::Color3>().getValue(instance)); return;
    case ValueKind::Vector3:
        // The choice depends on the property's name alone and is made in the same way by the
        // reader.
        if (isSizeProperty(property))
            WireFormat::writeBrickVector(stream, property.typed<V3D::Vector3>().getValue(instance));
        else
            WireFormat::writeVector3(stream, property.typed<V3D::Vector3>().getValue(instance));
        return;
    case ValueKind::CoordinateFrame:
        WireFormat::writeCoordinateFrame(stream, property.typed<V3D::CoordinateFrame>().getValue(instance));
        return;
    case ValueKind::Enum: {
        const auto& e = static_cast<const EnumPropertyDescriptor&>(property);
        // The item count is given to writer and reader alike, so both ends need the same enum.
        WireFormat::writeEnumIndex(stream, e.getIndex(instance), e.enumDescriptor.getItemCount());
        return;
    }
    case ValueKind::Reference:
        // A null target, or one that is not an Instance, is written as the null id.
        serializeId(stream,
                    dynamic_cast<Instance*>(static_cast<const RefPropertyDescriptor&>(property).getRefValue(instance)));
        return;
    // No wire form: nothing is written (and nothing read).
    case ValueKind::Vector2int16:
    case ValueKind::Other: return;
    }
}

VNT_KIND_SWITCH_END

void Replicator::writeGlobals(BitStream& stream) {
    stream.Write(std::uint8_t(ID_SET_GLOBALS));
    // Lets the reader detect that it is connected to its own process.
    WireFormat::writeString(stream, Guid::processScope().toString());
    // Neither a count nor names are written; the reader goes through its own globals in step.
    for (const auto& global : globals)
        serializeId(stream, global.get());
    if (Instance* lighting = lightingGlobal())
        writeProperties(stream, lighting);
}

void Replicator::sendGlobals() {
    if (!transport)
        return;
    BitStream stream;
    writeGlobals(stream);
    transport->Send(stream, MediumPriority, ReliableOrdered, 0, remote, false);
}

void Replicator::requestCharacter() {
    // Scripts can call this at any time, so a missing connection or player is reported by an
    // exception, not ignored.
    if (!transport)
        throw std::runtime_error("Attempting to send a Character request without a connection");
    Instance* player = remotePlayer();
    if (!player)
        throw std::runtime_error("Attempting to send a Character request without a local Player");
    // A request sent now would overtake the player's own new-instance item.
    if (isPendingNew(player)) {
        characterRequestWaiting = shared_from(player);
        return;
    }
    writeCharacterRequest(player);
}

// Both callers have checked the transport before they come here. The request is a message of its
// own and does not wait in the item queue.
void Replicator::writeCharacterRequest(Instance* player) {
    BitStream stream;
    stream.Write(std::uint8_t(ID_REQUEST_CHARACTER));
    serializeId(stream, player);
    if (settings().printInstances)
        print(MessageType::Info, "Replicator: Requesting character for %s", player->getGuid().toString(4));
    transport->Send(stream, MediumPriority, ReliableOrdered, 0, remote, false);
}

void Replicator::writeDictionaries(BitStream& stream) const {
    stream.Write(std::uint8_t(ID_DICTIONARIES));
    // Classes first, then properties; OnReceive reads the two tables in this order.
    classDictionary.writeEntries(stream);
    propertyDictionary.writeEntries(stream);
}

void Replicator::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    // Acts when this object itself loses its parent and gets no new one. A move to another parent,
    // or the removal of something further up, does not end the connection here.
    if (event.instance == this && event.oldParent && !event.newParent) {
        releaseAll();
        forgetTransport();
    }
}

void Replicator::forgetTransport() {
    // Clearing the pointer after the detach keeps the destructor from detaching again, and update
    // and sendData take null as "no connection".
    if (transport)
        transport->DetachPlugin(this);
    transport = nullptr;
}

void Replicator::closeConnection() {
    // Has to come before the parent is cleared: that leads to onAncestorChanged, which forgets the
    // transport.
    if (transport)
        transport->CloseConnection(remote, true, 0);
    setParent(nullptr);
}

// ---- receiving

int Replicator::OnReceive(TransportPeerInterface* peer, Packet* packet) {
    // The plugin is shown packets of other peers too; these and empty ones are passed on
    // untouched.
    if (!packet || !(packet->sender == remote) || packet->lengthBytes == 0 || !packet->data)
        return PassOn;
    const std::uint8_t id = packet->data[0];
    Profiling::CodeProfilerScope replication(*profilers->replication);
    try {
        BitStream stream(static_cast<const std::uint8_t*>(packet->data), packet->lengthBytes, false);
        switch (id) {
        // The peer needs these tables before it can read the first data item, so they are sent as
        // soon as the connection stands. The packet is passed on for others to see.
        case ID_CONNECTION_REQUEST_ACCEPTED:
        case ID_NEW_INCOMING_CONNECTION: {
            BitStream out;
            writeDictionaries(out);
            if (transport)
                transport->Send(out, MediumPriority, ReliableOrdered, 0, remote, false);
            return PassOn;
        }
        case ID_DISCONNECTION_NOTIFICATION:
            StandardOut::singleton()->print(MessageType::Info, "Disconnect from %s", remoteText().c_str());
            eventDisconnection->raise(this, remoteText(), false);
            // The flag just marks the replicator; it is not taken out of the tree in the middle of
            // the packet callback.
            removeFlag = true;
            return PassOn;
        case ID_CONNECTION_LOST:
            StandardOut::singleton()->print(MessageType::Warning, "Lost connection to %s\n", remoteText().c_str());
            eventDisconnection->raise(this, remoteText(), true);
            removeFlag = true;
            return PassOn;
        case ID_SET_GLOBALS:
            // Steps over the message id, which was taken from the raw packet above.
            stream.SkipBits(8);
            readGlobals(stream);
            return ReleaseAndStop;
        case ID_DICTIONARIES:
            stream.SkipBits(8);
            classDictionary.readEntries(stream);
            propertyDictionary.readEntries(stream);
            return ReleaseAndStop;
        case ID_DATA: {
            Profiling::CodeProfilerScope dataIn(*profilers->dataIn);
            stream.SkipBits(8);
            readItems(stream);
            return ReleaseAndStop;
        }
        case ID_TIMESTAMP: {
            stream.SkipBits(8);
            std::uint32_t timeStamp = 0;
            std::uint8_t inner = 0;
            // A time stamp may precede other kinds of message. Those are passed on as they came,
            // for reading moves the position of this stream and does not alter the packet.
            if (!stream.Read(timeStamp) || !stream.Read(inner) || inner != ID_PHYSICS)
                return PassOn;
            Profiling::CodeProfilerScope physicsIn(*profilers->physicsIn);
            physicsReceiver->receive(stream, timeStamp);
            return ReleaseAndStop;
        }
        case ID_REQUEST_MARKER: {
            stream.SkipBits(8);
            std::uint32_t marker = 0;
            if (!stream.Read(marker))
                throw std::runtime_error("BitStream >> long failed");
            // Queued instead of answered at once: the answer then follows the items that were
            // already waiting, which is what the marker promises.
            queue.push_back(Item{Marker, nullptr, nullptr, marker});
            return ReleaseAndStop;
        }
        default: return PassOn;
        }
    } catch (const std::exception& e) {
        // After a failed read the position in the stream is unknown and later ids and strings may
        // depend on what was lost, so the connection is marked for removal instead of skipping the
        // message.
        removeFlag = true;
        const char* text = e.what();
        StandardOut::singleton()->print(MessageType::Error, "Replicator::OnReceive packet %d: %s", int(id),
                                        text && *text ? text : "empty error string");
        return ReleaseAndStop;
    }
}

void Replicator::readGlobals(BitStream& stream) {
    const std::string scope = WireFormat::readString(stream);
    // Tested before any id is assigned, so a loop to the same process leaves the globals as they
    // were.
    if (scope == Guid::processScope().toString())
        throw std::runtime_error("Remote peer is running in the same process");
    for (const auto& global : globals) {
        const Guid id = deserializeId(stream);
        // The peer has no id for this one; the local service keeps its own.
        if (isNull(id))
            continue;
        // From here on both processes name the service by the same id. References to it that came
        // in earlier are set right after.
        global->assignGuid(id);
        resolvePendingReferences(id, global.get());
    }
    // The block is read when there is a Lighting service at the front, just as writeGlobals writes
    // it.
    if (Instance* lighting = lightingGlobal())
        readProperties(stream, lighting, lighting->getDescriptor());
    globalsReceived = true;
}

void Replicator::readItems(BitStream& stream) {
    // Holds for the whole message, so setters and the code they trigger run under the replication
    // identity.
    Security::Impersonator identity(replicationIdentity);
    for (;;) {
        std::uint32_t type = 0;
        // A stream that runs out without an end mark finishes the message quietly as well.
        if (!WireFormat::readItemType(stream, type))
            return;
        // Kept for the log lines in readNewInstance that describe what came before a bad item.
        lastItemType = int(type);
        switch (type) {
        case EndItem: return;
        case DeleteInstance: readDeleteInstance(stream); break;
        case NewInstance: readNewInstance(stream); break;
        case ChangeProperty: readChangeProperty(stream); break;
        case Marker: readMarker(stream); break;
        default:
            // Nothing after it could be read in step.
            throw std::runtime_error("Replication: unknown item type " + std::to_string(type));
        }
    }
}

void Replicator::readMarker(BitStream& stream) {
    std::uint32_t number = 0;
    if (!stream.Read(number))
        throw std::runtime_error("BitStream >> long failed");
    if (settings().printInstances)
        StandardOut::singleton()->print(MessageType::Info, "Received marker %d from %s", int(number),
                                        remoteText().c_str());
    // Answers match requests by order; one with nothing asked is a fault of
    // the remote process, never a pop from an empty queue.
    if (pendingMarkers.empty())
        throw std::runtime_error("Replication: marker answer without a request");
    std::shared_ptr<Network::Marker> marker = pendingMarkers.front();
    // Removed before the signal fires, because handlers run at once and may ask for another
    // marker; the local pointer keeps this one alive meanwhile.
    pendingMarkers.pop_front();
    marker->fireReceived();
}

// Inside this class the plain name Marker is the item type, so the object is written as
// Network::Marker.
std::shared_ptr<Network::Marker> Replicator::sendMarker() {
    auto marker = std::make_shared<Network::Marker>();
    // The answering side only echoes the number; answers match by order.
    const std::uint32_t number = nextMarkerNumber++;
    BitStream stream;
    stream.Write(std::uint8_t(ID_REQUEST_MARKER));
    stream.Write(number);
    if (settings().printInstances)
        StandardOut::singleton()->print(MessageType::Info, "Replicator: Requesting Marker %d of %s", int(number),
                                        remoteText().c_str());
    // Entered before sending, in the order of the requests, so that the answer finds it at the
    // front. Without a transport the marker stays waiting.
    pendingMarkers.push_back(marker);
    // The request uses high priority and no ordering, since what matters is where its answer falls
    // in the peer's queue.
    if (transport)
        transport->Send(stream, HighPriority, Reliable, 0, remote, false);
    return marker;
}

void Replicator::readNewInstance(BitStream& stream) {
    const int start = stream.GetReadOffset();
    const Guid id = deserializeId(stream);
    // Throws for a class that has no descriptor here: without its layout the property block could
    // not be read.
    const ClassDescriptor* classDescriptor = classDictionary.readIndex(stream);
    const std::string className = classDescriptor->getName().toString();
    if (settings().printInstances)
        print(MessageType::Info, "Replication: %s:%s << %s", className, idText(id), remoteText());
    if (isNull(id)) {
        StandardOut::singleton()->print(MessageType::Info, "Replicator: Last item %d, Last name %s", lastItemType,
                                        lastName.empty() ? "NULL" : lastName.c_str());
        StandardOut::singleton()->print(MessageType::Error, "Replicator: Can't find object for %s:%d",
                                        id.getScope() ? id.getScope()->c_str() : "", id.getSerial());
        throw std::runtime_error("Replication: new instance without an id");
    }
    bool found = false;
    std::shared_ptr<Instance> instance = findInstance(id, found);
    bool sameClass = true;
    bool created = false;
    if (instance) {
        // The id already belongs to an instance of another class. This is logged, and the item is
        // read to its end without changing that instance's properties.
        if (&instance->getDescriptor() != classDescriptor) {
            sameClass = false;
            StandardOut::singleton()->print(MessageType::Error, "Replication: Bad re-binding %s-%s << %s, %s-%s",
                                            className.c_str(), idText(id).c_str(), remoteText().c_str(),
                                            instance->getClassName().c_str(), idText(instance.get()).c_str());
        }
    } else if (!acceptsRemoteCreation(*classDescriptor)) {
        // Reads the refused item to its end, so the items after it can still be read.
        skipNewInstance(stream, id, *classDescriptor);
        if (statsItem)
            statsItem->noteNewInstance(stream.GetReadOffset() - start);
        lastName = className;
        return;
    } else {
        instance = Creatable<Instance>::create(&classDescriptor->getName());
        if (!instance) {
            const std::string text = "Replication: Can't create object of type " + className;
            StandardOut::singleton()->print(MessageType::Error, "%s", text.c_str());
            throw std::runtime_error(text);
        }
        // Assigned before the properties are read, so a property that refers to the instance
        // itself finds it.
        instance->assignGuid(id);
        created = true;
    }
    // An instance here that the peer may not change keeps its record, its
    // properties and its parent: the item is read to stay in step.
    const bool editable = created || acceptsRemoteEdit(instance.get());
    if (editable) {
        // Makes the record first: the index operator below would otherwise create an empty one.
        // Listening to changes is off, so values set from the block are not queued for the peer.
        listenTo(instance.get(), false);
        if (created)
            records[instance.get()].createdByRemote = true;
        records[instance.get()].removeOnDisconnect = WireFormat::readBool(stream);
    } else {
        WireFormat::readBool(stream);
    }
    // A re-bound instance of another class takes nothing from the block,
    // which is read by the received class's layout to stay in step.
    readProperties(stream, sameClass && editable ? instance.get() : nullptr, *classDescriptor);
    // Asked after the properties have been set, so the check can take their values into account.
    const bool accepted = editable && acceptsRemote(instance.get());
    if (editable && !accepted)
        print(MessageType::Warning, "Replication illegal instance: %s:%s << %s", className, idText(id), remoteText());
    // Services keep their place, and rejected or mismatched instances are not put under a parent.
    // The parent's id is read all the same to stay in step.
    if (dynamic_cast<Service*>(instance.get()) || !accepted || !sameClass) {
        deserializeId(stream);
        if (accepted && sameClass)
            resolvePendingReferences(id, instance.get());
    } else {
        // Switched on before the parent is set, so changes that handlers make in response are
        // noticed. The parent change itself is not echoed, as readValue marks it.
        listenTo(instance.get(), true);
        readValue(stream, *Instance::parentDescriptor, instance.get());
        resolvePendingReferences(id, instance.get());
    }
    if (statsItem)
        statsItem->noteNewInstance(stream.GetReadOffset() - start);
    lastName = className;
}

// Reads the same fields as readNewInstance, in the same order, and keeps none. References waiting
// for the id are set to null, so they do not wait for an instance that was refused.
void Replicator::skipNewInstance(BitStream& stream, const Guid& id, const ClassDescriptor& classDescriptor) {
    WireFormat::readBool(stream);
    readProperties(stream, nullptr, classDescriptor);
    deserializeId(stream);
    resolvePendingReferences(id, nullptr);
}

void Replicator::readChangeProperty(BitStream& stream) {
    const Guid id = deserializeId(stream);
    bool found = false;
    std::shared_ptr<Instance> instance = findInstance(id, found);
    const PropertyDescriptor* property = propertyDictionary.readIndex(stream);
    // A property of another class than the instance's is read and dropped.
    if (instance && !property->isMemberOf(instance->getDescriptor()))
        instance.reset();
    const std::string className = instance ? instance->getClassName().toString() : std::string("?");
    if (settings().printProperties)
        print(MessageType::Info, "Replication: %s-%s.%s << %s", className, idText(id), property->getName().toString(),
              remoteText());
    // Three checks in turn; the first refuses quietly, the other two are logged. Each just clears
    // the pointer, so the value below is still read. The last one is given the stream standing at
    // the value and has to leave it there.
    if (instance && !acceptsRemoteEdit(instance.get())) {
        instance.reset();
    } else if (instance && !acceptsRemote(instance.get())) {
        print(MessageType::Warning, "Replication rejected property: %s-%s.%s << %s", className, idText(id),
              property->getName().toString(), remoteText());
        instance.reset();
    } else if (instance && !acceptsRemoteChange(instance.get(), *property, stream)) {
        print(MessageType::Warning, "Replication rejected property: %s-%s.%s << %s", className, idText(id),
              property->getName().toString(), remoteText());
        instance.reset();
    }
    // With an unknown id or a refused change the instance is null: the value is consumed and
    // dropped.
    readValue(stream, *property, instance.get());
    lastName = property->getName().toString();
}

void Replicator::readDeleteInstance(BitStream& stream) {
    const Guid id = deserializeId(stream);
    bool found = false;
    std::shared_ptr<Instance> instance = findInstance(id, found);
    // The global services stay: the peer only removes what lies below them.
    if (instance &&
        std::any_of(globals.begin(), globals.end(), [&](const std::shared_ptr<Instance>& g) { return g == instance; }))
        throw std::runtime_error("Replication: a global service can't be deleted");
    // The id is the whole item, so returning here leaves the stream at the next one.
    if (instance && (!acceptsRemoteEdit(instance.get()) || !acceptsRemoteParent(instance.get(), nullptr)))
        return;
    if (instance) {
        if (settings().printInstances)
            print(MessageType::Info, "Replication: ~%s:%s << %s", instance->getClassName().toString(), idText(id),
                  remoteText());
        if (stopListening(instance.get())) {
            // A creation still waiting in the queue is cancelled, or the peer would get back what
            // it has just deleted.
            pendingNew.erase(instance.get());
            // The former value is put back on both ways out, since a handler of the removal may
            // lead to another one inside it.
            Instance* was = removing;
            removing = instance.get();
            try {
                instance->setParent(nullptr);
            } catch (...) {
                removing = was;
                throw;
            }
            removing = was;
        }
    } else if (settings().printInstances) {
        print(MessageType::Info, "Replication ~??? << %s", remoteText());
    }
    // References still waiting for this id become null, whether or not the instance was known.
    resolvePendingReferences(id, nullptr);
}

void Replicator::readProperties(BitStream& stream, Instance* instance, const ClassDescriptor& classDescriptor) {
    const bool verbose = settings().printInstances && settings().printProperties;
    for (const PropertyDescriptor* property : classDescriptor.properties) {
        // The same test as in writeProperties; the two must skip the same properties. The parent
        // follows after the block.
        if (property == Instance::parentDescriptor || !property->isStreaming())
            continue;
        const int before = stream.GetReadOffset();
        if (property->getKind() == Reflection::ValueKind::Bool) {
            readValue(stream, *property, instance);
            if (verbose)
                StandardOut::singleton()->print(MessageType::Info, "   read %s %s, 1 bit",
                                                property->getType().getName().c_str(), property->getName().c_str());
            continue;
        }
        // The default flag: nothing follows and the property is not touched.
        if (WireFormat::readBool(stream)) {
            if (verbose)
                StandardOut::singleton()->print(MessageType::Info, "   read %s %s, 1 bit (default)",
                                                property->getType().getName().c_str(), property->getName().c_str());
            continue;
        }
        readValue(stream, *property, instance);
        if (verbose)
            StandardOut::singleton()->print(MessageType::Info, "   read %s %s, %d bits",
                                            property->getType().getName().c_str(), property->getName().c_str(),
                                            stream.GetReadOffset() - before);
    }
}

void Replicator::readValue(BitStream& stream, const PropertyDescriptor& property, Instance* instance) {
    const PropertyDescriptor* wasProperty = applyingProperty;
    Instance* wasInstance = applyingInstance;
    applyingProperty = &property;
    applyingInstance = instance;
    // The mark tells onPropertyChanged which change came from the wire. The destructor restores
    // the outer mark even when a read throws, and restoring instead of clearing keeps nested calls
    // right.
    struct Restore {
        Replicator* r;
        const PropertyDescriptor* p;
        Instance* i;
        ~Restore() {
            r->applyingProperty = p;
            r->applyingInstance = i;
        }
    } restore{this, wasProperty, wasInstance};

    readKind(stream, property, instance);
}

VNT_KIND_SWITCH_BEGIN

// Reads a value of the property's kind and, with an instance, sets it.
void Replicator::readKind(BitStream& stream, const PropertyDescriptor& property, Instance* instance) {
    using Reflection::ValueKind;
    switch (property.getKind()) {
    case ValueKind::Bool: setRead(property.typed<bool>(), instance, WireFormat::readBool(stream)); return;
    case ValueKind::Int: setRead(property.typed<int>(), instance, int(WireFormat::readInt(stream))); return;
    case ValueKind::Float: setRead(property.typed<float>(), instance, WireFormat::readFloat(stream)); return;
    case ValueKind::Double: setRead(property.typed<double>(), instance, WireFormat::readDouble(stream)); return;
    case ValueKind::String:
        // Read through the cache even without an instance: skipping it would leave the cache
        // behind the writer's.
        setRead(property.typed<std::string>(), instance, stringCache(property).read(stream));
        return;
    case ValueKind::Content:
    case ValueKind::MeshContent:
    case ValueKind::TextureContent:
    case ValueKind::SoundContent: {
        const std::string v = WireFormat::readString(stream);
        if (instance)
            property.fromString(instance, v);
        return;
    }
    case ValueKind::BrickColor:
        setRead(property.typed<BrickColor>(), instance, WireFormat::readBrickColor(stream));
        return;
    case ValueKind::Color3: setRead(property.typed<V3D::Color3>(), instance, WireFormat::readColor3(stream)); return;
    case ValueKind::Vector3:
        setRead(property.typed<V3D::Vector3>(), instance,
                isSizeProperty(property) ? WireFormat::readBrickVector(stream) : WireFormat::readVector3(stream));
        return;
    case ValueKind::CoordinateFrame:
        setRead(property.typed<V3D::CoordinateFrame>(), instance, WireFormat::readCoordinateFrame(stream));
        return;
    case ValueKind::Enum: {
        const auto& e = static_cast<const EnumPropertyDescriptor&>(property);
        const std::uint32_t index = WireFormat::readEnumIndex(stream, e.enumDescriptor.getItemCount());
        // The index comes from the peer; one past the last item is consumed, and the property
        // keeps its value.
        if (instance && index < e.enumDescriptor.getItemCount())
            e.setIndex(instance, index);
        return;
    }
    case ValueKind::Reference:
        // A target that has not arrived leaves the reference waiting; a null instance drops it
        // after reading.
        deserializeReference(stream, static_cast<const RefPropertyDescriptor&>(property), instance);
        return;
    case ValueKind::Vector2int16:
    case ValueKind::Other: return;
    }
}

VNT_KIND_SWITCH_END

}  // namespace Network
}  // namespace VNT
