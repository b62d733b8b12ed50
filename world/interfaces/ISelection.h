// What the world asks of the studio's selection, found by its class name
// "Selection". Each change is told one instance at a time: first to the
// watchers (the filtered selections, which must be up to date before anyone
// else looks), then to the listeners.
#pragma once

#include "core/Notifier.h"

#include <memory>
#include <vector>

namespace VNT {

class Instance;

// One instance joined or left the selection: exactly one of the two is set.
struct SelectionChanged {
    std::shared_ptr<Instance> addedItem;
    std::shared_ptr<Instance> removedItem;
};

// A typed view of the selection that follows each change before the
// selection's listeners hear of it.
class ISelectionBase {
public:
    virtual void onSelectionChanged(const SelectionChanged& event) = 0;

protected:
    ~ISelectionBase() = default;
};

class ISelection : public Notifier<ISelection, SelectionChanged> {
public:
    // The selected instances, in selection order.
    virtual std::vector<Instance*> getSelected() = 0;
    // The selection becomes this one instance (null: empty).
    virtual void setSelection(Instance* instance) = 0;
    virtual void clearSelection() = 0;
    virtual void addToSelection(Instance* instance) = 0;

    virtual void addWatcher(ISelectionBase* watcher) = 0;
    // Takes out the first entry of that watcher.
    virtual void removeWatcher(ISelectionBase* watcher) = 0;

    // The selection of the provider above the instance, if it has one; never
    // creates it.
    static ISelection* find(const Instance* context);
    // The same, created when the provider has none; null outside a game.
    static ISelection* create(const Instance* context);

protected:
    ~ISelection() override = default;
};

}  // namespace VNT
