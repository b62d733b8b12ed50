/*
 * Adds aiming and tool use to the script mouse command. Clicks aim first, then change the tool,
 * then reach the Mouse's handlers; moves and hovers skip the tool. Each step can run code that
 * ends this command, so the Mouse is held locally and its command compared with this before going
 * on.
 */
#include "characters/mouse/ToolMouseCommand.h"

#include "characters/humanoid/Humanoid.h"
#include "characters/mouse/Mouse.h"
#include "characters/mouse/PartByLocalCharacter.h"
#include "characters/tools/Tool.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include "V3D/Ray.h"

namespace VNT {

ToolMouseCommand::ToolMouseCommand(Workspace* workspace, const std::shared_ptr<Tool>& tool)
    : ScriptMouseCommand(workspace), tool(tool) {}

ToolMouseCommand::~ToolMouseCommand() {
    // The tool may already be gone, since it is held weakly; then there is nobody to tell.
    if (std::shared_ptr<Tool> held = tool.lock())
        held->onMouseCommandEnded(this);
}

void ToolMouseCommand::aim(const UserInputEvent& event) {
    Humanoid* humanoid = Humanoid::modelIsCharacter(IPlayers::findLocalCharacter(getWorkspace()));
    if (!humanoid)
        return;
    const V3D::Vector2int16 size = getViewSize();
    const V3D::Ray ray = getPointerRay(event.x, event.y, size.x, size.y);
    const PartByLocalCharacter filter(getWorkspace(), PartByLocalCharacter::PASS_THROUGH);
    V3D::Vector3 point;
    // With nothing hit, the target lies kPickReach directions out, measured from the head if there
    // is one and otherwise from the ray's origin.
    if (!pick(ray, &filter, point)) {
        PartInstance* head = humanoid->getHead();
        point = (head ? head->getPosition() : ray.origin) + ray.direction * kPickReach;
    }
    humanoid->setTargetPoint(point);
}

// A handler run by the aim or by the tool (a script that unequips the tool,
// say) may end this command; nothing of it is used after that.
MouseCommand* ToolMouseCommand::click(const UserInputEvent& event, void (Tool::*change)()) {
    Workspace* workspace = getWorkspace();
    const std::shared_ptr<Mouse> held = mouse;
    // Keeps the tool alive through its own activate or deactivate, even if a handler drops it.
    const std::shared_ptr<Tool> owner = tool.lock();
    aim(event);
    if (owner && held->getCommand() == this)
        ((*owner).*change)();
    // Checked again because the tool's change may have ended the command; the workspace's current
    // command then takes over.
    if (held->getCommand() != this)
        return workspace ? workspace->getMouseCommand() : nullptr;
    return handOn(event);
}

MouseCommand* ToolMouseCommand::onMouseDown(const UserInputEvent& event) { return click(event, &Tool::activate); }

MouseCommand* ToolMouseCommand::onMouseUp(const UserInputEvent& event) { return click(event, &Tool::deactivate); }

void ToolMouseCommand::follow(const UserInputEvent& event) {
    // Held across the aim, so the comparison below stays valid even if this command is destroyed.
    const std::shared_ptr<Mouse> held = mouse;
    aim(event);
    if (held->getCommand() == this)
        handOn(event);
}

void ToolMouseCommand::onMouseMove(const UserInputEvent& event) { follow(event); }

void ToolMouseCommand::onMouseHover(const UserInputEvent& event) { follow(event); }

}  // namespace VNT
