// The local player's character at the origin seen from a camera 30 studs
// behind it on +z, looking along -z through an 800 x 600 view; a wall stands
// 10 studs beyond the character. The centre pixel's ray runs through the
// torso into the wall.
#pragma once

#include "characters/mouse/Mouse.h"
#include "world/camera/Camera.h"
#include "world/interfaces/UserInputEvent.h"

#include "characters/tools/ToolScene.h"
#include "world/RecordingAdorn.h"

#include <string>
#include <vector>

namespace VNT {
namespace test {

class MouseScene : public ToolScene {
public:
    static constexpr std::int16_t kCentreX = 400;
    static constexpr std::int16_t kCentreY = 300;

    explicit MouseScene(bool client = false) : ToolScene(true, client) {
        wall = brick("Wall", V3D::Vector3(40, 20, 2), V3D::Vector3(0, 3, -10), workspace());
        wall->setAnchored(true);
        RecordingAdorn adorn;
        workspace()->render3dAdorn(&adorn);
        camera = dynamic_cast<Camera*>(workspace()->getCamera());
        camera->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 3, 30)));
    }

    static UserInputEvent event(int type, std::int16_t x = kCentreX, std::int16_t y = kCentreY, int key = 0) {
        UserInputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.key = key;
        return e;
    }

    std::shared_ptr<PartInstance> wall;
    Camera* camera = nullptr;
};

// A Mouse's signals without arguments, by the names scripts know them by.
inline std::vector<SignalLog::Named> plainMouseSignals() {
    return {{&Mouse::moveSignal(), "Move"},
            {&Mouse::idleSignal(), "Idle"},
            {&Mouse::button1DownSignal(), "Button1Down"},
            {&Mouse::button1UpSignal(), "Button1Up"},
            {&Mouse::button2DownSignal(), "Button2Down"},
            {&Mouse::button2UpSignal(), "Button2Up"},
            {&Mouse::wheelForwardSignal(), "WheelForward"},
            {&Mouse::wheelBackwardSignal(), "WheelBackward"}};
}

// The signals of a Mouse, KeyDown with its key.
struct MouseSignals : SignalLog {
    explicit MouseSignals(Mouse* mouse) {
        watch(mouse, plainMouseSignals());
        watchText(mouse, Mouse::keyDownSignal(), "KeyDown");
    }
};

}  // namespace test
}  // namespace VNT
