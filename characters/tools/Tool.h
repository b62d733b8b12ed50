// An item a character holds in its right hand: a container whose child part
// "Handle" is welded to the character's "Right Arm" by a weld named
// "RightGrip" at the tool's Grip frame. One small state,
// "BackendToolState", moves a step at a time toward the state that fits
// where the tool stands; each step adds or removes a connection or the
// weld, and crossing into and out of the held states fires Equipped,
// Unequipped, Activated and Deactivated. The server (or a solo game) steps
// the state; a client takes it from replication and only adds the local
// player's mouse handling.
#pragma once

#include "characters/accoutrement/IEquipable.h"
#include "characters/backpack/BackpackItem.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/Connection.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/interfaces/ILocation.h"
#include "world/interfaces/IRenderable.h"

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>

namespace VNT {

class PartInstance;
class ToolMouseCommand;
class Workspace;

extern const char sTool[];

class Tool : public DescribedCreatable<Tool, BackpackItem, sTool>,
             public IEquipable,
             public IRenderable,
             public ILocation {
public:
    // 0: no handle; 1: a handle outside the Workspace; 2: in the Workspace,
    // not on a character (picked up by touch); 3: on a model with a
    // Humanoid but no Torso; 4: Torso, but no "Right Arm" or no "Right
    // Shoulder"; 5: held; 6: held and activated.
    enum State {
        NoHandle = 0,
        HasHandle = 1,
        InWorkspace = 2,
        OnCharacter = 3,
        HasTorso = 4,
        Equipped = 5,
        Activated = 6
    };

    static void registerClass();

    // "Equipped" (with the mouse), "Unequipped", "Activated" and
    // "Deactivated", for native code to connect to with their types.
    static const Reflection::SignalDesc<Tool, void(std::shared_ptr<Instance>)>& equippedSignal();
    static const Reflection::SignalDesc<Tool, void()>& unequippedSignal();
    static const Reflection::SignalDesc<Tool, void()>& activatedSignal();
    static const Reflection::SignalDesc<Tool, void()>& deactivatedSignal();

    Tool();
    ~Tool() override;

    // The first child named "Handle" when it is a part.
    PartInstance* getHandle() const;

    // Reflected state.
    const V3D::CoordinateFrame& getGrip() const { return grip; }
    void setGrip(const V3D::CoordinateFrame& value);
    V3D::Vector3 getGripPos() const { return grip.translation; }
    void setGripPos(const V3D::Vector3& position);
    V3D::Vector3 getGripForward() const { return -grip.rotation.getColumn(2); }
    // The view setters turn Grip so that the given axis points along the
    // vector. A vector with no direction, or one along the axis the turn is
    // measured from, leaves Grip as it is.
    void setGripForward(const V3D::Vector3& forward);
    V3D::Vector3 getGripUp() const { return grip.rotation.getColumn(1); }
    void setGripUp(const V3D::Vector3& up);
    V3D::Vector3 getGripRight() const { return grip.rotation.getColumn(0); }
    void setGripRight(const V3D::Vector3& right);
    int getBackendToolState() const { return backendToolState; }
    void setBackendToolState(int value);
    int getActivationState() const { return activationState; }
    // The counter only grows; odd values mean activated.
    void setActivationState(int value);
    bool getEnabled() const { return enabled; }
    void setEnabled(bool value);

    // The target state for a tool whose parent is the model: 2, 3, 4 or 5.
    static int stateForCharacter(Instance* model);
    void updateState();
    void moveToState(int target);

    // The next odd (activate) or even (deactivate) ActivationState.
    void activate();
    void deactivate();

    // Moves every tool of the instance into its Workspace.
    static void dropTools(Instance* instance);
    // Moves every tool of the player's character into the player's Backpack.
    static void unequipAll(Instance* player);
    static Tool* findFirstTool(Instance* instance);

    // The mouse command the tool installed while the local player holds it,
    // or null.
    ToolMouseCommand* getToolMouseCommand() const { return toolMouseCommand; }
    // The command tells the tool when it ends.
    void onMouseCommandEnded(ToolMouseCommand* command);

    // Backpack item.
    bool isEquipped() const override { return backendToolState > HasTorso; }
    void onBackpackClicked() override;
    void returnToBackpack() override;

    // The handle's frame, or the identity without a handle.
    V3D::CoordinateFrame getLocation() override;
    // The selection of every renderable child.
    void render3dSelect(Adorn* adorn, int style) override;

    void onAncestorChanged(const AncestorChanged& event) override;
    // The states are worked out anew wherever a tool is put, so a file's
    // values of them are skipped.
    void readProperty(XmlElement& element, IReferenceBinder& binder) override;

protected:
    explicit Tool(const char* name);

private:
    // Stores the state and fires the signals of the change.
    void setToolState(int value);
    void enterFrom(int state);
    void leave(int state);
    // Connects the source's ChildAdded and ChildRemoved to the tool.
    void watchChildren(Instance* source, Reflection::Connection& added, Reflection::Connection& removed);
    void connectTouched();
    void weldToArm();
    void unweld();
    void installMouseCommand();
    void removeMouseCommand();
    // The held tool of the character refuses to be replaced.
    static bool heldToolRefuses(Instance* character);
    // The local player, unless the tool its character holds refuses to be
    // replaced; also gives the player's character.
    Instance* localPlayerFreeToSwap(std::shared_ptr<Instance>& character) const;
    void onHandleTouched(const std::shared_ptr<Instance>& other);
    void onWatchedChildAdded(const std::shared_ptr<Instance>& child);
    void onWatchedChildRemoved(const std::shared_ptr<Instance>& child);
    void setGripAxis(int axis, const V3D::Vector3& direction);

    V3D::CoordinateFrame grip;
    int backendToolState = NoHandle;
    int activationState = 0;
    bool enabled = true;
    ToolMouseCommand* toolMouseCommand = nullptr;
    std::uint32_t steppingRun = 0;  // counts the calls of moveToState
    Reflection::Connection touchConnection;
    Reflection::Connection parentChildAdded;
    Reflection::Connection parentChildRemoved;
    Reflection::Connection torsoChildAdded;
    Reflection::Connection torsoChildRemoved;
};

}  // namespace VNT
