// The tools on the object under the pointer (the workspace's child that
// holds the part hit): anchor or unanchor all its parts, lock or unlock
// all its parts. They stay in use; a click records no undo step.
#pragma once

#include "world/model/MouseCommand.h"

#include <memory>
#include <string>

namespace VNT {

class ModelTool : public MouseCommand {
public:
    using MouseCommand::MouseCommand;

    void onMouseHover(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override { return this; }
    void render3dAdorn(Adorn* adorn) override;

protected:
    std::shared_ptr<Instance> target;
};

// A locked object is left alone; a fully anchored one is unanchored, any
// other anchored.
class AnchorTool : public ModelTool {
public:
    using ModelTool::ModelTool;
    std::string getName() const override { return "Anchor"; }
    std::string getCursorName() const override;
    void onMouseHover(const UserInputEvent& event) override;
    MouseCommand* onMouseDown(const UserInputEvent& event) override;

private:
    bool allAnchored = false;
};

class LockTool : public ModelTool {
public:
    using ModelTool::ModelTool;
    std::string getName() const override { return "Lock"; }
    std::string getCursorName() const override;
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
};

}  // namespace VNT
