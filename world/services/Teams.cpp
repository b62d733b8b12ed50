/*
 * Keeps the list of team children and works out which players belong to them. Players are found
 * through the "Players" service of the provider, and their Neutral, TeamColor and Character values
 * are read by property name, so membership is worked out anew on each query and not stored here.
 * The teams list is a snapshot that is replaced, not edited, as children come and go; colour
 * lookups walk the children instead. assignToTeam counts the players of each team's colour and
 * writes its choice back to the player.
 */
#include "world/services/Teams.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "world/services/Team.h"

namespace VNT {

const char sTeams[] = "Teams";

namespace {

using namespace Reflection;

// Players belong to the networking layer; the fields the teams read are
// reached through reflection.
const PropertyDescriptor* findProperty(const Instance* instance, const char* name) {
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    return it == properties.end() ? nullptr : *it;
}

// An instance without the property counts as neutral, which keeps it out of the counts and lookups
// by team.
bool isNeutral(Instance* player) {
    const PropertyDescriptor* p = findProperty(player, "Neutral");
    if (!p)
        return true;
    Value v;
    p->getValue(player, v);
    return v.read<bool>();
}

BrickColor teamColorOf(Instance* player) {
    const PropertyDescriptor* p = findProperty(player, "TeamColor");
    if (!p)
        return BrickColor();
    Value v;
    p->getValue(player, v);
    return v.read<BrickColor>();
}

template <class T>
void setProperty(Instance* player, const char* name, const T& value) {
    if (const PropertyDescriptor* p = findProperty(player, name))
        p->setValue(player, Value(value));
}

// Null without a provider or a "Players" service; the callers treat that as having no players.
std::shared_ptr<const Instances> playersOf(const Instance* context) {
    static const Name& name = Name::declare("Players");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    std::shared_ptr<Instance> players = provider ? provider->findServiceByName(name) : nullptr;
    return players ? players->getChildren() : nullptr;
}

}  // namespace

void Teams::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    function<Teams, void()>([](Teams*) {}, "RebalanceTeams", {});
    function<Teams, std::shared_ptr<const Instances>()>([](Teams* teams) { return teams->getTeams(); }, "GetTeams", {});
}

// Starts as an empty list, not as null, because the child handlers copy what it points to.
Teams::Teams() : teams(std::make_shared<const Instances>()) { setName("Teams"); }

std::shared_ptr<const Instances> Teams::getTeams() const { return teams; }

bool Teams::askAddChild(const Instance* child) const { return dynamic_cast<const Team*>(child) != nullptr; }

void Teams::onChildAdded(Instance* child) {
    if (!dynamic_cast<Team*>(child))
        return;
    // The old list is copied and left as it was: a caller that got two teams from getTeams still
    // has two after a third is added.
    auto list = std::make_shared<Instances>(*teams);
    list->push_back(shared_from(child));
    teams = list;
}

void Teams::onChildRemoving(Instance* child) {
    if (!dynamic_cast<Team*>(child))
        return;
    auto list = std::make_shared<Instances>(*teams);
    for (auto it = list->begin(); it != list->end(); ++it)
        if (it->get() == child) {
            list->erase(it);
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    teams = list;
}

Team* Teams::getTeamFromTeamColor(BrickColor color) const {
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* team = dynamic_cast<Team*>(child.get()))
                if (team->getTeamColor() == color)
                    return team;
    return nullptr;
}

Team* Teams::getTeamFromPlayer(Instance* player) const {
    return isNeutral(player) ? nullptr : getTeamFromTeamColor(teamColorOf(player));
}

bool Teams::hasNonNeutralPlayer() const {
    if (auto list = playersOf(this))
        for (const auto& player : *list)
            if (!isNeutral(player.get()))
                return true;
    return false;
}

int Teams::countPlayersOfTeamColor(BrickColor color) const {
    int count = 0;
    if (auto list = playersOf(this))
        for (const auto& player : *list)
            if (!isNeutral(player.get()) && teamColorOf(player.get()) == color)
                ++count;
    return count;
}

V3D::Color3 Teams::getTeamColorOfHumanoid(Instance* humanoid) const {
    if (auto list = playersOf(this))
        for (const auto& player : *list) {
            if (isNeutral(player.get()))
                continue;
            const PropertyDescriptor* p = findProperty(player.get(), "Character");
            if (!p)
                continue;
            Value v;
            p->getValue(player.get(), v);
            // Null both for an empty value and for an object that is not an Instance; either way
            // the player is passed over.
            auto character = std::dynamic_pointer_cast<Instance>(v.read<std::shared_ptr<DescribedBase>>());
            if (!character)
                continue;
            if (auto children = character->getChildren())
                for (const auto& child : *children)
                    if (child->getClassName().toString() == "Humanoid") {
                        if (child.get() == humanoid)
                            return teamColorOf(player.get()).color3();
                        // Only the first Humanoid child of a character is compared; the search
                        // then goes on with the next player.
                        break;
                    }
        }
    return V3D::Color3(1.0f, 1.0f, 1.0f);
}

void Teams::assignToTeam(Instance* player) {
    Team* chosen = nullptr;
    // A team is chosen only when its count is below this start value, so one with 10000 players or
    // more is left out.
    int fewest = 10000;
    if (auto list = getChildren())
        for (const auto& child : *list) {
            auto* team = dynamic_cast<Team*>(child.get());
            if (!team || !team->getAutoAssignable())
                continue;
            const int count = countPlayersOfTeamColor(team->getTeamColor());
            // Strictly fewer, so on a tie the earlier child stays: counts of 3, 1 and 1 choose the
            // second team.
            if (count < fewest) {
                fewest = count;
                chosen = team;
            }
        }
    if (!chosen)
        return;
    // The colour goes first: a neutral player becomes a member only with the second write, when
    // the new colour is already in place.
    setProperty(player, "TeamColor", chosen->getTeamColor());
    setProperty(player, "Neutral", false);
}

}  // namespace VNT
