// The mouse command that hands the 3D view's events to a script Mouse. It
// stays the workspace's current command through clicks and keys; when it
// ends, its Mouse becomes inactive.
#pragma once

#include "world/model/MouseCommand.h"

#include "V3D/Vector2int16.h"

#include <memory>
#include <string>

namespace VNT {

class Mouse;

class ScriptMouseCommand : public MouseCommand {
public:
    // Makes the command's Mouse.
    explicit ScriptMouseCommand(Workspace* workspace);
    ~ScriptMouseCommand() override;

    std::string getName() const override { return "Mouse"; }
    const std::shared_ptr<Mouse>& getMouse() const { return mouse; }

    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override;
    MouseCommand* onPeekKeyDown(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    // The Mouse's icon.
    std::string getCursorName() const override;

protected:
    // Gives the event to the Mouse. A handler of the Mouse may end this
    // command: the answer is then the workspace's current command, never
    // this one.
    MouseCommand* handOn(const UserInputEvent& event);
    // The size of the view whose pointer the events follow.
    V3D::Vector2int16 getViewSize() const;

    std::shared_ptr<Mouse> mouse;
};

}  // namespace VNT
