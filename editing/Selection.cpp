/*
 * Keeps the selection as an ordered list without duplicates. An instance is listened to for
 * exactly as long as it is in the list, which is how onEvent learns that it moved in the tree.
 * Additions go through addToSelection and removals through removeFromSelection or popBack; each
 * changes the list first, then the listener, and raises the event last, so handlers already see
 * the new list. The bulk operations are built from these steps and raise one event per instance.
 */
#include "editing/Selection.h"

#include "core/reflection/FunctionDescriptor.h"

#include <algorithm>

namespace VNT {

const char sSelection[] = "Selection";

namespace {

// The top of the instance's tree: itself when it has no parent.
const Instance* rootOf(const Instance* instance) {
    while (instance->getParent())
        instance = instance->getParent();
    return instance;
}

}  // namespace

void Selection::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Both need security level 1: the user interface and trusted scripts
    // may read and replace the selection, game scripts may not.
    function<Selection, std::shared_ptr<const Instances>()>([](Selection* s) { return s->getItems(); }, "Get", {}, 1);
    function<Selection, void(std::shared_ptr<const Instances>)>(
        [](Selection* s, std::shared_ptr<const Instances> list) { s->setItems(list); }, "Set", {{"selection"}}, 1);
}

Selection::Selection() { setName("Selection"); }

Selection::~Selection() {
    // No events: the instances only stop being listened to.
    if (std::shared_ptr<const Instances> list = items.read())
        for (const auto& item : *list)
            item->removeListener(static_cast<Listener<Instance, AncestorChanged>*>(this));
}

// Never answers null, so callers can walk the result without a check; with no list yet they get a
// fresh empty one.
std::shared_ptr<const Instances> Selection::getItems() const {
    if (std::shared_ptr<const Instances> list = items.read())
        return list;
    return std::make_shared<const Instances>();
}

void Selection::setItems(const std::shared_ptr<const Instances>& instances) {
    clearSelection();
    if (instances)
        for (const auto& instance : *instances)
            addToSelection(instance.get());
}

void Selection::raiseChange(const SelectionChanged& event) {
    // A watcher may leave while it is told: work on a copy of the list.
    for (ISelectionBase* watcher : std::vector<ISelectionBase*>(watchers))
        watcher->onSelectionChanged(event);
    Notifier<ISelection, SelectionChanged>::notify(event);
}

void Selection::addToSelection(Instance* instance) {
    // The list holds shared ownership, so an instance without a shared pointer is ignored, as is
    // one already selected. Neither case raises an event.
    std::shared_ptr<Instance> shared = shared_from(instance);
    if (!shared)
        return;
    if (const Instances* list = items.get())
        if (std::find(list->begin(), list->end(), shared) != list->end())
            return;
    items.write().push_back(shared);
    instance->addListener(static_cast<Listener<Instance, AncestorChanged>*>(this));
    raiseChange(SelectionChanged{shared, nullptr});
}

void Selection::removeFromSelection(Instance* instance) {
    const Instances* list = items.get();
    if (!instance || !list)
        return;
    auto found = std::find_if(list->begin(), list->end(), [&](const auto& item) { return item.get() == instance; });
    if (found == list->end())
        return;
    // The position is kept as an index because write() may switch to another copy of the list when
    // a snapshot shares it, and an iterator into the old list could not be used for the erase.
    const std::ptrdiff_t at = found - list->begin();
    Instances& writable = items.write();
    // This copy keeps the instance alive after the erase, for removeListener and for the event.
    std::shared_ptr<Instance> removed = writable[static_cast<std::size_t>(at)];
    writable.erase(writable.begin() + at);
    removed->removeListener(static_cast<Listener<Instance, AncestorChanged>*>(this));
    raiseChange(SelectionChanged{nullptr, removed});
}

void Selection::toggleSelection(Instance* instance) {
    const Instances* list = items.get();
    const bool selected =
        list && std::any_of(list->begin(), list->end(), [&](const auto& item) { return item.get() == instance; });
    if (selected)
        removeFromSelection(instance);
    else
        addToSelection(instance);
}

// The list must not be empty, since back() is undefined on an empty vector; both callers test this
// before each call.
void Selection::popBack() {
    Instances& writable = items.write();
    std::shared_ptr<Instance> removed = writable.back();
    writable.pop_back();
    removed->removeListener(static_cast<Listener<Instance, AncestorChanged>*>(this));
    raiseChange(SelectionChanged{nullptr, removed});
}

void Selection::clearSelection() {
    // The list is fetched again on every pass, because popBack writes to it and also runs handlers
    // that may change the selection.
    while (items.get() && !items.get()->empty())
        popBack();
}

// Pops from the back until only the wanted instance is left. When that instance is itself at the
// back it is swapped to the front, so the others can go without an event for it. With A, B, C
// selected and B wanted: C is popped, B and A swap, A is popped, and B alone ends the loop. If it
// was not selected, the list empties and it is added afterwards.
void Selection::setSelection(Instance* instance) {
    while (items.get() && !items.get()->empty()) {
        const Instances& list = *items.get();
        if (list.back().get() == instance) {
            if (list.size() == 1)
                return;
            Instances& writable = items.write();
            std::swap(writable.front(), writable.back());
            // The swap may have worked on a new copy, so the loop starts over and reads the list
            // again.
            continue;
        }
        popBack();
    }
    if (instance)
        addToSelection(instance);
}

void Selection::setSelection(const Instances& instances) {
    clearSelection();
    for (const auto& instance : instances)
        addToSelection(instance.get());
}

std::shared_ptr<Instance> Selection::front() const {
    const Instances* list = items.get();
    return list && !list->empty() ? list->front() : nullptr;
}

std::shared_ptr<Instance> Selection::back() const {
    const Instances* list = items.get();
    return list && !list->empty() ? list->back() : nullptr;
}

std::vector<Instance*> Selection::getSelected() {
    std::vector<Instance*> selected;
    if (const Instances* list = items.get())
        for (const auto& item : *list)
            selected.push_back(item.get());
    return selected;
}

void Selection::addWatcher(ISelectionBase* watcher) { watchers.push_back(watcher); }

void Selection::removeWatcher(ISelectionBase* watcher) {
    auto it = std::find(watchers.begin(), watchers.end(), watcher);
    if (it != watchers.end())
        watchers.erase(it);
}

void Selection::onEvent(Instance* source, const AncestorChanged&) {
    // This service sits in the game's tree itself, so its own root identifies the game. A part
    // whose parent became null is its own root and therefore drops out.
    if (rootOf(source) != rootOf(this))
        removeFromSelection(source);
}

}  // namespace VNT
