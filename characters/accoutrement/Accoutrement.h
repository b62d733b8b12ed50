// A wearable accessory: a container whose child part "Handle" is welded on
// top of a character's head. One small state, "BackendAccoutrementState",
// moves a step at a time toward the state that fits where the accoutrement
// stands; each step adds or removes a connection or the weld. Only the
// server or a solo game steps it; a client only resets it.
//
// It draws nothing itself: drawn as selected, it has its children drawn so;
// told how near the camera is, it tells its children.
#pragma once

#include "characters/accoutrement/IEquipable.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/Connection.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/interfaces/ILocation.h"
#include "world/interfaces/IRenderable.h"
#include "world/interfaces/ISelectable3d.h"

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <vector>

namespace VNT {

class PartInstance;

extern const char sAccoutrement[];

class Accoutrement : public DescribedCreatable<Accoutrement, Instance, sAccoutrement>,
                     public IEquipable,
                     public IRenderable,
                     public ICameraSubject,
                     public ILocation,
                     public ISelectable3d {
public:
    // 0: no handle or out of a game; 1: has a handle, not in a Workspace;
    // 2: in a Workspace, not on a character; 3: watching the character's
    // children; 4: worn.
    enum State { NoHandle = 0, HasHandle = 1, InWorkspace = 2, OnCharacter = 3, Worn = 4 };

    static void registerClass();

    Accoutrement();
    ~Accoutrement() override;

    // The first child named "Handle" when it is a part.
    PartInstance* getHandle() const;

    int getBackendState() const { return backendState; }
    void setBackendState(int value);
    const V3D::CoordinateFrame& getAttachmentPoint() const { return attachmentPoint; }
    void setAttachmentPoint(const V3D::CoordinateFrame& frame);
    V3D::Vector3 getAttachmentPos() const { return attachmentPoint.translation; }
    void setAttachmentPos(const V3D::Vector3& position);
    V3D::Vector3 getAttachmentForward() const;
    void setAttachmentForward(const V3D::Vector3& forward);
    V3D::Vector3 getAttachmentUp() const;
    void setAttachmentUp(const V3D::Vector3& up);
    V3D::Vector3 getAttachmentRight() const;
    void setAttachmentRight(const V3D::Vector3& right);

    void updateState();
    void moveToState(int target);

    // Moves every accoutrement child of the instance into its Workspace.
    static void dropAccoutrements(Instance* instance);
    static Accoutrement* findFirstAccoutrement(Instance* instance);

    // The handle's frame, or the identity without a handle.
    V3D::CoordinateFrame getLocation() override;

    // Camera subject: the distance goes on to every child that is a camera
    // subject; nothing is added to the camera's ignore list.
    void onCameraNear(float distance) override;
    void getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) override {}
    V3D::CoordinateFrame getSubjectFrame() override { return getLocation(); }

    // Drawn as selected: every child that draws is drawn as selected.
    void render3dSelect(Adorn* adorn, int style) override;

    // Whether accoutrements are written in full instead of as "External"
    // references: the application's layout override (the registry value
    // "OverrideLockViewGamelayout" equal to 1), set once at start-up.
    static void setLayoutOverride(bool on);
    static bool getLayoutOverride();

    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }
    void onAncestorChanged(const AncestorChanged& event) override;
    void readProperty(XmlElement& element, IReferenceBinder& binder) override;
    SavedForm savedForm() const override;

    // The wearing or dropping of an accoutrement as this game's side.
    static bool backendProcessing(const Instance* context);

protected:
    explicit Accoutrement(const char* name);

private:
    // The attachment point turned to the given unit axes, its position kept.
    void setAttachmentAxes(const V3D::Vector3& x, const V3D::Vector3& y, const V3D::Vector3& z);
    void connectTouched();
    void equip();
    void unequip();
    void onHandleTouched(const std::shared_ptr<Instance>& other);
    void onChildAdded(const std::shared_ptr<Instance>& child);
    void onChildRemoved(const std::shared_ptr<Instance>& child);

    int backendState = 0;
    V3D::CoordinateFrame attachmentPoint;
    Reflection::Connection touchedConnection;
    Reflection::Connection childAddedConnection;
    Reflection::Connection childRemovedConnection;
};

}  // namespace VNT
