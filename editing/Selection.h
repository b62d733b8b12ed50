// The selection of one game: the ordered list of instances that the user
// picked in the 3D view, the explorer or by script. A service ("Selection")
// made on first request. Each change is told one instance at a time, to the
// watchers (the filtered selections) and then to the listeners.
#pragma once

#include "core/copy_on_write_ptr.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/Service.h"
#include "world/interfaces/ISelection.h"

#include <memory>
#include <vector>

namespace VNT {

extern const char sSelection[];

class Selection : public DescribedCreatable<Selection, Instance, sSelection>,
                  public Service,
                  public ISelection,
                  public Listener<Instance, AncestorChanged> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<ISelection, SelectionChanged>::addListener;
    using Notifier<ISelection, SelectionChanged>::removeListener;

    Selection();
    ~Selection() override;

    // A stable snapshot of the selected instances, in selection order.
    std::shared_ptr<const Instances> getItems() const;
    // Clears, then adds each instance in order (a repeated one once).
    void setItems(const std::shared_ptr<const Instances>& instances);

    void addToSelection(Instance* instance) override;
    void removeFromSelection(Instance* instance);
    void toggleSelection(Instance* instance);
    // Removes every instance, the last first.
    void clearSelection() override;
    // The selection becomes exactly this instance (null: empty). An
    // instance already selected stays without an added event; every other
    // one is removed with an event of its own.
    void setSelection(Instance* instance) override;
    void setSelection(const Instances& instances);

    std::shared_ptr<Instance> front() const;
    std::shared_ptr<Instance> back() const;
    std::vector<Instance*> getSelected() override;

    void addWatcher(ISelectionBase* watcher) override;
    void removeWatcher(ISelectionBase* watcher) override;

    // A selected instance that left the game's tree is deselected; a move
    // inside it keeps it.
    void onEvent(Instance* source, const AncestorChanged& event) override;

private:
    void raiseChange(const SelectionChanged& event);
    // Takes the last item out, stops listening to it and tells.
    void popBack();

    copy_on_write_ptr<Instances> items;
    std::vector<ISelectionBase*> watchers;
};

}  // namespace VNT
