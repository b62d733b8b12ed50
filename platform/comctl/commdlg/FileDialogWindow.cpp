// GetOpenFileName and GetSaveFileName: the file dialog as a modal dialog of
// the dialog manager over a FileDialogSession.
#include "platform/comctl/commdlg/FileDialogBox.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/commdlg/FileDialogSession.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace win {

namespace {

// What the dialog procedure works on, behind DWLP_USER.
struct FdwState {
    FileDialogSession session;
    bool saving = false;
    // Entry i belongs to the control kFileDialogPlaces + i: home, Desktop, Documents. An empty
    // entry disables its button.
    std::vector<std::string> places;  // folder of each place button
    bool filling = false;             // the dialog is refilling its controls
    // fdwComplete compares the new length with this one to tell typing from deleting.
    std::size_t typedLength = 0;      // the user's part of the name edit's text
    bool completing = false;          // the edit's text is being completed
    bool readOnly = false;            // the read-only box at the accepting press
    HIMAGELIST icons = nullptr;       // folder and file, the dialog's own
    bool columnsMade = false;         // the details view's columns
    // Set at WM_INITDIALOG, so that the cleanup in fdwRun can find a dialog that outlived the
    // call.
    HWND dialog = nullptr;
    std::string offered;  // the caller's name, in the edit at the start
};

// Null until WM_INITDIALOG has stored the pointer and again once fdwRun has detached it; fdwProc
// ignores messages in both cases.
FdwState* fdwStateOf(HWND dialog) { return reinterpret_cast<FdwState*>(GetWindowLongPtr(dialog, DWLP_USER)); }

std::string fdwText(HWND window) {
    int length = GetWindowTextLength(window);
    if (length <= 0)
        return {};
    // A name longer than any path the dialog answers is refused anyway;
    // reading one more character than that keeps the refusal.
    if (length > static_cast<int>(kMaxDialogPath) * 4 + 1)
        length = static_cast<int>(kMaxDialogPath) * 4 + 1;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int got = GetWindowText(window, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

// The folder chain of the current folder, deepest last, into the
// "Look in" combo.
void fdwFillFolders(HWND dialog, FdwState& st) {
    HWND combo = GetDlgItem(dialog, kFileDialogFolderCombo);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    std::vector<std::string> chain;
    // The loop adds the root last and at the front: "/a/b" gives "/", "/a", "/a/b". The position
    // in the combo therefore equals the depth, which the CBN_SELCHANGE branch of fdwProc relies
    // on.
    for (std::string at = st.session.folder();; at = ParentFolder(at)) {
        chain.insert(chain.begin(), at);
        if (at == "/")
            break;
    }
    for (const std::string& folder : chain)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    SendMessage(combo, CB_SETCURSEL, chain.size() - 1, 0);
}

// The list keeps no items of its own (LVS_OWNERDATA): it asks the listing
// for the rows it shows, so a large folder costs only its listing.
void fdwFillList(HWND dialog, FdwState& st) {
    // While this is set, fdwProc ignores the folder combo's selection changes and the list's
    // notifications other than LVN_GETDISPINFO, so the refill is not taken for user input.
    st.filling = true;
    HWND list = GetDlgItem(dialog, kFileDialogList);
    SendMessage(list, LVM_SETITEMCOUNT, 0, 0);
    SendMessage(list, LVM_SETITEMCOUNT, st.session.listing().entries.size(), 0);
    // Row text comes from the listing, so the rows must be redrawn even when the new folder has as
    // many entries as the old.
    InvalidateRect(list, nullptr, TRUE);
    fdwFillFolders(dialog, st);
    EnableWindow(GetDlgItem(dialog, kFileDialogUp), st.session.folder() != "/");
    st.filling = false;
}

// A row's label: a folder's name with a final slash.
std::string fdwLabel(const FdwState& st, int index) {
    const std::vector<FolderEntry>& entries = st.session.listing().entries;
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return {};
    const FolderEntry& entry = entries[static_cast<std::size_t>(index)];
    // The slash is also how fdwSelectionToName and fdwActivate tell a folder from a file; a file
    // name cannot contain one.
    return entry.isFolder ? entry.name + "/" : entry.name;
}

// The list's two small icons, drawn here: 0 a folder, 1 a file.
HIMAGELIST fdwMakeIcons() {
    constexpr int size = 16;
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = 2 * size;
    // A negative height makes the bitmap top-down, so row 0 is first in memory, as put expects.
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP strip = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!strip || !bits)
        return nullptr;
    auto* px = static_cast<std::uint32_t*>(bits);
    // Both pictures share one strip 32 pixels wide, so a row is 2 * size pixels. The page's corner
    // at x 3, y 1 is put at x 19 and lands at index 1 * 32 + 19 = 51.
    auto put = [px](int x, int y, std::uint32_t argb) { px[y * 2 * size + x] = argb; };
    const std::uint32_t edge = 0xFF806020, folder = 0xFFF0C850, page = 0xFFFFFFFF, line = 0xFF606060;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The folder: a tab over a body.
            const bool tab = y >= 2 && y < 4 && x >= 1 && x < 7;
            const bool body = y >= 4 && y < 14 && x >= 1 && x < 15;
            if (tab || body) {
                const bool border =
                    (tab && (y == 2 || x == 1 || x == 6)) || (body && (y == 4 || y == 13 || x == 1 || x == 14));
                put(x, y, border ? edge : folder);
            }
            // The page: a sheet with a folded corner and two lines of text.
            if (y >= 1 && y < 15 && x >= 3 && x < 13 && !(x >= 10 && y < 4 && x - 10 > y - 1)) {
                // The corner is cut along a diagonal: in row 1 columns 11 and 12 stay empty and
                // column 10 is border, in row 2 only column 12 stays empty and column 11 is
                // border.
                const bool border = y == 1 || y == 14 || x == 3 || x == 12 || (x >= 10 && y < 4 && x - 10 == y - 1);
                const bool text = (y == 6 || y == 9) && x >= 5 && x < 11;
                put(size + x, y, border || text ? line : page);
            }
        }
    // The strip is cut into two images of 16 pixels each, which gives the folder index 0 and the
    // file index 1, the values LVN_GETDISPINFO answers.
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 2, 0);
    if (list && ImageList_Add(list, strip, nullptr) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // ImageList_Add copies the pixels, so the strip can go whether or not it succeeded.
    DeleteObject(strip);
    return list;
}

// A row's size and modification time for the details view: "12 KB" for a
// file (nothing for a folder), "2026-12-13 19:05" in local time.
std::string fdwDetail(const FdwState& st, int index, int column) {
    const std::vector<FolderEntry>& entries = st.session.listing().entries;
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return {};
    const FolderEntry& entry = entries[static_cast<std::size_t>(index)];
    struct stat info {};
    // In the root the folder part is left out, giving "/name" and not "//name".
    const std::string path = (st.session.folder() == "/" ? "" : st.session.folder()) + "/" + entry.name;
    // The file is asked anew for each size or date requested; one that has gone since the folder
    // was listed shows empty cells.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    if (column == 1) {
        if (entry.isFolder)
            return {};
        // Rounds up: 1 byte gives (1 + 1023) / 1024 = 1 KB, 1025 bytes give 2 KB, and an empty
        // file 0 KB.
        const long long kb = (static_cast<long long>(info.st_size) + 1023) / 1024;
        return std::to_string(kb) + " KB";
    }
    std::tm local{};
    const std::time_t when = info.st_mtime;
    char text[32] = {};
    if (!localtime_r(&when, &local) || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local) == 0)
        return {};
    return text;
}

