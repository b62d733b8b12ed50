#include "characters/humanoid/FilteredSelection.h"

#include "core/ServiceProvider.h"
#include "world/interfaces/ISelection.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sFilteredSelection[] = "FilteredSelection";

void FilteredSelection::registerClass() { classDescriptor(); }

FilteredSelection::FilteredSelection() { setName("FilteredSelection"); }

std::vector<PartInstance*> FilteredSelection::getParts() const {
    std::vector<PartInstance*> parts;
    if (ISelection* selection = ISelection::find(this))
        for (Instance* selected : selection->getSelected())
            if (auto* part = dynamic_cast<PartInstance*>(selected))
                parts.push_back(part);
    return parts;
}

FilteredSelection* FilteredSelection::find(Instance* context) {
    return ServiceProvider::create<FilteredSelection>(context);
}

}  // namespace VNT
