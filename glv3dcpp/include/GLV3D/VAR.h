// A vertex array carved from a vertex memory area: where its elements start
// (an address in main memory, a byte offset in a buffer object), their size
// and count, and the area's generation when it was made. Valid only until
// the area is reset.
#pragma once

#include "GLV3D/VARArea.h"

#include <cstdint>
#include <vector>

namespace V3D {

class Vector2;
class Vector3;

class VAR {
public:
    // No area, null pointer, no elements, generation 0, components GL_FLOAT.
    VAR();
    // Carves numElements elements of elementSize bytes (components of the GL
    // type componentType) from the area, 8-byte aligned, and copies the
    // source into them. An area that is missing or too small is reported
    // through the assertion hook and leaves the VAR invalid and the area
    // untouched.
    VAR(const void* source, int numElements, const VARAreaRef& area, unsigned int componentType, int elementSize);
    VAR(const std::vector<Vector3>& source, const VARAreaRef& area);
    VAR(const std::vector<Vector2>& source, const VARAreaRef& area);

    bool valid() const;
    // Uploads one element at index (within the array).
    void set(int index, const void* element);
    void set(int index, const Vector3& element);
    void set(int index, const Vector2& element);

    // The OpenGL array pointers of this array (the render device calls them).
    void vertexPointer() const;
    void normalPointer() const;
    void texCoordPointer(int unit) const;

    const VARAreaRef& area() const { return _area; }
    // Address (main memory) or byte offset (buffer object) of element 0.
    std::uintptr_t pointer() const { return _pointer; }
    int elementSize() const { return _elementSize; }
    int numElements() const { return _numElements; }
    int sizeOfAllElements() const { return _elementSize * _numElements; }
    std::uint64_t generation() const { return _generation; }
    unsigned int underlyingRepresentation() const { return _underlyingRepresentation; }

private:
    void upload(const void* source, int offset, int length) const;

    VARAreaRef _area;
    std::uintptr_t _pointer = 0;
    int _elementSize = 0;
    int _numElements = 0;
    std::uint64_t _generation = 0;
    unsigned int _underlyingRepresentation;
};

}  // namespace V3D
