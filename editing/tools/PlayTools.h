// Tools that drag what the pointer grabs: the grab tool drags models whole
// and loose parts alone; the clone tool drags a copy of the part under the
// pointer; the game tool lets a player drag loose parts within reach of the
// own character. Each stays in use until another tool is chosen.
#pragma once

#include "world/model/MouseCommand.h"

#include <memory>
#include <string>

namespace VNT {

class GrabTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;
    std::string getName() const override { return "Grab"; }
    std::string getCursorName() const override { return cursorName; }
    MouseCommand* clone() const override { return new GrabTool(getWorkspace()); }
    void onMouseHover(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override { onMouseHover(event); }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;

private:
    std::string cursorName = "ArrowCursor";
};

// Chooses the part to copy on hover moves as well as while the pointer
// rests.
class CloneTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;
    std::string getName() const override { return "Clone"; }
    std::string getCursorName() const override { return hovered ? "CloneOverCursor" : "CloneCursor"; }
    MouseCommand* clone() const override { return new CloneTool(getWorkspace()); }
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override { onMouseMove(event); }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;

private:
    std::shared_ptr<PartInstance> hovered;
};

class GameTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;
    std::string getName() const override { return "GameTool"; }
    std::string getCursorName() const override { return cursorName; }
    MouseCommand* clone() const override { return new GameTool(getWorkspace()); }
    void onMouseHover(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override { onMouseHover(event); }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;

    // Reach of the own character, in studs from its head.
    static constexpr float kReach = 60.0f;

private:
    bool isDraggable(const PartInstance& part, const V3D::Vector3& hitPoint) const;

    std::string cursorName;
};

}  // namespace VNT
