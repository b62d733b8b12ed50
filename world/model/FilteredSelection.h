// The selected instances of one type, in selection order: one service of a
// game per type (slots per type, not by class name), following the
// selection's changes as its watcher so that it is up to date before any
// listener of the selection runs. The positioned instances to move, the
// models to ungroup, the parts the camera looks through are read here
// instead of filtering the selection on every use.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "core/ServiceProvider.h"
#include "world/interfaces/ISelection.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace VNT {

extern const char sFilteredSelection[];

// What every filtered selection shares: the instance ("FilteredSelection",
// not creatable by name) and the connection to the selection.
class FilteredSelectionBase : public DescribedNonCreatable<FilteredSelectionBase, Instance, sFilteredSelection>,
                              public Service,
                              public ISelectionBase {
public:
    // Declares the class; called by the library's registration.
    static void registerClass();

    ~FilteredSelectionBase() override;

protected:
    FilteredSelectionBase();

    // The first parent inside a game connects it to that game's selection
    // (made when absent), once for its life.
    void onAncestorChanged(const AncestorChanged& event) override;

    // Takes the instance when it is of the filter's type.
    virtual void keep(Instance* instance) = 0;

private:
    // Held strongly: the plain pointers of a filter stay valid only while
    // the selection that holds the instances lives.
    std::shared_ptr<Instance> selectionService;
    ISelection* selection = nullptr;
};

template <class T>
class FilteredSelection : public FilteredSelectionBase {
public:
    // The selected instances that are T, in selection order.
    const std::vector<T*>& getItems() const { return items; }

    void onSelectionChanged(const SelectionChanged& event) override {
        if (event.addedItem)
            keep(event.addedItem.get());
        if (event.removedItem) {
            auto it = std::find_if(items.begin(), items.end(),
                                   [&](T* item) { return static_cast<Instance*>(item) == event.removedItem.get(); });
            if (it != items.end())
                items.erase(it);
        }
    }

    // The filter of the game that holds the instance, made on first
    // request; null outside a game.
    static FilteredSelection* find(const Instance* context) {
        return ServiceProvider::create<FilteredSelection>(context);
    }

protected:
    void keep(Instance* instance) override {
        if (T* typed = dynamic_cast<T*>(instance))
            items.push_back(typed);
    }

private:
    std::vector<T*> items;
};

}  // namespace VNT
