// One participant of a game: lives under the players service, names its
// character model and carries the account flags and team membership. The
// region corners of distributed physics are stored and replicated here.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"

#include "V3D/Vector2int16.h"

#include <memory>
#include <string>

namespace VNT {

class ModelInstance;

namespace Network {

extern const char sPlayer[];

// A player's character was set, or is about to be replaced or removed.
struct CharacterAdded {
    std::shared_ptr<ModelInstance> character;
};
struct CharacterRemoving {
    std::shared_ptr<ModelInstance> character;
};

class Player : public DescribedCreatable<Player, Instance, sPlayer>,
               public Notifier<Player, CharacterAdded>,
               public Notifier<Player, CharacterRemoving> {
public:
    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<Player, CharacterAdded>::addListener;
    using Notifier<Player, CharacterAdded>::removeListener;
    using Notifier<Player, CharacterRemoving>::addListener;
    using Notifier<Player, CharacterRemoving>::removeListener;

    static void registerClass();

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

    bool askAddChild(const Instance* child) const override { return true; }
    void setName(const std::string& name) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

    bool under13 = false;
    bool superSafeChat = false;
    V3D::Vector2int16 serverRequestLow, serverRequestHigh;
    V3D::Vector2int16 serverDemandLow, serverDemandHigh;
    V3D::Vector2int16 clientSimulateLow, clientSimulateHigh;

private:
    std::shared_ptr<ModelInstance> character;
    BrickColor teamColor;
    bool neutral = true;
    std::string characterAppearance;
    int userId = 0;
};

}  // namespace Network
}  // namespace VNT
