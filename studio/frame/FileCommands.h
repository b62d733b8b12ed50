// The studio's file commands that ask the user for a file: which kind a path
// names, the framework's file dialog with the place or model filter, the
// folder and name the dialog starts with, and the model commands of a
// document (save the selection as a model, insert a model file).
#pragma once

#include <functional>
#include <string>

namespace VNT {

class CVantorDoc;

// What a path names, by its extension (without regard to case).
enum class StudioFileKind { Place, Model, Other };
StudioFileKind studioFileKind(const std::string& path);

// The dialog filters, in the framework's '|' form.
extern const char* const kPlaceFileFilter;
extern const char* const kModelFileFilter;

// One question for a file: open or save, places or models, where the
// dialog starts (a folder ending in '/', a path whose name is offered in
// its folder, a bare name offered in the dialog's own start folder, or
// nothing).
struct FileChoice {
    bool open = true;
    StudioFileKind kind = StudioFileKind::Place;
    std::string start;
};

// Asks for a file; the chosen full path, or empty when the user cancelled.
// The framework's file dialog (owned by the main window) unless replaced.
std::string chooseStudioFile(const FileChoice& choice);
// Replaces the dialog (null restores it), for callers that cannot show one.
using FileChooser = std::function<std::string(const FileChoice& choice)>;
void setStudioFileChooser(FileChooser chooser);

// Where Save As starts: the document's own path when it has one, else its
// title with the place extension in `folder` (a bare name when `folder` is
// empty; a title that already ends in the extension keeps it).
std::string saveAsStart(const std::string& pathName, const std::string& title, const std::string& folder);
// The folder of a path with its final slash; `fallback` (with one added
// unless empty) for a path without a folder.
std::string folderOfPath(const std::string& path, const std::string& fallback);

// Save Selection as Model: asks for a model file and writes the selected
// instances there. Failures are shown.
void saveSelectionAsModel(CVantorDoc& document);
// Whether the document has a selection to save.
bool documentHasSelection(const CVantorDoc& document);

// How an inserted model file is placed.
enum class ModelInsert {
    Interactive,    // Insert > Model: into the world, placed as a drop
    InPlace,        // Insert Model Raw: into the world where the file has it
    IntoSelection,  // Insert Into from File: into the one selected instance
};
// Asks for a model file and inserts it. Failures are shown.
void insertModelFile(CVantorDoc& document, ModelInsert how);
// Inserts the model file at `path`; false (shown) when it cannot be read
// or parsed.
bool insertModelPath(CVantorDoc& document, const std::string& path, ModelInsert how);

}  // namespace VNT
