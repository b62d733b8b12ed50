// The service "Players" of a game: the players in the order they joined and
// the one local player of a client or solo game, the lookups by user id and
// character, and the join and leave rules (a newer player replaces an older
// one with the same user id; every side fires "PlayerAdded" and
// "PlayerRemoving", the back end also puts new players into teams). It carries the chat
// between players and files abuse reports. It also answers which side of a
// game an instance lives on, and takes its own messages (chat lines and
// abuse reports) off the transport peer of the game's network service.
#pragma once

#include "core/copy_on_write_ptr.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Service.h"
#include "network/players/ChatMessage.h"
#include "network/players/Player.h"
#include "transport/plugins/PluginInterface.h"
#include "world/interfaces/IPlayers.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace VNT {

class TransportPeerInterface;

// The local player's "SuperSafeChat", announced after the local player is
// made and whenever it changes.
struct SuperSafeChanged {
    bool superSafe;
};

namespace Network {

class AbuseReporter;
class Replicator;

extern const char sPlayers[];

class Players : public DescribedNonCreatable<Players, Instance, sPlayers>,
                public Service,
                public IPlayers,
                public Notifier<Players, ChatMessage>,
                public Notifier<Players, SuperSafeChanged> {
public:
    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<Players, ChatMessage>::addListener;
    using Notifier<Players, ChatMessage>::removeListener;
    using Notifier<Players, SuperSafeChanged>::addListener;
    using Notifier<Players, SuperSafeChanged>::removeListener;

    static void registerClass();
    // "PlayerAdded" and "PlayerRemoving", with the player, for native code
    // to connect to with their types.
    static const Reflection::SignalDesc<Players, void(std::shared_ptr<Instance>)>& playerAddedSignal();
    static const Reflection::SignalDesc<Players, void(std::shared_ptr<Instance>)>& playerRemovingSignal();

    Players();
    ~Players() override;

    // The current list; a list handed out never changes afterwards.
    std::shared_ptr<const Instances> getPlayers() const { return players.read(); }
    int getNumPlayers() const;
    int getMaxPlayers() const { return maxPlayers; }
    void setMaxPlayers(int value);
    Player* getLocalPlayerObject() const { return localPlayer.get(); }

    // The first player, in list order, with the user id; empty when none.
    std::shared_ptr<Instance> getPlayerByID(int userId) const;
    // The first player, in list order, whose character is the instance
    // (compared by identity; null finds the first player without one).
    std::shared_ptr<Instance> getPlayerFromCharacter(Instance* character) const;
    // Makes the local player under the player-creating identity and joins
    // it; throws "Local player already exists" when there is one.
    std::shared_ptr<Instance> createLocalPlayer(int userId);

    // The longest chat line, in bytes: a longer one is refused when said
    // and dropped, with a warning, when it arrives.
    static constexpr std::size_t maximumChatLength = 1000;

    // Says the message as the local player: sends it to every connection
    // (when bound to a transport peer) and tells this service's chat
    // listeners. The speaker's own line stays out of its history and does
    // not fire its "Chatted". Throws "No local Player to chat from", or
    // "Chat message longer than 1000 characters".
    void chat(const std::string& message);
    // Files a report about the player (anything but a Player counts as
    // none) from the local player: with a reporter it is posted from here,
    // otherwise it is sent to the server. Throws "Can't report abuse: Not in
    // a networked game" without a reporter and a transport peer.
    void reportAbuse(const std::shared_ptr<Instance>& player, const std::string& message);
    // Replaces the reporter by one that posts to the url; an empty url
    // leaves none. Reports still waiting in the old one are not posted.
    void setAbuseReportUrl(const std::string& url);
    bool canReportAbuse() const;
    // Records a line received from the network: into the history (at most
    // "ChatHistory" lines, unsigned), to the chat listeners, and as the
    // speaker's "Chatted".
    void appendChat(const ChatMessage& line);
    const std::deque<ChatMessage>& getChatHistory() const { return chatHistory; }

    // Binds this service's plug-in to a transport peer (null unbinds).
    void setPeer(TransportPeerInterface* peer);
    TransportPeerInterface* getPeer() const { return peer; }
    // Takes the chat and abuse-report messages (81, 82) off the wire; every
    // other message passes on. A server hears a line only for a player that
    // the sending connection made, and only as many lines from each
    // connection as its chat rate limit allows (ChatRateLimit: the rest is
    // dropped and logged); it files a client's report in the name of that
    // connection's player.
    bool OnReceive(TransportPeerInterface* peer, Packet* packet);
    // Appends the client-simulated rectangle of every player.
    void appendSimulationRegions(StepRegions& regions) const;
    bool isSuperSafeChat() const;

    // The players service of the instance's game; never made here.
    static Players* find(const Instance* context);
    static Player* findLocalPlayerOf(const Instance* context);
    static ModelInstance* findLocalCharacterOf(const Instance* context);
    static Instance* getPlayerFromCharacterOf(const Instance* context, Instance* character);
    // Which side of a game an instance's game is: a client has a
    // "NetworkClient", a server a "NetworkServer"; a solo game is both back
    // end and front end, an instance outside any game neither.
    static bool clientIsPresent(const Instance* context);
    static bool serverIsPresent(const Instance* context);
    static bool backendProcessing(const Instance* context);
    static bool frontendProcessing(const Instance* context);

    // IPlayers.
    Instance* getLocalPlayer() override { return localPlayer.get(); }
    ModelInstance* getLocalCharacter() override;
    Instance* getLocalBackpack() override;
    void fillStepRegions(StepRegions& regions) override { appendSimulationRegions(regions); }
    void fillLocalStepRegions(StepRegions& regions) override;
    void noteUserInput() override;

    bool askAddChild(const Instance* child) const override;
    void onChildAdded(Instance* child) override;
    void onChildRemoving(Instance* child) override;
    void onDescendantChanged(Instance* descendant, const PropertyChanged& event) override;

private:
    class Plugin : public PluginInterface {
    public:
        explicit Plugin(Players* owner) : owner(owner) {}
        int OnReceive(TransportPeerInterface* peer, Packet* packet) override {
            return owner->OnReceive(peer, packet) ? PassOn : ReleaseAndStop;
        }

    private:
        Players* owner;
    };

    // On the back end every new character brings a fresh backpack.
    class CharacterWatch : public Listener<Player, CharacterAdded> {
    public:
        void onEvent(Player* player, const CharacterAdded& event) override;
    };

    void receiveChat(TransportPeerInterface* peer, Packet* packet);
    // Gives up held lines with the warning of a line from an unknown player.
    static void warnUnknownSpeaker(const std::vector<HeldChatLine>& lines);
    void receiveAbuseReport(Packet* packet);
    // The first player, in list order, that the connection created.
    Player* playerCreatedBy(const Replicator& connection) const;
    // "Player1", "Player2"...: the first that no player is named.
    std::string freeDefaultName() const;

    std::unique_ptr<AbuseReporter> abuseReporter;
    std::deque<ChatMessage> chatHistory;  // oldest first
    HeldChatLines heldChat;               // a client's lines whose speaker has not arrived
    ChatRateLimit chatRate;               // a server's allowance per connection
    std::unique_ptr<Plugin> plugin;
    CharacterWatch characterWatch;
    copy_on_write_ptr<Instances> players;
    std::shared_ptr<Player> localPlayer;
    TransportPeerInterface* peer = nullptr;
    int maxPlayers = 12;
};

}  // namespace Network
}  // namespace VNT
