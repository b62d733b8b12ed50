// Where the shape builder's geometry goes: the calls of a manual object of
// the scene-graph library, one section at a time. The engine's sink writes
// into an Ogre::ManualObject; tests record the calls.
#pragma once

namespace Ogre {

class ShapeSink {
public:
    // The library's operation types.
    enum Operation { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

    virtual ~ShapeSink() = default;
    virtual void begin(Operation operation) = 0;
    virtual void position(float x, float y, float z) = 0;
    virtual void index(unsigned int ordinal) = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void textureCoord(float u, float v) = 0;
    virtual void colour(float r, float g, float b, float a) = 0;
    virtual void end() = 0;
};

}  // namespace Ogre
