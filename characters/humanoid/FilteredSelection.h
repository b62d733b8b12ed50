// The service of a game that answers the parts among the selected
// instances, in selection order; the camera's line of sight and the mouse
// pick leave them out together with the character.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

#include <vector>

namespace VNT {

class PartInstance;

extern const char sFilteredSelection[];

class FilteredSelection : public DescribedNonCreatable<FilteredSelection, Instance, sFilteredSelection>,
                          public Service {
public:
    // Declares the class; called by the library's registration.
    static void registerClass();

    FilteredSelection();

    // The selected parts of the game's selection, read when asked so that
    // removed or destroyed instances are never answered.
    std::vector<PartInstance*> getParts() const;

    // The service of the game that holds the instance, made on first
    // request; null outside a game.
    static FilteredSelection* find(Instance* context);
};

}  // namespace VNT
