/*
 * Turns a null id or a missing provider into the provider's own Failed code, so that callers need
 * to handle only one set of results.
 */
#include "Rendering/chunks/ContentFiles.h"

#include "core/ServiceProvider.h"
#include "core/content/ContentProvider.h"

namespace VNT::RenderBase {

int tryGetLocalFile(const Instance* context, const ContentId& id, std::string& path) {
    if (id.isNull())
        return ContentProvider::Failed;
    ContentProvider* provider = ServiceProvider::create<ContentProvider>(context);
    if (!provider)
        return ContentProvider::Failed;
    return provider->requestFile(id, path);
}

}  // namespace VNT::RenderBase
