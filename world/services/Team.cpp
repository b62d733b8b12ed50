#include "world/services/Team.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerClassDescriptors.h"
#include "world/services/Teams.h"

namespace VNT {

const char sTeam[] = "Team";

namespace {

using namespace Reflection;

const ClassDescriptorRegistration registration(&Team::classDescriptor);


const Team::Creator teamCreator;

PropDescriptor<Team, int> propScore("Score", "Data", &Team::getScore, &Team::setScore, PropertyFlags::Standard);
PropDescriptor<Team, BrickColor> propTeamColor("TeamColor", "Data", &Team::getTeamColor, &Team::setTeamColor, PropertyFlags::Standard);
PropDescriptor<Team, bool> propAutoAssignable("AutoAssignable", "Data", &Team::getAutoAssignable,
                                              &Team::setAutoAssignable, PropertyFlags::Standard);
BoundProp<Team, bool> propAutoColorCharacters("AutoColorCharacters", "Data", &Team::autoColorCharacters, PropertyFlags::Standard);

}  // namespace

Team::Team() : teamColor(1) { setName("Team"); }

void Team::setScore(int value) {
    if (value == score)
        return;
    score = value;
    raisePropertyChanged(&propScore);
}

void Team::setTeamColor(BrickColor value) {
    if (value == teamColor)
        return;
    teamColor = value;
    raisePropertyChanged(&propTeamColor);
}

void Team::setAutoAssignable(bool value) {
    if (value == autoAssignable)
        return;
    autoAssignable = value;
    raisePropertyChanged(&propAutoAssignable);
}

bool Team::askSetParent(const Instance* parent) const { return dynamic_cast<const Teams*>(parent) != nullptr; }

}  // namespace VNT
