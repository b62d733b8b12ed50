/*
 * Keeps an undo history of the instance tree under the service's provider. While enabled, the
 * tree's signals feed one pending waypoint; closing it drops what did not really change and
 * appends the rest to the list. Waypoints hold only new values, so redo applies them as they
 * stand, while undo looks for the previous value in older waypoints and then in the separate base
 * kept for services and cameras. Two indexes steer this: playPosition is the next waypoint to redo
 * and unplayPosition the next to undo, with waypoint 0 as a base that is never undone. The
 * provider must be set before the history is enabled, because enabling walks its tree and connects
 * the signals.
 */
#include "editing/ChangeHistoryService.h"

#include "core/InstanceSignals.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/stats/StatsService.h"
#include "world/model/DataModel.h"
#include "core/BrickColor.h"
#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"
#include "world/interfaces/ICamera.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace VNT {

const char sChangeHistoryService[] = "ChangeHistoryService";

namespace {

using namespace Reflection;

// A history never grows past the base and this many undo steps.
constexpr std::size_t maxWaypoints = 11;

// A null instance gives false, since the cast of null is null.
bool isService(const Instance* instance) { return dynamic_cast<const Service*>(instance) != nullptr; }

// Recording reads the value and replay writes it back, so a property that lacks either side cannot
// take part.
bool isRecorded(const PropertyDescriptor* descriptor) {
    return !descriptor->isReadOnly() && !descriptor->isWriteOnly();
}

// Sets `known` only when both values hold a T. A false result with `known` untouched therefore
// means that T was the wrong type to try, not that the values differ.
template <class T>
bool samePayload(const Value& a, const Value& b, bool* known) {
    const T* x = a.tryGet<T>();
    const T* y = b.tryGet<T>();
    if (!x || !y)
        return false;
    *known = true;
    return *x == *y;
}

// Whether a recorded value is a reference to a camera.
bool refersToCamera(const Value& value) {
    // An empty reference gives false as well: the cast of a null pointer yields null.
    const auto* reference = value.tryGet<std::shared_ptr<DescribedBase>>();
    return reference && dynamic_cast<const ICamera*>(reference->get());
}

// Whether two recorded values are the same, for the payload types of
// reflected properties; values of any other payload count as different.
bool sameValue(const Value& a, const Value& b) {
    // Differing types settle the matter early, so the attempts below compare like with like.
    if (&a.getType() != &b.getType() || a.getPayload().type() != b.getPayload().type())
        return false;
    // At most one attempt finds its type, and its comparison decides. Floats are compared exactly,
    // so a tiny difference counts as a change, and object references are equal only when they
    // point to the same object.
    bool known = false;
    const bool same = samePayload<bool>(a, b, &known) || samePayload<int>(a, b, &known) ||
                      samePayload<float>(a, b, &known) || samePayload<double>(a, b, &known) ||
                      samePayload<std::string>(a, b, &known) || samePayload<V3D::Vector3>(a, b, &known) ||
                      samePayload<V3D::Color3>(a, b, &known) || samePayload<V3D::CoordinateFrame>(a, b, &known) ||
                      samePayload<BrickColor>(a, b, &known) ||
                      samePayload<std::shared_ptr<DescribedBase>>(a, b, &known);
    return known && same;
}

// The tuple has one value, false, when the step is impossible, and two, true and the waypoint's
// name, when it is possible.
Tuple answer(bool can, const std::string& name) {
    Tuple tuple;
    tuple.values.emplace_back(can);
    if (can)
        tuple.values.emplace_back(name);
    return tuple;
}

}  // namespace

