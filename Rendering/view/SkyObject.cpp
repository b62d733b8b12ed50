#include "Rendering/view/SkyObject.h"

#include "core/content/ContentProvider.h"

namespace VNT::ViewNew {

V3D::SkyRef createSkyObject(V3D::RenderDevice* device, const SkyBox& box) {
    V3D::SkyRef sky;
    if (box.plain || (box.faces.size() != 6 && box.pattern.empty())) {
        const V3D::TextureRef faces[6];
        sky = std::make_shared<V3D::Sky>(device, faces, nullptr, box.celestialBodiesShown, V3D::Sky::Celestial(), "");
    } else if (!box.faces.empty()) {
        const std::string names[6] = {box.faces[0], box.faces[1], box.faces[2],
                                      box.faces[3], box.faces[4], box.faces[5]};
        // The sun, moon and stars come from the folder the faces were
        // found in.
        const std::size_t slash = names[0].rfind('/');
        const std::string directory = slash == std::string::npos ? box.directory : names[0].substr(0, slash + 1);
        sky = V3D::Sky::create(device, directory, names, box.celestialBodiesShown, box.quality, box.scaleDownFactor);
    } else {
        // The default faces are found through the asset lookup, which
        // matches names in any letter case.
        static const char* const faceNames[6] = {"ft", "bk", "up", "dn", "rt", "lf"};
        std::string names[6];
        const std::size_t star = box.pattern.find('*');
        for (int i = 0; i < 6; ++i) {
            std::string name = box.pattern;
            if (star != std::string::npos)
                name.replace(star, 1, faceNames[i]);
            names[i] = ContentProvider::assetFile("Sky/" + name);
        }
        // The sun, moon and stars come from the folder the faces were
        // found in.
        const std::size_t slash = names[0].rfind('/');
        const std::string directory = slash == std::string::npos ? box.directory : names[0].substr(0, slash + 1);
        sky = V3D::Sky::create(device, directory, names, box.celestialBodiesShown, box.quality, box.scaleDownFactor);
    }
    if (sky && box.starCount >= 0)
        sky->setNumStars(box.starCount);
    return sky;
}

}  // namespace VNT::ViewNew
