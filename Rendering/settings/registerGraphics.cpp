/*
 * Registers the render settings class once per process, however often registerGraphics() is
 * called.
 */
#include "Rendering/settings/registerGraphics.h"

#include "Rendering/settings/CRenderSettings.h"

#include <mutex>

namespace VNT {

void registerGraphics() {
    static std::once_flag once;
    std::call_once(once, [] { CRenderSettings::registerClass(); });
}

}  // namespace VNT