// The details view: the list as a report with name, size and date columns
// (made on the first switch), or back to the list of names.
void fdwShowDetails(HWND dialog, FdwState& st, bool details) {
    HWND list = GetDlgItem(dialog, kFileDialogList);
    // The columns stay in the list when the view changes back, so inserting them on each switch
    // would pile up copies.
    if (details && !st.columnsMade) {
        st.columnsMade = true;
        struct Column {
            const char* title;
            int width;
            int fmt;
        };
        const Column columns[] = {{"Name", 200, 0}, {"Size", 70, LVCFMT_RIGHT}, {"Date Modified", 110, 0}};
        for (int i = 0; i < 3; ++i) {
            LVCOLUMN c;
            c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
            c.fmt = columns[i].fmt;
            c.cx = columns[i].width;
            c.pszText = const_cast<char*>(columns[i].title);
            // This number comes back as iSubItem in LVN_GETDISPINFO: 0 asks fdwLabel, 1 and 2 ask
            // fdwDetail for size and date.
            c.iSubItem = i;
            SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&c));
        }
    }
    SendMessage(list, LVM_SETVIEW, details ? LV_VIEW_DETAILS : LV_VIEW_LIST, 0);
}

void fdwFillTypes(HWND dialog, FdwState& st) {
    HWND combo = GetDlgItem(dialog, kFileDialogTypeCombo);
    for (const FileFilter& f : st.session.filters())
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    if (!st.session.filters().empty())
        SendMessage(combo, CB_SETCURSEL, st.session.filterIndex() - 1, 0);
}

