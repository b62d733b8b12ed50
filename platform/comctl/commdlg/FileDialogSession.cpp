// The file dialog's folder, listing, filter and typed-name rules.
#include "platform/comctl/commdlg/FileDialogSession.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace win {

namespace {

// Holds the state behind an open file dialog and decides what a typed or picked name means. Begin
// checks the caller's record and lists the start folder; SelectFilter, EnterFolder and Up then
// replace the listing as the user moves about. Accept turns the text into a folder change, a
// refusal, a question or a set of names in chosen_, and a name waiting in pending_ gets there
// through ConfirmOverwrite. Finish writes chosen_ back to the caller, so it needs an accepted
// outcome first.
bool fdsIsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool fdsExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

bool FileDialogSession::Begin(const OPENFILENAMEA& ofn, bool saving, const std::string& startFolder) {
    error_ = 0;
    if (ofn.lStructSize != OPENFILENAME_SIZE_VERSION_400 && ofn.lStructSize != OPENFILENAME_SIZE) {
        error_ = CDERR_STRUCTSIZE;
        return false;
    }
    if (!ofn.lpstrFile || ofn.nMaxFile == 0) {
        error_ = CDERR_INITIALIZATION;
        return false;
    }
    if (!ParseFileFilter(ofn.lpstrFilter, filters_)) {
        error_ = CDERR_INITIALIZATION;
        return false;
    }
    flags_ = ofn.Flags;
    saving_ = saving;
    defExt_ = ofn.lpstrDefExt ? std::string(ofn.lpstrDefExt) : std::string();
    // A default extension with a slash would change the folder when Accept appends it, so it is
    // dropped, as is one over 16 characters.
    if (defExt_.size() > 16 || defExt_.find('/') != std::string::npos)
        defExt_.clear();
    // nFilterIndex counts from 1; 0 or a value past the last filter selects the first.
    filterIndex_ = (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters_.size()) ? ofn.nFilterIndex : 1;

    std::string start;
    if (ofn.lpstrInitialDir && ofn.lpstrInitialDir[0] == '/' && std::strlen(ofn.lpstrInitialDir) <= kMaxDialogPath)
        start = ofn.lpstrInitialDir;
    std::size_t fileLength = 0;
    while (fileLength < ofn.nMaxFile && ofn.lpstrFile[fileLength] != '\0')
        ++fileLength;
    std::string given(ofn.lpstrFile, fileLength);
    if (start.empty() && !given.empty() && given[0] == '/' && fdsIsFolder(ParentFolder(given)))
        start = ParentFolder(given);
    if (start.empty())
        start = startFolder;
    folder_ = ResolveDialogPath("/", start);
    relist();
    // An unreadable start folder falls back to startFolder; the comparison avoids listing the same
    // folder twice.
    if (!listing_.readable && folder_ != ResolveDialogPath("/", startFolder)) {
        folder_ = ResolveDialogPath("/", startFolder);
        relist();
    }
    return true;
}

std::string FileDialogSession::currentPatterns() const {
    if (filters_.empty())
        return {};
    return filters_[filterIndex_ - 1].patterns;
}

void FileDialogSession::relist() { listing_ = ListFolder(folder_, currentPatterns()); }

void FileDialogSession::SelectFilter(DWORD index) {
    if (index >= 1 && index <= filters_.size()) {
        filterIndex_ = index;
        relist();
    }
}

bool FileDialogSession::EnterFolder(const std::string& path) {
    std::string target = ResolveDialogPath(folder_, path);
    // The new listing is read into a local first, so a folder that cannot be read leaves folder_
    // and listing_ as they were.
    FolderListing listing = ListFolder(target, currentPatterns());
    if (!listing.readable)
        return false;
    folder_ = target;
    listing_ = std::move(listing);
    return true;
}

bool FileDialogSession::Up() {
    if (folder_ == "/")
        return false;
    return EnterFolder(ParentFolder(folder_));
}

FileDialogSession::Outcome FileDialogSession::Accept(const std::string& typed) {
    error_ = 0;
    pending_.clear();
    std::vector<std::string> names;
    if (!SplitTypedNames(typed, (flags_ & OFN_ALLOWMULTISELECT) != 0 && !saving_, names)) {
        error_ = FNERR_INVALIDFILENAME;
        return Outcome::Refused;
    }
    if (names.size() == 1) {
        std::string path = ResolveDialogPath(folder_, names[0]);
        if (path.size() > kMaxDialogPath) {
            error_ = FNERR_INVALIDFILENAME;
            return Outcome::Refused;
        }
        if (fdsIsFolder(path)) {
            if (EnterFolder(path))
                return Outcome::EnteredFolder;
            error_ = FNERR_INVALIDFILENAME;
            return Outcome::Refused;
        }
    }
    std::string chosenFolder;
    std::vector<std::string> chosen;
    for (std::string& name : names) {
        // One chosenFolder_ serves the whole answer, so a name among several may not bring its own
        // folder.
        if (names.size() > 1 && name.find('/') != std::string::npos) {
            error_ = FNERR_INVALIDFILENAME;
            return Outcome::Refused;
        }
        std::string path = ResolveDialogPath(folder_, name);
        // With lpstrDefExt "txt", "report" becomes "report.txt", unless something called plain
        // "report" already exists.
        if (!defExt_.empty() && FileExtensionOf(path).empty() && !fdsExists(path))
            path += "." + defExt_;
        if (path.size() > kMaxDialogPath || path == "/") {
            error_ = FNERR_INVALIDFILENAME;
            return Outcome::Refused;
        }
        chosenFolder = ParentFolder(path);
        chosen.push_back(FileNameOf(path));
        if (flags_ & OFN_NOVALIDATE)
            continue;
        // These refusals leave error_ at 0, which lets the window tell a missing file or folder
        // from an invalid name.
        if ((flags_ & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !fdsIsFolder(chosenFolder))
            return Outcome::Refused;
        if (!saving_ && (flags_ & OFN_FILEMUSTEXIST) && !fdsExists(path))
            return Outcome::Refused;
        // The single-name folder test ran before the extension was added, so "notes" turned into
        // "notes.txt" may only now prove to be a folder.
        if (fdsIsFolder(path))
            return Outcome::Refused;
    }
    chosenFolder_ = chosenFolder;
    if (saving_ && (flags_ & OFN_OVERWRITEPROMPT) && !(flags_ & OFN_NOVALIDATE) &&
        fdsExists(ResolveDialogPath(chosenFolder_, chosen[0]))) {
        pending_ = std::move(chosen);
        return Outcome::AskOverwrite;
    }
    chosen_ = std::move(chosen);
    return Outcome::Accepted;
}

FileDialogSession::Outcome FileDialogSession::ConfirmOverwrite(bool yes) {
    if (pending_.empty())
        return Outcome::Refused;
    if (!yes) {
        pending_.clear();
        return Outcome::Refused;
    }
    chosen_ = std::move(pending_);
    // Emptied after the move so that a second answer without a new question is Refused.
    pending_.clear();
    return Outcome::Accepted;
}

DWORD FileDialogSession::Finish(OPENFILENAMEA& ofn) const {
    if (chosen_.empty())
        return CDERR_DIALOGFAILURE;
    DWORD result = WriteFileResult(ofn, chosenFolder_, chosen_);
    if (result == 0) {
        ofn.nFilterIndex = filters_.empty() ? 0 : filterIndex_;
        // Only the first name decides OFN_EXTENSIONDIFFERENT: with default "txt", "a.doc" sets it;
        // without a default it is cleared.
        std::string ext = FileExtensionOf(chosen_[0]);
        if (!defExt_.empty() && ext != defExt_)
            ofn.Flags |= OFN_EXTENSIONDIFFERENT;
        else
            ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    }
    return result;
}

}  // namespace win
