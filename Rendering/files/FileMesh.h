// A triangle mesh read from a text mesh file (hats, tools and other parts
// whose special mesh names a file). Not cached: the part's render proxy
// makes one each time it rebuilds its mesh.
#pragma once

#include "Rendering/mesh/Mesh.h"

#include "core/content/ContentId.h"

#include "V3D/Vector3.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace VNT {
class ContentProvider;
}

namespace VNT::ViewNew {

class FileMesh : public RenderBase::Mesh {
public:
    // Largest file read; a larger one gives an empty mesh.
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

    // Where the content of a mesh id is: 1 with the path of a local file,
    // 0 while a fetch of it is queued, 2 when it cannot be had.
    using LocalFile = std::function<int(std::string& path)>;

    // A new mesh from the provider's local file of the id, or null when the
    // file is not here (yet) or cannot be read; the proxy asks again later.
    static std::shared_ptr<FileMesh> create(ContentProvider& provider, const V3D::Vector3& scale, const MeshId& id);
    static std::shared_ptr<FileMesh> create(const LocalFile& localFile, const V3D::Vector3& scale);

    // Appends one triangle level read from the file; false when the file is
    // not here or cannot be opened (then nothing is appended). A file whose
    // header, count or triangles are wrong gives an empty level: a broken
    // file draws nothing rather than part of itself.
    bool load(const LocalFile& localFile, const V3D::Vector3& scale);
    bool loadFile(const std::string& path, const V3D::Vector3& scale);
    // The same from the file's text.
    void loadText(const std::string& text, const V3D::Vector3& scale);
};

}  // namespace VNT::ViewNew
