// Reads the text mesh format of hats, tools and other meshes made outside
// the program:
//
//     version 1.00
//     COUNT
//     [px,py,pz][nx,ny,nz][u,v,w][px,py,pz]...
//
// COUNT triangles of three vertex records each, every record a position, a
// normal and a texture coordinate, with nothing between records or
// triangles. Numbers may be preceded by white space and are read in the C
// locale whatever the process's locale; a carriage return may precede the
// line ends. Text after the last announced triangle is ignored.
#pragma once

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <string_view>
#include <vector>

namespace VNT::ViewNew {

struct TextMeshVertex {
    V3D::Vector3 position;
    V3D::Vector3 normal;
    V3D::Vector2 texCoord;
};

// Shortest text one triangle can take: three records of "[0,0,0]" each.
constexpr std::size_t kTextMeshTriangleBytes = 3 * 3 * 7;

// Fills vertices (three per triangle, in file order) from the text: the
// position halved and scaled per axis, the normal made unit length (a zero
// normal stays zero), the texture coordinate (u, 1 - v). Answers false, with
// vertices empty, when the header or the count is wrong, or the text ends
// or breaks off before the announced triangles; a count larger than the
// remaining text could hold is refused before anything is read.
bool readTextMesh(std::string_view text, const V3D::Vector3& scale, std::vector<TextMeshVertex>& vertices);

}  // namespace VNT::ViewNew
