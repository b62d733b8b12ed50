/*
 * Publishes a team's score, colour and flags as properties; the three setters store and announce a
 * value only when it differs, using the descriptors that registerClass must have filled before.
 */
#include "world/services/Team.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/services/Teams.h"

namespace VNT {

const char sTeam[] = "Team";

namespace {

using namespace Reflection;

const PropertyDescriptor* propScore = nullptr;
const PropertyDescriptor* propTeamColor = nullptr;
const PropertyDescriptor* propAutoAssignable = nullptr;

}  // namespace

void Team::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propScore = &property<Team>("Score", "Data", &Team::getScore, &Team::setScore, PropertyFlags::Standard);
    propTeamColor =
        &property<Team>("TeamColor", "Data", &Team::getTeamColor, &Team::setTeamColor, PropertyFlags::Standard);
    propAutoAssignable = &property<Team>("AutoAssignable", "Data", &Team::getAutoAssignable, &Team::setAutoAssignable,
                                         PropertyFlags::Standard);
    // Bound straight to the field, with no descriptor kept: native code that assigns
    // autoColorCharacters raises no change by doing so.
    property<Team>("AutoColorCharacters", "Data", &Team::autoColorCharacters, PropertyFlags::Standard);
}

// New teams start with the same colour, so until it is changed a lookup by that colour finds the
// first of them.
Team::Team() : teamColor(1) { setName("Team"); }

void Team::setScore(int value) {
    if (value == score)
        return;
    score = value;
    raisePropertyChanged(propScore);
}

void Team::setTeamColor(BrickColor value) {
    if (value == teamColor)
        return;
    teamColor = value;
    raisePropertyChanged(propTeamColor);
}

void Team::setAutoAssignable(bool value) {
    if (value == autoAssignable)
        return;
    autoAssignable = value;
    raisePropertyChanged(propAutoAssignable);
}

// The cast of a null parent is null too, so null is answered with false.
bool Team::askSetParent(const Instance* parent) const { return dynamic_cast<const Teams*>(parent) != nullptr; }

}  // namespace VNT
