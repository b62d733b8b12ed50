/*
 * Puts a part's state behind reflected properties, each setter writing to the embedded primitive
 * or to the part's own fields and then announcing the change. Plain setters store one value; the
 * Ui setters and setPosition also break joints, move the part clear of overlaps and join it again,
 * in that order. updateWorld follows the part through the tree and hands the primitive to the
 * world it finds, and the joint and overlap calls do nothing until then. Drawing data and the
 * moving-face answer are cached behind dirty flags that the setters raise and the next reader
 * clears.
 */
#include "world/parts/PartInstance.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "physics/geometry/Geometry.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/World.h"
#include "V3D/CollisionDetection.h"
#include "V3D/Math.h"
#include "V3D/Scalar.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/model/Workspace.h"
#include "world/model/WorldEnums.h"
#include "world/parts/Bounds.h"
#include "world/parts/GroupMover.h"
#include "world/parts/PartSignals.h"

#include <algorithm>
#include <cmath>

namespace VNT {

// The extern declaration in the header gives this const array external linkage. DescribedCreatable
// takes the array itself as a template argument, so every file has to mean the same object.
const char sPart[] = "Part";

namespace Reflection {
template <>
EnumDesc<PartInstance::FormFactor>::EnumDesc() : EnumDescriptor("FormFactor", typeid(PartInstance::FormFactor)) {
    addPair(PartInstance::SYMMETRIC, "Symmetric");
    addPair(PartInstance::BRICK, "Brick");
    addPair(PartInstance::PLATE, "Plate");
    addLegacyName(PartInstance::BRICK, "Block");
}
}  // namespace Reflection

namespace {

using namespace Reflection;

// These pointers stay null until registerClass fills them. The setters pass them to
// raisePropertyChanged to say which property changed, so registration has to come before parts are
// put to use.
const PropertyDescriptor* propCFrame = nullptr;
const PropertyDescriptor* propPosition = nullptr;
const PropertyDescriptor* propVelocity = nullptr;
const PropertyDescriptor* propRotVelocity = nullptr;

const PropertyDescriptor* propShapeStreamed = nullptr;
const PropertyDescriptor* propShape = nullptr;
const PropertyDescriptor* propColor = nullptr;
const PropertyDescriptor* propBrickColor = nullptr;
const PropertyDescriptor* propTransparency = nullptr;
const PropertyDescriptor* propReflectance = nullptr;
const PropertyDescriptor* propLocked = nullptr;
const PropertyDescriptor* propAnchored = nullptr;
const PropertyDescriptor* propCanCollide = nullptr;
const PropertyDescriptor* propRenderImportance = nullptr;
const PropertyDescriptor* propSize = nullptr;
const PropertyDescriptor* propSizeStreamed = nullptr;

const PropertyDescriptor* propFormFactor = nullptr;
const PropertyDescriptor* propElasticity = nullptr;
const PropertyDescriptor* propFriction = nullptr;
// fireTouched and hasTouchedListeners dereference this pointer without a test, and
// fireOutfitChanged does the same with the next one; registerClass must have run before any of
// them is called.
const SignalDesc<PartInstance, void(std::shared_ptr<Instance>)>* eventTouched = nullptr;
const SignalDesc<PartInstance, void()>* eventOutfitChanged = nullptr;
const PropertyDescriptor* propDraggingV1 = nullptr;

// Values read from documents and scripts may be anything. Those that are not
// finite never reach the physics: a part warns and keeps what it had.
bool isFiniteFrame(const V3D::CoordinateFrame& f) {
    // The three columns cover all nine numbers of the rotation, so one bad element anywhere is
    // enough to refuse the frame.
    for (int c = 0; c < 3; ++c)
        if (!f.rotation.getColumn(c).isFinite())
            return false;
    return f.translation.isFinite();
}

// Only reports. The caller has to return by itself, before it has changed anything, for the old
// value to be kept.
void warnIgnored(const PartInstance* part, const char* property) {
    StandardOut::singleton()->print(MessageType::Warning, "%s: %s is not finite and was ignored",
                                    part->getName().c_str(), property);
}

// A size component that is not finite takes the default size's component
// (4, 1.2, 2); a negative one counts by its absolute value; a zero one takes
// the least the sizing rules give that axis (1 stud across, and in height
// 1.2 for a brick, 0.4 for a plate, 1 otherwise): a part without volume has
// no mass and would hang where it is for ever. Each is reported once per
// call.
V3D::Vector3 usableSize(const PartInstance* part, const V3D::Vector3& value) {
    static const V3D::Vector3 defaultSize(4.0f, 1.2f, 2.0f);
    // These heights are one unit of each form factor, the same floor that snapSize reaches when it
    // raises a component to 1 and then scales it.
    const float leastHeight = part->getFormFactor() == PartInstance::BRICK   ? 1.2f
                              : part->getFormFactor() == PartInstance::PLATE ? 0.4f
                                                                             : 1.0f;
    const V3D::Vector3 least(1.0f, leastHeight, 1.0f);
    V3D::Vector3 size = value;
    bool notFinite = false, negative = false, zero = false;
    for (int a = 0; a < 3; ++a) {
        // The finite test has to come first: NaN is not below zero and would slip through the sign
        // test, and minus infinity would merely turn into plus infinity.
        if (!V3D::isFinite(size[a])) {
            size[a] = defaultSize[a];
            notFinite = true;
        } else if (size[a] < 0.0f) {
            size[a] = -size[a];
            negative = true;
        }
        // Stands apart from the chain above because zero is neither infinite nor negative; minus
        // zero compares equal and is caught too. For a BRICK part, (-3, 0, NaN) ends as (3, 1.2,
        // 2) and raises all three flags.
        if (size[a] == 0.0f) {
            size[a] = least[a];
            zero = true;
        }
    }
    // The flags gather what the loop met, so a size with two zero components still prints one
    // line.
    if (zero)
        StandardOut::singleton()->print(MessageType::Warning,
                                        "%s: a size of 0 was replaced by the least size the part can have",
                                        part->getName().c_str());
    if (notFinite)
        StandardOut::singleton()->print(MessageType::Warning,
                                        "%s: a size that is not finite was replaced by the default size",
                                        part->getName().c_str());
    if (negative)
        StandardOut::singleton()->print(MessageType::Warning, "%s: a negative size was replaced by its absolute value",
                                        part->getName().c_str());
    return size;
}

}  // namespace

void PartInstance::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propCFrame = &property<PartInstance>("CFrame", "Data", &PartInstance::getCoordinateFrame,
                                         &PartInstance::setCoordinateFrame, PropertyFlags::Standard);
    propPosition = &property<PartInstance>("Position", "Data", &PartInstance::getPosition, &PartInstance::setPosition,
                                           PropertyFlags::Shown);
    propVelocity = &property<PartInstance>("Velocity", "Data", &PartInstance::getVelocity, &PartInstance::setVelocity,
                                           PropertyFlags::Standard);
    propRotVelocity = &property<PartInstance>("RotVelocity", "Data", &PartInstance::getRotVelocity,
                                              &PartInstance::setRotVelocity, PropertyFlags::Standard);
    function<PartInstance, void()>(&PartInstance::breakJoints, "BreakJoints", {});
    function<PartInstance, void()>(&PartInstance::makeJoints, "MakeJoints", {});
    function<PartInstance, float()>([](PartInstance* part) { return part->getMass(); }, "GetMass", {});
    // Shape and size are each reflected under two names that read the same value. The Streamed
    // name uses the plain setter, which takes the value without touching joints or neighbours; the
    // Shown name uses the Ui setter, which also refits the part to its surroundings. Swapping the
    // setters would make streamed values snap and move parts.
    propShapeStreamed = &property<PartInstance>("shape", "Part", &PartInstance::getShape, &PartInstance::setShape,
                                                PropertyFlags::Streamed);
    propShape = &property<PartInstance>("Shape", "Part", &PartInstance::getShape, &PartInstance::setShapeUi,
                                        PropertyFlags::Shown);
    // Has no stored value of its own: it is read from the brick colour, and writing it picks the
    // closest brick colour. What is read back can therefore differ from what was written.
    propColor = &property<PartInstance>("Color", "Appearance", &PartInstance::getColor, &PartInstance::setColor, 0);
    propBrickColor = &property<PartInstance>("BrickColor", "Appearance", &PartInstance::getBrickColor,
                                             &PartInstance::setBrickColor, PropertyFlags::Standard);
    propTransparency = &property<PartInstance>("Transparency", "Appearance", &PartInstance::getTransparency,
                                               &PartInstance::setTransparency, PropertyFlags::Standard);
    propReflectance = &property<PartInstance>("Reflectance", "Appearance", &PartInstance::getReflectance,
                                              &PartInstance::setReflectance, PropertyFlags::Standard);
    propLocked = &property<PartInstance>("Locked", "Behavior", &PartInstance::getLocked, &PartInstance::setLocked,
                                         PropertyFlags::Standard);
    propAnchored = &property<PartInstance>("Anchored", "Behavior", &PartInstance::getAnchored,
                                           &PartInstance::setAnchored, PropertyFlags::Standard);
    propCanCollide = &property<PartInstance>("CanCollide", "Behavior", &PartInstance::getCanCollide,
                                             &PartInstance::setCanCollide, PropertyFlags::Standard);
    propRenderImportance = &property<PartInstance>("RenderImportance", "Behavior", &PartInstance::getRenderImportance,
                                                   &PartInstance::setRenderImportance, 0);
    propSize =
        &property<PartInstance>("Size", "Part", &PartInstance::getSize, &PartInstance::setSizeUi, PropertyFlags::Shown);
    propSizeStreamed = &property<PartInstance>("size", "Part", &PartInstance::getSize, &PartInstance::setSize,
                                               PropertyFlags::Streamed);
    property<PartInstance>("formFactor", "Part", &PartInstance::getFormFactor, &PartInstance::setFormFactorUi,
                           PropertyFlags::Shown);
    propFormFactor = &property<PartInstance>("FormFactor", "Part", &PartInstance::getFormFactor,
                                             &PartInstance::setFormFactor, PropertyFlags::Streamed);
    propElasticity = &property<PartInstance>("Elasticity", "Part", &PartInstance::getElasticity,
                                             &PartInstance::setElasticity, PropertyFlags::Standard);
    propFriction = &property<PartInstance>("Friction", "Part", &PartInstance::getFriction, &PartInstance::setFriction,
                                           PropertyFlags::Standard);
    eventTouched = &signal<PartInstance, void(std::shared_ptr<Instance>)>("Touched", {"part"});
    eventOutfitChanged = &signal<PartInstance, void()>("OutfitChanged");
    propDraggingV1 = &property<PartInstance>("DraggingV1", "Behavior", &PartInstance::getDragging,
                                             &PartInstance::setDragging, PropertyFlags::Streamed);
}

