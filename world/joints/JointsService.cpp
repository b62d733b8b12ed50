/*
 * Follows the world of the current provider's workspace and mirrors its automatic joints as child
 * instances. A change of provider moves both subscriptions to the new world. A joint the world
 * makes is wrapped according to its kind and parented here; when the world destroys one, its
 * instance is taken out of the tree.
 */
#include "world/joints/JointsService.h"

#include "core/ServiceProvider.h"
#include "world/joints/Glue.h"
#include "world/joints/Rotate.h"
#include "world/joints/RotateP.h"
#include "world/joints/RotateV.h"
#include "world/joints/Snap.h"
#include "world/joints/Weld.h"
#include "world/model/Workspace.h"

namespace VNT {

const char sJointsService[] = "JointsService";

namespace {

// The instance class of each kind the world makes between faces.
std::shared_ptr<JointInstance> wrap(Joint* j) {
    typedef Creatable<Instance> F;
    // Each cast relies on the joint type naming the joint's real class. Other kinds give null, and
    // the AutoJoin handler then leaves the joint without an instance.
    switch (j->getJointType()) {
    case Joint::ROTATE_JOINT: return F::createInstance<Rotate>(static_cast<RotateJoint*>(j));
    case Joint::ROTATE_P_JOINT: return F::createInstance<RotateP>(static_cast<RotatePJoint*>(j));
    case Joint::ROTATE_V_JOINT: return F::createInstance<RotateV>(static_cast<RotateVJoint*>(j));
    case Joint::GLUE_JOINT: return F::createInstance<Glue>(static_cast<GlueJoint*>(j));
    case Joint::WELD_JOINT: return F::createInstance<Weld>(static_cast<WeldJoint*>(j));
    case Joint::SNAP_JOINT: return F::createInstance<Snap>(static_cast<SnapJoint*>(j));
    default: return nullptr;
    }
}

}  // namespace

void JointsService::registerClass() { creator(); }

JointsService::JointsService() { setName("JointsService"); }

// Unsubscribes, so the world keeps no pointer to a destroyed listener.
JointsService::~JointsService() { listenTo(nullptr); }

bool JointsService::askAddChild(const Instance* child) const {
    return dynamic_cast<const JointInstance*>(child) != nullptr;
}

// The old world must still exist here, since its listeners are removed first; passing null only
// unsubscribes.
void JointsService::listenTo(World* w) {
    if (world) {
        world->Notifier<World, AutoJoin>::removeListener(this);
        world->Notifier<World, AutoDestroy>::removeListener(this);
    }
    world = w;
    if (world) {
        world->Notifier<World, AutoJoin>::addListener(this);
        world->Notifier<World, AutoDestroy>::addListener(this);
    }
}

void JointsService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    // Losing the provider, or finding no workspace in the new one, leaves the service listening to
    // nothing.
    Workspace* workspace = newProvider ? newProvider->find<Workspace>() : nullptr;
    listenTo(workspace ? workspace->getWorld() : nullptr);
}

void JointsService::onEvent(World*, const AutoJoin& event) {
    Joint* j = static_cast<Joint*>(event.joint);
    // An instance takes ownership of the joint; the world keeps it where it is.
    if (std::shared_ptr<JointInstance> instance = wrap(j))
        instance->setParent(this);
}

void JointsService::onEvent(World*, const AutoDestroy& event) {
    // A joint that no JointInstance owns is skipped.
    if (JointInstance* instance = JointInstance::fromJoint(static_cast<Joint*>(event.joint))) {
        // Leaving the tree takes the joint out of the world; the last holder
        // destroys the instance and its joint.
        std::shared_ptr<Instance> keep = shared_from(instance);
        instance->setParent(nullptr);
    }
}

}  // namespace VNT
