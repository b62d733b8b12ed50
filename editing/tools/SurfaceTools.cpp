/*
 * Changes one face of the part under the pointer. Hovering stores the surface, its face and a
 * shared reference to its part; a click repeats that pick, hands the surface to the concrete
 * tool's applyToSurface, then pings, requests a waypoint and marks the document dirty. Tools that
 * alter the surface itself do so while a scope guard holds the part's joints broken.
 */
#include "editing/tools/SurfaceTools.h"

#include "core/IDataState.h"
#include "editing/ChangeHistoryService.h"
#include "editing/verbs/EditSteps.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

namespace {

// Remakes the part's joints around a change of one of its faces.
class JointsRemade {
public:
    // Declare the guard before the first change to the surface: the joints break here and are made
    // again when the scope ends, from the surface as it is then.
    explicit JointsRemade(PartInstance* part) : part(part) { part->breakJoints(); }
    ~JointsRemade() { part->makeJoints(); }
    JointsRemade(const JointsRemade&) = delete;
    JointsRemade& operator=(const JointsRemade&) = delete;

private:
    PartInstance* part;
};

}  // namespace

MouseCommand* SurfaceTool::onMouseDown(const UserInputEvent& event) {
    // Picks again at the click, so a surface stored by an earlier hover is not used.
    onMouseHover(event);
    if (!surface)
        return nullptr;
    applyToSurface(surface);
    playPing();
    const std::string waypoint = getName() + "Tool";
    ChangeHistoryService::requestWaypoint(waypoint.c_str(), getWorkspace());
    if (IDataState* state = getWorkspace()->getDataState())
        state->setDirty(true);
    return nullptr;
}

void SurfaceTool::onMouseHover(const UserInputEvent& event) {
    PartInstance* found = nullptr;
    NormalId foundFace = FaceNone;
    surface = getMouseSurface(event, found, foundFace);
    face = foundFace;
    part = surface ? std::static_pointer_cast<PartInstance>(shared_from(found)) : nullptr;
}

void SurfaceTool::render3dAdorn(Adorn* adorn) {
    if (part)
        DrawAdorn::surfaceHighlight(part->getCachedFrameRecord(), face, adorn, V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f));
}

void SurfaceTool::makeFlat(Surface* surface) {
    surface->setSurfaceType(SMOOTH);
    surface->setSurfaceInput(Controller::NoInput);
    surface->setParamA(-0.5f);
    surface->setParamB(0.5f);
}

void SurfaceTool::playPing() const { EditSteps::playSound(getWorkspace(), EditSteps::Ping); }

void FlatTool::applyToSurface(Surface* surface) {
    JointsRemade remade(surface->getPart());
    makeFlat(surface);
}

void JoinSurfaceTool::applyToSurface(Surface* surface) {
    {
        JointsRemade remade(surface->getPart());
        makeFlat(surface);
        // Replaces only the SMOOTH type from makeFlat; its input and parameters stay.
        surface->setSurfaceType(type);
    }
    playPing();
}

void HingeTool::applyToSurface(Surface* surface) {
    JointsRemade remade(surface->getPart());
    surface->setSurfaceType(HINGE);
    surface->setSurfaceInput(Controller::NoInput);
    surface->setParamA(0.0f);
    surface->setParamB(0.0f);
}

void MotorTool::applyToSurface(Surface* surface) {
    JointsRemade remade(surface->getPart());
    surface->setSurfaceType(MOTOR);
    surface->setSurfaceInput(input);
    surface->setParamA(-0.1f);
    surface->setParamB(0.1f);
}

void ModelSetFrontTool::applyToSurface(Surface* surface) {
    PartInstance* clicked = surface->getPart();
    Workspace* workspace = getWorkspace();
    Instance* top = clicked;
    // Climbs to the outermost positioned ancestor below the workspace: a part in model A inside
    // model B ends at B. A part directly in the workspace ends at itself, which is no model.
    while (top->getParent() && top->getParent() != workspace && dynamic_cast<PVInstance*>(top->getParent()))
        top = top->getParent();
    auto* model = dynamic_cast<ModelInstance*>(top);
    if (!model)
        return;
    const int f = static_cast<int>(surface->getFace());
    // Faces 0 to 2 use the rotation's columns as they are, 3 to 5 the same columns negated: face 4
    // gives column 1 reversed.
    V3D::Vector3 direction = clicked->getCoordinateFrame().rotation.getColumn(f % 3);
    if (f >= 3)
        direction = -direction;
    if (PartInstance* primary = model->getPrimaryPart())
        model->setModelFrontLookAt(primary->getCoordinateFrame().translation + direction);
}

}  // namespace VNT