// Members are built in the order of their declaration, so surfaces receives this before the
// primitive exists. The body then writes to the primitive directly and not through the part's
// setters, so construction announces no property changes.
PartInstance::PartInstance() : surfaces(this), primitive(Geometry::BLOCK) {
    primitive.setOwner(this);
    // One brick high and 4 by 2 studs, in keeping with the initial form factor BRICK. usableSize
    // falls back to the same three numbers.
    primitive.setSize(V3D::Vector3(4.0f, 1.2f, 2.0f));
    primitive.setFriction(0.3f);
    primitive.setElasticity(0.5f);
    primitive.setAnchor(false);
    primitive.setDragAnchor(false);
    primitive.setPreventCollide(false);
    primitive.setSurfaceType(FaceTop, STUDS);
    primitive.setSurfaceType(FaceBottom, INLET);
    primitive.setGuid(getGuid());
}

PartInstance::~PartInstance() {
    // The manager goes before the primitive leaves the world, the same order updateWorld uses when
    // a part moves out.
    setManager(nullptr);
    // The world also drops the primitive while it still waits to enter.
    if (world)
        world->removePrimitive(&primitive);
    // Sent last, when the part is already out of its world. The primitive is a member and lives
    // until this body has ended, so listeners can still use its address to let go of it.
    Notifier<PartInstance, PartDestroying>::notify(PartDestroying{this});
}

