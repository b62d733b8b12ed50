// What instance documents need of a content provider: the bytes of an
// address at once, and a place for the content that an older binary
// document carries. The content provider service of a data model implements
// it; the writer that embeds content and the loader of binary documents use
// only this.
#pragma once

#include "core/content/ContentId.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace VNT {

class IContentProvider {
public:
    // The content's bytes, fetched on the calling thread. Throws
    // std::runtime_error "Unable to load %s" (the address text) when the
    // content is not available.
    virtual std::unique_ptr<std::istream> getContent(const ContentId& id) = 0;

    // Keeps size bytes read from the stream's current position as the
    // content named by the id text, unless that content is already there,
    // in which case the bytes are skipped. Returns the address.
    virtual ContentId storeEmbeddedContent(const std::string& id, std::istream& stream, std::uint32_t size) = 0;

protected:
    ~IContentProvider() = default;
};

}  // namespace VNT
