// A temporary asset folder with a Textures folder of small images, made
// the asset folder for the test's life.
#pragma once

#include "core/content/ContentProvider.h"
#include "support/TempFolder.h"

#include "V3D/GImage.h"

#include <filesystem>
#include <string>

namespace VNT {
namespace test {

struct GuiAssets {
    GuiAssets() {
        previous = ContentProvider::assetFolder();
        std::filesystem::create_directories(folder.path + "/Textures");
        ContentProvider::setAssetFolder(folder.path + "/");
    }
    ~GuiAssets() {
        ContentProvider::clearFileCache();
        // The default folder may not exist on a test machine; then the
        // temporary one stays named, and later tests find nothing there.
        try {
            if (!previous.empty())
                ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
        }
    }
    // Textures/<name>.png of the size.
    void image(const std::string& name, int w, int h) {
        V3D::GImage picture(w, h, 4);
        picture.save(folder.path + "/Textures/" + name + ".png");
    }
    testing_support::TempFolder folder;
    std::string previous;
};

}  // namespace test
}  // namespace VNT
