/*
 * Works out where a model is, how large it is and which part stands for it, on read, and keeps the
 * answers until something below changes. The location is the primary part's frame turned by a
 * stored rotation; local extents are measured in that frame, and world extents and height follow
 * from them. Moves, tree changes and a new primary part or rotation mark these caches dirty.
 * Reading can also write, since getPrimaryPart stores the part it chooses.
 */
#include "world/parts/ModelInstance.h"

#include "core/Name.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/interfaces/IModelModifier.h"
#include "world/model/Workspace.h"
#include "world/parts/Bounds.h"
#include "world/parts/PartFrameRecord.h"
#include "world/parts/PartInstance.h"

#include "physics/Primitive.h"

namespace VNT {

const char sModel[] = "Model";

namespace {

using namespace Reflection;

// Compares the class name by address with the one declared Name, so an instance of a derived class
// under another name does not count.
bool isHumanoid(const Instance* instance) {
    static const Name& humanoid = Name::declare("Humanoid");
    return &instance->getClassName() == &humanoid;
}

const PropertyDescriptor* propModelInPrimary = nullptr;
const PropertyDescriptor* propPrimaryPart = nullptr;

// Parts get their own call; models are walked; anything else, with all below
// it, is skipped.
template <class F>
void forEachPartOfModel(Instance* model, const F& f) {
    if (auto list = model->getChildren())
        for (const auto& child : *list) {
            if (auto* part = dynamic_cast<PartInstance*>(child.get()))
                f(part);
            else if (dynamic_cast<ModelInstance*>(child.get()))
                forEachPartOfModel(child.get(), f);
        }
}

}  // namespace

void ModelInstance::registerClass() {
    using namespace Reflection;
    classDescriptor();
    // Files of older worlds name models "PhysicalCharacter".
    Creatable<Instance>::registerCreator(Name::declare("PhysicalCharacter"), &creator());
    propModelInPrimary = &property<ModelInstance>("ModelInPrimary", "Data", &ModelInstance::getModelInPrimary,
                                                  &ModelInstance::setModelInPrimary, PropertyFlags::Streamed);
    // The getter casts const away because getPrimaryPart may choose and store a part: merely
    // reading the property can change the model.
    propPrimaryPart = &property<ModelInstance>(
        "PrimaryPart", "Data",
        [](const ModelInstance* model) -> Instance* { return const_cast<ModelInstance*>(model)->getPrimaryPart(); },
        [](ModelInstance* model, Instance* value) {
            auto* part = dynamic_cast<PartInstance*>(value);
            // Null passes and clears the primary part; an instance that is not a part is refused
            // before anything changes.
            if (value && !part)
                throw BadCast();
            model->setPrimaryPart(part);
        },
        PropertyFlags::Standard);
    function<ModelInstance, void()>(&ModelInstance::breakJoints, "BreakJoints", {});
    function<ModelInstance, void()>(&ModelInstance::makeJoints, "MakeJoints", {});
    function<ModelInstance, void(V3D::Vector3)>(
        [](ModelInstance* model, V3D::Vector3 location) { model->moveTo(location); }, "move", {{"location"}});
    function<ModelInstance, void(V3D::Vector3)>(
        [](ModelInstance* model, V3D::Vector3 location) { model->moveTo(location); }, "MoveTo", {{"location"}});
}

ModelInstance::ModelInstance() = default;

ModelInstance::~ModelInstance() {
    pendingPrimaryPart.reset();
    modifiers.clear();
}

void ModelInstance::setModelCachesDirty() {
    heightDirty = true;
    localExtentsDirty = true;
    worldExtentsDirty = true;
}

PartInstance* ModelInstance::getPrimaryPart() {
    if (primaryPart)
        return primaryPart;
    PartInstance* best = nullptr;
    float bestFootprint = 0.0f;
    // Each positioned direct child offers one candidate through its primitive. A nested model
    // offers its own primary part, and so may choose and store one on the way.
    if (auto list = getChildren())
        for (const auto& child : *list) {
            auto* pv = dynamic_cast<PVInstance*>(child.get());
            if (!pv)
                continue;
            PartInstance* part = PartInstance::fromPrimitive(pv->getPrimitive());
            if (!part)
                continue;
            const V3D::AABox e = part->getWorldExtents();
            const float footprint = (e.high().x - e.low().x) * (e.high().z - e.low().z);
            // The first candidate is taken even with a footprint of zero; later ones must be
            // strictly larger, so the earlier of two equals stays. A 4 by 2 part (8) beats a 2 by
            // 2 part (4), whatever their heights.
            if (!best || footprint > bestFootprint) {
                best = part;
                bestFootprint = footprint;
            }
        }
    // Storing makes the choice stick: a larger part added later does not replace it. No property
    // change is announced.
    storePrimaryPart(best);
    return best;
}

void ModelInstance::storePrimaryPart(PartInstance* part) {
    if (part == primaryPart)
        return;
    if (primaryPart && part) {
        // The model keeps its orientation.
        const V3D::Matrix3 modelRotation = primaryPart->getCoordinateFrame().rotation * modelInPrimary.rotation;
        // Solves new part rotation times new offset = model rotation, the transpose being a
        // rotation's inverse. If the model is unturned and the new part is turned 90 degrees about
        // Y, the offset becomes -90 degrees and getLocation still reports no turn.
        modelInPrimary =
            V3D::CoordinateFrame(part->getCoordinateFrame().rotation.transpose() * modelRotation, V3D::Vector3());
    } else {
        // With no part on one side there is no orientation to carry over, so the offset starts
        // again from the identity.
        modelInPrimary = V3D::CoordinateFrame();
    }
    primaryPart = part;
    setModelCachesDirty();
}

void ModelInstance::setPrimaryPart(PartInstance* part) {
    if (!part || isAncestorOf(part)) {
        pendingPrimaryPart.reset();
        storePrimaryPart(part);
    } else {
        // Shared ownership keeps the part alive while it is held, unlike primaryPart, a plain
        // pointer that onDescendantRemoving must clear. Until the held part arrives,
        // getPrimaryPart may choose another from the children.
        pendingPrimaryPart = std::static_pointer_cast<PartInstance>(shared_from(part));
        if (primaryPart) {
            modelInPrimary = V3D::CoordinateFrame();
            primaryPart = nullptr;
            setModelCachesDirty();
        }
    }
    raisePropertyChanged(propPrimaryPart);
}

void ModelInstance::setModelInPrimary(const V3D::CoordinateFrame& frame) {
    if (frame == modelInPrimary)
        return;
    modelInPrimary = frame;
    setModelCachesDirty();
    raisePropertyChanged(propModelInPrimary);
}

void ModelInstance::setModelFrontLookAt(const V3D::Vector3& point) {
    PartInstance* part = getPrimaryPart();
    if (!part)
        return;
    const V3D::CoordinateFrame partFrame = part->getCoordinateFrame();
    V3D::CoordinateFrame look(V3D::Matrix3::identity(), partFrame.translation);
    look.lookAt(point, V3D::Vector3::unitY());
    // Chosen so that the part's rotation times this offset gives the look rotation. The parts stay
    // put; only the frame reported by getLocation turns.
    modelInPrimary = V3D::CoordinateFrame(partFrame.rotation.transpose() * look.rotation, V3D::Vector3());
    setModelCachesDirty();
}

V3D::CoordinateFrame ModelInstance::getLocation() {
    PartInstance* part = getPrimaryPart();
    if (!part)
        return V3D::CoordinateFrame();
    const V3D::CoordinateFrame partFrame = part->getCoordinateFrame();
    // Only the rotation of modelInPrimary is applied; a translation given to setModelInPrimary has
    // no effect here.
    return V3D::CoordinateFrame(partFrame.rotation * modelInPrimary.rotation, partFrame.translation);
}

float ModelInstance::getHeight() {
    if (heightDirty) {
        heightDirty = false;
        PartInstance* part = getPrimaryPart();
        // With the model's top at 10 and the primary part's top at 7, this gives 10 - 7 + 6 = 9;
        // with both tops level it gives 6.
        height = part ? getWorldExtents().high().y - part->getWorldExtents().high().y + 6.0f : 6.0f;
    }
    return height;
}

V3D::AABox ModelInstance::getLocalExtents() {
    if (localExtentsDirty) {
        localExtentsDirty = false;
        std::vector<std::shared_ptr<PartInstance>> parts;
        collectParts(this, parts);
        const V3D::CoordinateFrame modelFrame = getLocation();
        V3D::AABox box = Bounds::empty();
        for (const auto& part : parts) {
            Primitive* p = part->getPrimitive();
            // Each box is brought into the model's frame before merging, so moving or turning the
            // whole model rigidly leaves the local extents as they were.
            const V3D::CoordinateFrame inModel = modelFrame.toObjectSpace(p->getCoordinateFrame());
            box = Bounds::merge(box, Bounds::transformed(inModel, Bounds::ofSize(p->getSize())));
        }
        // The empty box is just a starting value for the merge, so a model without parts answers a
        // zero box at its origin instead.
        localExtents = parts.empty() ? V3D::AABox(V3D::Vector3(), V3D::Vector3()) : box;
    }
    return localExtents;
}

V3D::AABox ModelInstance::getWorldExtents() {
    if (worldExtentsDirty) {
        const V3D::AABox local = getLocalExtents();
        worldExtents = Bounds::transformed(getLocation(), local);
        // Cleared last, because the calls above may choose a primary part, and storing it sets all
        // three flags again.
        worldExtentsDirty = false;
    }
    return worldExtents;
}

Primitive* ModelInstance::getPrimitive() {
    PartInstance* part = getPrimaryPart();
    return part ? part->getPrimitive() : nullptr;
}

bool ModelInstance::hitTest(const V3D::Ray& ray, V3D::Vector3& point) {
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* pv = dynamic_cast<PVInstance*>(child.get()))
                if (pv->hitTest(ray, point))
                    return true;
    return false;
}

