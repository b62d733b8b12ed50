// Two games living in one test process share its id registry: a side takes
// its instances' ids back before it reads what the other wrote.
#pragma once

#include "core/Instance.h"

namespace testing_support {

using VNT::Instance;

inline void claimIds(Instance* root) {
    root->unregisterGuid();
    root->registerGuid();
    if (auto children = root->getChildren())
        for (const auto& child : *children)
            claimIds(child.get());
}

inline void releaseIds(Instance* root) {
    root->unregisterGuid();
    if (auto children = root->getChildren())
        for (const auto& child : *children)
            releaseIds(child.get());
}

}  // namespace testing_support
