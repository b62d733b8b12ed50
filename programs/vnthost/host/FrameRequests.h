// Asks the views of a game for a new frame whenever what they draw changes:
// at every change the workspace announces (each world step among them) and
// at every change of the selection. The game windows then paint in step
// with the run loop rather than on a clock of their own.
#pragma once

#include "core/Notifier.h"
#include "world/interfaces/ISelection.h"
#include "world/model/Workspace.h"

#include <memory>

namespace VNT {

class DataModel;
class RunService;

class FrameRequests final : public Listener<Workspace, DrawChanged>, public Listener<ISelection, SelectionChanged> {
public:
    // Listens to the game's workspace and selection (made when missing).
    // Call under the data-model lock.
    explicit FrameRequests(DataModel& game);
    // Stops listening. Call under the data-model lock.
    ~FrameRequests();
    FrameRequests(const FrameRequests&) = delete;
    FrameRequests& operator=(const FrameRequests&) = delete;

    void onEvent(Workspace*, const DrawChanged&) override;
    void onEvent(ISelection*, const SelectionChanged&) override;

private:
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<Instance> selection;
    ISelection* selectionEvents;
    std::shared_ptr<RunService> run;
};

}  // namespace VNT
