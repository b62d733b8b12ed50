#include "toolkit/common/registerToolkitCommon.h"

#include "resources/toolkit_resources.h"

namespace VNT {

void registerToolkitCommon() { registerToolkitResources(); }

}  // namespace VNT