void ModelInstance::placeFromParentFrame(const V3D::CoordinateFrame& frame) {
    auto list = getChildren();
    if (!list)
        return;
    // A model without a stored frame of its own passes the parent's on.
    const V3D::CoordinateFrame here = getStoredFrame() ? frame * *getStoredFrame() : frame;
    for (const auto& child : *list)
        if (auto* pv = dynamic_cast<PVInstance*>(child.get()))
            pv->placeFromParentFrame(here);
}

void ModelInstance::onMoved() {
    // The base then calls the parent's onMoved, so a move deep inside marks the enclosing models
    // one after another.
    setModelCachesDirty();
    PVInstance::onMoved();
}

void ModelInstance::onDescendantAdded(Instance* descendant) {
    PVInstance::onDescendantAdded(descendant);
    setModelCachesDirty();
    // The held part has arrived. The member is emptied first, and the local pointer keeps the part
    // alive while it is stored.
    if (pendingPrimaryPart && descendant == pendingPrimaryPart.get()) {
        const std::shared_ptr<PartInstance> part = std::move(pendingPrimaryPart);
        storePrimaryPart(part.get());
    }
    updateBucket();
}

void ModelInstance::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    // The pointer does not own the part, so it must not outlast the part's stay below the model.
    // The next getPrimaryPart chooses again.
    if (descendant.get() == primaryPart)
        storePrimaryPart(nullptr);
    if (pendingPrimaryPart && descendant == pendingPrimaryPart)
        pendingPrimaryPart.reset();
    setModelCachesDirty();
    updateBucket();
    PVInstance::onDescendantRemoving(descendant);
}

