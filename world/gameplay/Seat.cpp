/*
 * Seats a character that touches the part and frees the seat again. onTouched filters the touch,
 * seat moves the character and makes the weld, and onTouched then sets "Sit" and starts watching
 * the humanoid's signal and the torso's place in the tree. Either watcher ends in leave, which
 * undoes the connections and the weld and starts the pause. seatWeld doubles as the "occupied"
 * mark. The humanoid is reached through reflected properties, so its class is not needed here.
 */
#include "world/gameplay/Seat.h"

#include "core/Creatable.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/reflection/Value.h"
#include "physics/assembly/Clump.h"
#include "physics/Primitive.h"
#include "V3D/System.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/joints/Weld.h"
#include "world/model/Workspace.h"
#include "world/parts/PartSignals.h"

#include <atomic>

namespace VNT {

const char sSeat[] = "Seat";

namespace {

using namespace Reflection;

// Atomic, so setClock can replace the function while another thread reads it.
std::atomic<Seat::Clock> clockFunction{&V3D::System::getLocalTime};

double now() { return clockFunction.load()(); }

const PropertyDescriptor* findProperty(const Instance* instance, const char* name) {
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    return it == properties.end() ? nullptr : *it;
}

bool readBool(Instance* instance, const char* name) {
    const PropertyDescriptor* p = findProperty(instance, name);
    // A humanoid without the property reads as false, so a missing "Sit" means standing.
    if (!p)
        return false;
    Reflection::Value v;
    p->getValue(instance, v);
    return v.read<bool>();
}

// The humanoid's reflected "Torso" when it has one, else the character's
// part named "Torso".
PartInstance* torsoOf(Instance* humanoid, Instance* character) {
    // When the property exists its value decides, even if it is null: the search by name is not
    // tried then.
    if (const auto* p = dynamic_cast<const RefPropertyDescriptor*>(findProperty(humanoid, "Torso")))
        return dynamic_cast<PartInstance*>(p->getRefValue(humanoid));
    return dynamic_cast<PartInstance*>(character->findFirstChildByName("Torso"));
}

// The humanoid's dead flag: its health is used up.
bool isDead(Instance* humanoid) {
    const PropertyDescriptor* p = findProperty(humanoid, "Health");
    if (!p)
        return false;
    Reflection::Value v;
    p->getValue(humanoid, v);
    return v.read<float>() <= 0.0f;
}

// The rotation of a frame at the origin looking down (0, -1, 0) with the up
// vector (0, 0, -1): columns (1, 0, 0), (0, 0, -1), (0, 1, 0).
V3D::Matrix3 seatedRotation() {
    return V3D::Matrix3(1.0f, 0.0f, 0.0f,  //
                        0.0f, 0.0f, 1.0f,  //
                        0.0f, -1.0f, 0.0f);
}

}  // namespace

void Seat::registerClass() {
    classDescriptor();
    creator();
}

// Null brings back the system clock, so now always has a function to call.
void Seat::setClock(Clock clock) { clockFunction = clock ? clock : &V3D::System::getLocalTime; }

Seat::Seat() { setName("Seat"); }

Seat::~Seat() {
    // The torso holds a plain pointer to this seat as its listener, so it must be told before the
    // seat is gone.
    stopWatchingOccupant();
    seatedConnection.disconnect();
    touchedConnection.disconnect();
    seatWeld.reset();
}

void Seat::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    PartInstance::onServiceProviderChanged(oldProvider, newProvider);
    // Dropped on each change and made anew for a new provider, so a touch is not handled twice.
    if (oldProvider)
        touchedConnection.disconnect();
    if (newProvider) {
        touchedConnection =
            PartSignals::touched().connect(this, [this](std::shared_ptr<Instance> other) { onTouched(other); });
    }
}

