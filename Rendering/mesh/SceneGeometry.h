// What a scene-graph back end keeps for one mesh level or for a mesh's
// shadow box: an object of its own that releases its library geometry when
// it is destroyed. The mesh only holds it, so this library never sees the
// back end's headers.
#pragma once

namespace VNT::RenderBase {

class SceneGeometry {
public:
    virtual ~SceneGeometry() = default;

protected:
    SceneGeometry() = default;
};

}  // namespace VNT::RenderBase
