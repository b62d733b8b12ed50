/*
 * Feeds the workspace's pointer and key events to a Mouse it creates and shares with scripts. The
 * constructor attaches itself to that Mouse and the destructor detaches, so the Mouse's command
 * pointer tells whether this command still exists. handOn relies on that after running handlers.
 */
#include "characters/mouse/ScriptMouseCommand.h"

#include "characters/mouse/Mouse.h"
#include "world/model/Workspace.h"

#include "V3D/Rect2D.h"

#include <cstdint>

namespace VNT {

ScriptMouseCommand::ScriptMouseCommand(Workspace* workspace)
    : MouseCommand(workspace), mouse(Creatable<Instance>::createInstance<Mouse>()) {
    mouse->attach(this);
}

ScriptMouseCommand::~ScriptMouseCommand() { mouse->detach(); }

V3D::Vector2int16 ScriptMouseCommand::getViewSize() const {
    const Workspace* workspace = getWorkspace();
    if (!workspace)
        return V3D::Vector2int16();
    // The viewport's corners are subtracted, so an offset view still gives its own width and
    // height.
    const V3D::Rect2D& view = workspace->getViewport();
    return V3D::Vector2int16(static_cast<std::int16_t>(view.x1 - view.x0),
                             static_cast<std::int16_t>(view.y1 - view.y0));
}

MouseCommand* ScriptMouseCommand::handOn(const UserInputEvent& event) {
    Workspace* workspace = getWorkspace();
    // This copy and the workspace pointer are taken first because a handler may destroy this
    // command; afterwards only these locals are read until the check succeeds.
    const std::shared_ptr<Mouse> held = mouse;
    held->handleEvent(event, getViewSize());
    if (held->getCommand() == this)
        return this;
    return workspace ? workspace->getMouseCommand() : nullptr;
}

MouseCommand* ScriptMouseCommand::onMouseDown(const UserInputEvent& event) { return handOn(event); }

// The answer is dropped, as a move has no way to return a next command.
void ScriptMouseCommand::onMouseMove(const UserInputEvent& event) { handOn(event); }

void ScriptMouseCommand::onMouseHover(const UserInputEvent& event) { handOn(event); }

// The key stays unhandled, so that the game's own keys still work.
MouseCommand* ScriptMouseCommand::onPeekKeyDown(const UserInputEvent& event) {
    handOn(event);
    return nullptr;
}

MouseCommand* ScriptMouseCommand::onMouseUp(const UserInputEvent& event) { return handOn(event); }

std::string ScriptMouseCommand::getCursorName() const { return mouse->getIcon().toString(); }

}  // namespace VNT
