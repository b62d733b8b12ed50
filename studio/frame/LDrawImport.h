// The document's "LDraw file..." import: the file converted to a Lua script
// (LDraw2Lua.h), then run in the game as the chunk "LDraw" with the
// studio's rights under the data-model lock.
#pragma once

#include <memory>
#include <string>

namespace VNT {

class DataModel;

// The filter of the import's file dialog (string 141).
extern const char* const kLDrawFileFilter;

// Converts and runs. False with the reason in `error` when the file cannot
// be converted (it cannot be opened or is too large) or the script fails
// to compile or run; parts made before a failing line stay.
bool importLDrawFile(const std::shared_ptr<DataModel>& dataModel, const std::string& path, std::string* error);

}  // namespace VNT