void ChangeHistoryService::registerClass() {
    classDescriptor();
    creator();
    function<ChangeHistoryService, void(bool)>([](ChangeHistoryService* s, bool state) { s->setEnabled(state); },
                                               "SetEnabled", {{"state"}}, 1);
    // Of the two ways to close a waypoint only this one is registered; the variant that keeps
    // camera changes is called from C++, for instance through requestCameraWaypoint.
    function<ChangeHistoryService, void(std::string)>(
        [](ChangeHistoryService* s, std::string name) { s->setWaypoint(name); }, "SetWaypoint", {{"name"}}, 1);
    function<ChangeHistoryService, void()>([](ChangeHistoryService* s) { s->redo(); }, "Redo", {}, 1);
    function<ChangeHistoryService, void()>([](ChangeHistoryService* s) { s->undo(); }, "Undo", {}, 1);
    function<ChangeHistoryService, Tuple()>([](ChangeHistoryService* s) { return s->getCanUndo(); }, "GetCanUndo", {},
                                            1);
    function<ChangeHistoryService, Tuple()>([](ChangeHistoryService* s) { return s->getCanRedo(); }, "GetCanRedo", {},
                                            1);
}

ChangeHistoryService::ChangeHistoryService() { setName("ChangeHistoryService"); }

// The signal handlers made in connect capture `this`, so they must be cut off before the object
// goes away.
ChangeHistoryService::~ChangeHistoryService() {
    // Every waypoint goes, not only the pending one: the instances that
    // deleted subtrees left here are freed with them.
    disconnect();
}

bool ChangeHistoryService::PropertyOrder::operator()(const PropertyDescriptor* a, const PropertyDescriptor* b) const {
    // The order of a class's property list: by name, then by owner.
    const int byName = std::strcmp(a->name.c_str(), b->name.c_str());
    // Equal names fall through to the owner, so two properties of the same name declared by
    // different classes stay separate keys.
    if (byName != 0)
        return byName < 0;
    return std::strcmp(a->owner.name.c_str(), b->owner.name.c_str()) < 0;
}

// Waypoints.

ChangeHistoryService::InstanceChange& ChangeHistoryService::Waypoint::changeOf(
    const std::shared_ptr<Instance>& instance) {
    auto key = keys.find(instance.get());
    if (key != keys.end())
        return changes[key->second];
    // The Guid is read once and then kept under the instance's address. The change holds a shared
    // pointer, so while the entry exists the instance stays alive, even after it leaves the tree,
    // and its address cannot be taken by another one.
    const Guid guid = instance->getGuid();
    keys.emplace(instance.get(), guid);
    InstanceChange& change = changes[guid];
    change.instance = instance;
    return change;
}

// Unlike changeOf this never creates an entry; null means that the waypoint does not mention the
// instance.
const ChangeHistoryService::InstanceChange* ChangeHistoryService::Waypoint::find(const Instance* instance) const {
    auto key = keys.find(instance);
    if (key == keys.end())
        return nullptr;
    auto it = changes.find(key->second);
    return it == changes.end() ? nullptr : &it->second;
}

// Entries may remain with kind None, for example an instance added and removed within the same
// step, so the size of the map does not tell whether there is anything to undo.
bool ChangeHistoryService::Waypoint::isEmpty() const {
    for (const auto& entry : changes)
        if (entry.second.kind != None)
            return false;
    return true;
}

// Recording.

bool ChangeHistoryService::recording(const Instance* instance) const {
    // `playing` keeps the signals raised by an undo or redo from being recorded as new edits.
    // `pending` is null until the history is first started.
    return !playing && pending && instance != this && !outsideThePlace(instance);
}

// The walk begins at the instance itself, so both the excluded roots and everything below them are
// left out.
bool ChangeHistoryService::outsideThePlace(const Instance* instance) const {
    // Null when the provider is not a DataModel; then only the statistics check applies.
    const auto* game = dynamic_cast<const DataModel*>(provider);
    for (const Instance* at = instance; at; at = at->getParent()) {
        if (dynamic_cast<const Stats::StatsService*>(at))
            return true;
        if (game && (at == game->getGuiRoot() || at == game->getGuiRootOverlay()))
            return true;
    }
    return false;
}

