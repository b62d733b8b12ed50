/*
 * Registers the render settings class once per process, even when several threads call at once.
 */
#include "graphics/registerGraphics.h"

#include "graphics/CRenderSettings.h"

#include <mutex>

namespace VNT {

void registerGraphics() {
    static std::once_flag once;
    std::call_once(once, [] { CRenderSettings::registerClass(); });
}

}  // namespace VNT
