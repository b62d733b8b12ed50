/*
 * Registers the render settings class just once, even if threads race here.
 */
#include "app/registerApp.h"

#include "app/CRenderSettings.h"

#include <mutex>

namespace VNT {

void registerApp() {
    static std::once_flag once;
    std::call_once(once, [] { CRenderSettings::registerClass(); });
}

}  // namespace VNT
