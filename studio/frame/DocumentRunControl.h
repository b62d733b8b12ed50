// Run, Pause and Reset of a studio document's game. Run from a stopped game
// first keeps a copy of the whole game as it stands; Reset stops the game,
// empties it and rebuilds it from that copy, so the place is back as it was
// before the game ran. Every operation expects the caller to hold the
// data-model lock.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace VNT {

class DataModel;

class DocumentRunControl {
public:
    // Not in a network client, and not running.
    static bool canRun(DataModel& dataModel);
    // Running.
    static bool canPause(DataModel& dataModel);
    // Not stopped, and no local player in the game.
    static bool canReset(DataModel& dataModel);

    // From a stopped game: keeps the copy (replacing an older one), then
    // runs; from a paused game it only resumes.
    void run(DataModel& dataModel);
    void pause(DataModel& dataModel);
    // Nothing while stopped. Otherwise stops, empties the game and loads
    // the copy back (when there is one), which is then dropped.
    void reset(DataModel& dataModel);

    bool hasSnapshot() const { return snapshot != nullptr; }

    // Told before a Reset empties the game (false) and once it has loaded
    // the copy back (true), so that what is bound to the game's instances
    // (the script editors) follows them to their copies instead of
    // closing. One observer for the process; empty for none.
    using ResetObserver = std::function<void(DataModel& dataModel, bool reloaded)>;
    static void setResetObserver(ResetObserver observer);

private:
    std::unique_ptr<std::string> snapshot;
};

}  // namespace VNT
