// Running scripts in a studio document's game: command-line and file
// scripts (identity 1, chunk name "Doc script"), and the command box's
// typed lines (identity 3, chunk name "Cmd"). Script files and fetched
// scripts are read with a size bound; only http and https addresses are
// fetched.
#pragma once

#include "core/reflection/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class DataModel;

// The largest script a file or an address may hold.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Reads the file whole, in pieces of at most 4095 bytes, until a read
// returns nothing. Throws std::runtime_error "Unable to load PATH" when it
// cannot be opened or holds more than `limit` bytes.
std::string readScriptFile(const std::string& path, std::size_t limit = kMaxScriptBytes);

// Runs the text under the data-model lock, with the game's players service
// made first; false when it failed to compile or failed before its first
// yield (the script context has written its error to the output).
bool runDocumentScript(const std::shared_ptr<DataModel>& dataModel, const std::string& text);
// The same under another identity, with the values the chunk reads as "...".
bool runDocumentScript(const std::shared_ptr<DataModel>& dataModel, const std::string& text, int identity,
                       const std::vector<Reflection::Value>& arguments);

// Runs a script file, or the script at an http or https address fetched
// through the data model's content provider. A file or address that cannot
// be read is reported as an error and answers false.
bool runDocumentScriptFile(const std::shared_ptr<DataModel>& dataModel, const std::string& pathOrUrl);

// The command box: echoes "> TEXT" to the output, fetches the script when
// the text is an http or https address, and runs it; every failure reaches
// the user only through the output.
void executeCommandLine(const std::shared_ptr<DataModel>& dataModel, const std::string& text);

}  // namespace VNT