// Takes a full copy of the recorded properties, because undoing a later removal rebuilds the
// instance from this entry. Needs a pending waypoint, which recording or startHistory guarantees.
void ChangeHistoryService::recordAdded(const std::shared_ptr<Instance>& instance) {
    InstanceChange& change = pending->changeOf(instance);
    for (const PropertyDescriptor* descriptor : instance->getDescriptor().properties) {
        // The parent is kept in the change's own `parent` field, since replay sets it in a
        // separate step.
        if (descriptor == Instance::parentDescriptor || !isRecorded(descriptor))
            continue;
        Value value;
        descriptor->getValue(instance.get(), value);
        change.values[descriptor] = value;
    }
    change.parent = shared_from(instance->getParent());
    change.kind = Added;
}

// Stores the values a service had when first met, which is where unplayValue ends its search if no
// waypoint has an older value. Services are not added or removed by undo, so their starting state
// lives outside the waypoints.
void ChangeHistoryService::snapshotService(Instance* service) {
    if (service == this)
        return;
    std::shared_ptr<Instance> shared = shared_from(service);
    // The first snapshot wins: meeting the same service again must not replace its starting values
    // with later ones.
    if (!shared || serviceBase.count(service->getGuid()))
        return;
    InstanceChange& change = serviceBase[service->getGuid()];
    change.instance = shared;
    change.kind = Changed;
    for (const PropertyDescriptor* descriptor : service->getDescriptor().properties) {
        if (descriptor == Instance::parentDescriptor || !isRecorded(descriptor))
            continue;
        Value value;
        descriptor->getValue(service, value);
        change.values[descriptor] = value;
    }
}

void ChangeHistoryService::onInstanceAdded(const std::shared_ptr<Instance>& instance) {
    if (!instance || !recording(instance.get()))
        return;
    // The arrival of a service is no undo step; only its later property changes are.
    if (isService(instance.get())) {
        snapshotService(instance.get());
        return;
    }
    recordAdded(instance);
}

void ChangeHistoryService::onInstanceRemoving(const std::shared_ptr<Instance>& instance) {
    if (!instance || !recording(instance.get()) || isService(instance.get()))
        return;
    // The values can go because unplayRemoved gathers them from earlier waypoints. The entry
    // itself stays and keeps the removed instance alive for a later undo.
    InstanceChange& change = pending->changeOf(instance);
    change.parent.reset();
    change.values.clear();
    // An instance that came and went within one step leaves no net effect, hence None. One that
    // existed before the step becomes Removed.
    change.kind = change.kind == Added ? None : Removed;
}

void ChangeHistoryService::onItemChanged(const std::shared_ptr<Instance>& instance,
                                         const PropertyDescriptor* descriptor) {
    if (!instance || !descriptor || !recording(instance.get()))
        return;
    // A service's parent changes only when it is made on first request:
    // recorded, it would be an undo step without effect.
    if (descriptor == Instance::parentDescriptor && isService(instance.get()))
        return;
    InstanceChange& change = pending->changeOf(instance);
    // A change of an unrecorded property still creates an entry, but with no value in it, and
    // dropUnchanged later turns such an entry into None.
    if (isRecorded(descriptor)) {
        Value value;
        descriptor->getValue(instance.get(), value);
        // Repeated changes within a step overwrite each other, so dragging a part through a
        // hundred positions keeps just the last.
        change.values[descriptor] = value;
    }
    // An instance added in this step stays Added: its undo is to leave the tree, whatever else was
    // set on it meanwhile.
    if (change.kind != Added)
        change.kind = Changed;
    else if (descriptor == Instance::parentDescriptor)
        change.parent = shared_from(instance->getParent());
}

// Waypoints and their list.

void ChangeHistoryService::setWaypoint(const std::string& name) { closeWaypoint(name, false); }

