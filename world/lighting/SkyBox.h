// What the OpenGL view needs to build its sky object for the Lighting's
// current Sky: the folder and the six checked image files, or the default
// sky's name pattern, and the sun, moon and star settings. Building never
// throws into drawing: a Sky whose images fail falls back to the default
// sky, and a default sky whose images are missing or broken to a plain sky
// without images, each with one warning.
#pragma once

#include <string>
#include <vector>

namespace V3D {
class GImage;
}

namespace VNT {

class Sky;

struct SkyBox {
    // The asset folder followed by "Sky/".
    std::string directory;
    // The six files in the order Ft, Bk, Up, Dn, Rt, Lf; empty for the
    // default sky.
    std::vector<std::string> faces;
    // The default sky's names, "null_plainsky512_*.jpg" ("*" stands for ft,
    // bk, up, dn, rt and lf); empty when faces are given.
    std::string pattern;
    bool celestialBodiesShown = true;
    float quality = 1.0f;
    int scaleDownFactor = 1;
    // -1 keeps the sky object's own default count.
    int starCount = -1;
    // Neither faces nor the default images can be used: draw the sky's
    // colour alone.
    bool plain = false;
};

// The sky box of the sky, or the default one for null.
SkyBox buildSkyBox(Sky* sky);

// The file, when its image has the reference's width, height and channel
// count; throws std::runtime_error "skybox images have different widths",
// "... heights" or "... numbers of channels", or the image's load error.
std::string checkSkyboxImage(const std::string& file, const V3D::GImage& reference);

}  // namespace VNT
