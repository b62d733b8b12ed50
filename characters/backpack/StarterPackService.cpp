/*
 * Draws the starter pack through one function shared by the whole program, which is assigned
 * through panelDrawing and called by render2d when present.
 */
#include "characters/backpack/StarterPackService.h"

namespace VNT {

const char sStarterPack[] = "StarterPack";

void StarterPackService::registerClass() {
    classDescriptor();
    creator();
}

StarterPackService::PanelDrawing& StarterPackService::panelDrawing() {
    // Built on first use, so the drawing can be installed at any point of start-up.
    static PanelDrawing drawing;
    return drawing;
}

StarterPackService::StarterPackService() { setName("StarterPack"); }

void StarterPackService::render2d(Adorn* adorn) {
    if (adorn && panelDrawing())
        panelDrawing()(*this, adorn);
}

}  // namespace VNT
