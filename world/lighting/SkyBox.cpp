/*
 * Turns a Sky into the description the view draws from, with two steps of fallback. buildSkyBox
 * first tries the Sky's own images, fetched through the ContentProvider and compared with the
 * first of them. An exception there is printed as a warning and the default images are tried
 * instead. If those fail as well, the box is marked plain, so a bad image still ends in a box that
 * can be drawn.
 */
#include "world/lighting/SkyBox.h"

#include "core/content/ContentProvider.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "V3D/GImage.h"
#include "world/lighting/Sky.h"

#include <stdexcept>

namespace VNT {

namespace {

const char defaultPattern[] = "null_plainsky512_*.jpg";
const char* const defaultFaces[] = {"ft", "bk", "up", "dn", "rt", "lf"};

std::string skyFolder() { return ContentProvider::assetFolder() + "Sky/"; }

SkyBox fromSky(Sky* sky) {
    ContentProvider* provider = ServiceProvider::create<ContentProvider>(sky);
    if (!provider)
        throw std::runtime_error("Sky is not in a data model");
    SkyBox box;
    box.directory = skyFolder();
    // The first entry becomes the reference the other five are measured against. The order is the
    // one defaultFaces uses.
    const TextureId* ids[] = {&sky->skyboxFt, &sky->skyboxBk, &sky->skyboxUp,
                              &sky->skyboxDn, &sky->skyboxRt, &sky->skyboxLf};
    V3D::GImage reference;
    for (const TextureId* id : ids) {
        std::string file = provider->getFile(*id);
        // faces is empty only on the first pass. A later image 256 wide against a reference of 512
        // throws, which abandons the whole box, not just that face.
        if (box.faces.empty())
            reference.load(file);
        else
            file = checkSkyboxImage(file, reference);
        box.faces.push_back(file);
    }
    box.celestialBodiesShown = sky->celestialBodiesShown;
    // The sky object needs a count of zero or more.
    box.starCount = sky->starCount < 0 ? 0 : sky->starCount;
    return box;
}

// The default sky, checked as a Sky's images are: a missing or broken
// image gives a plain sky instead of an error while drawing.
SkyBox defaultSky() {
    SkyBox box;
    box.directory = skyFolder();
    box.pattern = defaultPattern;
    try {
        V3D::GImage reference;
        for (const char* face : defaultFaces) {
            const std::string file = ContentProvider::assetFile(std::string("Sky/null_plainsky512_") + face + ".jpg");
            if (face == defaultFaces[0])
                reference.load(file);
            else
                checkSkyboxImage(file, reference);
        }
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Warning, "The default sky cannot be used (%s); the sky is plain",
                                        e.what());
        // With the pattern cleared, a plain box names no image files at all.
        box.pattern.clear();
        box.plain = true;
    }
    return box;
}

}  // namespace

std::string checkSkyboxImage(const std::string& file, const V3D::GImage& reference) {
    // The image is loaded only to be measured and is dropped on return; the box keeps file names,
    // not pixels.
    V3D::GImage image;
    image.load(file);
    if (image.width() != reference.width())
        throw std::runtime_error("skybox images have different widths");
    if (image.height() != reference.height())
        throw std::runtime_error("skybox images have different heights");
    if (image.channels() != reference.channels())
        throw std::runtime_error("skybox images have different numbers of channels");
    return file;
}

SkyBox buildSkyBox(Sky* sky) {
    if (sky) {
        try {
            return fromSky(sky);
        } catch (const std::exception& e) {
            StandardOut::singleton()->printException(MessageType::Warning, e);
        }
    }
    return defaultSky();
}

}  // namespace VNT