// Closes the step like setWaypoint but leaves camera changes in it, so that a camera command can
// be undone by itself.
void ChangeHistoryService::setCameraWaypoint(const std::string& name) { closeWaypoint(name, true); }

// Finds the value that held before the pending step, searching applied waypoints from newest to
// oldest and then the service base. Null means that no earlier value is known, and the caller then
// keeps the change.
const Value* ChangeHistoryService::valueBefore(const Instance* instance, const PropertyDescriptor* descriptor) const {
    for (std::size_t i = std::min(playPosition, waypoints.size()); i-- > 0;) {
        const InstanceChange* earlier = waypoints[i]->find(instance);
        if (!earlier)
            continue;
        auto value = earlier->values.find(descriptor);
        if (value != earlier->values.end())
            return &value->second;
        // The instance began here, so waypoints older than its addition have nothing to say about
        // this value.
        if (earlier->kind == Added)
            return nullptr;
    }
    auto service = serviceBase.find(instance->getGuid());
    if (service == serviceBase.end())
        return nullptr;
    auto value = service->second.values.find(descriptor);
    return value == service->second.values.end() ? nullptr : &value->second;
}

// Reduces the pending waypoint to real changes. A transparency that went from 0.5 to 1 and back to
// 0.5 within the step matches the value found by valueBefore and is erased. With `keepCameras`
// false, camera state also moves out of the step into serviceBase.
void ChangeHistoryService::dropUnchanged(bool keepCameras) {
    for (auto entry = pending->changes.begin(); entry != pending->changes.end();) {
        InstanceChange& change = entry->second;
        if (!keepCameras && dynamic_cast<const ICamera*>(change.instance.get())) {
            // The camera's state stays known beside the steps, so that a
            // camera command's own step can go back to it.
            InstanceChange& known = serviceBase[entry->first];
            known.instance = change.instance;
            known.kind = Changed;
            for (const auto& value : change.values)
                known.values[value.first] = value.second;
            // The key goes first, while `change` still exists to supply the address. A key left
            // behind would make find and changeOf look for an entry that is gone.
            pending->keys.erase(change.instance.get());
            entry = pending->changes.erase(entry);
            continue;
        }
        if (change.kind == Changed) {
            for (auto value = change.values.begin(); value != change.values.end();) {
                // An unknown earlier value counts as different, so the change stays in the step.
                const Value* before = valueBefore(change.instance.get(), value->first);
                if (!keepCameras && refersToCamera(value->second)) {
                    // Which camera is current is the view's, as the
                    // camera's own moves are.
                    InstanceChange& known = serviceBase[entry->first];
                    known.instance = change.instance;
                    known.kind = Changed;
                    known.values[value->first] = value->second;
                    value = change.values.erase(value);
                } else if (before && sameValue(*before, value->second)) {
                    value = change.values.erase(value);
                } else {
                    ++value;
                }
            }
            // A parent change is always a value of its own; nothing left
            // means nothing changed.
            if (change.values.empty())
                change.kind = None;
        }
        ++entry;
    }
}

// Turns the pending waypoint into the newest undo step and starts an empty one. With 3 waypoints
// in the list the new one gets index 3, playPosition becomes 4 (nothing to redo) and
// unplayPosition 3.
void ChangeHistoryService::closeWaypoint(const std::string& name, bool withCameras) {
    if (!enabled)
        return;
    // Runs before the pending changes are examined, so steps that were undone are dropped even
    // when no new waypoint results.
    trimHistory();
    if (!pending)
        return;
    dropUnchanged(withCameras);
    // Nothing real changed: entries of kind None are thrown away and no step is added that Undo
    // would go through without visible effect.
    if (pending->isEmpty()) {
        pending = std::make_unique<Waypoint>();
        return;
    }
    pending->name = name;
    waypoints.push_back(std::move(pending));
    playPosition = waypoints.size();
    unplayPosition = waypoints.size() - 1;
    pending = std::make_unique<Waypoint>();
}