PartInstance* PartInstance::fromPrimitive(Primitive* p) {
    return p ? dynamic_cast<PartInstance*>(p->getOwner()) : nullptr;
}

// Frame and motion.

V3D::CoordinateFrame PartInstance::getCoordinateFrame() const { return primitive.getCoordinateFrame(); }

// The common end of frame and size changes. getCachedFrameRecord reads the frame anew on each
// call, so the flag matters here mainly for setSize, whose new size would otherwise not reach the
// record.
void PartInstance::frameChanged() {
    recordDirty = true;
    onMoved();
}

void PartInstance::setCoordinateFrame(const V3D::CoordinateFrame& value) {
    if (value == primitive.getCoordinateFrame())
        return;
    // Works on a copy, so that a value which turns out unusable has not touched the primitive when
    // the test below refuses it.
    V3D::CoordinateFrame frame = value;
    Math::orthonormalizeIfNecessary(frame.rotation);
    // A rotation of huge or degenerate columns does not become a rotation.
    if (!isFiniteFrame(frame) || !frame.rotation.isOrthonormal()) {
        warnIgnored(this, "CFrame");
        return;
    }
    // Orthonormalizing can turn a slightly skewed value into the frame the part already has. The
    // primitive is then left alone, but the properties are still announced, since the value kept
    // is not the one that was written.
    if (frame != primitive.getCoordinateFrame()) {
        primitive.setCoordinateFrame(frame);
        frameChanged();
    }
    // Position is the translation of CFrame and has no storage of its own, so a change to the
    // frame is announced under both names, even when only the rotation differs.
    raisePropertyChanged(propCFrame);
    raisePropertyChanged(propPosition);
}

// Unlike setCoordinateFrame, this treats the move as a fresh placement: old joints go, the part is
// lifted out of whatever it overlaps, and it joins what it touches at the final place. The
// rotation is kept.
void PartInstance::setPosition(const V3D::Vector3& position) {
    const V3D::CoordinateFrame current = primitive.getCoordinateFrame();
    if (position == current.translation)
        return;
    // Tested here although setCoordinateFrame tests again, because by then the joints would be
    // broken and the part would lose them over a value that is ignored.
    if (!position.isFinite()) {
        warnIgnored(this, "Position");
        return;
    }
    // A part still waiting to enter the world enters it here.
    const bool inWorld = world != nullptr;
    if (inWorld)
        breakJoints();
    setCoordinateFrame(V3D::CoordinateFrame(current.rotation, position));
    // Must come before makeJoints: joints made at the requested place would tie the part to
    // neighbours it is about to be lifted away from.
    moveOutOfOverlap();
    if (inWorld)
        makeJoints();
}

V3D::Vector3 PartInstance::getVelocity() const { return primitive.getBody()->getPV().velocity.linear; }

V3D::Vector3 PartInstance::getRotVelocity() const { return primitive.getBody()->getPV().velocity.angular; }

void PartInstance::setVelocity(const V3D::Vector3& velocity) {
    if (velocity == getVelocity())
        return;
    if (!velocity.isFinite()) {
        warnIgnored(this, "Velocity");
        return;
    }
    // The primitive takes linear and angular velocity as a pair, so the half that does not change
    // is read back and passed along; setRotVelocity does the same the other way round.
    primitive.setVelocity(velocity, getRotVelocity());
    wakeForNewMotion();
    raisePropertyChanged(propVelocity);
}

void PartInstance::setRotVelocity(const V3D::Vector3& velocity) {
    if (velocity == getRotVelocity())
        return;
    if (!velocity.isFinite()) {
        warnIgnored(this, "RotVelocity");
        return;
    }
    primitive.setVelocity(getVelocity(), velocity);
    wakeForNewMotion();
    raisePropertyChanged(propRotVelocity);
}

void PartInstance::wakeForNewMotion() {
    // Outside a world there is no assembly to wake, and the velocity just stays stored in the
    // body.
    World* w = primitive.getWorld();
    if (w && !primitive.isAnchored())
        w->wakeAssembly(&primitive, false);
}

