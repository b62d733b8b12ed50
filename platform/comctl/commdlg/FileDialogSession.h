// What the file dialog knows while it is open, apart from its windows: the
// current folder and its listing, the chosen filter, and what the name
// typed into its edit (or picked in its list) does when OK is pressed.
//
// Accept() follows the dialog's rules in this order:
//   - an unclosed quote, an empty name, a name with a NUL or a path longer
//     than kMaxDialogPath: Refused with FNERR_INVALIDFILENAME, and the
//     dialog stays open;
//   - one typed name that is an existing folder: the dialog enters it
//     (EnteredFolder);
//   - a name without an extension gets lpstrDefExt (saving and opening);
//   - OFN_PATHMUSTEXIST: a folder that does not exist is Refused;
//   - OFN_FILEMUSTEXIST (open): a file that does not exist is Refused;
//   - OFN_OVERWRITEPROMPT (save): an existing file gives AskOverwrite; the
//     dialog asks, and only ConfirmOverwrite(true) accepts the name. Nothing
//     is touched before that: the dialog never creates, opens for writing
//     or truncates a file; that is the caller's job after the answer;
//   - else Accepted, with the answer written by Finish().
// OFN_NOVALIDATE skips the existence checks (not the length ones).
#pragma once

#include "platform/comctl/commdlg/FileDialog.h"

#include <string>
#include <vector>

namespace win {

class FileDialogSession {
public:
    enum class Outcome { EnteredFolder, Accepted, AskOverwrite, Refused };

    // Reads the caller's record: its filters, index, start folder (else the
    // folder of a full path already in lpstrFile, else startFolder) and
    // flags. False with the extended error for a bad record or filter.
    bool Begin(const OPENFILENAMEA& ofn, bool saving, const std::string& startFolder);

    const std::string& folder() const { return folder_; }
    const FolderListing& listing() const { return listing_; }
    const std::vector<FileFilter>& filters() const { return filters_; }
    DWORD filterIndex() const { return filterIndex_; }  // 1-based
    const std::vector<std::string>& chosen() const { return chosen_; }
    // The names AskOverwrite asks about.
    const std::vector<std::string>& pending() const { return pending_; }
    DWORD error() const { return error_; }

    // Re-lists with filter index (1-based; out of range keeps the current).
    void SelectFilter(DWORD index);
    // Enters a folder; false (the folder unchanged) when it cannot be read.
    bool EnterFolder(const std::string& path);
    bool Up();

    Outcome Accept(const std::string& typed);
    // The answer to AskOverwrite: true accepts the pending name.
    Outcome ConfirmOverwrite(bool yes);

    // Writes the accepted names into the caller's record: the chosen
    // filter's index and the paths; answers the extended error (0 on
    // success).
    DWORD Finish(OPENFILENAMEA& ofn) const;

private:
    void relist();
    std::string currentPatterns() const;

    DWORD flags_ = 0;
    bool saving_ = false;
    std::string defExt_;
    std::string folder_;
    FolderListing listing_;
    std::vector<FileFilter> filters_;
    DWORD filterIndex_ = 1;
    std::string chosenFolder_;
    std::vector<std::string> chosen_;
    std::vector<std::string> pending_;
    DWORD error_ = 0;
};

}  // namespace win