void ChangeHistoryService::trimHistory() {
    // A new edit cuts off the steps that were undone. After two undos in a list of 5, playPosition
    // is 3, so waypoints 3 and 4 are erased and unplayPosition is 2.
    if (playPosition != waypoints.size()) {
        waypoints.erase(waypoints.begin() + static_cast<std::ptrdiff_t>(playPosition), waypoints.end());
        playPosition = waypoints.size();
        unplayPosition = waypoints.empty() ? 0 : waypoints.size() - 1;
    }
    // Leaves at most ten, so the list holds no more than eleven, base included, once closeWaypoint
    // has appended its own.
    while (waypoints.size() > maxWaypoints - 1)
        mergeOldest();
}

// Folds the first undo step into the base, so that step can no longer be undone but its values
// remain available to later searches.
void ChangeHistoryService::mergeOldest() {
    if (waypoints.size() < 2)
        return;
    fold(*waypoints[0], *waypoints[1]);
    waypoints.erase(waypoints.begin() + 1);
    // The positions of the waypoints after the second move down one; one
    // on the second itself moves back to the first (unplay) or on to the
    // one that followed it (play, which now has its index).
    if (unplayPosition >= 1)
        --unplayPosition;
    if (playPosition > 1)
        --playPosition;
}

// Merges `later` into `earlier` so that the result describes the state after both. An instance
// added red in the first and turned blue in the second ends as Added with blue.
void ChangeHistoryService::fold(Waypoint& earlier, const Waypoint& later) {
    for (const auto& entry : later.changes) {
        const InstanceChange& change = entry.second;
        auto key = earlier.keys.find(change.instance.get());
        if (key == earlier.keys.end()) {
            earlier.keys.emplace(change.instance.get(), entry.first);
            earlier.changes[entry.first] = change;
            continue;
        }
        // The instance is gone by the end of the merged step, so its entry is dropped. The change
        // is erased before the key, because the key's iterator supplies the Guid.
        if (change.kind == Removed) {
            earlier.changes.erase(key->second);
            earlier.keys.erase(key);
            continue;
        }
        InstanceChange& into = earlier.changes[key->second];
        if (change.parent)
            into.parent = change.parent;
        // Newer values replace older ones, while the kind of the earlier entry is kept.
        for (const auto& value : change.values)
            into.values[value.first] = value.second;
    }
}

std::vector<std::string> ChangeHistoryService::getWaypointNames() const {
    std::vector<std::string> names;
    for (const auto& waypoint : waypoints)
        names.push_back(waypoint->name);
    return names;
}

// Makes the present state the new starting point: pending changes are closed into a waypoint, then
// everything is folded into the first. With 3 waypoints the positions go from 3 and 2 to 1 and 0,
// which leaves nothing to undo or redo.
void ChangeHistoryService::resetToBase() {
    if (!enabled)
        return;
    setWaypoint("base");
    while (waypoints.size() > 1)
        mergeOldest();
    keepABase();
}

// A history always starts from a base, an empty one when the tree held
// nothing but services (a new place, a place just cleared): without it the
// first edit would stand first in the list, where Undo never reaches.
void ChangeHistoryService::keepABase() {
    if (!enabled || !waypoints.empty())
        return;
    waypoints.push_back(std::make_unique<Waypoint>());
    waypoints.back()->name = "base";
    // The same positions as after closing a single waypoint: nothing to redo, and the undo index
    // rests on the base.
    playPosition = 1;
    unplayPosition = 0;
}

// Forgets all steps and pending changes. Callers that switch the history off clear `enabled`
// beforehand, so keepABase adds nothing and the list ends empty; otherwise an empty base is put
// in.
void ChangeHistoryService::clearHistory() {
    if (pending)
        pending = std::make_unique<Waypoint>();
    waypoints.clear();
    playPosition = 0;
    unplayPosition = 0;
    keepABase();
}

