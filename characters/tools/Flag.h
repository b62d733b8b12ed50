// A capture-the-flag flag: a team-coloured tool. A player of another team
// picks it up by touching its handle and cannot let go of it; a player of
// its own team who touches it away from a stand returns it to a free stand
// of its colour. A flag that leaves the world while the game runs comes
// back on a free stand as the copy taken shortly after it entered.
#pragma once

#include "characters/tools/Tool.h"
#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/Connection.h"

#include <cstdint>
#include <memory>

namespace VNT {

class TimerService;

extern const char sFlag[];

class Flag : public DescribedCreatable<Flag, Tool, sFlag> {
public:
    // Declares the class, "TeamColor" and its creator; called by the
    // library's registration.
    static void registerClass();

    Flag();

    BrickColor getTeamColor() const { return teamColor; }
    // Stores the colour and announces the change, even for the same colour.
    void setTeamColor(BrickColor value);

    // A carried flag is never let go of, nor swapped for another tool.
    bool canUnequip() const override { return false; }
    // Only a player on a team other than the flag's may pick it up.
    bool canBePickedUpBy(Instance* player) const override;

    // The copy that comes back when the flag leaves the running game.
    const std::shared_ptr<Instance>& getSnapshot() const { return snapshot; }

    // A new part child: the handle's touches are watched.
    void onChildAdded(Instance* child) override;
    // Entering a data model starts the snapshot polling; leaving a running
    // game puts the snapshot on a free stand of the flag's colour.
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    // Takes the copy; polls again every 2 s while the flag has no children
    // and is still in the data model it entered. The timer holds the flag
    // only weakly.
    static void snapshotStep(const std::weak_ptr<Instance>& flag, std::uint32_t visit);
    void scheduleSnapshot();
    // A character of the flag's own team touched the handle: the flag goes
    // back to a free stand.
    void onTouchedByOwnTeam(const std::shared_ptr<Instance>& other);

    std::shared_ptr<Instance> snapshot;
    Reflection::Connection handleTouchedConnection;
    std::weak_ptr<TimerService> timerService;
    BrickColor teamColor;
    std::uint32_t visit = 0;  // counts entries into a data model; ends older polling
};

}  // namespace VNT
