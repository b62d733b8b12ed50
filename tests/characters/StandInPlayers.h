// Stand-ins for the players service, its players and the network client,
// which belong to the networking layer above the characters: they take
// the real classes' names and the reflected members the characters read
// ("Character", "TeamColor", "Neutral"), as the real ones do.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Service.h"
#include "world/interfaces/IPlayers.h"

#include <memory>
#include <mutex>

namespace VNT {
namespace test {

inline constexpr char sStandInPlayers[] = "Players";
inline constexpr char sStandInPlayer[] = "Player";
inline constexpr char sStandInNetworkClient[] = "NetworkClient";

class StandInPlayers : public DescribedCreatable<StandInPlayers, Instance, sStandInPlayers>,
                       public Service,
                       public IPlayers {
public:
    bool askAddChild(const Instance* child) const override { return true; }
    Instance* getLocalPlayer() override { return localPlayer; }
    ModelInstance* getLocalCharacter() override { return localCharacter; }
    Instance* getLocalBackpack() override { return nullptr; }
    void fillStepRegions(StepRegions&) override {}
    void fillLocalStepRegions(StepRegions&) override {}
    void noteUserInput() override {}

    Instance* localPlayer = nullptr;
    ModelInstance* localCharacter = nullptr;
};

class StandInPlayer : public DescribedCreatable<StandInPlayer, Instance, sStandInPlayer> {
public:
    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }

    std::shared_ptr<Instance> character;
    BrickColor teamColor;
    bool neutral = true;
};

// With it in a game, the game is a client.
class StandInNetworkClient : public DescribedCreatable<StandInNetworkClient, Instance, sStandInNetworkClient>,
                             public Service {};

inline void registerStandIns() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace Reflection;
        StandInPlayers::creator();
        StandInPlayer::creator();
        StandInNetworkClient::creator();
        property<StandInPlayer>("TeamColor", "Team", &StandInPlayer::teamColor, PropertyFlags::Standard);
        property<StandInPlayer>("Neutral", "Team", &StandInPlayer::neutral, PropertyFlags::Standard);
        property<StandInPlayer>(
            "Character", "Data", [](const StandInPlayer* p) { return p->character.get(); },
            [](StandInPlayer* p, Instance* c) { p->character = shared_from(c); }, PropertyFlags::Standard);
    });
}

}  // namespace test
}  // namespace VNT
