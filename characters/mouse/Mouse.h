// The player's mouse as scripts see it: the pointer's last position, the
// point and part under it and the ray through it, a cursor image, and a
// signal for each kind of event. A mouse command of the 3D view feeds it;
// once that command is gone the mouse stays with the scripts that hold it
// but is inactive: every property read then fails, and nothing fires.
// A mouse is never placed in the tree.
#pragma once

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/SignalDescriptor.h"

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"

#include <cstdint>
#include <string>

namespace V3D {
class Ray;
}  // namespace V3D

namespace VNT {

class PartInstance;
class ScriptMouseCommand;
struct UserInputEvent;

extern const char sMouse[];

class Mouse : public DescribedNonCreatable<Mouse, Instance, sMouse> {
public:
    static void registerClass();

    // The mouse's signals, for native code to connect to with their types;
    // "KeyDown" carries the key.
    static const Reflection::SignalDesc<Mouse, void()>& moveSignal();
    static const Reflection::SignalDesc<Mouse, void()>& idleSignal();
    static const Reflection::SignalDesc<Mouse, void()>& button1DownSignal();
    static const Reflection::SignalDesc<Mouse, void()>& button1UpSignal();
    static const Reflection::SignalDesc<Mouse, void()>& button2DownSignal();
    static const Reflection::SignalDesc<Mouse, void()>& button2UpSignal();
    static const Reflection::SignalDesc<Mouse, void()>& wheelForwardSignal();
    static const Reflection::SignalDesc<Mouse, void()>& wheelBackwardSignal();
    static const Reflection::SignalDesc<Mouse, void(std::string)>& keyDownSignal();

    Mouse();

    // The command that feeds the mouse, or null once it is gone.
    ScriptMouseCommand* getCommand() const { return command; }

    // Each read throws std::runtime_error "This Mouse is no longer active"
    // while the mouse has no command.
    // The Origin frame moved to the point under the pointer, looking past
    // the local player's character.
    V3D::CoordinateFrame getHit() const;
    // At the camera, turned to look along the pointer's ray, +Y up.
    V3D::CoordinateFrame getOrigin() const;
    // The part under the pointer, or null.
    PartInstance* getTarget() const;
    int getX() const;
    int getY() const;
    int getViewSizeX() const;
    int getViewSizeY() const;
    const TextureId& getIcon() const;
    // Stored even on an inactive mouse; announces no change.
    void setIcon(const TextureId& value) { icon = value; }

    // Button, move and idle events keep their pointer position and the view
    // size; wheel and key events only fire their signal.
    void handleEvent(const UserInputEvent& event, const V3D::Vector2int16& viewSize);

private:
    friend class ScriptMouseCommand;
    // The command gives itself at its start and takes itself back at its
    // end, when every handler connected to the mouse's signals goes too.
    void attach(ScriptMouseCommand* owner) { command = owner; }
    void detach();

    const ScriptMouseCommand& activeCommand() const;
    V3D::Ray pointerRay() const;

    V3D::Vector2int16 position;
    V3D::Vector2int16 viewSize;
    TextureId icon;
    ScriptMouseCommand* command = nullptr;
};

}  // namespace VNT
