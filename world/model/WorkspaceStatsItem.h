// The workspace's subtree of a game's statistics: the frame rate, the share
// of the run loop spent in physics, rendering and the user interface, the
// profiling tree of the data-model step, counts of the physics world and
// kernel, and the durations of the last place load.
#pragma once

#include "core/stats/StatsItem.h"

namespace VNT {

class RunService;
class World;
class Workspace;

extern const char sWorkspaceStatsItem[];

class WorkspaceStatsItem : public DescribedNonCreatable<WorkspaceStatsItem, Stats::Item, sWorkspaceStatsItem> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    // Builds the whole subtree; the workspace, its world and the run service
    // (which may be null) must outlive the item.
    WorkspaceStatsItem(Workspace* workspace, World* world, RunService* runService);
};

}  // namespace VNT
