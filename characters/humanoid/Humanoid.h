// The instance that turns a Model into a walking character. It sits below
// the character Model beside the body parts "Head", "Torso", "Left Arm",
// "Right Arm", "Left Leg" and "Right Leg". It holds the character's health
// and the control values that controllers, scripts and the network write,
// owns the current state of the character state machine, pushes the
// character in every kernel substep as a real-time connector, steps the
// state machine on every Stepped event, decides death, draws the name and
// health bar over other players' characters, and is the camera subject of
// its character.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "physics/kernel/Connector.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"
#include "world/camera/ICharacterSubject.h"
#include "world/interfaces/IControllable.h"
#include "world/interfaces/ILocation.h"
#include "world/interfaces/IModelModifier.h"
#include "world/interfaces/IRenderable.h"
#include "world/model/RunService.h"

#include <memory>

namespace VNT {

class Body;
class PartInstance;
class Primitive;
class World;

namespace HUMAN {
class HumanoidState;
}

class HumanoidNameplate;
class HumanoidSubstepPush;

extern const char sHumanoid[];

class Humanoid : public DescribedCreatable<Humanoid, Instance, sHumanoid>,
                 public Connector,
                 public IControllable,
                 public IRenderable,
                 public ICharacterSubject,
                 public ILocation,
                 public IModelModifier,
                 public Listener<RunService, Stepped> {
public:
    // Which walk request is in force; values as stored.
    enum WalkMode { AwaitPoint = 0, AwaitPart = 1, WalkToTarget = 2, WalkByDirection = 3 };

    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    Humanoid();
    ~Humanoid() override;

    // Body parts: the parent's child of that name, kept once found.
    PartInstance* getHead();
    PartInstance* getTorso();
    PartInstance* getLeftLeg();
    PartInstance* getRightLeg();
    PartInstance* getLeftArm();
    PartInstance* getRightArm();
    void setTorso(PartInstance* part);
    void setLeftLeg(PartInstance* part);
    void setRightLeg(PartInstance* part);
    Primitive* getHeadPrimitive();
    Primitive* getTorsoPrimitive();
    Primitive* getLeftLegPrimitive();
    Primitive* getRightLegPrimitive();
    Primitive* getLeftArmPrimitive();
    Primitive* getRightArmPrimitive();
    Body* getTorsoBody();
    // The body that forces and torques are applied to.
    Body* getTorsoRootBody();
    float getTorsoYaw();
    // The parent Model's children looked up now, not cached.
    PartInstance* findTorsoNow() const;
    PartInstance* findRightArm() const;
    Instance* findRightShoulder();

    // Health.
    float getHealth() const { return health; }
    void setHealth(float value);
    float getMaxHealth() const { return maxHealth; }
    void setMaxHealth(float value);
    void takeDamage(float amount);
    bool hasDied() const { return died; }
    void checkNeck();

    // Control values.
    const V3D::Vector3& getStoredWalkDirection() const { return walkDirection; }
    void setWalkDirection(const V3D::Vector3& value);
    const V3D::Vector3& getWalkToPoint() const { return walkToPoint; }
    void setWalkToPoint(const V3D::Vector3& value);
    PartInstance* getWalkToPart() const { return walkToPart.get(); }
    void setWalkToPart(PartInstance* part);
    void moveTo(const V3D::Vector3& location, Instance* part);
    const V3D::Vector3& getTargetPoint() const { return targetPoint; }
    void setTargetPoint(const V3D::Vector3& value);
    float getWalkRotationalVelocity() const { return walkRotationalVelocity; }
    void setWalkRotationalVelocity(float value);
    bool getJump() const { return jump; }
    void setJump(bool value);
    bool getSit() const { return sit; }
    void setSit(bool value);
    bool getStrafe() const { return strafe; }
    void setStrafe(bool value);
    WalkMode getWalkMode() const { return walkMode; }
    int getWalkToTimeout() const { return walkToTimeout; }

    // The horizontal unit direction the character wants to move in, or
    // zero; with commit, reaching a walk target ends the walk.
    V3D::Vector3 computeWalkDirection(bool commit);
    bool getWalkTarget(V3D::Vector3& point);

    // Makes the four limb motors and the neck below the Torso.
    void buildJoints();

    // The state machine.
    HUMAN::HumanoidState* getState() const { return state.get(); }
    World* getWorld() const;

    // Signals of the states; each fires only when something listens.
    void fireRunning(float speed);
    void fireClimbing(float speed);
    void fireJumping(bool active);
    void fireFreeFalling(bool active);
    void fireGettingUp(bool active);
    void fireStrafing(bool active);
    void fireFallingDown(bool active);
    void fireSeated(bool active);

    // The Humanoid among the model modifiers of a Model, or null.
    static Humanoid* modelIsCharacter(Instance* instance);
    static PartInstance* findHead(Instance* model);
    static PartInstance* findLocalHead(Instance* context);
    static V3D::CoordinateFrame getHeadAttachmentFrame();
    // Where a held tool's grip meets the "Right Arm", in the arm's space.
    static V3D::CoordinateFrame getRightGripAttachmentFrame();

    // Connector: the current state's forces in every substep.
    void computeForce(float dt, bool throttling) override;
    bool canThrottle() const override { return false; }
    // The states' hooks read only the torso root's force sums (getBody).
    bool readsOnlyItsBodiesForces() const override { return true; }
    bool isBroken() const override { return false; }
    Body* getBody(std::int32_t i) const override;
    float potentialEnergy() const override { return 0.0f; }

    bool isControllable() override { return true; }

    // Renderable.
    bool shouldRender2d() override { return true; }
    bool shouldRender3dAdorn() override { return true; }
    void render2d(Adorn* adorn) override;
    void render3dAdorn(Adorn* adorn) override;
    void render3dSelect(Adorn* adorn, int style) override {}

    // Camera subject.
    void onCameraNear(float distance) override {}
    void getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) override;
    float getCameraConstant() const override { return 0.9f; }
    V3D::CoordinateFrame getSubjectFrame() override { return getLocation(); }
    V3D::CoordinateFrame getLocation() override;
    ContactManager* getContactManager() override;
    void setFadeDistance(float distance) override;
    V3D::Vector3 getWalkDirection() override { return computeWalkDirection(false); }
    float getTurnRate() override;
    void setFacing(float yaw, bool reset) override;
    void onFirstPersonChanged(bool firstPerson) override;

