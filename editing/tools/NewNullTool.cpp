/*
 * Turns clicks into detector clicks or walking, and shows beforehand which one applies. Hover and
 * move events share follow(), which sets the cursor and hitPoint, but only a hover updates
 * canWalk, which render3dAdorn reads to draw the marker at hitPoint. onMouseDown picks and tests
 * afresh instead of relying on canWalk.
 */
#include "editing/tools/NewNullTool.h"

#include "characters/humanoid/Humanoid.h"
#include "editing/Picks.h"
#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "world/gameplay/ClickDetector.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/IUserInput.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

PartInstance* NewNullTool::head() const { return localHead(getWorkspace()); }

float NewNullTool::distanceToCharacter(const V3D::Vector3& point) const {
    PartInstance* h = head();
    return h ? (h->getPosition() - point).length() : 0.0f;
}

bool NewNullTool::isNearCharacter(const V3D::Vector3& point) const {
    // The head is tested first because distanceToCharacter answers 0 without one, which would pass
    // as near.
    return head() && distanceToCharacter(point) < kWalkReach;
}

bool NewNullTool::isFirstPerson() const {
    PartInstance* h = head();
    return h && h->getFadeFactor() == 0.0f;
}

MouseCommand* NewNullTool::onMouseDown(const UserInputEvent& event) {
    V3D::Vector3 point;
    PartInstance* part = getPartByLocalCharacter(*this, event, point);
    // The detector is tried before the walking tests, so it can take a click in first person or
    // beyond kWalkReach; once it has, the character does not walk.
    if (!part || ClickDetector::tryClick(part, distanceToCharacter(point), true) || !isNearCharacter(point) ||
        isFirstPerson())
        return this;
    ModelInstance* character = IPlayers::findLocalCharacter(getWorkspace());
    // A click on the character's own parts does not make it walk.
    if (character && !character->isAncestorOf(part))
        if (Humanoid* humanoid = Humanoid::modelIsCharacter(character))
            humanoid->moveTo(point, part);
    return this;
}

bool NewNullTool::follow(const UserInputEvent& event) {
    PartInstance* part = getPartByLocalCharacter(*this, event, hitPoint);
    bool walk = false;
    if (part && ClickDetector::tryClick(part, distanceToCharacter(hitPoint), false)) {
        cursorName = "DragCursor";
    } else if (part && isNearCharacter(hitPoint) && !isFirstPerson()) {
        cursorName = "ArrowCursor";
        walk = true;
    } else {
        cursorName = "ArrowFarCursor";
    }
    return walk;
}

void NewNullTool::onMouseMove(const UserInputEvent& event) { follow(event); }

void NewNullTool::onMouseHover(const UserInputEvent& event) { canWalk = follow(event); }

MouseCommand* NewNullTool::onMouseUp(const UserInputEvent& event) {
    releaseCapture();
    return this;
}

MouseCommand* NewNullTool::clone() const { return new NewNullTool(getWorkspace()); }

void NewNullTool::render3dAdorn(Adorn* adorn) {
    if (!canWalk || !adorn)
        return;
    IUserInput* input = IUserInput::find(getWorkspace());
    if (!input)
        return;
    bool keys[IUserInput::NAV_KEY_COUNT] = {};
    input->getNavigationKeys(keys);
    // One held navigation key is enough to leave the marker out.
    for (bool held : keys)
        if (held)
            return;
    // The frame is unrotated, so the marker faces world up even on a sloping surface.
    DrawAdorn::faceCylinder(adorn, V3D::CoordinateFrame(V3D::Matrix3::identity(), hitPoint), FaceTop, 1.0f, 0.2f,
                            V3D::Color3(0.0f, 1.0f, 0.0f));
}

}  // namespace VNT
