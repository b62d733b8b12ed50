/*
 * Builds a new tool on each call and returns it as a raw pointer that the factory does not keep,
 * so the caller has to take it over.
 */
#include "editing/tools/ToolFactory.h"

#include "editing/tools/ArrowTool.h"
#include "editing/tools/DecalTool.h"
#include "editing/tools/NewNullTool.h"

namespace VNT {

MouseCommand* ToolFactory::newArrowTool(Workspace* workspace) { return new ArrowTool(workspace); }

MouseCommand* ToolFactory::newNullTool(Workspace* workspace) { return new NewNullTool(workspace); }

MouseCommand* ToolFactory::newDecalTool(Workspace* workspace, const std::shared_ptr<Instance>& decal) {
    return new DecalTool(workspace, decal);
}

ToolFactory& ToolFactory::instance() {
    // Constructed on the first call; later calls share it.
    static ToolFactory factory;
    return factory;
}

}  // namespace VNT