// Typing into the name edit completes a folder of the current folder whose
// name starts with the typed text (without regard to case); the completed
// part is selected, so the next key replaces it. Deleting completes nothing.
void fdwComplete(HWND dialog, FdwState& st) {
    // SetWindowText below sends EN_CHANGE, which leads back here; the flag stops that inner call
    // from taking the completed text for typing.
    if (st.completing)
        return;
    HWND edit = GetDlgItem(dialog, kFileDialogName);
    const std::string text = fdwText(edit);
    const std::size_t previous = st.typedLength;
    st.typedLength = text.size();
    // With a folder "Documents", typing "Do" after "D" goes from 1 to 2 and completes the name
    // with "cuments" selected. typedLength stays 2, so deleting the selection gives 2 <= 2 and the
    // name is not completed again. Text with quotes, slashes or wildcards is not the start of one
    // plain folder name, so it completes nothing.
    if (text.size() <= previous || text.find_first_of("\"/*?") != std::string::npos)
        return;
    // Only A to Z change, byte for byte, so the length stays the same and other bytes of a name
    // must match exactly.
    auto lower = [](std::string v) {
        for (char& c : v)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return v;
    };
    const std::string typed = lower(text);
    for (const FolderEntry& entry : st.session.listing().entries) {
        if (!entry.isFolder)
            break;  // folders come first
        // The name must be longer than the text, so one already typed in full is left alone. The
        // first match in listing order wins.
        if (entry.name.size() > text.size() && lower(entry.name.substr(0, text.size())) == typed) {
            st.completing = true;
            SetWindowText(edit, entry.name.c_str());  // the folder's own case
            SendMessage(edit, EM_SETSEL, text.size(), -1);
            st.completing = false;
            return;
        }
    }
}

// After a question or a refusal the name edit has the focus again, its text
// selected, so the user can correct it.
void fdwBackToName(HWND dialog) {
    // MessageBox runs its own message loop, in which the dialog may have been destroyed.
    if (!IsWindow(dialog))
        return;
    HWND edit = GetDlgItem(dialog, kFileDialogName);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
}