// Looks `steps` further back than the next undo and gives that waypoint's name. With
// unplayPosition 3 and `steps` 2 it answers for waypoint 1; with `steps` 3 it reaches the base and
// fails. `name` is left alone on failure.
bool ChangeHistoryService::canUndo(std::string& name, int steps) const {
    if (!enabled || waypoints.empty())
        return false;
    std::size_t position = unplayPosition;
    for (int i = 0; i < steps; ++i) {
        if (position == 0)
            return false;
        --position;
    }
    if (position == 0 || position >= waypoints.size())
        return false;
    name = waypoints[position]->name;
    return true;
}

// The forward counterpart: with 5 waypoints and playPosition 3, `steps` 0 and 1 name waypoints 3
// and 4, and 2 fails.
bool ChangeHistoryService::canRedo(std::string& name, int steps) const {
    if (!enabled)
        return false;
    std::size_t position = playPosition;
    for (int i = 0; i < steps; ++i) {
        if (position >= waypoints.size())
            return false;
        ++position;
    }
    if (position >= waypoints.size())
        return false;
    name = waypoints[position]->name;
    return true;
}

Tuple ChangeHistoryService::getCanUndo() const {
    std::string name;
    const bool can = canUndo(name, 0);
    return answer(can, name);
}

Tuple ChangeHistoryService::getCanRedo() const {
    std::string name;
    const bool can = canRedo(name, 0);
    return answer(can, name);
}

// Replay.

void ChangeHistoryService::replayValue(Instance* instance, const PropertyDescriptor* descriptor, const Value& value,
                                       UndoLog& log) {
    Value before;
    descriptor->getValue(instance, before);
    descriptor->setValue(instance, value);
    // The entry is added after the set has returned, so a set that throws leaves none and the log
    // lists just what was applied. The raw pointer holds because the waypoint owns the instance
    // throughout the replay.
    log.push_back([instance, descriptor, before] { descriptor->setValue(instance, before); });
}

void ChangeHistoryService::replayParent(Instance* instance, Instance* parent, UndoLog& log) {
    // Held as a shared pointer so that the old parent survives until a possible rollback; a null
    // one puts the instance back outside the tree.
    std::shared_ptr<Instance> before = shared_from(instance->getParent());
    instance->setParent(parent);
    log.push_back([instance, before] { instance->setParent(before.get()); });
}

void ChangeHistoryService::applyValues(const InstanceChange& change, UndoLog& log) {
    for (const auto& value : change.values)
        replayValue(change.instance.get(), value.first, value.second, log);
}

// Runs one undo or redo as a unit: either `step` finishes, or its logged actions are taken back
// and the error reaches the caller. `playing` stays set during the rollback too, so those changes
// are not recorded either.
void ChangeHistoryService::replay(const std::function<void(UndoLog&)>& step) {
    UndoLog log;
    playing = true;
    try {
        step(log);
    } catch (...) {
        // The world never stays half-replayed: what this step applied is
        // taken back, newest first, before the error goes on.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            // One failing action must not stop the rest of the rollback.
            try {
                (*it)();
            } catch (const std::exception&) {
            }
        }
        playing = false;
        throw;
    }
    playing = false;
}

// Sets one property back to what it was before waypoint `index`. If waypoint 4 turned a part blue
// and waypoint 2 had turned it red, undoing 4 finds red in 2. When neither a waypoint nor the
// service base knows a value, the property stays as it is.
void ChangeHistoryService::unplayValue(const InstanceChange& change, const PropertyDescriptor* descriptor,
                                       std::size_t index, UndoLog& log) {
    Instance* instance = change.instance.get();
    for (std::size_t i = index; i-- > 0;) {
        const InstanceChange* earlier = waypoints[i]->find(instance);
        if (!earlier)
            continue;
        auto value = earlier->values.find(descriptor);
        if (value != earlier->values.end()) {
            replayValue(instance, descriptor, value->second, log);
            return;
        }
        // An addition keeps its parent outside the values, so a search for the parent must look at
        // the field here.
        if (descriptor == Instance::parentDescriptor && earlier->kind == Added) {
            replayParent(instance, earlier->parent.get(), log);
            return;
        }
    }
    auto service = serviceBase.find(instance->getGuid());
    if (service != serviceBase.end()) {
        auto value = service->second.values.find(descriptor);
        if (value != service->second.values.end())
            replayValue(instance, descriptor, value->second, log);
    }
}