// Takes the frame as it is, without the finite test and the orthonormalizing of
// setCoordinateFrame, so the caller has to bring a proper rotation. Caches and onMoved are still
// served through frameChanged.
void PartInstance::setFrameQuiet(const V3D::CoordinateFrame& frame) {
    if (frame == primitive.getCoordinateFrame())
        return;
    primitive.setCoordinateFrame(frame);
    frameChanged();
}

// Joints.

void PartInstance::breakJoints() {
    if (world)
        world->destroyAllJointsOf(&primitive);
}

// Joining enters a primitive that still waits to enter the world.
void PartInstance::makeJoints() {
    if (world)
        world->joinToTouching(&primitive);
}

float PartInstance::getMass() const { return primitive.getBody()->getMass(); }

void PartInstance::enterWorldNow() {
    if (world)
        world->admit(&primitive);
}

void PartInstance::moveOutOfOverlap() {
    World* w = world;
    if (!w)
        return;
    // The primitive has to be in the world before the contact manager is asked about it, so a
    // waiting part is admitted first.
    enterWorldNow();
    const V3D::Vector3 moved = liftClear({&primitive}, V3D::Vector3(), w->getContactManager());
    // liftClear shifts the primitive itself and answers by how much. The part learns of the move
    // only from this result, so the cache and both frame properties are brought up to date here; a
    // zero result means nothing moved.
    if (moved != V3D::Vector3()) {
        frameChanged();
        raisePropertyChanged(propCFrame);
        raisePropertyChanged(propPosition);
    }
}

// Sizing and shapes.

V3D::Vector3 PartInstance::snapSize(V3D::Vector3 units) const {
    // Raises small components to 1 but does not round larger ones: 2.5 stays 2.5. The floor is
    // applied before the height is scaled, so it means one unit and not one stud. For PLATE, (0.5,
    // 3, 2) becomes (1, 1.2, 2). NaN fails the comparison and passes on to setSize, which replaces
    // it.
    for (int i = 0; i < 3; ++i)
        if (units[i] <= 1.0f)
            units[i] = 1.0f;
    if (formFactor == BRICK)
        units.y *= 1.2f;
    else if (formFactor == PLATE)
        units.y *= 0.4f;
    return units;
}

// The inverse of snapSize's scaling: a BRICK height of 2.4 counts as 2 units, a PLATE height of
// 0.4 as 1, since 2.5 is 1 / 0.4. SYMMETRIC counts in studs.
V3D::Vector3 PartInstance::sizeInUnits(const V3D::Vector3& size) const {
    V3D::Vector3 units = size;
    if (formFactor == BRICK)
        units.y /= 1.2f;
    else if (formFactor == PLATE)
        units.y *= 2.5f;
    return units;
}

// Takes any usable size without snapping it to the form factor, and leaves joints and overlaps to
// the caller; setSizeUi does that work around it.
void PartInstance::setSize(const V3D::Vector3& requested) {
    const V3D::Vector3 value = usableSize(this, requested);
    // Balls and cylinders stay cubic; the comparison is with the size the
    // part would take, so that a ball made from a brick becomes cubic.
    const V3D::Vector3 size = shape == Part::BLOCK ? value : V3D::Vector3(value.x, value.x, value.x);
    // Compared after the clean-up, so a value that had to be replaced can print its warning and
    // still change nothing.
    if (size == primitive.getSize())
        return;
    if (getStoredFrame()) {
        // Older files place parts by their minimum corner.
        const V3D::CoordinateFrame corner = primitive.getCornerFrame();
        // The corner frame depends on the size, so it was read before this call and is put back
        // after it. An unrotated part with its corner at x = 0 that grows from 4 to 6 keeps that
        // corner, and its centre goes from 2 to 3. Without a stored frame the centre stays
        // instead.
        primitive.setSize(size);
        primitive.setCornerFrame(corner);
    } else {
        primitive.setSize(size);
    }
    raisePropertyChanged(propSizeStreamed);
    raisePropertyChanged(propSize);
    frameChanged();
}

void PartInstance::setSizeUi(const V3D::Vector3& value) {
    breakJoints();
    // Turns studs into units so that snapSize can apply its floor and turn them back; 0.8333333 is
    // 1 / 1.2. A BRICK height of 2.4 becomes 2 and returns as 2.4, while 0.6 becomes 0.5, is
    // raised to 1 and ends as 1.2.
    V3D::Vector3 units = value;
    if (formFactor == BRICK)
        units.y *= 0.8333333f;
    else if (formFactor == PLATE)
        units.y *= 2.5f;
    setSize(snapSize(units));
    moveOutOfOverlap();
    makeJoints();
}

// Stores the form factor and leaves the size alone, so a streamed part keeps the exact size it was
// given. setFormFactorUi is the one that refits the height.
void PartInstance::setFormFactor(FormFactor value) {
    if (value == formFactor)
        return;
    formFactor = value;
    raisePropertyChanged(propFormFactor);
}

void PartInstance::setFormFactorUi(FormFactor value) {
    // Balls and cylinders have no brick or plate height. setShape keeps the same rule from its
    // side, so a part that is not a block stays SYMMETRIC through this setter.
    if (shape != Part::BLOCK)
        value = SYMMETRIC;
    if (value == formFactor)
        return;
    breakJoints();
    // Has to be set before snapSize runs below, because snapSize scales by the current form
    // factor.
    formFactor = value;
    raisePropertyChanged(propFormFactor);
    const V3D::Vector3 size = primitive.getSize();
    // The old height is rounded to whole studs, at least 1, and that number is then read as units
    // of the new form factor, so the real height may change. A BRICK part 3.6 high gives 4, which
    // as PLATE becomes 1.6; one 1.2 high gives 1 and becomes 0.4.
    const float height = std::max(1.0f, static_cast<float>(std::lround(size.y)));
    setSize(snapSize(V3D::Vector3(size.x, height, size.z)));
    moveOutOfOverlap();
    makeJoints();
}

