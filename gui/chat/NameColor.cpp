/*
 * Maps a name to one of eight fixed colours through its hash.
 */
#include "gui/chat/NameColor.h"

#include "world/gameplay/NameHash.h"

namespace VNT {

V3D::Color3 nameColor(const std::string& name) {
    static const unsigned char palette[8][3] = {{173, 35, 35},  {42, 75, 215},  {29, 105, 20},   {129, 38, 192},
                                                {255, 146, 51}, {255, 238, 51}, {255, 205, 243}, {233, 222, 187}};
    // The mask keeps the row within 0 to 7: a hash of 13 picks row 5.
    const unsigned char* rgb = palette[nameHash(name) & 7];
    return V3D::Color3(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f);
}

}  // namespace VNT