// Rebuilds a removed instance as it was before waypoint `index`. Added in 1, recoloured in 3 and
// removed in 5: the search back from 5 collects 3 and stops at 1, whose values and parent are
// applied first, then the new colour from 3.
void ChangeHistoryService::unplayRemoved(const InstanceChange& change, std::size_t index, UndoLog& log) {
    Instance* instance = change.instance.get();
    std::vector<const InstanceChange*> collected;
    for (std::size_t i = index; i-- > 0;) {
        const InstanceChange* earlier = waypoints[i]->find(instance);
        if (!earlier)
            continue;
        if (earlier->kind == Added) {
            applyValues(*earlier, log);
            replayParent(instance, earlier->parent.get(), log);
            break;
        }
        collected.push_back(earlier);
    }
    // The entries were collected newest first; going through them in reverse lets the latest value
    // win.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        if ((*it)->kind == Changed)
            applyValues(**it, log);
}

// Reverses one waypoint. `index` must be its place in the list, since the older state is searched
// for below it.
void ChangeHistoryService::unplay(const Waypoint& waypoint, std::size_t index, UndoLog& log) {
    for (const auto& entry : waypoint.changes) {
        const InstanceChange& change = entry.second;
        switch (change.kind) {
        case Added: replayParent(change.instance.get(), nullptr, log); break;
        case Changed:
            for (const auto& value : change.values)
                unplayValue(change, value.first, index, log);
            break;
        case Removed: unplayRemoved(change, index, log); break;
        case None: break;
        }
    }
}

// Applies one waypoint forward. No search is needed, because each entry already holds the values
// the step ended with.
void ChangeHistoryService::play(const Waypoint& waypoint, UndoLog& log) {
    for (const auto& entry : waypoint.changes) {
        const InstanceChange& change = entry.second;
        switch (change.kind) {
        case Added:
            applyValues(change, log);
            replayParent(change.instance.get(), change.parent.get(), log);
            break;
        case Changed: applyValues(change, log); break;
        case Removed: replayParent(change.instance.get(), nullptr, log); break;
        case None: break;
        }
    }
}

void ChangeHistoryService::undo() {
    if (playing)
        throw std::runtime_error("ChangeHistoryService is currently playing");
    if (!enabled)
        throw std::runtime_error("ChangeHistoryService is disabled");
    // Index 0 is the base, which has nothing before it to return to.
    if (unplayPosition == 0 || unplayPosition >= waypoints.size())
        throw std::runtime_error("Attempt to unplay before the change history");
    const std::size_t index = unplayPosition;
    replay([&](UndoLog& log) { unplay(*waypoints[index], index, log); });
    // The positions move only after the replay succeeded, so a failed undo leaves the step in
    // place. With 4 waypoints, undoing index 3 sets playPosition to 3 and unplayPosition to 2.
    playPosition = index;
    unplayPosition = index - 1;
}

void ChangeHistoryService::redo() {
    if (playing)
        throw std::runtime_error("ChangeHistoryService is currently playing");
    if (!enabled)
        throw std::runtime_error("ChangeHistoryService is disabled");
    if (playPosition >= waypoints.size())
        throw std::runtime_error("Attempt to play beyond change history");
    const std::size_t index = playPosition;
    replay([&](UndoLog& log) { play(*waypoints[index], log); });
    // The reverse of undo: redoing index 3 makes it the next step to undo and moves playPosition
    // to 4.
    unplayPosition = index;
    playPosition = index + 1;
}

