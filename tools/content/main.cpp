// Writes the font and the celestial sky files into a content folder:
//   fonts/comics.fnt, sky/sun.jpg, sky/moon.jpg, sky/moon-alpha.jpg,
//   sky/lensflare.jpg, sky/sun-rays.jpg, sky/skyspheremap.jpg and sky/real.str.
// Every picture is drawn here, so the files carry nothing copied.
//   make-content CONTENT_FOLDER
#include "ContentArt.h"
#include "platform/win/HelpAndVersion.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

const char kUsage[] = "usage: make-content CONTENT_FOLDER\n"
                      "       make-content --help | --version\n"
                      "Writes the shipped font and sky files into CONTENT_FOLDER (fonts/, sky/).\n";

}  // namespace

int main(int argc, char** argv) {
    const int answered = win::answerHelpOrVersion(argc, argv, "make-content", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        content::drawFont(32).write(folder + "/fonts/comics.fnt");
        content::drawSun(128).save(folder + "/sky/sun.jpg");
        content::drawMoon(128).save(folder + "/sky/moon.jpg");
        content::drawMoonAlpha(128).save(folder + "/sky/moon-alpha.jpg");
        content::drawLensFlare(64).save(folder + "/sky/lensflare.jpg");
        content::drawSunRays(256).save(folder + "/sky/sun-rays.jpg");
        content::drawSkySphereMap(128).save(folder + "/sky/skyspheremap.jpg");
        content::makeStars(3000).write(folder + "/sky/real.str");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-content: %s\n", e.what());
        return 1;
    } catch (const std::string& e) {
        std::fprintf(stderr, "make-content: %s\n", e.c_str());
        return 1;
    }
    return 0;
}
