/*
 * Connects a filter to the selection of its game: the first parent that leads to one makes it take
 * what is already selected and then watch for changes, and the destructor ends the watching.
 */
#include "world/model/FilteredSelection.h"

namespace VNT {

const char sFilteredSelection[] = "FilteredSelection";

void FilteredSelectionBase::registerClass() { classDescriptor(); }

FilteredSelectionBase::FilteredSelectionBase() { setName("FilteredSelection"); }

FilteredSelectionBase::~FilteredSelectionBase() {
    if (selection)
        selection->removeWatcher(this);
}

void FilteredSelectionBase::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    if (selection || !getParent())
        return;
    ISelection* found = ISelection::create(getParent());
    if (!found)
        return;
    selection = found;
    selectionService = shared_from(dynamic_cast<Instance*>(found));
    // onSelectionChanged brings only one added and one removed item, so the earlier selection is
    // read here.
    for (Instance* selected : selection->getSelected())
        keep(selected);
    selection->addWatcher(this);
}

}  // namespace VNT