void fdwRefused(HWND dialog, FdwState& st, const std::string& typed) {
    // Accept leaves the error at 0 when an existence check refuses the name, so the other two
    // texts cover those cases.
    const char* text = st.session.error() == FNERR_INVALIDFILENAME
                           ? "The file name is not valid."
                           : (st.saving ? "The folder does not exist. Check the path and try again."
                                        : "The file was not found. Check the name and try again.");
    MessageBox(dialog, (typed.substr(0, kMaxDialogPath) + "\n" + text).c_str(), st.saving ? "Save As" : "Open",
               MB_OK | MB_ICONEXCLAMATION);
    fdwBackToName(dialog);
}

// OK, Enter in the name edit, or an activated file: what the name means.
void fdwAccept(HWND dialog, FdwState& st, const std::string& typed) {
    using Outcome = FileDialogSession::Outcome;
    Outcome outcome = st.session.Accept(typed);
    if (outcome == Outcome::AskOverwrite) {
        const std::string question = st.session.pending().front() + " already exists.\nDo you want to replace it?";
        int answer = MessageBox(dialog, question.c_str(), "Confirm Save As", MB_YESNO | MB_ICONEXCLAMATION);
        // Closing the box without Yes counts as No; ConfirmOverwrite then drops the pending name.
        outcome = st.session.ConfirmOverwrite(answer == IDYES);
        if (outcome != Outcome::Accepted) {
            fdwBackToName(dialog);
            return;  // No keeps the dialog open, the file untouched
        }
    }
    switch (outcome) {
    case Outcome::EnteredFolder:
        // Clearing the edit sends EN_CHANGE, which fdwComplete ignores while the flag is set;
        // typedLength is therefore reset by hand.
        st.completing = true;
        SetDlgItemText(dialog, kFileDialogName, "");
        st.completing = false;
        st.typedLength = 0;
        fdwFillList(dialog, st);
        break;
    case Outcome::Accepted:
        // The box must be read while the dialog still exists; fdwRun writes the flag after the
        // dialog has gone.
        st.readOnly = IsDlgButtonChecked(dialog, kFileDialogReadOnly) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        break;
    case Outcome::Refused: fdwRefused(dialog, st, typed); break;
    case Outcome::AskOverwrite: break;
    }
}

void fdwEnter(HWND dialog, FdwState& st, const std::string& folder) {
    if (st.session.EnterFolder(folder))
        fdwFillList(dialog, st);
}

