/*
 * Builds the document's verbs as plain members and hands out pointers to them in a fixed order.
 * The verbs belong to the set, so the pointers from all and tools are valid only while it lives,
 * and callers must not delete them.
 */
#include "editing/verbs/StudioVerbs.h"

namespace VNT {

// C++ builds members in the order the header declares them, whatever the order of this list. A new
// verb therefore needs its place in the class, an entry here, and one in either all or tools. The
// data model must not be null: each tool verb asks it for the workspace while being built, to make
// the short-lived tool that supplies its name.
StudioVerbs::StudioVerbs(DataModel* dataModel)
    : playDelete(dataModel),
      deleteSelection(dataModel),
      selectAll(dataModel),
      group(dataModel),
      ungroup(dataModel),
      weld(dataModel),
      snap(dataModel),
      duplicate(dataModel),
      attachCamera(dataModel),
      trackCamera(dataModel),
      followCamera(dataModel),
      watchCamera(dataModel),
      anchor(dataModel),
      translucent(dataModel),
      canCollide(dataModel),
      canNotSelect(dataModel),
      allCanSelect(dataModel),
      moveUpPlate(dataModel),
      moveUpBrick(dataModel),
      moveDown(dataModel),
      rotate(dataModel),
      tilt(dataModel),
      controller1(dataModel),
      controller2(dataModel),
      clearStarterpack(dataModel),
      clearBackpack(dataModel),
      run(dataModel),
      stop(dataModel),
      reset(dataModel),
      firstPerson(dataModel),
      stats(dataModel),
      forceAssertion(dataModel),
      engineStats(dataModel),
      join(dataModel),
      arrowTool(dataModel),
      resizeTool(dataModel),
      axisMoveTool(dataModel),
      flatTool(dataModel),
      glueTool(dataModel),
      weldTool(dataModel),
      studsTool(dataModel),
      inletTool(dataModel),
      hingeTool(dataModel),
      rightMotorTool(dataModel),
      leftMotorTool(dataModel),
      oscillateMotorTool(dataModel),
      modelSetFrontTool(dataModel),
      modelSetPrimaryPartTool(dataModel),
      anchorTool(dataModel),
      lockTool(dataModel),
      fillTool(dataModel),
      dropperTool(dataModel),
      nullTool(dataModel),
      gameTool(dataModel),
      grabTool(dataModel),
      cloneTool(dataModel),
      hammerTool(dataModel),
      slingshotTool(dataModel),
      rocketTool(dataModel),
      laserTool(dataModel) {}

std::vector<Verb*> StudioVerbs::all() {
    // Kept by hand in step with the declarations: a verb left out here is still built, but callers
    // of all never see it.
    std::vector<Verb*> verbs{
        &playDelete, &deleteSelection, &selectAll, &group, &ungroup, &weld, &snap, &duplicate, &attachCamera,
        &trackCamera, &followCamera, &watchCamera, &anchor, &translucent, &canCollide, &canNotSelect, &allCanSelect,
        &moveUpPlate, &moveUpBrick, &moveDown, &rotate, &tilt, &controller1, &controller2, &clearStarterpack,
        &clearBackpack, &run, &stop, &reset, &firstPerson, &stats, &forceAssertion, &engineStats, &join};
    // Appending the tools keeps the whole list in declaration order, since they are declared last:
    // 34 verbs come first, so arrowTool lands at index 34 and the total is 60.
    const std::vector<Verb*> toolVerbs = tools();
    verbs.insert(verbs.end(), toolVerbs.begin(), toolVerbs.end());
    return verbs;
}

// A tool added here reaches all as well; listing it in both would make it appear twice.
std::vector<Verb*> StudioVerbs::tools() {
    return {
        &arrowTool, &resizeTool, &axisMoveTool, &flatTool, &glueTool, &weldTool, &studsTool, &inletTool, &hingeTool,
        &rightMotorTool, &leftMotorTool, &oscillateMotorTool, &modelSetFrontTool, &modelSetPrimaryPartTool,
        &anchorTool, &lockTool, &fillTool, &dropperTool, &nullTool, &gameTool, &grabTool, &cloneTool, &hammerTool,
        &slingshotTool, &rocketTool, &laserTool};
}

// The same ordering rule holds: the header's declarations decide, not this list.
StudioCameraVerbs::StudioCameraVerbs(Workspace* workspace)
    : fixed(workspace),
      panLeft(workspace),
      panRight(workspace),
      tiltUp(workspace),
      tiltDown(workspace),
      zoomIn(workspace),
      zoomOut(workspace),
      center(workspace),
      zoomExtents(workspace),
      modelView(workspace) {}

std::vector<Verb*> StudioCameraVerbs::all() {
    return {
        &fixed, &panLeft, &panRight, &tiltUp, &tiltDown, &zoomIn, &zoomOut, &center, &zoomExtents, &modelView};
}

}  // namespace VNT
