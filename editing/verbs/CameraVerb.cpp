/*
 * Gives camera verbs a default action, a stock click fetched through the sound service and then
 * the data state marked dirty; an override can reuse the click alone through playClick.
 */
#include "editing/verbs/CameraVerb.h"

#include "core/IDataState.h"
#include "core/ServiceProvider.h"
#include "world/model/Workspace.h"
#include "world/sound/SoundService.h"

namespace VNT {

namespace {

constexpr int cameraClickSound = 11;

}  // namespace

CameraVerb::CameraVerb(const std::string& name, Workspace* workspace) : Verb(workspace, name), workspace(workspace) {}

void CameraVerb::playClick() const {
    if (auto* sound = ServiceProvider::create<Soundscape::SoundService>(workspace))
        sound->playStockSound(cameraClickSound);
}

void CameraVerb::doIt(IDataState* dataState) {
    playClick();
    dataState->setDirty(true);
}

}  // namespace VNT
