/*
 * Draws a humanoid's name and health bar as flat screen shapes, placed by projecting a point above
 * its head through the workspace's camera. Early returns drop the local player's own humanoid, one
 * outside a workspace or without a head, and one too far, too transparent or not projectable.
 * Distance picks the font size, and the bar's measures follow from that size.
 */
#include "characters/humanoid/HumanoidNameplate.h"

#include "characters/humanoid/Humanoid.h"
#include "core/ServiceProvider.h"
#include "V3D/GCamera.h"
#include "V3D/Rect2D.h"
#include "world/camera/Camera.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/IPlayers.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/services/Teams.h"

namespace VNT {

void HumanoidNameplate::render2d(Adorn* adorn) {
    if (Humanoid::modelIsCharacter(IPlayers::findLocalCharacter(&owner)) == &owner)
        return;
    Workspace* workspace = Workspace::findWorkspace(&owner);
    PartInstance* h = owner.getHead();
    // Being under the workspace also guarantees the parent whose name is drawn below.
    if (!workspace || !workspace->isAncestorOf(&owner) || !h)
        return;
    auto* camera = dynamic_cast<Camera*>(workspace->getCamera());
    if (!camera)
        return;
    const V3D::Vector3 above = h->getPosition() + V3D::Vector3(0.0f, 1.5f, 0.0f);
    const V3D::GCamera& render = camera->getRenderCamera();
    const V3D::Vector3 projected = render.project(above, adorn->getViewport());
    const float r = (render.getCoordinateFrame().translation - above).length();
    // Written as negated comparisons so that a NaN distance or transparency also returns.
    if (!(r < 100.0f) || !(h->getTransparency() < 0.99f) || !projected.isFinite())
        return;
    const int size = r < 20.0f ? 12 : (r < 50.0f ? 10 : 8);
    V3D::Color3 colour(1.0f, 1.0f, 1.0f);
    if (Teams* teams = ServiceProvider::find<Teams>(&owner))
        colour = teams->getTeamColorOfHumanoid(&owner);
    adorn->drawFont2d(owner.getParent()->getName(), V3D::Vector2(projected.x, projected.y), size,
                      V3D::Color4(colour.r, colour.g, colour.b, 1.0f), V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f),
                      Adorn::XALIGN_CENTER, Adorn::YALIGN_BOTTOM, Adorn::SPACING_PROPORTIONAL);
    // The bar is centred on the projected point: size 12 starts it 24 to the left, 48 wide and 6
    // high.
    const float x0 = projected.x - 2.0f * size;
    const float w = 4.0f * size;
    const float height = static_cast<float>(size / 2);
    const float maxHealth = owner.getMaxHealth();
    // A maximum of zero would divide by zero, so the bar is then all red. At size 12, health 25 of
    // 100 fills 12 of 48.
    const float filled = maxHealth > 0.0f ? w * owner.getHealth() / maxHealth : 0.0f;
    adorn->rect2d(V3D::Rect2D(x0, projected.y, x0 + filled, projected.y + height),
                  V3D::Color4(129.0f / 255.0f, 197.0f / 255.0f, 22.0f / 255.0f, 1.0f));
    adorn->rect2d(V3D::Rect2D(x0 + filled, projected.y, x0 + w, projected.y + height),
                  V3D::Color4(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace VNT
