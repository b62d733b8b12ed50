// What the world asks of the studio's change history (undo and redo),
// found by its class name "ChangeHistoryService".
#pragma once

#include <string>

namespace VNT {

class Instance;

class IChangeHistory {
public:
    // The game closes: recording ends and the history goes. (Not the
    // reflected switch, which checks the caller's rights.)
    virtual void stopRecording() = 0;
    virtual void clearHistory() = 0;
    // Records an undo waypoint of that name.
    virtual void requestWaypoint(const std::string& name) = 0;

    // The change history of the provider above the instance, or null.
    static IChangeHistory* find(const Instance* context);

protected:
    ~IChangeHistory() = default;
};

}  // namespace VNT
