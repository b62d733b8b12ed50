// One connection between this process and one remote process. The
// replicator watches the replicated part of the local instance tree (the
// children of the global services), turns new instances, property changes
// and removals into queued items, and writes them into paced ID_DATA
// messages within a byte budget; it also receives and applies what the
// remote process sends, under the replication identity, without sending it
// back.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/SignalDescriptor.h"
#include "network/replication/IdSerializer.h"
#include "network/replication/ReplicationDictionary.h"
#include "network/replication/WireFormat.h"
#include "transport/net/PeerAddress.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/PeerStatistics.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VNT {

class BitStream;
class TransportPeerInterface;

namespace Profiling {
class CodeProfiler;
class CountProfiler;
}  // namespace Profiling
namespace Reflection {
class ClassDescriptor;
class PropertyDescriptor;
}  // namespace Reflection
namespace Stats {
class StatsService;
}

namespace Network {

class IPhysicsReceiver;
class IPhysicsSender;
class Marker;
class SharedStringDictionary;

extern const char sNetworkReplicator[];

class Replicator : public DescribedNonCreatable<Replicator, IdSerializer, sNetworkReplicator>,
                   public PluginInterface,
                   public Listener<Instance, ChildAdded>,
                   public Listener<Instance, PropertyChanged> {
public:
    // Item types of ID_DATA.
    enum ItemType : std::uint32_t { EndItem = 0, DeleteInstance = 1, NewInstance = 2, ChangeProperty = 3, Marker = 4 };

    // Security identity under which received items are applied.
    static constexpr int replicationIdentity = 6;

    class ReplicatorStatsItem;

    // Time and traffic of this connection: "Data Listening", "Data In",
    // "Data Out", "Physics In" and "Physics Out" lie inside "Replication",
    // "Step" and "Write" inside "Physics Out".
    struct Profilers {
        Profilers();
        ~Profilers();
        std::unique_ptr<Profiling::CodeProfiler> replication, dataListening, dataIn, dataOut, physicsIn, physicsOut,
            step, write;
        std::unique_ptr<Profiling::CountProfiler> bitsReceived, bitsSent, unsplitMessagesSent, splitMessagesSent;
    };

    static void registerClass();
    // "Disconnection" (the peer and whether the connection was lost), for
    // native code to connect to with its type.
    static const Reflection::SignalDesc<Replicator, void(std::string, bool)>& disconnectionSignal();

    Replicator(PeerAddress remote, TransportPeerInterface* transport);
    ~Replicator() override;

    // Virtual operations that a server's client proxy narrows.
    virtual bool acceptsRemote(Instance* instance) const { return true; }
    virtual Instance* remotePlayer() const;
    virtual bool isReplicable(Instance* instance) const;
    virtual void onMarkerSent(std::uint32_t marker) {}
    virtual bool isPlayerOwned(Instance* instance) const;
    virtual bool canSendData() const { return globalsReceived; }

    // Appends a global service and replicates its children.
    void addGlobal(Instance* instance, bool listenToChanges);
    const std::vector<std::shared_ptr<Instance>>& getGlobals() const { return globals; }

    // The paced send pass (the transport's plug-in Update).
    void update();
    // Writes at most one ID_DATA message; true when an item was written.
    bool sendData();
    // Writes ID_SET_GLOBALS: this process's scope, the ids of the globals and
    // the properties block of the first global.
    void writeGlobals(BitStream& stream);
    // Writes ID_SET_GLOBALS and sends it to the remote address.
    void sendGlobals();
    // Writes message 77: the class and the property dictionary.
    void writeDictionaries(BitStream& stream) const;
    // Physics sending: once on (the server's client proxy turns it on), the
    // Update pass drives the physics sender instead of the receiver.
    void setPhysicsSending(bool value) { physicsSending = value; }
    bool getPhysicsSending() const { return physicsSending; }
    // Lets the physics sender send up to count messages; answers how many.
    int sendPhysics(int count);
    // Sends as many data messages as the link's measured capacity takes.
    bool sendDataWithinLinkCapacity(const PeerStatistics& stats, double now);
    IPhysicsSender& getPhysicsSender() const { return *physicsSender; }
    IPhysicsReceiver& getPhysicsReceiver() const { return *physicsReceiver; }
    // The instance's new-instance item is still waiting in the queue.
    bool isPendingNew(const Instance* instance) const { return pendingNew.count(const_cast<Instance*>(instance)) != 0; }
    TransportPeerInterface* getTransportPeer() const { return transport; }

    // Asks the remote process for a marker: its "Received" fires when the
    // answer arrives, behind everything the remote process had queued for
    // this connection before the request.
    std::shared_ptr<Network::Marker> sendMarker();
    std::size_t pendingMarkerCount() const { return pendingMarkers.size(); }
    // Asks the remote process (the server) for a character for the local
    // player. Throws "Attempting to send a Character request without a
    // connection" or "... without a local Player".
    void requestCharacter();
    void writeCharacterRequest(Instance* player);
    // Ends the connection and leaves the tree.
    void closeConnection();
    // Detaches from the transport peer, which is going away.
    void forgetTransport();

    // Receiving: the transport's plug-in hook and the readers of ID_DATA.
    int OnReceive(TransportPeerInterface* peer, Packet* packet) override;
    void Update(TransportPeerInterface* peer) override { update(); }
    // Reads and applies the items of an ID_DATA stream (after its id byte).
    void readItems(BitStream& stream);

    const Profilers& getProfilers() const { return *profilers; }
    // Replaces the statistics item: a new one under the service's "Network"
    // item when there is one, else none.
    void createStatsItem(Stats::StatsService* stats);
    ReplicatorStatsItem* getStatsItem() const { return statsItem.get(); }

    bool getRemoveFlag() const { return removeFlag; }
    bool getGlobalsReceived() const { return globalsReceived; }
    const PeerAddress& getRemoteAddress() const { return remote; }
    std::size_t queuedItemCount() const { return queue.size(); }
    bool isReplicated(const Instance* instance) const { return records.count(const_cast<Instance*>(instance)) != 0; }
    // The instance was made here by a new-instance item of this connection
    // (not re-bound) and is still replicated.
    bool createdByConnection(const Instance* instance) const;

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    bool askSetParent(const Instance* parent) const override { return true; }
    // Leaving its parent (the peer) ends the replicator's use of the
    // transport peer, even outside any service provider.
    void onAncestorChanged(const AncestorChanged& event) override;
    // Never written to a document.
    SavedForm savedForm() const override { return SavedForm::Nothing; }

    // Tree listeners.
    void onEvent(Instance* source, const ChildAdded& event) override;
    void onEvent(Instance* source, const PropertyChanged& event) override;

protected:
    // Whether a received change of the property may be applied to the
    // instance; the stream stands at the value, which an answer must leave
    // unread. A refused change is read and dropped.
    virtual bool acceptsRemoteChange(Instance* instance, const Reflection::PropertyDescriptor& property,
                                     BitStream& stream) {
        return true;
    }
    // Whether the remote process may change or remove this instance, which
    // exists here already: asked before a change, a removal or a new-instance
    // item naming it is applied. A refused item is read and dropped, the
    // instance's record left as it was.
    virtual bool acceptsRemoteEdit(Instance* instance) { return true; }
    // Whether the remote process may make one more instance here now: asked
    // before an instance of a new id is created. A refused item is read and
    // dropped, and references waiting for its id are cleared.
    virtual bool acceptsRemoteCreation(const Reflection::ClassDescriptor& descriptor) { return true; }
    // Ends the connection's use at the next sweep of the peer's pump.
    void markForRemoval() { removeFlag = true; }
    TransportPeerInterface* getTransport() const { return transport; }

    struct Item {
        ItemType type;
        std::shared_ptr<Instance> instance;
        const Reflection::PropertyDescriptor* property = nullptr;
        std::uint32_t marker = 0;
    };

    // Queues the instance and each instance below it that is not replicated
    // yet, every child before its parent, walking the subtree without
    // recursion.
    void replicateInstance(const std::shared_ptr<Instance>& instance);
    void onPropertyChanged(Instance* instance, const Reflection::PropertyDescriptor* property);
    void onParentChanged(Instance* instance);
    void listenTo(Instance* instance, bool listenToChanges);
    // Forgets the instance and every recorded instance below it, each
    // child before its parent, without recursion; false when it was not
    // recorded.
    bool stopListening(Instance* instance);
    void forget(Instance* instance);
    void releaseAll();

    void writeItem(BitStream& stream, const Item& item);
    void writeProperties(BitStream& stream, Instance* instance);
    void writeValue(BitStream& stream, const Reflection::PropertyDescriptor& property, Instance* instance);
    Instance* defaultObject(const Name& className);

    void readGlobals(BitStream& stream);
    // The first global when it is the Lighting (whose properties travel in
    // ID_SET_GLOBALS), else null.
    Instance* lightingGlobal() const;
    void readNewInstance(BitStream& stream);
    // Reads the rest of a refused new-instance item, creating nothing.
    void skipNewInstance(BitStream& stream, const Guid& id, const Reflection::ClassDescriptor& classDescriptor);
    void readChangeProperty(BitStream& stream);
    void readDeleteInstance(BitStream& stream);
    void readMarker(BitStream& stream);
    void readProperties(BitStream& stream, Instance* instance, const Reflection::ClassDescriptor& classDescriptor);
    // Reads a value of the property and sets it on the instance, if any;
    // the replicator's own change listener ignores that change.
    void readValue(BitStream& stream, const Reflection::PropertyDescriptor& property, Instance* instance);
    void readKind(BitStream& stream, const Reflection::PropertyDescriptor& property, Instance* instance);

    SharedStringDictionary& stringCache(const Reflection::PropertyDescriptor& property);
    std::string remoteText() const { return remote.ToString(true); }

private:
    struct Record {
        std::shared_ptr<Instance> instance;
        std::uint64_t order = 0;  // when it was recorded; the order of releasing
        bool listensToChanges = false;
        bool removeOnDisconnect = false;
        bool createdByRemote = false;
    };

    // While replicateInstance walks a subtree, the children that new
    // listeners are greeted with are left to the walk.
    bool walking = false;
    double lastSendTime;
    std::unique_ptr<Profilers> profilers;
    std::unique_ptr<IPhysicsSender> physicsSender;
    std::unique_ptr<IPhysicsReceiver> physicsReceiver;
    bool physicsSending = false;
    std::shared_ptr<ReplicatorStatsItem> statsItem;
    std::map<const Reflection::PropertyDescriptor*, std::unique_ptr<SharedStringDictionary>> stringCaches;
    ReplicationDictionary<Reflection::ClassDescriptor> classDictionary;
    ReplicationDictionary<Reflection::PropertyDescriptor> propertyDictionary;
    std::map<Instance*, Record> records;  // looked up, never iterated for effects
    std::uint64_t nextRecordOrder = 0;
    std::uint32_t nextMarkerNumber = 1;
    std::vector<std::shared_ptr<Instance>> globals;
    Instance* playersService = nullptr;
    std::deque<Item> queue;
    std::deque<std::shared_ptr<Network::Marker>> pendingMarkers;  // in the order of the requests
    std::set<Instance*> pendingNew;                               // looked up only
    // The property changes waiting in the queue, one item each.
    std::set<std::pair<Instance*, const Reflection::PropertyDescriptor*>> pendingChanges;  // looked up only
    // A character request for a player still waiting in the queue: sent
    // right after the data message that carries the player, so that the
    // other end knows the player when the request arrives.
    std::weak_ptr<Instance> characterRequestWaiting;
    std::set<Instance*> pendingDelete;  // looked up only
    const Reflection::PropertyDescriptor* applyingProperty = nullptr;
    Instance* applyingInstance = nullptr;
    Instance* removing = nullptr;
    std::map<const Name*, std::shared_ptr<Instance>> defaultObjects;
    bool globalsReceived = false;
    bool removeFlag = false;
    TransportPeerInterface* transport;
    PeerAddress remote;
    int lastItemType = 0;
    std::string lastName;
};

}  // namespace Network
}  // namespace VNT
