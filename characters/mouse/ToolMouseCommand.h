// The mouse command of a tool the local player holds: a script mouse command
// that also aims the local character at the pointer and activates the tool
// while button 1 is down.
#pragma once

#include "characters/mouse/ScriptMouseCommand.h"

#include <memory>

namespace VNT {

class Tool;

class ToolMouseCommand : public ScriptMouseCommand {
public:
    // The tool is held weakly: ending the command never ends the tool.
    ToolMouseCommand(Workspace* workspace, const std::shared_ptr<Tool>& tool);
    ~ToolMouseCommand() override;

    std::string getName() const override { return "ToolMouseCommand"; }
    std::shared_ptr<Tool> getTool() const { return tool.lock(); }

    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;

    // Points the local character's humanoid at what lies under the pointer,
    // or far along the pointer's ray when nothing does.
    void aim(const UserInputEvent& event);

private:
    // Aims, then activates or deactivates the tool and hands the event on
    // while the command lasts.
    MouseCommand* click(const UserInputEvent& event, void (Tool::*change)());
    // Aims, then hands a move or idle event on while the command lasts.
    void follow(const UserInputEvent& event);

    std::weak_ptr<Tool> tool;
};

}  // namespace VNT
