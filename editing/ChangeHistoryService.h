// Undo and redo of one game: records every instance that enters or leaves
// the game's tree (but for its statistics and its GUI) and every property
// change into a pending record, which becomes a named waypoint whenever an
// edit is finished. Undo reverts the
// last applied waypoint, Redo applies the next one again. The first
// waypoint is the base (the state the history starts from); at most ten
// more are kept.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Guid.h"
#include "core/Instance.h"
#include "core/reflection/Connection.h"
#include "core/reflection/Type.h"
#include "core/reflection/Value.h"
#include "core/Service.h"
#include "world/interfaces/IChangeHistory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace VNT {

class ServiceProvider;

extern const char sChangeHistoryService[];

class ChangeHistoryService : public DescribedCreatable<ChangeHistoryService, Instance, sChangeHistoryService>,
                             public Service,
                             public IChangeHistory {
public:
    enum ChangeKind : std::int32_t { None = 0, Added = 1, Changed = 2, Removed = 3 };

    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    ChangeHistoryService();
    ~ChangeHistoryService() override;

    // Switches recording on (the current tree becomes the base) or off
    // (the history is cleared). Needs security level 1, also when nothing
    // would change.
    void setEnabled(bool state);
    bool isEnabled() const { return enabled; }
    // Closes the pending changes as a waypoint of that name. The camera is
    // no part of it (undo and redo leave the view alone), and a property
    // that ends as it was before is no change. A request with nothing
    // changed adds nothing but still discards what Redo could have played.
    void setWaypoint(const std::string& name);
    // The same for a step that is a camera's change (a camera command):
    // the cameras' changes are kept in it.
    void setCameraWaypoint(const std::string& name);
    // Throw std::runtime_error "ChangeHistoryService is currently playing",
    // "ChangeHistoryService is disabled", "Attempt to unplay before the
    // change history" or "Attempt to play beyond change history" before
    // changing anything. A setter that throws during the replay undoes what
    // the step already applied, and the positions stay.
    void undo();
    void redo();
    // Whether Undo (Redo) could run `steps` waypoints further back (on), and
    // the name of that waypoint.
    bool canUndo(std::string& name, int steps) const;
    bool canRedo(std::string& name, int steps) const;
    // (true, name) or (false).
    Reflection::Tuple getCanUndo() const;
    Reflection::Tuple getCanRedo() const;
    // The current state becomes the only waypoint.
    void resetToBase();
    void clearHistory() override;

    // Sets a waypoint on the existing history of the game above the context
    // (never creates one); nothing without one.
    static void requestWaypoint(const char* name, Instance* context);
    static void requestCameraWaypoint(const char* name, Instance* context);

    // The engine's own requests, through the world's interface.
    void requestWaypoint(const std::string& name) override { setWaypoint(name); }
    void stopRecording() override;

    // What the history holds, for tests and the studio's menus: the names
    // of the waypoints, oldest first, and the two positions (the end is the
    // number of waypoints).
    std::vector<std::string> getWaypointNames() const;
    std::size_t getPlayPosition() const { return playPosition; }
    std::size_t getUnplayPosition() const { return unplayPosition; }

protected:
    virtual void onInstanceAdded(const std::shared_ptr<Instance>& instance);
    virtual void onInstanceRemoving(const std::shared_ptr<Instance>& instance);
    virtual void onItemChanged(const std::shared_ptr<Instance>& instance,
                               const Reflection::PropertyDescriptor* descriptor);

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    // A property's value after a change. Values of one instance are kept in
    // the order of its class's property list.
    struct PropertyOrder {
        bool operator()(const Reflection::PropertyDescriptor* a, const Reflection::PropertyDescriptor* b) const;
    };
    typedef std::map<const Reflection::PropertyDescriptor*, Reflection::Value, PropertyOrder> Values;

    struct InstanceChange {
        std::shared_ptr<Instance> instance;  // removed instances stay alive here
        ChangeKind kind = None;
        std::shared_ptr<Instance> parent;  // the parent it was added to
        Values values;
    };

    // One named set of changes. Instances are visited in the order of the
    // identity they were created with, so that a replay is the same in
    // every run.
    struct Waypoint {
        std::map<Guid, InstanceChange> changes;
        std::unordered_map<const Instance*, Guid> keys;  // lookup only
        std::string name;

        InstanceChange& changeOf(const std::shared_ptr<Instance>& instance);
        const InstanceChange* find(const Instance* instance) const;
        bool isEmpty() const;
    };

    // One step of a replay, so that a step a setter broke can be taken
    // back.
    typedef std::vector<std::function<void()>> UndoLog;

    void closeWaypoint(const std::string& name, bool withCameras);
    // Takes out of the pending record what no step should replay: the
    // cameras' changes unless kept, and the values that are the ones the
    // waypoints before it already hold.
    void dropUnchanged(bool keepCameras);
    // The value the property had after the last applied waypoint (or in the
    // services' base); null when none of them holds it.
    const Reflection::Value* valueBefore(const Instance* instance,
                                         const Reflection::PropertyDescriptor* descriptor) const;
    bool recording(const Instance* instance) const;
    // The game's statistics and its GUI are the program's, not the place's:
    // what happens in them is no edit.
    bool outsideThePlace(const Instance* instance) const;
    void recordAdded(const std::shared_ptr<Instance>& instance);
    void snapshotService(Instance* service);
    void startHistory();
    // Puts an empty base first when recording and the list is empty.
    void keepABase();
    void trimHistory();
    void mergeOldest();
    static void fold(Waypoint& earlier, const Waypoint& later);
    void connect();
    void disconnect();
    // Runs one replay with the playing flag set; on a throw, reverts what
    // the replay applied and passes the exception on.
    void replay(const std::function<void(UndoLog&)>& step);
    void unplay(const Waypoint& waypoint, std::size_t index, UndoLog& log);
    void play(const Waypoint& waypoint, UndoLog& log);
    void unplayValue(const InstanceChange& change, const Reflection::PropertyDescriptor* descriptor, std::size_t index,
                     UndoLog& log);
    void unplayRemoved(const InstanceChange& change, std::size_t index, UndoLog& log);
    static void replayValue(Instance* instance, const Reflection::PropertyDescriptor* descriptor,
                            const Reflection::Value& value, UndoLog& log);
    static void replayParent(Instance* instance, Instance* parent, UndoLog& log);
    static void applyValues(const InstanceChange& change, UndoLog& log);

    ServiceProvider* provider = nullptr;
    std::unique_ptr<Waypoint> pending;
    std::vector<std::unique_ptr<Waypoint>> waypoints;
    std::size_t playPosition = 0;
    std::size_t unplayPosition = 0;
    bool playing = false;
    bool enabled = false;
    // The services' properties as they were when recording started (or
    // when a service joined later): the base holds no services, and an undo
    // of a service's first change restores from here. The cameras' latest
    // state kept out of the steps is held here too.
    std::map<Guid, InstanceChange> serviceBase;
    Reflection::Connection addedConnection;
    Reflection::Connection removingConnection;
    Reflection::Connection changedConnection;
};

}  // namespace VNT