namespace {

// The existing history of the game above the context.
ChangeHistoryService* historyAbove(Instance* context) {
    ServiceProvider* found = ServiceProvider::findServiceProvider(context);
    return found ? found->find<ChangeHistoryService>() : nullptr;
}

}  // namespace

// Does nothing when there is no game above the context or it has no history service, so callers
// need not check.
void ChangeHistoryService::requestWaypoint(const char* name, Instance* context) {
    if (ChangeHistoryService* history = historyAbove(context))
        history->setWaypoint(name);
}

void ChangeHistoryService::requestCameraWaypoint(const char* name, Instance* context) {
    if (ChangeHistoryService* history = historyAbove(context))
        history->setCameraWaypoint(name);
}

// Enabling.

void ChangeHistoryService::setEnabled(bool state) {
    // Comes before the comparison, so even a call that would change nothing needs the permission.
    Security::Context::requirePermission(1, "ChangeHistoryService.enabled");
    if (state == enabled)
        return;
    // Must be set before either branch: resetToBase and keepABase do nothing while the history is
    // disabled, and keepABase must do nothing when it is being switched off.
    enabled = state;
    if (enabled) {
        startHistory();
    } else {
        clearHistory();
        disconnect();
    }
}

// Switches off just as setEnabled(false) does, but without requiring the permission.
void ChangeHistoryService::stopRecording() {
    if (!enabled)
        return;
    enabled = false;
    clearHistory();
    disconnect();
}

// Builds the base from the tree as it stands, then begins listening. The pending waypoint must
// exist before the walk, because recordAdded writes into it, and serviceBase must be empty,
// because snapshotService skips services it already has.
void ChangeHistoryService::startHistory() {
    pending = std::make_unique<Waypoint>();
    playPosition = waypoints.size();
    unplayPosition = 0;
    serviceBase.clear();
    // Without a provider there is no tree to read and nothing is connected.
    if (!provider)
        return;
    // Pre-order below the provider: services are skipped (their properties
    // are kept apart), their descendants recorded.
    std::function<void(Instance*)> visit = [&](Instance* parent) {
        if (auto children = parent->getChildren())
            for (const auto& child : *children) {
                if (child.get() == this)
                    continue;
                if (isService(child.get()))
                    snapshotService(child.get());
                else
                    recordAdded(child);
                visit(child.get());
            }
    };
    visit(provider);
    // Turns all that was walked into waypoint 0. Connecting afterwards means that the first
    // recorded signal belongs to the first undoable step.
    resetToBase();
    connect();
}

// Listens at the provider, so the handlers hear of its descendants. Expects a provider, which
// startHistory has checked.
void ChangeHistoryService::connect() {
    Instance* source = provider;
    addedConnection = InstanceSignals::descendantAdded().connect(
        source, [this](std::shared_ptr<Instance> instance) { onInstanceAdded(instance); });
    removingConnection = InstanceSignals::descendantRemoving().connect(
        source, [this](std::shared_ptr<Instance> instance) { onInstanceRemoving(instance); });
    changedConnection = InstanceSignals::itemChanged().connect(
        source, [this](std::shared_ptr<Instance> instance, const PropertyDescriptor* descriptor) {
            onItemChanged(instance, descriptor);
        });
}

void ChangeHistoryService::disconnect() {
    addedConnection.disconnect();
    removingConnection.disconnect();
    changedConnection.disconnect();
}

// Leaving a provider drops the history, whose waypoints hold instances of the old tree. Entering
// one only stores it: recording starts in startHistory, when the history is enabled.
void ChangeHistoryService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    if (oldProvider) {
        clearHistory();
        disconnect();
        provider = nullptr;
    }
    if (newProvider)
        provider = newProvider;
}

}  // namespace VNT
