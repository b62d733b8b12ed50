// Makes the tools that the workspace installs by itself: the arrow in the
// studio, the game's default tool with a local player.
#pragma once

#include "world/model/MouseCommand.h"

namespace VNT {

class ToolFactory : public MouseCommand::Factory {
public:
    MouseCommand* newArrowTool(Workspace* workspace) override;
    MouseCommand* newNullTool(Workspace* workspace) override;
    // The decal tool is not one of these tools: null, so that the workspace
    // falls back to its sticky tool.
    MouseCommand* newDecalTool(Workspace* workspace, const std::shared_ptr<Instance>& decal) override;

    // The one factory, installed by the library's registration.
    static ToolFactory& instance();
};

}  // namespace VNT