void PartInstance::setShape(Part::PartType value) {
    if (value == shape)
        return;
    shape = value;
    // The physics knows only two geometries here: a cylinder collides as a ball and differs from
    // one just in how it is drawn.
    primitive.setGeometryType(shape == Part::BLOCK ? Geometry::BLOCK : Geometry::BALL);
    // Only leaving BLOCK resets the form factor. Going back to BLOCK does not bring the old one
    // back, and the part stays SYMMETRIC.
    if (shape != Part::BLOCK && formFactor != SYMMETRIC) {
        formFactor = SYMMETRIC;
        raisePropertyChanged(propFormFactor);
    }
    raisePropertyChanged(propShapeStreamed);
    raisePropertyChanged(propShape);
    recordDirty = true;
    updateBucket();
    onMoved();
}

void PartInstance::setShapeUi(Part::PartType value) {
    if (value == shape)
        return;
    breakJoints();
    setShape(value);
    // setShape does not touch the size, so the cubic rule is applied here. A 4 x 1.2 x 2 block
    // made a ball is SYMMETRIC by now, snapSize leaves it at (4, 1.2, 2), and setSize takes x for
    // all axes: (4, 4, 4).
    if (shape != Part::BLOCK)
        setSize(snapSize(primitive.getSize()));
    moveOutOfOverlap();
    makeJoints();
}

bool PartInstance::resize(NormalId face, int steps) {
    if (steps == 0)
        return false;
    // Faces are numbered +X, +Y, +Z, -X, -Y, -Z: the first three grow towards the positive axis,
    // and face % 3 gives the axis for both halves.
    const float sign = face <= FaceBack ? 1.0f : -1.0f;
    const V3D::CoordinateFrame oldFrame = primitive.getCoordinateFrame();
    const V3D::Vector3 oldSize = primitive.getSize();
    V3D::Vector3 units = sizeInUnits(oldSize);
    // A block grows along one axis; other shapes must stay cubic, so all three components take the
    // step. Negative steps shrink, and snapSize stops them at 1 unit.
    if (shape == Part::BLOCK)
        units[face % 3] += static_cast<float>(steps);
    else
        units += V3D::Vector3(static_cast<float>(steps), static_cast<float>(steps), static_cast<float>(steps));
    const V3D::Vector3 newSize = snapSize(units);
    // The opposite face stays where it is.
    const V3D::Vector3 shift = oldFrame.rotation * (newSize - oldSize) * (0.5f * sign);
    // The centre moves by half the growth. A 1.2 high brick at y = 0 pulled up one step on +Y
    // becomes 2.4 high and moves to y = 0.6, so its bottom remains at -0.6.
    const V3D::CoordinateFrame target(oldFrame.rotation, oldFrame.translation + shift);
    setCoordinateFrame(target);
    setSize(newSize);
    moveOutOfOverlap();
    // If the overlap search lifted the part, it is no longer at the target: there was no room for
    // the step. Frame and size are then both put back and the caller is told so.
    if (Math::fuzzyEq(primitive.getCoordinateFrame(), target, 0.00001f, 0.00001f))
        return true;
    setCoordinateFrame(oldFrame);
    setSize(oldSize);
    return false;
}

// Appearance and behaviour.

void PartInstance::setBrickColor(BrickColor value) {
    if (value == brickColor)
        return;
    brickColor = value;
    recordDirty = true;
    raisePropertyChanged(propBrickColor);
    // Color is computed from the brick colour, so both names have changed.
    raisePropertyChanged(propColor);
}

void PartInstance::setColor(const V3D::Color3& color) { setBrickColor(BrickColor::closest(color)); }

void PartInstance::setTransparency(float value) {
    if (value == transparency)
        return;
    transparency = value;
    recordDirty = true;
    raisePropertyChanged(propTransparency);
}

void PartInstance::setReflectance(float value) {
    if (value == reflectance)
        return;
    // No recordDirty here, unlike the transparency setter: the frame record does not hold
    // reflectance.
    reflectance = value;
    raisePropertyChanged(propReflectance);
}

void PartInstance::setLocked(bool value) {
    if (value == locked)
        return;
    locked = value;
    raisePropertyChanged(propLocked);
}

void PartInstance::setAnchored(bool value) {
    if (value == primitive.getAnchor())
        return;
    // Written before the part is admitted, so a waiting primitive enters the world already
    // anchored.
    primitive.setAnchor(value);
    // An anchored part never waits to enter the world.
    if (value)
        enterWorldNow();
    raisePropertyChanged(propAnchored);
}

void PartInstance::setCanCollide(bool value) {
    // Compares with the primitive's own flag and not with getCanCollide, which is also false
    // during a drag; otherwise a false written while dragging would look like no change and be
    // lost.
    if (value == !primitive.getPreventCollide())
        return;
    primitive.setPreventCollide(!value);
    raisePropertyChanged(propCanCollide);
}