void ModelInstance::onChildAdded(Instance* child) {
    // A part or model arriving here works its controller out again: one
    // given a controller type before it joined a game (as a loaded part is)
    // would otherwise keep the null controller it found outside.
    PVInstance::onChildAdded(child);
    // These are plain pointers; onChildRemoving has to take the child out again or the list would
    // dangle.
    if (dynamic_cast<IModelModifier*>(child))
        modifiers.push_back(child);
    if (isHumanoid(child))
        ++humanoidChildren;
}

void ModelInstance::onChildRemoving(Instance* child) {
    PVInstance::onChildRemoving(child);
    if (isHumanoid(child))
        --humanoidChildren;
    for (auto it = modifiers.begin(); it != modifiers.end(); ++it)
        if (*it == child) {
            modifiers.erase(it);
            return;
        }
}

void ModelInstance::breakJoints() {
    forEachPartOfModel(this, [](PartInstance* part) { part->breakJoints(); });
}

void ModelInstance::makeJoints() {
    forEachPartOfModel(this, [](PartInstance* part) { part->makeJoints(); });
}

void ModelInstance::moveTo(const V3D::Vector3& location) {
    if (Workspace* workspace = Workspace::findWorkspace(this))
        workspace->moveModelTo(this, location);
}

void ModelInstance::onCameraNear(float distance) {
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* subject = dynamic_cast<ICameraSubject*>(child.get()))
                subject->onCameraNear(distance);
}

void ModelInstance::getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) {
    std::vector<std::shared_ptr<PartInstance>> parts;
    collectParts(this, parts);
    // Appends without clearing, so whatever the caller already collected stays in the list.
    for (const auto& part : parts)
        primitives.push_back(part->getPrimitive());
}

bool ModelInstance::shouldRender3dAdorn() { return DebugSettings::showModelCoords() && isTopLevel(); }

void ModelInstance::render3dAdorn(Adorn* adorn) {
    if (shouldRender3dAdorn())
        drawAxes(adorn);
}

void ModelInstance::render3dSelect(Adorn* adorn, int style) {
    PartFrameRecord record;
    record.shape = Part::BLOCK;
    record.color = V3D::Color3(1, 1, 1);
    selectionBox(record.frame, record.size);
    DrawAdorn::partSelection(record, adorn, false);
}

bool ModelInstance::selectionBox(V3D::CoordinateFrame& frame, V3D::Vector3& size) {
    const V3D::AABox local = getLocalExtents();
    size = Bounds::size(local);
    const V3D::CoordinateFrame location = getLocation();
    // The box centre need not be the primary part's position: a local box from (-1, 0, -1) to (3,
    // 4, 1) is centred on (1, 2, 0), which the location carries into the world.
    frame = V3D::CoordinateFrame(location.rotation, location.pointToWorldSpace(Bounds::center(local)));
    return true;
}

}  // namespace VNT