void Seat::onTouched(const std::shared_ptr<Instance>& other) {
    // The pause must be exceeded: after leaving at 100.0, a touch at 103.0 is still ignored and
    // one at 103.1 counts. It keeps a character that has just stood up from being seated again at
    // once.
    if (!(now() - lastLeaveTime > 3.0) || seatWeld || !other)
        return;
    Instance* model = other->getParent();
    Instance* humanoid = CharacterLookup::humanoidOfCharacter(model);
    if (!humanoid)
        return;
    PartInstance* torso = torsoOf(humanoid, model);
    if (!torso)
        return;
    if (isDead(humanoid) || readBool(humanoid, "Sit"))
        return;
    if (!Workspace::contains(torso) || !Workspace::contains(this))
        return;
    // A connection left from an earlier humanoid would free the seat when that one stands up.
    seatedConnection.disconnect();
    seat(humanoid, torso);
    if (const PropertyDescriptor* sit = findProperty(humanoid, "Sit"))
        sit->setValue(humanoid, Reflection::Value(true));
    if (const auto* seated = CharacterLookup::humanoidSeatedSignal) {
        // The handler holds the seat weakly, so the connection does not keep it alive, and a seat
        // that is gone is skipped.
        std::weak_ptr<Instance> self = shared_from(this);
        seatedConnection = seated->connect(humanoid, [self](bool active) {
            auto seat = std::static_pointer_cast<Seat>(self.lock());
            if (!seat || active)
                return;
            seat->leave();
        });
    }
    // Remembered so that stopWatchingOccupant can take the listener off the same torso later.
    occupantTorso = shared_from(torso);
    torso->addListener(static_cast<Listener<Instance, AncestorChanged>*>(this));
}

void Seat::seat(Instance* humanoid, PartInstance* torso) {
    const V3D::Matrix3 r = seatedRotation();
    const V3D::CoordinateFrame c0(r, V3D::Vector3(0.0f, 3.0f, 0.0f));
    const V3D::CoordinateFrame c1(r, V3D::Vector3(0.0f, 0.6f, 0.0f));
    // Both frames share one rotation, which cancels out: the torso gets the seat's orientation,
    // 3.0 - 0.6 = 2.4 above its centre along the seat's own up axis. A level seat at (0, 1, 0)
    // puts it at (0, 3.4, 0).
    const V3D::CoordinateFrame target = getCoordinateFrame() * c0 * c1.inverse();

    Primitive* torsoPrimitive = torso->getPrimitive();
    Clump* clump = torsoPrimitive->getClump();
    // The clump is positioned through its root. When the torso is not the root, the root's frame
    // relative to the torso is kept, so the torso still lands exactly on the target.
    Primitive* root = clump ? clump->getRootPrimitive() : torsoPrimitive;
    if (root == torsoPrimitive)
        torsoPrimitive->setCoordinateFrame(target);
    else
        root->setCoordinateFrame(target *
                                 (torsoPrimitive->getCoordinateFrame().inverse() * root->getCoordinateFrame()));
    // Stops the motion the character arrived with, so it does not pull on the new weld.
    root->setVelocity(V3D::Vector3(), V3D::Vector3());

    static const Name& weldName = Name::declare("Weld");
    seatWeld = std::dynamic_pointer_cast<Weld>(Creatable<Instance>::create(&weldName));
    if (!seatWeld)
        return;
    seatWeld->setName("SeatWeld");
    seatWeld->setPart0(this);
    seatWeld->setPart1(torso);
    // The same frames that gave the target, so the weld holds the torso just where it was put. The
    // parent follows last, when the weld is complete.
    seatWeld->setC0(c0);
    seatWeld->setC1(c1);
    seatWeld->setParent(this);
}

void Seat::leave() {
    seatedConnection.disconnect();
    stopWatchingOccupant();
    lastLeaveTime = now();
    // The member is emptied before the weld is taken apart, so a nested call to leave finds no
    // weld and does not repeat the work.
    if (std::shared_ptr<Weld> weld = std::move(seatWeld)) {
        weld->setParent(nullptr);
        weld->setPart0(nullptr);
        weld->setPart1(nullptr);
    }
}

void Seat::stopWatchingOccupant() {
    // A torso that no longer exists has no listener to remove.
    if (std::shared_ptr<Instance> torso = occupantTorso.lock())
        torso->removeListener(static_cast<Listener<Instance, AncestorChanged>*>(this));
    occupantTorso.reset();
}

void Seat::onEvent(Instance* source, const AncestorChanged&) {
    // Moves within the workspace also raise this event and leave the occupant seated.
    if (!Workspace::contains(source))
        leave();
}

}  // namespace VNT