void PartInstance::setDragging(bool value) {
    if (value == primitive.getDragAnchor())
        return;
    // The drag anchor also makes getCanCollide answer false, while the stored collision flag is
    // left as it was and counts again once the drag ends.
    primitive.setDragAnchor(value);
    raisePropertyChanged(propDraggingV1);
}

void PartInstance::setRenderImportance(float value) {
    if (value == renderImportance)
        return;
    renderImportance = value;
    raisePropertyChanged(propRenderImportance);
}

void PartInstance::setElasticity(float value) {
    // Clamped before the comparison, so 1.5 on a part that already has 1 changes nothing. The
    // argument order matters for NaN: std::max returns its first argument when the comparison
    // fails, so NaN becomes 0, which it would not with the arguments swapped.
    value = std::min(1.0f, std::max(0.0f, value));
    if (value == primitive.getElasticity())
        return;
    primitive.setElasticity(value);
    raisePropertyChanged(propElasticity);
}

void PartInstance::setFriction(float value) {
    // The same clamp as for elasticity, but up to 2: a value of 3 is stored as 2, and NaN as 0.
    value = std::min(2.0f, std::max(0.0f, value));
    if (value == primitive.getFriction())
        return;
    primitive.setFriction(value);
    raisePropertyChanged(propFriction);
}

void PartInstance::setFadeFactor(float value) {
    if (value == fadeFactor)
        return;
    fadeFactor = value;
    recordDirty = true;
    // The stored transparency is unchanged, but effectiveTransparency mixes in the fade factor, so
    // those who draw by it need the notice.
    raisePropertyChanged(propTransparency);
}

float PartInstance::effectiveTransparency(const Instance* instance) {
    const auto* part = instance ? dynamic_cast<const PartInstance*>(instance->getParent()) : nullptr;
    // A parent with transparency 0.5 and fade factor 0.5 gives 1 - 0.5 x 0.5 = 0.75.
    return part ? 1.0f - (1.0f - part->transparency) * part->fadeFactor : 0.0f;
}

// Faces.

Surface& PartInstance::getSurface(NormalId face) { return surfaces.surface(face); }

const SurfaceData& PartInstance::getSurfaceData(NormalId face) const { return primitive.getSurfaceInput(face); }

// Only stores. The caches that depend on a face are marked by onSurfaceChanged, which is a call of
// its own.
void PartInstance::storeSurfaceData(NormalId face, const SurfaceData& data) { primitive.setSurfaceInput(face, data); }

void PartInstance::onSurfaceChanged(NormalId face) {
    // The record and the moving-face answer are only marked and get worked out when next asked
    // for; the bucket is updated at once.
    recordDirty = true;
    movingSurfaceDirty = true;
    invalidateControllerCaches();
    updateBucket();
}

bool PartInstance::hasMovingSurface() {
    // Looks at the six faces once and keeps the answer until onSurfaceChanged marks it again,
    // since the adornment pass asks for it repeatedly.
    if (movingSurfaceDirty) {
        movingSurfaceDirty = false;
        movingSurface = false;
        for (int face = 0; face < 6; ++face) {
            const SurfaceType type = getSurfaceType(static_cast<NormalId>(face));
            if (type == HINGE || type == MOTOR || type == STEPPING_MOTOR)
                movingSurface = true;
        }
    }
    return movingSurface;
}

Surface* PartInstance::surfaceHit(const V3D::Ray& ray, NormalId& face) {
    const V3D::CoordinateFrame frame = getCoordinateFrame();
    const V3D::Vector3 half = primitive.getSize() * 0.5f;
    // In the part's own space the box is centred and parallel to the axes. The direction is only
    // rotated, not shifted, and the transpose serves as the inverse because the rotation is
    // orthonormal. Balls and cylinders are tested by their box as well, since surfaces belong to
    // its faces.
    const V3D::Vector3 origin = frame.pointToObjectSpace(ray.origin);
    const V3D::Vector3 direction = frame.rotation.transpose() * ray.direction;
    V3D::Vector3 location;
    V3D::Vector3 normal;
    bool inside = false;
    if (!V3D::CollisionDetection::movingPointFixedBox(origin, direction, V3D::AABox(-half, half), location, inside,
                                                      normal))
        return nullptr;
    face = vector3ToNormalId(normal);
    // A hit whose normal matches no face counts as a miss. The face argument has then been
    // overwritten, while after a plain miss it is untouched, so callers should read it only when
    // the result is not null.
    if (face == FaceNone)
        return nullptr;
    return &getSurface(face);
}

// The returned reference points into the part: it lasts as long as the part does, and a later call
// writes over the same record.
const PartFrameRecord& PartInstance::getCachedFrameRecord() {
    if (!record) {
        record = std::make_unique<PartFrameRecord>();
        recordDirty = true;
    }
    if (recordDirty) {
        recordDirty = false;
        record->shape = shape;
        record->size = primitive.getSize();
        record->color = brickColor.color3();
        // The complement of effectiveTransparency: transparency 0.25 with fade factor 0.5 gives
        // 0.75 x 0.5 = 0.375.
        record->alpha = (1.0f - transparency) * fadeFactor;
        for (int face = 0; face < 6; ++face)
            record->surfaces[face] = getSurfaceType(static_cast<NormalId>(face));
    }
    // Kept outside the dirty test because the primitive owns the frame and can be moved without
    // passing through the part's setters.
    record->frame = primitive.getCoordinateFrame();
    return *record;
}

