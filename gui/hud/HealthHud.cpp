/*
 * Draws the bar straight through the adorn, finding the local character and its humanoid anew on
 * every frame. render2d derives size and labelSize from the viewport first, because getRect builds
 * the bar's corners from size. A frame without a Visit, character or humanoid still updates the
 * size but draws nothing.
 */
#include "gui/hud/HealthHud.h"

#include "characters/humanoid/Humanoid.h"
#include "core/ServiceProvider.h"
#include "core/Visit.h"
#include "network/players/Players.h"
#include "world/interfaces/Adorn.h"
#include "world/parts/ModelInstance.h"

#include <algorithm>

namespace VNT {

HealthHud::HealthHud() { size = V3D::Vector2(10.0f, 100.0f); }

HealthHud::~HealthHud() = default;

float HealthHud::fillFraction(float health, float maxHealth) {
    // The negated comparison also sends a NaN maximum to 0, which a plain test for <= 0 would let
    // through.
    if (!(maxHealth > 0.0f))
        return 0.0f;
    const float f = health / maxHealth;
    if (!(f > 0.0f))
        return 0.0f;
    return std::min(f, 1.0f);
}

void HealthHud::render2d(Adorn* adorn) {
    const V3D::Rect2D view = adorn->getViewport();
    const float a = (view.y1 - view.y0) / 8.0f;
    size = V3D::Vector2(0.1f * a, a);
    labelSize = static_cast<int>(0.18f * a);

    // The lookup repeats until it succeeds; the Visit is then held for later frames.
    if (!visit)
        if (Visit* found = ServiceProvider::find<Visit>(this))
            visit = std::static_pointer_cast<Visit>(shared_from(found));
    if (!visit)
        return;
    ModelInstance* character = Network::Players::findLocalCharacterOf(this);
    Humanoid* humanoid = character ? Humanoid::modelIsCharacter(character) : nullptr;
    if (!humanoid)
        return;

    const V3D::Rect2D r = getRect();
    const float f = fillFraction(humanoid->getHealth(), humanoid->getMaxHealth());
    // y grows downwards: for a bar from 100 to 200 and f = 0.25, e is 175, so green covers 175 to
    // 200.
    const float e = r.y1 - f * (r.y1 - r.y0);
    adorn->rect2d(V3D::Rect2D(r.x0, e, r.x1, r.y1),
                  V3D::Color4(129.0f / 255.0f, 197.0f / 255.0f, 22.0f / 255.0f, 1.0f));
    adorn->rect2d(V3D::Rect2D(r.x0, r.y0, r.x1, e), V3D::Color4(1.0f, 0.0f, 0.0f, 1.0f));
    adorn->drawFont2d("Health", V3D::Vector2((r.x0 + r.x1) / 2.0f, r.y1), labelSize,
                      V3D::Color4(0.0f, 0.0f, 1.0f, 1.0f), V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f), Adorn::XALIGN_CENTER,
                      Adorn::YALIGN_TOP, Adorn::SPACING_PROPORTIONAL);
}

}  // namespace VNT
