/*
 * Builds content addresses from texts and tells their forms apart by prefix alone, without
 * checking that anything exists there.
 */
#include "core/content/ContentId.h"

#include "core/Name.h"

#include <cstring>

namespace VNT {

namespace {

const char assetPrefix[] = "vntasset://";

bool beginsWith(const std::string& text, const char* prefix) {
    // compare stops at the end of a shorter text, which then simply differs from the prefix.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

ContentId::ContentId() : mimeType(&Name::getNullName()) {}

// A null pointer becomes the empty address, since a std::string must not be built from null.
ContentId::ContentId(const char* id) : id(id ? id : ""), mimeType(&Name::getNullName()) {}

ContentId::ContentId(const std::string& id) : id(id), mimeType(&Name::getNullName()) {}

// Only the address of the mime type is kept, so that Name must outlive this object.
ContentId::ContentId(const std::string& id, const Name& mimeType) : id(id), mimeType(&mimeType) {}

ContentId ContentId::fromAssets(const char* relativePath) {
    return ContentId(std::string(assetPrefix) + (relativePath ? relativePath : ""));
}

ContentId ContentId::fromAssets(const std::string& relativePath) { return ContentId(assetPrefix + relativePath); }

bool ContentId::isAsset() const { return beginsWith(id, assetPrefix); }

bool ContentId::isHttp() const { return beginsWith(id, "http"); }

bool ContentId::isHttpUrl() const { return isHttpUrl(id); }

bool ContentId::isHttpUrl(const std::string& text) {
    return beginsWith(text, "http://") || beginsWith(text, "https://");
}

}  // namespace VNT
