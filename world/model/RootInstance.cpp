/*
 * Owns the physics world of an instance tree and brings new instances into it. insertInstances
 * first sends some classes to the services that hold them; the rest are parented and joined, and
 * then lifted or dropped in front of the user. Parts are parented before they are measured or
 * moved, and a GroupMover carries out each move. Insert points and offsets are snapped to one
 * shared grid. Which controller types are in use is cached, and changes to the tree mark that
 * cache as stale.
 */
#include "world/model/RootInstance.h"

#include "physics/joints/JointBuilder.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/World.h"
#include "platform/win/Prompt.h"
#include "V3D/Math.h"
#include "world/interfaces/ICamera.h"
#include "world/interfaces/IChangeHistory.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/interfaces/IPlayers.h"
#include "world/model/Workspace.h"
#include "world/parts/Bounds.h"
#include "world/parts/GroupMover.h"
#include "world/parts/PartInstance.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <algorithm>
#include <cmath>

namespace VNT {

const char sRootInstance[] = "RootInstance";

namespace {

// Whole studs sideways but tenths of a stud in height, for insert points and move offsets alike.
const V3D::Vector3 kGrid(1.0f, 0.1f, 1.0f);

bool isClass(const Instance* instance, const char* className) {
    return instance->getClassName().toString() == className;
}

V3D::AABox extentsOf(const std::vector<std::shared_ptr<PartInstance>>& parts) {
    // Starts from the empty box so that the first merge yields the first part's extents; an empty
    // list returns that empty box.
    V3D::AABox box = Bounds::empty();
    for (const auto& part : parts)
        box = Bounds::merge(box, part->getWorldExtents());
    return box;
}

V3D::Vector3 bottomCentre(const V3D::AABox& box) {
    const V3D::Vector3 c = Bounds::center(box);
    return V3D::Vector3(c.x, box.low().y, c.z);
}

// A property read through reflection, for classes of other subsystems.
template <class T>
bool readReflected(Instance* instance, const char* name, T& value) {
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    // Without the property, value stays as the caller set it, and the result tells the caller so.
    if (it == properties.end())
        return false;
    Reflection::Value v;
    (*it)->getValue(instance, v);
    value = v.read<T>();
    return true;
}

// The character model (a model with a humanoid) that holds the primitive's
// part, or null. The walk ends at the world's root: the root is no
// character, and looking through its children for a humanoid would cost a
// pass over the whole place for every joint tried.
const Instance* characterOf(const Primitive* primitive) {
    auto* part = dynamic_cast<PartInstance*>(primitive->getOwner());
    // Models without a humanoid are passed over, so a part of a model nested in a character still
    // answers the character.
    for (Instance* at = part ? part->getParent() : nullptr; at && !dynamic_cast<RootInstance*>(at);
         at = at->getParent())
        if (dynamic_cast<ModelInstance*>(at) && CharacterLookup::humanoidOfCharacter(at))
            return at;
    return nullptr;
}

// Joins touching parts as their faces say, except that a character's parts
// are never joined to anything outside the character: legs standing on a
// studded plate would otherwise be snapped to it and the character could
// not walk.
Joint* makeWorldJoint(Primitive* p0, Primitive* p1) {
    // Two loose parts both give null and may join, as may two parts of one character. A leg and a
    // floor plate, or parts of two characters, give different answers and get no joint.
    if (characterOf(p0) != characterOf(p1))
        return nullptr;
    return makeJoint(p0, p1);
}

}  // namespace

void RootInstance::registerClass() { classDescriptor(); }

RootInstance::RootInstance() : viewRect(0.0f, 0.0f, 800.0f, 600.0f), world(std::make_unique<World>()) {
    // Installed in the constructor, before a part can enter this world, so the first joints
    // already pass the character test.
    world->setJointMaker(&makeWorldJoint, true);
}

RootInstance::~RootInstance() {
    // The list is emptied while the world still exists, and the world goes before the destructor
    // of ModelInstance runs.
    movingParts.clear();
    world.reset();
}

void RootInstance::setInsertPoint(const V3D::Vector3& point) { insertPoint = Math::toGrid(point, kGrid); }

// Not a plain getter: the point is raised to y 0 or above, pulled inside the world's extents,
// snapped and stored back. With extents of -10 to 10 in x and z, (50, -2, 0) becomes (10, 0, 0)
// and stays there even if the world grows later.
V3D::Vector3 RootInstance::getInsertPoint() {
    V3D::Vector3 p = insertPoint;
    p.y = std::max(p.y, 0.0f);
    const V3D::AABox box = getWorldExtents();
    p.x = std::min(std::max(p.x, box.low().x), box.high().x);
    p.z = std::min(std::max(p.z, box.low().z), box.high().z);
    insertPoint = Math::toGrid(p, kGrid);
    return insertPoint;
}

// Puts the group 7 studs plus half its own size ahead of the character, level with the bottom of
// its body. With the body centred on (0, 3, 0), its lowest point at y 0, a look along (0, 0, -1)
// and a group 4 deep, z is -7 - 2 = -9 and the point (0, 0, -9).
V3D::Vector3 RootInstance::getInsertPointNearCharacter(const V3D::AABox& group) {
    ModelInstance* character = IPlayers::findLocalCharacter(this);
    if (!character)
        return getInsertPoint();
    V3D::Vector3 look(0.0f, 0.0f, -1.0f);
    // The third column of the camera's rotation points backward, hence the minus sign.
    if (auto* camera = dynamic_cast<ICamera*>(getCameraInstance()))
        look = -camera->getCameraFrame().rotation.getColumn(2);
    // Flattened and brought back to length 1, or a tilted camera would shorten the distance to the
    // group.
    look.y = 0.0f;
    look.unitize(0.000001f);
    std::vector<std::shared_ptr<PartInstance>> parts;
    collectParts(character, parts);
    const V3D::AABox body = extentsOf(parts);
    const V3D::Vector3 c = Bounds::center(body);
    const V3D::Vector3 half = Bounds::size(group) * 0.5f;
    const V3D::Vector3 point(c.x + 7.0f * look.x + half.x * look.x, body.low().y,
                             c.z + 7.0f * look.z + half.z * look.z);
    return Math::toGrid(point, kGrid);
}

Instance* RootInstance::starterPack() {
    static const Name& name = Name::declare("StarterPack");
    return ServiceProvider::findOrCreateService(this, name);
}

// Parents the whole list before the first joint is made, so parts of two instances can join
// whichever comes first. The parts of all instances gather in one list, which the callers then
// move as one group.
void RootInstance::parentAndJoin(const std::vector<std::shared_ptr<Instance>>& instances, Instance* target,
                                 std::vector<std::shared_ptr<PartInstance>>& parts) {
    for (const auto& instance : instances) {
        instance->setParent(target);
        collectParts(instance.get(), parts);
    }
    // Outside a world, makeJoints does nothing; inside, it also enters a
    // part that waits to enter.
    for (const auto& part : parts)
        part->makeJoints();
}

void RootInstance::insertInstances(const std::vector<std::shared_ptr<Instance>>& instances, Instance* target,
                                   InsertKind kind, bool silent) {
    // A target outside this tree gets the instances as they are: no sorting by class, joints,
    // placing or waypoint. A null target means this root.
    if (target && !isSelfOrAncestorOf(target)) {
        for (const auto& instance : instances)
            instance->setParent(target);
        return;
    }
    std::vector<std::shared_ptr<Instance>> toPlace;
    // A branch that finds a holder continues with the next instance. When the service or holder is
    // missing, the instance falls through to toPlace and is placed like an ordinary one.
    for (const auto& instance : instances) {
        if (isClass(instance.get(), "Sky")) {
            static const Name& lightingName = Name::declare("Lighting");
            if (Instance* lighting = ServiceProvider::findOrCreateService(this, lightingName)) {
                // The old skies leave before the new one enters, so of two skies in one call the
                // later stays.
                if (auto list = lighting->getChildren())
                    for (const auto& child : *list)
                        if (isClass(child.get(), "Sky"))
                            child->setParent(nullptr);
                instance->setParent(lighting);
                continue;
            }
        } else if (dynamic_cast<Team*>(instance.get())) {
            if (Teams* teams = ServiceProvider::create<Teams>(this)) {
                instance->setParent(teams);
                continue;
            }
        } else if (isClass(instance.get(), "HopperBin")) {
            // The player is looked up first, so IPlayers::find is followed only when there is one.
            // No player or no backpack both lead to the starter pack.
            Instance* backpack = IPlayers::findLocalPlayer(this) ? IPlayers::find(this)->getLocalBackpack() : nullptr;
            if (Instance* holder = backpack ? backpack : starterPack()) {
                instance->setParent(holder);
                continue;
            }
        } else if (isClass(instance.get(), "SpawnLocation")) {
            // Makes the team only; the spawn itself still goes on to toPlace.
            addTeamForSpawn(instance.get());
        } else if (isClass(instance.get(), "Decal")) {
            // The other kinds pass a decal over and leave it without a parent. An interactive
            // insert hands it to the decal tool and ends the whole call, before the placing and
            // the waypoint.
            if (kind != INSERT_INTERACTIVE)
                continue;
            if (auto* workspace = dynamic_cast<Workspace*>(this))
                workspace->setDecalTool(instance);
            return;
        }
        toPlace.push_back(instance);
    }
    if (!toPlace.empty()) {
        if (!target)
            target = this;
        // The target counts only for the kinds that are not interactive; placeInteractively
        // chooses the parent itself.
        if (kind == INSERT_INTERACTIVE) {
            placeInteractively(toPlace, silent);
        } else {
            std::vector<std::shared_ptr<PartInstance>> parts;
            parentAndJoin(toPlace, target, parts);
            if (kind == INSERT_LIFTED && !parts.empty()) {
                GroupMover mover(parts, this);
                mover.alignToGrid();
                // The offset is zero: the move is made for the sake of LIFT alone.
                mover.moveBy(V3D::Vector3(), GroupMover::LIFT);
                mover.finish();
            }
        }
    }
    // Requested last, so that it comes after the parenting, joining and moving. It is also
    // requested when services took all the instances.
    if (IChangeHistory* history = IChangeHistory::find(this))
        history->requestWaypoint("Insert");
}

// Only a single instance can go to a backpack or the starter pack here; a group is dropped into
// the view. insertInstances already finds holders for HopperBins, so one coming from there had
// none.
void RootInstance::placeInteractively(const std::vector<std::shared_ptr<Instance>>& instances, bool silent) {
    ModelInstance* character = IPlayers::findLocalCharacter(this);
    const bool single = instances.size() == 1;
    if (character) {
        if (single && isClass(instances[0].get(), "HopperBin") && IPlayers::findLocalPlayer(this)) {
            if (Instance* backpack = IPlayers::find(this)->getLocalBackpack()) {
                instances[0]->setParent(backpack);
                return;
            }
        }
    } else if (single) {
        bool toStarterPack = isClass(instances[0].get(), "HopperBin");
        // A silent insert must not wait for an answer, so its tool goes to the view. The prompt
        // returns the index of the choice: 0 is "Yes", and anything else also means the view.
        if (!toStarterPack && isClass(instances[0].get(), "Tool") && !silent) {
            win::Prompt* prompt = win::dialogPrompt();
            win::Prompt& asked = prompt ? *prompt : win::consolePrompt();
            toStarterPack =
                asked.ask("Inserting Tool", "Put this tool into the starter pack (otherwise drop into the 3d view)?",
                          {"Yes", "No"}) == 0;
        }
        if (toStarterPack) {
            if (Instance* pack = starterPack()) {
                instances[0]->setParent(pack);
                return;
            }
        }
    }
    dropInto(instances, this);
}

void RootInstance::dropInto(const std::vector<std::shared_ptr<Instance>>& instances, Instance* parent) {
    ModelInstance* character = IPlayers::findLocalCharacter(this);
    std::vector<std::shared_ptr<PartInstance>> parts;
    // Parenting comes first because the parts are measured and moved in the world. Instances
    // without parts stay parented and leave the camera alone.
    parentAndJoin(instances, parent, parts);
    if (parts.empty())
        return;
    const V3D::AABox box = extentsOf(parts);
    const V3D::Vector3 aim = character ? getInsertPointNearCharacter(box) : getInsertPoint();
    // Brings the middle of the group's underside to the aim: a box from (0, 4, 0) to (4, 6, 2) has
    // it at (2, 4, 1), so an aim of (10, 0, 5) gives the offset (8, -4, 4).
    const V3D::Vector3 offset = Math::toGrid(aim - bottomCentre(box), kGrid);
    {
        GroupMover mover(parts, this);
        mover.alignToGrid();
        mover.moveBy(offset, GroupMover::DROP);
        mover.finish();
    }
    auto* camera = dynamic_cast<ICamera*>(getCameraInstance());
    // Measured again, not computed from the offset, because aligning to the grid can shift the
    // parts as well.
    const V3D::AABox placed = extentsOf(parts);
    if (camera && !character)
        camera->lookAtFocus(Bounds::center(placed));
    if (camera)
        camera->zoomExtents(placed, viewRect);
}

// False means that the model is not in this tree. True does not promise the exact position: the
// offset is snapped, and the mover aligns and lifts the parts besides.
bool RootInstance::moveModelTo(ModelInstance* model, const V3D::Vector3& position) {
    if (!isSelfOrAncestorOf(model))
        return false;
    const V3D::Vector3 offset = Math::toGrid(position - model->getLocation().translation, kGrid);
    std::vector<std::shared_ptr<PartInstance>> parts;
    collectParts(model, parts);
    GroupMover mover(parts, this);
    mover.alignToGrid();
    mover.moveBy(offset, GroupMover::LIFT);
    mover.finish();
    return true;
}

void RootInstance::addTeamForSpawn(Instance* spawnLocation) {
    // Starts as neutral, so a class without the property gets no team.
    bool neutral = true;
    BrickColor color;
    if (!readReflected(spawnLocation, "Neutral", neutral) || neutral)
        return;
    if (!readReflected(spawnLocation, "TeamColor", color))
        return;
    Teams* teams = ServiceProvider::create<Teams>(this);
    // Keeps one team for each colour: a second spawn of the same colour finds it taken and adds
    // nothing.
    if (!teams || teams->isTeamColorTaken(color))
        return;
    std::shared_ptr<Team> team = Creatable<Instance>::createInstance<Team>();
    team->setParent(teams);
    team->setTeamColor(color);
    team->setName(color.name() + " Team");
}

// Rebuilds the table on the first question after a change and answers from it until the next. Only
// direct children count, and types outside 0 to 7 are neither stored nor looked up, so 8 answers
// false.
bool RootInstance::isControllerTypeInUse(Controller::ControllerType type) {
    if (controllerTypesDirty) {
        controllerTypesDirty = false;
        std::fill(std::begin(controllerTypes), std::end(controllerTypes), false);
        if (auto list = getChildren())
            for (const auto& child : *list)
                if (auto* pv = dynamic_cast<PVInstance*>(child.get()))
                    if (pv->isControllable() && pv->getControllerType() >= 0 && pv->getControllerType() < 8)
                        controllerTypes[pv->getControllerType()] = true;
    }
    return type >= 0 && type < 8 && controllerTypes[type];
}

void RootInstance::onDescendantAdded(Instance* descendant) {
    ModelInstance::onDescendantAdded(descendant);
    // Set for a descendant at whatever depth, which may cost a needless rebuild but misses no new
    // child.
    controllerTypesDirty = true;
}

void RootInstance::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    ModelInstance::onDescendantRemoving(descendant);
    controllerTypesDirty = true;
}

// For changes that neither add nor remove an instance, which the two hooks above cannot notice.
void RootInstance::invalidateControllerUp() { controllerTypesDirty = true; }

}  // namespace VNT
