// What the world asks of the studio's selection, found by its class name
// "Selection". Listeners are told of each instance added to and removed from
// the selection.
#pragma once

#include "core/Notifier.h"

#include <memory>
#include <vector>

namespace VNT {

class Instance;

// One instance joined (added true) or left the selection.
struct SelectionChanged {
    Instance* instance;
    bool added;
};

class ISelection : public Notifier<ISelection, SelectionChanged> {
public:
    // The selected instances, in selection order.
    virtual std::vector<Instance*> getSelected() = 0;
    // The selection becomes this one instance.
    virtual void setSelection(Instance* instance) = 0;
    virtual void clearSelection() = 0;
    virtual void addToSelection(Instance* instance) = 0;

    static ISelection* find(const Instance* context);

protected:
    ~ISelection() override = default;

    // Every implementation tells its listeners of each change, after the
    // change is made.
    void raiseAdded(Instance* instance) { notify(SelectionChanged{instance, true}); }
    void raiseRemoved(Instance* instance) { notify(SelectionChanged{instance, false}); }
};

}  // namespace VNT
