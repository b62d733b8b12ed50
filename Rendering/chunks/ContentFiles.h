// The non-blocking local-file lookup the proxies use for their images:
// 1 with the file's path, 0 while it is being fetched, 2 when it cannot be
// had (also without a content provider above the instance).
#pragma once

#include "core/content/ContentId.h"

#include <string>

namespace VNT {
class Instance;
}

namespace VNT::RenderBase {

int tryGetLocalFile(const Instance* context, const ContentId& id, std::string& path);

}  // namespace VNT::RenderBase
