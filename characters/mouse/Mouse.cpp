/*
 * Turns user input events into reflected signals and answers scripts' questions about the pointer.
 * handleEvent stores the position and view size that later reads use, while rays and picks are
 * worked out afresh from them on each read through the attached command. The getters go through
 * activeCommand, so they throw once detach has run. registerClass has to run before any event
 * arrives, because handleEvent uses the signal pointers it fills without checking them.
 */
#include "characters/mouse/Mouse.h"

#include "characters/mouse/PartByLocalCharacter.h"
#include "characters/mouse/ScriptMouseCommand.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "V3D/Ray.h"

#include <stdexcept>
#include <string>

namespace VNT {

const char sMouse[] = "Mouse";

namespace {

using namespace Reflection;

typedef SignalDesc<Mouse, void()> PlainSignal;

// Null until registerClass fills them; shared by all mice, with the mouse itself passed to each
// raise.
const PlainSignal* eventMove = nullptr;
const PlainSignal* eventIdle = nullptr;
const PlainSignal* eventButton1Down = nullptr;
const PlainSignal* eventButton1Up = nullptr;
const PlainSignal* eventButton2Down = nullptr;
const PlainSignal* eventButton2Up = nullptr;
const PlainSignal* eventWheelForward = nullptr;
const PlainSignal* eventWheelBackward = nullptr;
const SignalDesc<Mouse, void(std::string)>* eventKeyDown = nullptr;

// At the ray's origin, looking along it.
V3D::CoordinateFrame lookingAlong(const V3D::Ray& ray) {
    V3D::CoordinateFrame frame(ray.origin);
    // The target is one direction's length ahead of the origin; only its bearing matters for the
    // rotation.
    frame.lookAtUpY(ray.origin + ray.direction);
    return frame;
}

}  // namespace

const SignalDesc<Mouse, void()>& Mouse::moveSignal() { return registeredSignal(eventMove, "Move"); }
const SignalDesc<Mouse, void()>& Mouse::idleSignal() { return registeredSignal(eventIdle, "Idle"); }
const SignalDesc<Mouse, void()>& Mouse::button1DownSignal() {
    return registeredSignal(eventButton1Down, "Button1Down");
}
const SignalDesc<Mouse, void()>& Mouse::button1UpSignal() { return registeredSignal(eventButton1Up, "Button1Up"); }
const SignalDesc<Mouse, void()>& Mouse::button2DownSignal() {
    return registeredSignal(eventButton2Down, "Button2Down");
}
const SignalDesc<Mouse, void()>& Mouse::button2UpSignal() { return registeredSignal(eventButton2Up, "Button2Up"); }
const SignalDesc<Mouse, void()>& Mouse::wheelForwardSignal() {
    return registeredSignal(eventWheelForward, "WheelForward");
}
const SignalDesc<Mouse, void()>& Mouse::wheelBackwardSignal() {
    return registeredSignal(eventWheelBackward, "WheelBackward");
}
const SignalDesc<Mouse, void(std::string)>& Mouse::keyDownSignal() { return registeredSignal(eventKeyDown, "KeyDown"); }

void Mouse::registerClass() {
    classDescriptor();
    // A null setter leaves the property without a way to write it; of these, Icon alone has one.
    property<Mouse>("Hit", "Data", &Mouse::getHit, nullptr, 0);
    property<Mouse>("Origin", "Data", &Mouse::getOrigin, nullptr, 0);
    property<Mouse>("Target", "Data", &Mouse::getTarget, nullptr, 0);
    property<Mouse>("X", "Data", &Mouse::getX, nullptr, 0);
    property<Mouse>("Y", "Data", &Mouse::getY, nullptr, 0);
    property<Mouse>("ViewSizeX", "Data", &Mouse::getViewSizeX, nullptr, 0);
    property<Mouse>("ViewSizeY", "Data", &Mouse::getViewSizeY, nullptr, 0);
    property<Mouse>("Icon", "Data", &Mouse::getIcon, &Mouse::setIcon, 0);
    // The names here must match those given to registeredSignal in the accessors above.
    eventMove = &signal<Mouse, void()>("Move");
    eventIdle = &signal<Mouse, void()>("Idle");
    eventButton1Down = &signal<Mouse, void()>("Button1Down");
    eventButton1Up = &signal<Mouse, void()>("Button1Up");
    eventButton2Down = &signal<Mouse, void()>("Button2Down");
    eventButton2Up = &signal<Mouse, void()>("Button2Up");
    eventWheelForward = &signal<Mouse, void()>("WheelForward");
    eventWheelBackward = &signal<Mouse, void()>("WheelBackward");
    eventKeyDown = &signal<Mouse, void(std::string)>("KeyDown", {"key"});
}

Mouse::Mouse() : DescribedNonCreatable("Mouse") {}

void Mouse::detach() {
    // Cleared before the signals go, so the mouse already counts as inactive while its handlers
    // are being removed.
    command = nullptr;
    // Scripts keep the mouse, but their handlers end with its command.
    removeAllSignals();
}

// The single gate for reads: it returns a reference, so callers need no null check of their own.
const ScriptMouseCommand& Mouse::activeCommand() const {
    if (!command)
        throw std::runtime_error("This Mouse is no longer active");
    return *command;
}

V3D::Ray Mouse::pointerRay() const {
    // Uses the position and view size of the last stored event, not the pointer's place at the
    // time of the call. Both come from the same event, so they fit each other.
    return activeCommand().getPointerRay(position.x, position.y, viewSize.x, viewSize.y);
}

V3D::CoordinateFrame Mouse::getOrigin() const { return lookingAlong(pointerRay()); }

// The origin's rotation, moved to the point picked along the ray.
V3D::CoordinateFrame Mouse::getHit() const {
    const V3D::Ray ray = pointerRay();
    V3D::CoordinateFrame frame = lookingAlong(ray);
    const ScriptMouseCommand& owner = activeCommand();
    const PartByLocalCharacter filter(owner.getWorkspace(), PartByLocalCharacter::PASS_THROUGH);
    // The pick writes its point straight into the frame's translation and leaves the rotation
    // alone. The part it returns is not needed here.
    owner.pick(ray, &filter, frame.translation);
    return frame;
}

PartInstance* Mouse::getTarget() const {
    V3D::Vector3 point;
    // No filter is passed, unlike in getHit, so a part of the local character can be the target
    // while Hit lies behind it. The point is required by pick but dropped.
    return activeCommand().pick(pointerRay(), nullptr, point);
}

int Mouse::getX() const {
    // Called just for its throw on an inactive mouse; the result is not used.
    activeCommand();
    return position.x;
}

int Mouse::getY() const {
    activeCommand();
    return position.y;
}

int Mouse::getViewSizeX() const {
    activeCommand();
    return viewSize.x;
}

int Mouse::getViewSizeY() const {
    activeCommand();
    return viewSize.y;
}

const TextureId& Mouse::getIcon() const {
    activeCommand();
    return icon;
}

void Mouse::handleEvent(const UserInputEvent& event, const V3D::Vector2int16& size) {
    // Stays null for the event types that return from inside the switch, so the code after it runs
    // only with a signal chosen.
    const PlainSignal* fired = nullptr;
    switch (event.type) {
    case UserInputEvent::RIGHT_BUTTON_DOWN: fired = eventButton2Down; break;
    case UserInputEvent::RIGHT_BUTTON_UP: fired = eventButton2Up; break;
    case UserInputEvent::LEFT_BUTTON_DOWN: fired = eventButton1Down; break;
    case UserInputEvent::LEFT_BUTTON_UP: fired = eventButton1Up; break;
    case UserInputEvent::MOUSE_MOVE: fired = eventMove; break;
    case UserInputEvent::MOUSE_IDLE: fired = eventIdle; break;
    // Returns at once, so X, Y and the view size keep the values of the last button, move or idle
    // event.
    case UserInputEvent::WHEEL_FORWARD: eventWheelForward->raise(this); return;
    case UserInputEvent::WHEEL_BACKWARD: eventWheelBackward->raise(this); return;
    // The string has length one in either case: key 65 gives "A", while key 300 gives a single
    // zero character rather than an empty string.
    case UserInputEvent::KEY_DOWN:
        // Keys without a character of their own (arrows, function
        // keys) pass the character 0.
        eventKeyDown->raise(this,
                            std::string(1, event.key >= 0 && event.key < 256 ? static_cast<char>(event.key) : '\0'));
        return;
    default: return;
    }
    // Stored before the signal is raised, so a handler that reads X, Y or Hit sees this event's
    // position.
    position = V3D::Vector2int16(event.x, event.y);
    viewSize = size;
    fired->raise(this);
}

}  // namespace VNT
