// Solids of revolution about +Z emitted into a manual object: the side of a
// cylinder, cone or frustum, a disk, annulus or sector, and a latitude-
// longitude sphere. Each builder adds its own sections (with an empty
// material name) to one object; the caller names the materials by section
// and turns the object into a mesh.
#pragma once

#include "Rendering/scenegraph/ShapeSink.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <cstdint>

namespace Ogre {

class ShapeBuilder {
public:
    // Sine and cosine tables hold 240 entries and one of them closes the
    // circle, so segment and ring counts are clamped to this.
    static constexpr int maxSegments = 239;

    ShapeBuilder() { reset(); }
    void reset();
    void setOffset(const Vector3& offset) { this->offset = offset; }

    // With a null target the object is first made by the scene manager
    // under the name; otherwise sections are appended to the target and
    // the name is ignored. Null when the arguments are refused.
    ManualObject* buildCylinder(SceneManager* sceneManager, const String& name, ManualObject* target,
                                float bottomRadius, float topRadius, float height, int segments, int stacks);
    ManualObject* buildDiskSector(SceneManager* sceneManager, const String& name, ManualObject* target,
                                  float innerRadius, float outerRadius, int segments, int rings, float startAngle,
                                  float sweepAngle);
    ManualObject* buildDisk(SceneManager* sceneManager, const String& name, ManualObject* target, float innerRadius,
                            float outerRadius, int segments, int rings);
    ManualObject* buildSphere(SceneManager* sceneManager, const String& name, ManualObject* target, float radius,
                              int segments, int rings);

    // The same geometry into any sink; false when the arguments are refused.
    bool buildCylinder(ShapeSink& sink, float bottomRadius, float topRadius, float height, int segments, int stacks);
    bool buildDiskSector(ShapeSink& sink, float innerRadius, float outerRadius, int segments, int rings,
                         float startAngle, float sweepAngle);
    bool buildSphere(ShapeSink& sink, float radius, int segments, int rings);

    // 0 smooth normals, 1 faceted normals, 2 or more no normals.
    std::int32_t normalMode;
    bool textureCoords;
    // Reverses every triangle's winding and negates the normals.
    bool flip;
    // 0 points, 1 wireframe, 2 solid, 3 outline; other values emit nothing.
    std::int32_t primitiveMode;
    // Emitted once a section while red is not negative.
    ColourValue colour;
    Vector3 offset;
};

}  // namespace Ogre
