// The selection of tests below the studio's own: an ordered list that tells
// each change to its watchers and then to its listeners, as a selection
// must. A test's selection service (class name "Selection") derives from it.
#pragma once

#include "core/Instance.h"
#include "world/interfaces/ISelection.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace VNT::test {

class SelectionList : public ISelection {
public:
    std::vector<Instance*> getSelected() override {
        std::vector<Instance*> out;
        for (const auto& s : selected)
            out.push_back(s.get());
        return out;
    }
    void setSelection(Instance* instance) override {
        clearSelection();
        if (instance)
            addToSelection(instance);
    }
    void clearSelection() override {
        while (!selected.empty()) {
            std::shared_ptr<Instance> last = selected.back();
            selected.pop_back();
            raise(SelectionChanged{nullptr, last});
        }
    }
    void addToSelection(Instance* instance) override {
        selected.push_back(shared_from(instance));
        raise(SelectionChanged{selected.back(), nullptr});
    }
    void removeFromSelection(Instance* instance) {
        auto it = std::find_if(selected.begin(), selected.end(), [&](const auto& s) { return s.get() == instance; });
        std::shared_ptr<Instance> gone = *it;
        selected.erase(it);
        raise(SelectionChanged{nullptr, gone});
    }
    void addWatcher(ISelectionBase* watcher) override { watchers.push_back(watcher); }
    void removeWatcher(ISelectionBase* watcher) override {
        auto it = std::find(watchers.begin(), watchers.end(), watcher);
        if (it != watchers.end())
            watchers.erase(it);
    }

    std::vector<std::shared_ptr<Instance>> selected;
    std::vector<ISelectionBase*> watchers;

private:
    void raise(const SelectionChanged& event) {
        for (ISelectionBase* watcher : std::vector<ISelectionBase*>(watchers))
            watcher->onSelectionChanged(event);
        notify(event);
    }
};

}  // namespace VNT::test
