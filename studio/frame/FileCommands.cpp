/*
 * Asks the user for place and model files and carries out the model commands of a document. Each
 * question is a FileChoice passed to chooseStudioFile, which hands it to the replacement chooser
 * if one is set and otherwise to the framework's dialog; an empty answer means cancelled and ends
 * the command quietly. The chosen path then goes to the document's CWorkspace, which does the
 * reading or writing. Failures come back as a status or an exception and are both logged and shown
 * in a message box.
 */
#include "studio/frame/FileCommands.h"

#include "studio/frame/CVantorDoc.h"
#include "core/StandardOut.h"
#include "editing/Selection.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"
#include "documentgame/CWorkspace.h"
#include "world/model/DataModel.h"
#include "world/model/RootInstance.h"

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace VNT {

const char* const kPlaceFileFilter = "Places (*.vntl)|*.vntl|All Files (*.*)|*.*||";
const char* const kModelFileFilter = "Models (*.vntm)|*.vntm|All Files (*.*)|*.*||";

namespace {

// Holds the one replacement chooser of the process. It starts empty, and an empty function tests
// false, which is how chooseStudioFile knows to show the real dialog.
FileChooser& fileCommandChooser() {
    static FileChooser chooser;
    return chooser;
}

std::string fileCommandLowerCase(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 have where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool fileCommandEndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string fileCommandDialogChoice(const FileChoice& choice) {
    const bool model = choice.kind == StudioFileKind::Model;
    // A start ending in '/' is a folder; otherwise its name is offered in
    // its folder.
    const bool folderOnly = choice.start.empty() || choice.start.back() == '/';
    // The extension passed here is the one the dialog appends to a name typed without any. The
    // overwrite prompt matters for saving, while the demand that the file exist is added for
    // opening alone.
    win::CFileDialog dialog(
        choice.open ? win::TRUE : win::FALSE, model ? "vntm" : "vntl", folderOnly ? nullptr : choice.start.c_str(),
        win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT | (choice.open ? win::OFN_FILEMUSTEXIST : 0),
        model ? kModelFileFilter : kPlaceFileFilter);
    // The dialog borrows this pointer, so choice.start must stay alive and unchanged until DoModal
    // returns.
    if (folderOnly && !choice.start.empty())
        dialog.m_ofn.lpstrInitialDir = choice.start.c_str();
    if (dialog.DoModal() != win::IDOK)
        return std::string();
    return std::string(dialog.GetPathName());
}

// Shows a failure of a file command and logs it.
void fileCommandFailure(const std::string& text) {
    StandardOut::singleton()->print(MessageType::Error, "%s", text.c_str());
    win::AfxMessageBox(text.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
}

}  // namespace

namespace {

// A model file to open or save, the dialog starting in the place's folder.
std::string askForModel(const CVantorDoc& document, bool open) {
    FileChoice choice;
    choice.open = open;
    choice.kind = StudioFileKind::Model;
    // A document without a path gives an empty start here, which leaves the starting folder to the
    // dialog.
    choice.start = folderOfPath(std::string(document.GetPathName()), std::string());
    return chooseStudioFile(choice);
}

}  // namespace

StudioFileKind studioFileKind(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = fileCommandLowerCase(slash == std::string::npos ? path : path.substr(slash + 1));
    // The size test asks for at least one character before the five of the extension: "a.VNTL" is
    // a place, ".vntl" alone is Other.
    if (fileCommandEndsWith(name, ".vntl") && name.size() > 5)
        return StudioFileKind::Place;
    if (fileCommandEndsWith(name, ".vntm") && name.size() > 5)
        return StudioFileKind::Model;
    return StudioFileKind::Other;
}

std::string chooseStudioFile(const FileChoice& choice) {
    if (fileCommandChooser())
        return fileCommandChooser()(choice);
    return fileCommandDialogChoice(choice);
}

void setStudioFileChooser(FileChooser chooser) { fileCommandChooser() = std::move(chooser); }

std::string saveAsStart(const std::string& pathName, const std::string& title, const std::string& folder) {
    if (!pathName.empty())
        return pathName;
    std::string name = title.empty() ? std::string("Place") : title;
    // A title is a name, never a path.
    for (char& c : name)
        if (c == '/')
            c = '_';
    // Any other ending is kept and extended. With folder "C:/p", the title "Red/Blue" gives
    // "C:/p/Red_Blue.vntl", and "House.vntm" gives "C:/p/House.vntm.vntl".
    if (studioFileKind(name) != StudioFileKind::Place)
        name += ".vntl";
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string folderOfPath(const std::string& path, const std::string& fallback) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        return path.substr(0, slash + 1);
    if (fallback.empty() || fallback.back() == '/')
        return fallback;
    return fallback + "/";
}

bool documentHasSelection(const CVantorDoc& document) {
    const std::shared_ptr<DataModel> dataModel = document.GetDataModel();
    if (!dataModel)
        return false;
    // Held until the function returns, so the items are counted under the lock. It is declared
    // after the shared pointer and is therefore released before that reference.
    DataModel::Lock lock(dataModel);
    auto* selection = dynamic_cast<Selection*>(ISelection::find(dataModel.get()));
    const auto items = selection ? selection->getItems() : nullptr;
    return items && !items->empty();
}

void saveSelectionAsModel(CVantorDoc& document) {
    CWorkspace* workspace = document.getWorkspaceObject();
    // Without a workspace the path stays empty, so the test below also protects the use of
    // workspace after it.
    const std::string path = workspace ? askForModel(document, false) : std::string();
    if (path.empty())
        return;
    if (workspace->SaveSelectionToFile(path) != CWorkspace::S_OK)
        fileCommandFailure(workspace->lastError());
}

void insertModelFile(CVantorDoc& document, ModelInsert how) {
    const std::string path = document.getWorkspaceObject() ? askForModel(document, true) : std::string();
    if (!path.empty())
        insertModelPath(document, path, how);
}

bool insertModelPath(CVantorDoc& document, const std::string& path, ModelInsert how) {
    CWorkspace* workspace = document.getWorkspaceObject();
    // This case returns false without a message, unlike the failures further down.
    if (!workspace)
        return false;
    // A file that cannot be opened is thrown like an error from the workspace, so one handler
    // shows both and turns them into false.
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("Unable to load " + path);
        switch (how) {
        case ModelInsert::Interactive: workspace->insertPlaced(in, RootInstance::INSERT_INTERACTIVE); break;
        case ModelInsert::InPlace: workspace->insertPlaced(in, RootInstance::INSERT_IN_PLACE); break;
        case ModelInsert::IntoSelection: workspace->insertFromStream(in, true); break;
        }
    } catch (const std::exception& e) {
        fileCommandFailure(std::string("Unable to insert ") + path + ": " + e.what());
        return false;
    }
    return true;
}

}  // namespace VNT
