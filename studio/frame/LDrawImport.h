// The document's "LDraw file..." import. The file is converted to Lua as
// it is read (LDraw2Lua.h) and the bricks' text runs in the game with the
// studio's rights (identity 1, chunk "LDraw") under the data-model lock, a
// batch of bricks at a time: a large file never runs as one script, so no
// script timeout cuts it short, and between batches the studio shows how
// far it is and can cancel it. The batches run outside the script timeout:
// their text is the converter's own, straight-line and bounded by the file.
// A finished import is one undo step; a cancelled one takes back what it
// placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace VNT {

class DataModel;
class Instance;

namespace LDraw2Lua {
class LDrawLines;
class LDrawParser;
}  // namespace LDraw2Lua

// The filter of the import's file dialog (string 141).
extern const char* const kLDrawFileFilter;

class LDrawImport {
public:
    enum class State { Running, Finished, Cancelled, Failed };

    // The bricks one step places by default.
    static constexpr std::size_t kBricksPerStep = 250;
    // The name of the import's undo step.
    static const char* const kWaypointName;

    // Opens the file; throws std::runtime_error when there is no place to
    // import into or the file cannot be opened or is too large.
    LDrawImport(std::shared_ptr<DataModel> dataModel, std::string path);
    ~LDrawImport();
    LDrawImport(const LDrawImport&) = delete;
    LDrawImport& operator=(const LDrawImport&) = delete;

    // Reads and places up to `bricks` more bricks; false once the import
    // has ended (finished, failed or cancelled). A brick whose script fails
    // ends the import as failed; the bricks placed before it stay, as one
    // undo step.
    bool step(std::size_t bricks = kBricksPerStep);
    // Ends a running import and removes the model it made.
    void cancel();

    State state() const { return state_; }
    // Why the import failed.
    const std::string& error() const { return error_; }
    std::size_t bricksPlaced() const { return placed; }
    // The share of the file read, 0 to 100.
    int percentRead() const;
    // The status line: the file, the share read and the bricks placed.
    std::string progressText() const;

private:
    // Runs a chunk of the converter's text in the game; throws what the
    // script context throws.
    std::shared_ptr<Instance> run(const std::string& text);
    // Closes the import's changes as its undo step.
    void finish(State state);

    std::shared_ptr<DataModel> dataModel;
    std::string path;
    std::ifstream file;
    std::uint64_t size = 0;
    std::unique_ptr<LDraw2Lua::LDrawParser> parser;
    std::unique_ptr<LDraw2Lua::LDrawLines> lines;
    std::shared_ptr<Instance> model;
    std::size_t placed = 0;
    State state_ = State::Running;
    std::string error_;
};

// Runs a whole import at once. False with the reason in `error` when the
// file cannot be converted (it cannot be opened or is too large) or a
// brick's script fails; parts made before it stay.
bool importLDrawFile(const std::shared_ptr<DataModel>& dataModel, const std::string& path, std::string* error);

}  // namespace VNT
