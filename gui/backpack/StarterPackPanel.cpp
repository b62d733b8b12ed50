/*
 * Draws the items found directly under a starter pack, either as a row of slots or, in model view,
 * each over the whole screen. install hands the service a function that draws with one shared
 * panel, so a lock guards the icons the panel carries from one drawing to the next. Each drawing
 * moves the icon groups of the present items into a new map and lets the rest go with the old one.
 */
#include "gui/backpack/StarterPackPanel.h"

#include "characters/backpack/BackpackItem.h"
#include "characters/backpack/StarterPackService.h"
#include "gui/backpack/BackpackItemFace.h"
#include "gui/backpack/LocalBackpackItem.h"
#include "gui/items/GuiDraw.h"
#include "gui/items/GuiRoot.h"
#include "gui/items/GuiScreen.h"
#include "gui/items/RectPlacement.h"
#include "world/model/Workspace.h"

#include <mutex>
#include <vector>

namespace VNT {

void StarterPackPanel::install() {
    StarterPackService::panelDrawing() = [](StarterPackService& pack, Adorn* adorn) {
        // Data models may draw on threads of their own.
        static std::mutex mutex;
        static StarterPackPanel panel;
        std::lock_guard<std::mutex> lock(mutex);
        // The lock spans the whole drawing, because render2d rebuilds the panel's icon map as it
        // goes.
        panel.render2d(pack, adorn);
    };
}

void StarterPackPanel::render2d(StarterPackService& pack, Adorn* adorn) {
    // This comes before slotSide and the screen rectangle, which both read GuiScreen.
    GuiRoot::takeScreenSize(adorn);
    std::vector<std::shared_ptr<BackpackItem>> items;
    if (auto list = pack.getChildren())
        for (const auto& child : *list)
            if (auto item = std::dynamic_pointer_cast<BackpackItem>(child))
                items.push_back(item);
    // A row against the bottom-left corner, as a hopper lays out its items.
    const float side = LocalBackpackItem::slotSide();
    const V3D::Rect2D screen(0.0f, 0.0f, GuiScreen::width, GuiScreen::height);
    // The width follows the item count: three items with a side of 80 make a bar of 240, with
    // slots at 0, 80 and 160 from its left edge.
    const V3D::Rect2D bar =
        RectPlacement::placeInside(screen, V3D::Vector2(side * static_cast<float>(items.size()), side),
                                   RectPlacement::LEFT, RectPlacement::BOTTOM);
    const Workspace* workspace = Workspace::findWorkspace(&pack);
    const bool modelView = workspace && workspace->getModelViewActive();
    decltype(images) kept;
    float x = bar.x0;
    for (const auto& item : items) {
        V3D::Rect2D r(x, bar.y0, x + side, bar.y0 + side);
        x += side;
        // Model view replaces the slot by the full screen, leaves out the backing and draws the
        // icon in its enabled look.
        if (modelView)
            r = screen;
        BackpackItemFace::drawSlot(adorn, r, 0, !modelView);
        WidgetImageGroup& group = kept[item];
        // For a new item, images[item] creates an empty group, which is moved over and filled by
        // drawItem.
        group = std::move(images[item]);
        if (BackpackItemFace::drawItem(adorn, r, *item, group, &pack, modelView, 0))
            continue;
        // The plain face of a disabled button: the name in grey.
        const float w = r.x1 - r.x0;
        GuiDraw::text(adorn, item->getName(), V3D::Vector2(r.x0 + 0.1f * w, (r.y0 + r.y1) * 0.5f), 12.0,
                      GuiColors::disabledText(), V3D::Color4(0.5f, 0.5f, 0.5f, 0.25f), GuiDraw::X_LEFT,
                      GuiDraw::Y_CENTER);
    }
    // Done before the early return below, so an emptied pack releases its icons too.
    images = std::move(kept);
    if (items.empty())
        return;
    const V3D::Rect2D viewport = adorn->getViewport();
    // The caption is placed by the adornment's viewport, not by the GuiScreen rectangle that holds
    // the slots.
    GuiDraw::text(adorn, caption(), V3D::Vector2(viewport.x0 + 4.0f, viewport.y1 - 4.0f), GuiScreen::scaledFontSize(12),
                  V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f), GuiDraw::X_LEFT,
                  GuiDraw::Y_BOTTOM);
}

}  // namespace VNT