    void onEvent(RunService* source, const Stepped& event) override { onStepped(event.step); }
    void onStepped(float dt);

    bool askSetParent(const Instance* parent) const override;

protected:
    void onAncestorChanged(const AncestorChanged& event) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    PartInstance* bodyPart(std::shared_ptr<PartInstance>& slot, const char* name);
    void storeBodyPart(std::shared_ptr<PartInstance>& slot, PartInstance* part, const void* descriptor);

    float health = 100.0f;
    float maxHealth = 100.0f;
    float walkRotationalVelocity = 0.0f;
    int walkToTimeout = 0;
    WalkMode walkMode = WalkByDirection;
    std::shared_ptr<PartInstance> walkToPart;
    V3D::Vector3 walkToPoint;
    V3D::Vector3 walkDirection;
    V3D::Vector3 targetPoint;
    bool jump = false;
    bool died = false;
    bool neckSeen = false;
    bool sit = false;
    bool strafe = false;
    std::shared_ptr<PartInstance> head, torso, leftLeg, rightLeg, rightArm, leftArm;
    RunService* runService = nullptr;
    std::unique_ptr<HUMAN::HumanoidState> state;
    // Owned helpers: the kernel registration and push of every substep
    // (the Connector side), and the name and health drawing (render2d).
    std::unique_ptr<HumanoidSubstepPush> push;
    std::unique_ptr<HumanoidNameplate> nameplate;
};

}  // namespace VNT