bool PartInstance::isAligned() {
    const V3D::Vector3 size = primitive.getSize();
    const V3D::Vector3 offset(size.x / 2.0f - std::floor(size.x / 2.0f), -size.y / 2.0f,
                              size.z / 2.0f - std::floor(size.z / 2.0f));
    const V3D::CoordinateFrame reference =
        primitive.getCoordinateFrame() * V3D::CoordinateFrame(V3D::Matrix3::identity(), offset);
    // Whole studs across, but steps of 0.1 in height, so that the bottoms of stacked bricks and
    // plates (1.2 and 0.4) fit the grid.
    const V3D::CoordinateFrame snapped = Math::snapToGrid(reference, V3D::Vector3(1.0f, 0.1f, 1.0f));
    return Math::fuzzyEq(snapped, reference, 0.00001f, 0.00001f);
}

const SignalDesc<PartInstance, void(std::shared_ptr<Instance>)>& PartSignals::touched() {
    return registeredSignal(eventTouched, "Touched");
}

const SignalDesc<PartInstance, void()>& PartSignals::outfitChanged() {
    return registeredSignal(eventOutfitChanged, "OutfitChanged");
}

void PartInstance::fireTouched(PartInstance* other) { eventTouched->raise(this, shared_from(other)); }

void PartInstance::fireOutfitChanged() { eventOutfitChanged->raise(this); }

// Hinge and Motor faces make rotate joints of kinds 1 and 3, SteppingMotor
// faces kind 2 (the joint kinds of Joint::JointType).
bool PartInstance::isHingeOrMotorJoint(const Joint* joint) {
    const Joint::JointType type = joint->getJointType();
    return (type == Joint::ROTATE_JOINT || type == Joint::ROTATE_V_JOINT) && !joint->isBroken();
}

bool PartInstance::isSteppingMotorJoint(const Joint* joint) {
    return joint->getJointType() == Joint::ROTATE_P_JOINT && !joint->isBroken();
}

bool PartInstance::hasJointsTopAndBottom(bool (*counts)(int type)) const {
    bool top = false;
    bool bottom = false;
    for (Edge* e = primitive.firstJoint(); e; e = primitive.nextJoint(e)) {
        // Edges that are not joints answer null here and are passed over, as are joint types the
        // caller does not count.
        const auto* joint = dynamic_cast<const Joint*>(e);
        if (!joint || !counts(joint->getJointType()))
            continue;
        // The joint's frame on this part points its Z axis out of the face
        // it sits on; the other part's frame points into it.
        const V3D::Vector3 axis = joint->getPrimitive(0) == &primitive
                                      ? joint->getCoordinateFrame(0).rotation.getColumn(2)
                                      : -joint->getCoordinateFrame(1).rotation.getColumn(2);
        // The axis is already in the part's own space, so it is compared with the identity and not
        // with the part's rotation; Top and Bottom mean the part's own faces, however it is
        // turned.
        const NormalId face = Math::closestObjectNormalId(axis, V3D::Matrix3::identity());
        top = top || face == FaceTop;
        bottom = bottom || face == FaceBottom;
    }
    // One joint sets at most one of the two flags, so it takes at least two joints to answer true.
    return top && bottom;
}

bool PartInstance::hasMotorJointsTopAndBottom() const {
    return hasJointsTopAndBottom([](int type) {
        return type == Joint::ROTATE_JOINT || type == Joint::ROTATE_P_JOINT || type == Joint::ROTATE_V_JOINT;
    });
}

bool PartInstance::isHeldTopAndBottom() const {
    // ROTATE_JOINT, which hasMotorJointsTopAndBottom does count, is left out here: a part on such
    // a joint is not held. The lambda captures nothing, which is what lets it pass as a plain
    // function pointer.
    return hasJointsTopAndBottom([](int type) {
        return type == Joint::WELD_JOINT || type == Joint::SNAP_JOINT || type == Joint::ROTATE_P_JOINT ||
               type == Joint::ROTATE_V_JOINT || type == Joint::MOTOR_JOINT;
    });
}

bool PartInstance::isLockedInSubtree(const Instance* instance) {
    // The search stops at the first part on each branch. An unlocked part with a locked one
    // beneath it answers false. The instance must not be null.
    if (const auto* part = dynamic_cast<const PartInstance*>(instance))
        return part->locked;
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            if (isLockedInSubtree(child.get()))
                return true;
    return false;
}

void PartInstance::setLockedInSubtree(Instance* instance, bool value) {
    if (auto* part = dynamic_cast<PartInstance*>(instance)) {
        // Goes through the setter, so only parts whose flag really changes announce it.
        part->setLocked(value);
        return;
    }
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            setLockedInSubtree(child.get(), value);
}

bool PartInstance::isControllable() {
    for (int face = 0; face < 6; ++face) {
        const NormalId id = static_cast<NormalId>(face);
        const SurfaceType type = getSurfaceType(id);
        // HINGE is left out, although hasMovingSurface counts it: only the two motor types can be
        // driven by an input.
        if ((type == MOTOR || type == STEPPING_MOTOR) && takesControllerInput(getSurfaceData(id).input))
            return true;
    }
    return false;
}

// Instance hooks.

void PartInstance::onGuidAssigned() {
    registerGuid();
    // The constructor gave the primitive the guid of that moment; it is passed on again here so
    // that part and primitive keep the same one.
    primitive.setGuid(getGuid());
}

void PartInstance::setName(const std::string& name) {
    PVInstance::setName(name);
    // The comparison is exact, and the priority is set on every call: renaming a part from Torso
    // to anything else takes it back from 5 to 1.
    primitive.setRootPriority(name == "Torso" ? 5 : 1);
}

