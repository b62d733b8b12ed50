/*
 * Makes an image key usable only while the simulation runs, looking the state up anew on each
 * isEnabled call.
 */
#include "gui/hud/ArrowButton.h"

#include "world/model/DataModel.h"
#include "world/model/RunService.h"

namespace VNT {

ArrowButton::ArrowButton(Adorn* adorn, const std::string& imageName, std::int32_t keyCode, std::int32_t controllerKind,
                         DataModel* dataModel)
    : ImageKeyButton(adorn, imageName, keyCode), dataModel(dataModel), controllerKind(controllerKind) {}

bool ArrowButton::isEnabled() const {
    RunService* run = dataModel ? dataModel->ServiceProvider::create<RunService>() : nullptr;
    // Without a data model there is no service, and the button stays disabled.
    return run && run->getRunState() == RS_RUNNING;
}

}  // namespace VNT
