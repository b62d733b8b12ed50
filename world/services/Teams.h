// The container of a game's teams. A player belongs to the team of its
// "TeamColor" unless it is "Neutral"; the service answers the lookups of
// players, spawn locations and name tags, and puts each new player on the
// emptiest team that takes automatic assignment.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "V3D/Color3.h"

#include <memory>

namespace VNT {

class Team;

extern const char sTeams[];

class Teams : public DescribedCreatable<Teams, Instance, sTeams>, public Service {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Teams();

    // Every team child, in the order they were added; a list handed out
    // keeps its contents when teams come and go.
    std::shared_ptr<const Instances> getTeams() const;

    // The first team child of the colour, or null.
    Team* getTeamFromTeamColor(BrickColor color) const;
    bool isTeamColorTaken(BrickColor color) const { return getTeamFromTeamColor(color) != nullptr; }
    // Null for a neutral player.
    Team* getTeamFromPlayer(Instance* player) const;
    bool hasNonNeutralPlayer() const;
    int countPlayersOfTeamColor(BrickColor color) const;
    // The colour of the non-neutral player whose character holds the
    // humanoid; white when there is none.
    V3D::Color3 getTeamColorOfHumanoid(Instance* humanoid) const;
    // Puts the player on the auto-assignable team with the fewest players.
    void assignToTeam(Instance* player);

    bool askAddChild(const Instance* child) const override;
    void onChildAdded(Instance* child) override;
    void onChildRemoving(Instance* child) override;

private:
    std::shared_ptr<const Instances> teams;
};

}  // namespace VNT