void PartInstance::onAncestorChanged(const AncestorChanged& event) {
    PVInstance::onAncestorChanged(event);
    updateWorld();
}

void PartInstance::updateWorld() {
    // The world is looked up from the part's present place in the tree. Moving within one
    // workspace finds the same world and returns, so joints and contacts are not disturbed.
    World* now = Workspace::findWorld(this);
    if (now == world)
        return;
    if (world) {
        // Leaving undoes entering in reverse: the manager goes first, then the primitive. A part
        // moved straight from one world to another passes through both halves in one call.
        setManager(nullptr);
        world->removePrimitive(&primitive);
    }
    world = now;
    if (world) {
        world->insertPrimitive(&primitive);
        setManager(Workspace::findMovingRegistry(this));
        // Given again on entry because the part's place in the tree, and with it possibly its
        // controller, has just changed.
        primitive.setController(getController());
    }
}

void PartInstance::invalidateControllerDown() {
    PVInstance::invalidateControllerDown();
    recordDirty = true;
    // Comes after the base call so that getController answers from the invalidated state; the
    // primitive would otherwise keep the old controller.
    primitive.setController(getController());
}

void PartInstance::onControllerComputed() { primitive.setController(getController()); }

V3D::AABox PartInstance::getWorldExtents() {
    return Bounds::transformed(primitive.getCoordinateFrame(), Bounds::ofSize(primitive.getSize()));
}

V3D::AABox PartInstance::getLocalExtents() { return Bounds::ofSize(primitive.getSize()); }

bool PartInstance::hitTest(const V3D::Ray& ray, V3D::Vector3& point) {
    bool inside = false;
    return primitive.hitTest(ray, point, inside);
}

void PartInstance::placeFromParentFrame(const V3D::CoordinateFrame& frame) {
    if (const V3D::CoordinateFrame* stored = getStoredFrame()) {
        // The stored frame is relative to the parent and names the part's corner, not its centre.
        // With the parent at x = 10 and a stored x of 2, an unrotated part 4 wide has its corner
        // at 12 and its centre at 14. Without a stored frame the part does not move.
        primitive.setCornerFrame(frame * *stored);
        frameChanged();
    }
}

// Moving notices.

void PartInstance::setCanAggregate(bool value) {
    // The part keeps no copy of the value; listeners learn it from this notice alone.
    Notifier<PartInstance, CanAggregateChanged>::notify(CanAggregateChanged{value});
    updateBucket();
}

bool PartInstance::hasTouchedListeners() const { return eventTouched->hasHandlers(this); }

// Camera subject.

void PartInstance::onCameraNear(float distance) {
    // Below 3 the part vanishes, from 3 up to but not including 6 it is half faded, and from 6 on
    // it is fully shown. The factor multiplies the part's own opacity and leaves its transparency
    // property alone.
    setFadeFactor(distance < 3.0f ? 0.0f : (distance < 6.0f ? 0.5f : 1.0f));
}

void PartInstance::getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) { primitives.push_back(&primitive); }

// Renderable.

bool PartInstance::shouldRender3dAdorn() {
    // Has to cover every branch of render3dAdorn. The debug switches are tested alone here;
    // whether this part is anchored or unaligned is looked at only when drawing.
    return shape == Part::CYLINDER || hasMovingSurface() || DebugSettings::showAnchors() ||
           DebugSettings::showPartCoords() || DebugSettings::showUnalignedParts();
}

void PartInstance::render3dAdorn(Adorn* adorn) {
    if (shape == Part::CYLINDER || hasMovingSurface())
        DrawAdorn::partFeatures(getCachedFrameRecord(), adorn,
                                controllerTypeColor(getController()->getControllerType()));
    if (DebugSettings::showPartCoords())
        drawAxes(adorn);
    if (DebugSettings::showAnchors() && getAnchored()) {
        const PartFrameRecord& r = getCachedFrameRecord();
        // Finds the face that points most nearly down in the world: for a part turned upside down
        // that is its Top face. The highlight takes the part's alpha and so fades along with it.
        const NormalId down = Math::closestObjectNormalId(V3D::Vector3(0.0f, -1.0f, 0.0f), r.frame.rotation);
        DrawAdorn::surfaceHighlight(r, down, adorn, V3D::Color4(0.5f, 0.5f, 0.5f, r.alpha));
    }
    if (DebugSettings::showUnalignedParts() && !isAligned())
        DrawAdorn::selectionBox(getCachedFrameRecord(), adorn, V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f));
}

void PartInstance::render3dSelect(Adorn* adorn, int style) {
    DrawAdorn::partSelection(getCachedFrameRecord(), adorn, false);
}

bool PartInstance::selectionBox(V3D::CoordinateFrame& frame, V3D::Vector3& size) {
    const PartFrameRecord& record = getCachedFrameRecord();
    frame = record.frame;
    size = record.size;
    return true;
}

// Appends to what the vector already holds. Unlike the locking walks it goes on below a part, and
// its shared pointers keep the parts alive even if they leave the tree while the caller uses the
// list.
void collectParts(Instance* instance, std::vector<std::shared_ptr<PartInstance>>& parts) {
    if (auto* part = dynamic_cast<PartInstance*>(instance))
        parts.push_back(std::static_pointer_cast<PartInstance>(shared_from(part)));
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            collectParts(child.get(), parts);
}

}  // namespace VNT
