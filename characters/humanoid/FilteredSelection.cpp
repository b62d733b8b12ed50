/*
 * Mirrors the parts among the selected instances of a selection service. Entering a tree that has
 * one copies its current selection and starts listening; after that each event adds or removes an
 * entry. Parts are held weakly, so expired entries can linger until the next event, and getParts
 * skips them.
 */
#include "characters/humanoid/FilteredSelection.h"

#include "core/ServiceProvider.h"
#include "world/parts/PartInstance.h"

#include <algorithm>

namespace VNT {

const char sFilteredSelection[] = "FilteredSelection";

void FilteredSelection::registerClass() { classDescriptor(); }

FilteredSelection::FilteredSelection() { setName("FilteredSelection"); }

FilteredSelection::~FilteredSelection() {
    // The plain selection pointer is valid only while its service lives, so the lock both tests
    // that and holds the service during the call.
    if (std::shared_ptr<Instance> alive = selectionService.lock())
        selection->removeListener(this);
}

void FilteredSelection::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    // While the bound service lives, later moves neither rebind nor add the listener twice.
    if (!selectionService.expired())
        return;
    ISelection* found = ISelection::find(this);
    if (!found)
        return;
    selection = found;
    selectionService = shared_from(dynamic_cast<Instance*>(found));
    // Clears what an earlier service left, then copies the present selection, since events report
    // just later changes.
    parts.clear();
    for (Instance* selected : selection->getSelected())
        keepIfPart(selected);
    selection->addListener(this);
}

void FilteredSelection::keepIfPart(Instance* instance) {
    if (dynamic_cast<PartInstance*>(instance))
        parts.push_back(std::static_pointer_cast<PartInstance>(shared_from(instance)));
}

void FilteredSelection::onEvent(ISelection*, const SelectionChanged& event) {
    // Parts destroyed while selected are dropped here rather than kept.
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const auto& p) { return p.expired(); }), parts.end());
    if (event.added) {
        keepIfPart(event.instance);
        return;
    }
    // An instance that is not a part was never stored, so its removal finds nothing.
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const auto& p) { return p.lock().get() == event.instance; });
    if (it != parts.end())
        parts.erase(it);
}

// The locks end inside the loop, so the returned pointers do not keep the parts alive.
std::vector<PartInstance*> FilteredSelection::getParts() const {
    std::vector<PartInstance*> live;
    for (const auto& p : parts)
        if (std::shared_ptr<PartInstance> part = p.lock())
            live.push_back(part.get());
    return live;
}

FilteredSelection* FilteredSelection::find(Instance* context) {
    return ServiceProvider::create<FilteredSelection>(context);
}

}  // namespace VNT
