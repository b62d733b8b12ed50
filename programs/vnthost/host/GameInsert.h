// The game's toolbox: the models that lie beside the place being played,
// and their insertion into the running game as a user's insert (dropped in
// front of the camera, clear of what is there).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace VNT {

class DataModel;

// The largest model file the toolbox reads, in bytes.
constexpr unsigned long long kToolboxModelBytesMax = 64ull << 20;
// The most models the toolbox lists.
constexpr std::size_t kToolboxModelsMax = 1000;

// The model files (".vntm") in the folder of the place file, sorted by
// name, at most kToolboxModelsMax of them; none without a place or when
// the folder cannot be read.
std::vector<std::string> toolboxModels(const std::string& place);

// Inserts the model file's items into the game's world; call under the
// data-model lock. A network client's world is the server's: nothing is
// inserted there (false). Throws std::runtime_error for a file that cannot
// be read, is larger than kToolboxModelBytesMax or does not load; then the
// world is as it was.
bool insertToolboxModel(DataModel& game, const std::string& path);

}  // namespace VNT