// The selected files of the list as the name edit shows them: one name, or
// several in quotes.
void fdwSelectionToName(HWND dialog, FdwState& st) {
    HWND list = GetDlgItem(dialog, kFileDialogList);
    std::vector<std::string> files;
    // Starting at -1 makes the first search include row 0; the search answers -1 after the last
    // selected row.
    for (int i = -1; (i = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
        std::string name = fdwLabel(st, i);
        if (!name.empty() && name.back() != '/')
            files.push_back(name);
    }
    if (files.empty())
        return;
    std::string text;
    if (files.size() == 1) {
        text = files[0];
    } else {
        // Two files become "a.txt" "b.txt" with the quotes, the form in which Accept takes several
        // names.
        for (const std::string& f : files)
            text += (text.empty() ? "\"" : " \"") + f + "\"";
    }
    SetDlgItemText(dialog, kFileDialogName, text.c_str());
}

void fdwActivate(HWND dialog, FdwState& st, int index) {
    if (index < 0)
        return;
    std::string name = fdwLabel(st, index);
    if (name.empty())
        return;
    if (name.back() == '/') {
        name.pop_back();
        fdwEnter(dialog, st, name);
        SetDlgItemText(dialog, kFileDialogName, "");
        return;
    }
    // An activated file passes the same checks as a typed name, including the overwrite question.
    fdwAccept(dialog, st, name);
}

// WM_INITDIALOG brings the state in lParam and is handled before the lookup; the other messages
// need the pointer it stored. User actions go to the session, and the list and edit are refilled
// from its answer.
INT_PTR fdwProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before the controls are filled, because filling them can send notifications back
        // to this procedure, and those need the state.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        FdwState& st = *reinterpret_cast<FdwState*>(lParam);
        st.dialog = dialog;
        fdwFillTypes(dialog, st);
        fdwFillList(dialog, st);
        for (std::size_t i = 0; i < 3; ++i)
            EnableWindow(GetDlgItem(dialog, kFileDialogPlaces + static_cast<int>(i)), !st.places[i].empty());
        CheckDlgButton(dialog, kFileDialogReadOnly, st.readOnly ? BST_CHECKED : BST_UNCHECKED);
        st.icons = fdwMakeIcons();
        SendDlgItemMessage(dialog, kFileDialogList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(st.icons));
        if (!st.offered.empty()) {
            // The caller's name starts in the edit, selected, so typing
            // replaces it.
            st.completing = true;
            SetDlgItemText(dialog, kFileDialogName, st.offered.c_str());
            st.completing = false;
            st.typedLength = st.offered.size();
            SendDlgItemMessage(dialog, kFileDialogName, EM_SETSEL, 0, -1);
        }
        SetFocus(GetDlgItem(dialog, kFileDialogName));
        // FALSE tells the dialog manager that the focus is already set.
        return FALSE;
    }
    FdwState* st = fdwStateOf(dialog);
    if (!st)
        return FALSE;
    if (message == WM_DESTROY) {
        // The list never destroys the image lists it is given.
        SendDlgItemMessage(dialog, kFileDialogList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
        if (st->icons)
            ImageList_Destroy(st->icons);
        // Cleared so that Detach in fdwRun does not destroy the same list again.
        st->icons = nullptr;
        return FALSE;
    }
    if (message == WM_COMMAND) {
        WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDOK) {
            std::string typed = fdwText(GetDlgItem(dialog, kFileDialogName));
            if (typed.empty()) {
                HWND list = GetDlgItem(dialog, kFileDialogList);
                // Asks for the first selected row, not the focused one. With none, the answer is
                // -1 and fdwActivate does nothing.
                int focused = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
                fdwActivate(dialog, *st, focused);
                return TRUE;
            }
            fdwAccept(dialog, *st, typed);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (id == kFileDialogName && code == EN_CHANGE) {
            fdwComplete(dialog, *st);
            return TRUE;
        }
        if (id == kFileDialogDetails && code == BN_CLICKED) {
            // BS_AUTOCHECKBOX has already switched the button when BN_CLICKED arrives, so this
            // reads the new state.
            fdwShowDetails(dialog, *st, IsDlgButtonChecked(dialog, kFileDialogDetails) == BST_CHECKED);
            return TRUE;
        }
        if (id == kFileDialogUp && code == BN_CLICKED) {
            if (st->session.Up())
                fdwFillList(dialog, *st);
            return TRUE;
        }
        if (id >= kFileDialogPlaces && id < kFileDialogPlaces + 3 && code == BN_CLICKED) {
            fdwEnter(dialog, *st, st->places[id - kFileDialogPlaces]);
            return TRUE;
        }
        if (id == kFileDialogTypeCombo && code == CBN_SELCHANGE) {
            // Without a selection CB_GETCURSEL gives -1, so SelectFilter gets 0 and keeps the
            // current filter.
            int sel = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
            st->session.SelectFilter(static_cast<DWORD>(sel + 1));
            fdwFillList(dialog, *st);
            return TRUE;
        }
        if (id == kFileDialogFolderCombo && code == CBN_SELCHANGE && !st->filling) {
            HWND combo = GetDlgItem(dialog, id);
            int sel = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
            std::string folder = st->session.folder();
            // The last item is the current folder, so going up depth - sel times reaches the
            // picked one. In "/a/b/c" depth is 3; picking item 1 goes up twice, to "/a".
            int depth = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)) - 1;
            for (int i = depth; i > sel && folder != "/"; --i)
                folder = ParentFolder(folder);
            fdwEnter(dialog, *st, folder);
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // Rows may be drawn during a refill, so requests for their content still get an answer
        // then.
        if (!hdr || hdr->idFrom != kFileDialogList || (st->filling && hdr->code != LVN_GETDISPINFO))
            return FALSE;
        if (hdr->code == LVN_GETDISPINFO) {
            LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(lParam)->item;
            if (item.mask & LVIF_IMAGE) {
                const std::vector<FolderEntry>& entries = st->session.listing().entries;
                const bool folder = item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < entries.size() &&
                                    entries[static_cast<std::size_t>(item.iItem)].isFolder;
                item.iImage = folder ? 0 : 1;
            }
            if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                const std::string label =
                    item.iSubItem == 0 ? fdwLabel(*st, item.iItem) : fdwDetail(*st, item.iItem, item.iSubItem);
                // One byte is kept for the NUL: with cchTextMax 10, a longer label is cut to 9
                // bytes.
                const std::size_t n = std::min(label.size(), static_cast<std::size_t>(item.cchTextMax - 1));
                std::memcpy(item.pszText, label.data(), n);
                item.pszText[n] = '\0';
            }
            return TRUE;
        }
        if (hdr->code == LVN_ITEMACTIVATE) {
            fdwActivate(dialog, *st, reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
            return TRUE;
        }
        if (hdr->code == LVN_ITEMCHANGED) {
            const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
                fdwSelectionToName(dialog, *st);
            return TRUE;
        }
    }
    return FALSE;
}

