/*
 * Lists model files beside a place and loads a chosen one into the workspace. Listing reports
 * filesystem trouble as a short or empty result, while insertion throws and first detaches
 * whatever it had loaded.
 */
#include "programs/vnthost/host/GameInsert.h"

#include "core/xml/SerializerV2.h"
#include "network/players/Players.h"
#include "world/model/DataModel.h"
#include "world/model/RootInstance.h"
#include "world/model/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace VNT {

std::vector<std::string> toolboxModels(const std::string& place) {
    namespace fs = std::filesystem;
    std::vector<std::string> models;
    if (place.empty())
        return models;
    std::error_code error;
    fs::path folder = fs::path(place).parent_path();
    // A bare file name has no parent path: "a.vntm" gives "", so the current directory is
    // searched.
    if (folder.empty())
        folder = ".";
    // The error-code overloads keep an unreadable folder from throwing; an error midway ends the
    // loop with the models found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != ".vntm" || !it->is_regular_file(error))
            continue;
        models.push_back(it->path().string());
        if (models.size() == kToolboxModelsMax)
            break;
    }
    std::sort(models.begin(), models.end());
    return models;
}

bool insertToolboxModel(DataModel& game, const std::string& path) {
    if (Network::Players::clientIsPresent(&game))
        return false;
    Workspace* world = game.getWorkspace();
    if (!world)
        throw std::runtime_error("The game has no world to insert into");
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        throw std::runtime_error("Unable to load " + path);
    // Exactly 64 MiB (67108864 bytes) still passes; one byte more is refused before parsing.
    if (size > kToolboxModelBytesMax)
        throw std::runtime_error("The model " + path + " is too large to insert");
    // Declared outside the try so that the handler can unparent items after a partial insert.
    Instances loaded;
    try {
        SerializerV2::loadInstances(in, loaded);
        if (loaded.empty())
            throw std::runtime_error("The file " + path + " holds no model");
        world->insertInstances(loaded, world, RootInstance::INSERT_INTERACTIVE, false);
    } catch (const std::exception&) {
        for (const auto& instance : loaded)
            instance->setParent(nullptr);
        throw;
    }
    return true;
}

}  // namespace VNT
