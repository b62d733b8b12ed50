// The service of a game that keeps the parts among the selected instances,
// in selection order, following the selection's changes; the camera's line
// of sight and the mouse pick leave them out together with the character.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/Service.h"
#include "world/interfaces/ISelection.h"

#include <memory>
#include <vector>

namespace VNT {

class PartInstance;

extern const char sFilteredSelection[];

class FilteredSelection : public DescribedNonCreatable<FilteredSelection, Instance, sFilteredSelection>,
                          public Service,
                          public Listener<ISelection, SelectionChanged> {
public:
    // Declares the class; called by the library's registration.
    static void registerClass();

    FilteredSelection();
    ~FilteredSelection() override;

    // The selected parts that still exist.
    std::vector<PartInstance*> getParts() const;

    void onEvent(ISelection* source, const SelectionChanged& event) override;

    // The service of the game that holds the instance, made on first
    // request; null outside a game.
    static FilteredSelection* find(Instance* context);

protected:
    // The first ancestry that reaches a game's selection starts the
    // listening.
    void onAncestorChanged(const AncestorChanged& event) override;

private:
    // Appends the instance to the parts when it is one.
    void keepIfPart(Instance* instance);

    // Held weakly: either may go first.
    std::weak_ptr<Instance> selectionService;
    ISelection* selection = nullptr;
    std::vector<std::weak_ptr<PartInstance>> parts;
};

}  // namespace VNT
