// One participant of a game: lives under the players service, names its
// character model and carries the account flags and team membership. The
// region corners of distributed physics are stored and replicated here.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"

#include "core/reflection/SignalDescriptor.h"
#include "V3D/Vector2int16.h"

#include <functional>
#include <memory>
#include <string>

namespace VNT {

class ModelInstance;
class ServiceProvider;
struct StepRegions;

namespace Network {

extern const char sPlayer[];

// A player's character was set, or is about to be replaced or removed.
struct CharacterAdded {
    std::shared_ptr<ModelInstance> character;
};
struct CharacterRemoving {
    std::shared_ptr<ModelInstance> character;
};

class IdleTimer;

class Player : public DescribedCreatable<Player, Instance, sPlayer>,
               public Notifier<Player, CharacterAdded>,
               public Notifier<Player, CharacterRemoving> {
public:
    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<Player, CharacterAdded>::addListener;
    // The name a new player has until it is given one.
    static constexpr char defaultName[] = "Player";
    using Notifier<Player, CharacterAdded>::removeListener;
    using Notifier<Player, CharacterRemoving>::addListener;
    using Notifier<Player, CharacterRemoving>::removeListener;

    static void registerClass();
    // "Chatted" (the message and its recipient) and "Idled" (the seconds),
    // for native code to connect to with their types.
    static const Reflection::SignalDesc<Player, void(std::string, std::shared_ptr<Instance>)>& chattedSignal();
    static const Reflection::SignalDesc<Player, void(float)>& idledSignal();

    // Throws "The current security context cannot create a Player" unless
    // the identity may create players (3: automation, trusted,
    // replication) get one.
    Player();
    ~Player() override;

    ModelInstance* getCharacter() const { return character.get(); }
    // Announces the old character's removal (a back end also detaches it
    // from the world) and the new one's arrival, then the property change.
    void setCharacter(ModelInstance* model);
    const std::string& getCharacterAppearance() const { return characterAppearance; }
    void setCharacterAppearance(const std::string& value);
    int getUserId() const { return userId; }
    void setUserId(int value);
    BrickColor getTeamColor() const { return teamColor; }
    void setTeamColor(BrickColor value);
    bool getNeutral() const { return neutral; }
    void setNeutral(bool value);

    // Back end only: reads a new character from the character files, names
    // it after this player, makes it the character, puts it into the
    // Workspace, dresses it and places it. A character for a game gets its
    // joints and its appearance later; otherwise the appearance is waited
    // for.
    void LoadCharacter(bool inGame);
    // Back end only: the current character without a character.
    void RemoveCharacter();
    // Back end only: replaces the appearance objects of the character with
    // those of the "CharacterAppearance" documents, waited for or applied
    // on later Heartbeats.
    void LoadCharacterAppearance(bool blocking);
    // Back end only: takes every appearance object off the character;
    // accoutrements stay.
    void RemoveCharacterAppearance();
    // Back end only: one new Backpack with copies of the StarterPack items.
    void rebuildBackpack();

    // Fires "Chatted" with the message and no recipient.
    void raiseChatted(const std::string& message);

    // The local player's camera follows its character, or stands fixed
    // without one.
    void updateLocalCamera();

    // One pass of the idle check at time `now`: fires "Idled" on a client
    // more than 120 s after the last input, and schedules the next pass.
    void checkIdle();
    void checkIdle(double now);
    double getLastInputTime() const { return lastInputTime; }
    void setLastInputTime(double time) { lastInputTime = time; }
    static void resetLocalPlayerIdleTime(ServiceProvider* dataModel);
    // Runs the next idle pass after the delay; by default through the
    // game's RunService Heartbeat. Tests replace it.
    typedef std::function<void(Player* player, double delay, std::function<void()> pass)> IdleScheduler;
    static void setIdleScheduler(IdleScheduler scheduler);

    // Recomputes the region this player's client simulates around the
    // character's head, from the load of the last game step, and appends
    // it. Nothing without a character with a "Head".
    void computeClientSimulateRegion(StepRegions& regions);
    void computeClientSimulateRegion(StepRegions& regions, double load);

    bool askAddChild(const Instance* child) const override { return true; }
    void setName(const std::string& name) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

    bool under13 = false;
    bool superSafeChat = false;
    V3D::Vector2int16 serverRequestLow, serverRequestHigh;
    V3D::Vector2int16 serverDemandLow, serverDemandHigh;
    V3D::Vector2int16 clientSimulateLow, clientSimulateHigh;

private:
    // Hears the children of a character that came without its humanoid (a
    // client's character arrives before its children): the humanoid's
    // arrival puts the local camera on the character.
    struct HumanoidWatch : Listener<Instance, ChildAdded> {
        void onEvent(Instance* source, const ChildAdded& event) override;
        Player* owner = nullptr;
        std::shared_ptr<ModelInstance> model;
    };
    void watchForHumanoid(const std::shared_ptr<ModelInstance>& model);

    std::shared_ptr<ModelInstance> character;
    HumanoidWatch humanoidWatch;
    BrickColor teamColor;
    bool neutral = true;
    std::string characterAppearance;
    int userId = 0;
    double lastInputTime = 0;
    std::unique_ptr<IdleTimer> idleTimer;
};

}  // namespace Network
}  // namespace VNT
