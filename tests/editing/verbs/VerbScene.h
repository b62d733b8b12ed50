// A studio scene for the editing verbs: recorded history, a changed flag,
// and a counter of selection changes.
#pragma once

#include "editing/EditingTestSupport.h"
#include "editing/tools/ToolScene.h"
#include "world/interfaces/ISelection.h"

#include <string>
#include <vector>

namespace VNT::test {

class VerbScene : public ToolScene {
public:
    explicit VerbScene(const V3D::Vector3& eye = V3D::Vector3(0.0f, 20.0f, 24.0f)) : ToolScene(eye) {
        enableHistory();
        history()->resetToBase();
    }
    std::vector<std::string> waypoints() const { return history()->getWaypointNames(); }
    // The waypoints recorded after the base.
    std::size_t edits() const { return waypoints().size() - 1; }
    void select(const std::vector<Instance*>& instances) {
        selection()->clearSelection();
        for (Instance* instance : instances)
            selection()->addToSelection(instance);
    }

    DirtyFlag state;
};

// Counts what leaves the selection.
class SelectionRemovals : public Listener<ISelection, SelectionChanged> {
public:
    explicit SelectionRemovals(ISelection* selection) : selection(selection) { selection->addListener(this); }
    ~SelectionRemovals() { selection->removeListener(this); }
    void onEvent(ISelection*, const SelectionChanged& event) override {
        if (event.removedItem)
            ++removed;
    }
    ISelection* selection;
    int removed = 0;
};

}  // namespace VNT::test
