#include "studio/ExplorerPane.h"

#include "studio/ReflectionMetadata.h"

namespace VNT {

void registerExplorerPane() {
    Reflection::Metadata::registerClasses();
}

}  // namespace VNT