// An empty relative part gives the home folder itself. Without an absolute HOME, or when the
// folder does not exist, the answer is empty and fdwProc disables the button.
std::string fdwPlace(const char* relative) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    std::string path = ResolveDialogPath("/", std::string(home) + "/" + relative);
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? path : std::string();
}

std::string fdwWorkingFolder() {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

// Runs one dialog from checks to answer: refuse bad records, let Begin read the rest, build the
// template, run the modal loop, then have Finish write the result. Each FALSE leaves an extended
// error except a cancelled dialog, which leaves 0.
BOOL fdwRun(OPENFILENAMEA* ofn, bool saving) {
    SetCommDlgExtendedError(0);
    if (!ofn) {
        SetCommDlgExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // The caller's hooks and dialog templates are not offered: refused
    // before anything shows, so no caller believes its hook ran.
    if (ofn->Flags & OFN_ENABLEHOOK) {
        SetCommDlgExtendedError(CDERR_NOHOOK);
        return FALSE;
    }
    if (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
        SetCommDlgExtendedError(CDERR_NOTEMPLATE);
        return FALSE;
    }
    FdwState st;
    // The state lives only as long as this call, which a failing script
    // may leave by an exception: a dialog left behind then forgets it.
    struct Detach {
        // detach is declared after st, so its destructor runs first, while the state is still
        // there.
        FdwState& st;
        ~Detach() {
            // The pointer comparison matters because a window handle can be reused: another
            // dialog's state must not be cleared.
            if (IsWindow(st.dialog) && fdwStateOf(st.dialog) == &st) {
                SetWindowLongPtr(st.dialog, DWLP_USER, 0);
                SendDlgItemMessage(st.dialog, kFileDialogList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
            }
            if (st.icons)
                ImageList_Destroy(st.icons);
        }
    } detach{st};
    st.saving = saving;
    st.readOnly = (ofn->Flags & OFN_READONLY) != 0;
    if (!st.session.Begin(*ofn, saving, fdwWorkingFolder())) {
        SetCommDlgExtendedError(st.session.error());
        return FALSE;
    }
    st.places = {fdwPlace(""), fdwPlace("Desktop"), fdwPlace("Documents")};
    std::size_t givenLength = 0;
    while (givenLength < ofn->nMaxFile && ofn->lpstrFile[givenLength] != '\0')
        ++givenLength;
    // A buffer without a NUL is not offered as a name. Begin may already have taken the folder of
    // a full path as the start folder, so only the name part goes into the edit.
    if (givenLength < ofn->nMaxFile)
        st.offered = FileNameOf(std::string(ofn->lpstrFile, givenLength));

    // The same rule as in Accept, so the list allows several selections exactly when Accept takes
    // several names.
    const bool multi = (ofn->Flags & OFN_ALLOWMULTISELECT) && !saving;
    const char* title = ofn->lpstrTitle ? ofn->lpstrTitle : (saving ? "Save As" : "Open");
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 330, 200, title);
    // The order of the controls is the tab order, and a label's mnemonic moves the focus to the
    // control after it, so each label stands directly before its field. Labels share one id, as
    // fdwProc never looks them up.
    t.control("STATIC", "Look &in:", 0xFFFF, WS_VISIBLE | SS_LEFT, 62, 8, 40, 8)
        .control("COMBOBOX", "", kFileDialogFolderCombo, WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 104,
                 6, 170, 120)
        .control("BUTTON", "&Up", kFileDialogUp, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 280, 5, 42, 14)
        .control("BUTTON", "&Home", kFileDialogPlaces, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 6, 24, 50, 30)
        .control("BUTTON", "&Desktop", kFileDialogPlaces + 1, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 6, 58, 50, 30)
        .control("BUTTON", "Do&cuments", kFileDialogPlaces + 2, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 6, 92, 50, 30)
        .control("BUTTON", "Detai&ls", kFileDialogDetails, WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP, 6,
                 126, 50, 14)
        .control(WC_LISTVIEW, "", kFileDialogList,
                 WS_VISIBLE | LVS_LIST | LVS_OWNERDATA | LVS_SHOWSELALWAYS | (multi ? 0 : LVS_SINGLESEL) | WS_BORDER |
                     WS_TABSTOP,
                 62, 24, 260, 110)
        .control("STATIC", "File &name:", 0xFFFF, WS_VISIBLE | SS_LEFT, 62, 144, 56, 8)
        .control("EDIT", "", kFileDialogName, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 142, 150, 12)
        .control("BUTTON", saving ? "&Save" : "&Open", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 276, 141, 46,
                 14)
        .control("STATIC", "Files of &type:", 0xFFFF, WS_VISIBLE | SS_LEFT, 62, 164, 56, 8)
        .control("COMBOBOX", "", kFileDialogTypeCombo, WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 120,
                 162, 150, 80)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 276, 161, 46, 14);
    if (!(ofn->Flags & OFN_HIDEREADONLY))
        t.control("BUTTON", "Open as &read-only", kFileDialogReadOnly, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 120,
                  180, 150, 10);
    // Returns only after the dialog has ended; &st reaches fdwProc as the lParam of WM_INITDIALOG,
    // so st must outlive the call.
    INT_PTR answer =
        dialogBoxFromBytes(nullptr, t.bytes().data(), t.size(), ofn->hwndOwner, fdwProc, reinterpret_cast<LPARAM>(&st));
    if (answer == -1) {
        SetCommDlgExtendedError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    if (answer != IDOK)
        return FALSE;  // cancelled: the caller's record is unchanged
    DWORD error = st.session.Finish(*ofn);
    SetCommDlgExtendedError(error);
    // Both the box and this write depend on OFN_HIDEREADONLY, so a caller that hides the box keeps
    // its own OFN_READONLY.
    if (error == 0 && !(ofn->Flags & OFN_HIDEREADONLY))
        ofn->Flags = st.readOnly ? (ofn->Flags | OFN_READONLY) : (ofn->Flags & ~OFN_READONLY);
    return error == 0 ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAMEA* ofn) { return fdwRun(ofn, false); }

// Saving takes one name only, may ask before overwriting and never tests OFN_FILEMUSTEXIST on the
// file itself.
BOOL GetSaveFileName(OPENFILENAMEA* ofn) { return fdwRun(ofn, true); }

}  // namespace win
