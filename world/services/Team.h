// A team groups players under a colour and a score. Teams live under the
// teams service; players and spawn locations refer to a team by its colour.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"

namespace VNT {

extern const char sTeam[];

class Team : public DescribedCreatable<Team, Instance, sTeam> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Team();

    int getScore() const { return score; }
    void setScore(int value);
    BrickColor getTeamColor() const { return teamColor; }
    void setTeamColor(BrickColor value);
    bool getAutoAssignable() const { return autoAssignable; }
    void setAutoAssignable(bool value);

    // Any child is welcome; the only welcome parent is the teams service.
    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override;

    // Reflected directly as "AutoColorCharacters", without a setter of its
    // own.
    bool autoColorCharacters = true;

private:
    int score = 0;
    BrickColor teamColor;
    bool autoAssignable = true;
};

}  // namespace VNT
