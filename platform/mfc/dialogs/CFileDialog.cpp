// CFileDialog over the file dialog of the controls library.
#include "platform/mfc/dialogs/CFileDialog.h"

#include "platform/comctl/commdlg/FileDialogBox.h"
#include "platform/mfc/dialogs/DialogPlacement.h"

#include <cstdint>
#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

constexpr std::size_t kCfdMultiBuffer = 64 * 1024;

}  // namespace

// m_ofn keeps raw pointers into this object's filter_, file_, title_ and defExt_, so each string
// is filled before its pointer is taken. Changing one of those strings or resizing file_ later
// would leave m_ofn pointing at freed memory.
CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         CWnd* parent)
    : open_(openFileDialog) {
    m_pParentWnd = parent;
    // Filled with NULs, so the buffer reads as an empty name when no file name is given.
    file_.assign((flags & OFN_ALLOWMULTISELECT) ? kCfdMultiBuffer : kMaxDialogPath + 1, '\0');
    if (fileName && std::strlen(fileName) <= kMaxDialogPath)
        std::strcpy(file_.data(), fileName);
    // A constructor has no result to answer with, so a bad filter is only remembered here and
    // DoModal refuses it.
    if (filter && !FrameworkFilterToNulForm(filter, filter_))
        filterBad_ = true;
    if (defExt)
        defExt_ = defExt;
    m_ofn.lStructSize = OPENFILENAME_SIZE;
    m_ofn.lpstrFilter = filter && !filterBad_ ? filter_.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = static_cast<DWORD>(file_.size());
    m_ofn.lpstrFileTitle = title_;
    m_ofn.nMaxFileTitle = sizeof(title_);
    m_ofn.lpstrDefExt = defExt ? defExt_.c_str() : nullptr;
    // Explorer style makes a multiple selection come back separated by NULs, the form chosenPaths
    // splits.
    m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal() {
    if (filterBad_) {
        SetCommDlgExtendedError(CDERR_INITIALIZATION);
        return IDCANCEL;
    }
    // The owner found here stays in m_ofn, so a later DoModal uses it again.
    if (!m_ofn.hwndOwner)
        m_ofn.hwndOwner = ownerWindow();
    AfxDialogPlacement placement;
    const BOOL chosen = open_ ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

// Splits the name buffer into full paths. With multiple selection, "/home/a", NUL, "x.txt", NUL,
// "y.txt", NUL, NUL gives "/home/a/x.txt" and "/home/a/y.txt".
std::vector<std::string> CFileDialog::chosenPaths() const {
    std::vector<std::string> paths;
    // Read through m_ofn and not file_, because a caller may have put its own buffer there.
    const char* buffer = m_ofn.lpstrFile;
    const std::size_t size = m_ofn.nMaxFile;
    if (!buffer || size == 0)
        return paths;
    std::size_t first = 0;
    while (first < size && buffer[first] != '\0')
        ++first;
    // An empty buffer, or one without a NUL inside its size, gives no paths.
    if (first == 0 || first >= size)
        return paths;
    std::string head(buffer, first);
    // One path, or the folder of several names (a NUL then a name).
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || first + 1 >= size || buffer[first + 1] == '\0') {
        paths.push_back(head);
        return paths;
    }
    std::size_t at = first + 1;
    while (at < size && buffer[at] != '\0') {
        std::size_t end = at;
        while (end < size && buffer[end] != '\0')
            ++end;
        if (end >= size)
            break;  // no NUL inside the buffer: not a name
        // The root folder already is the separator: dropping it gives "/x.txt" and not "//x.txt".
        paths.push_back((head == "/" ? std::string() : head) + "/" + std::string(buffer + at, end - at));
        at = end + 1;
    }
    return paths;
}

// The buffer is parsed on each call, so before DoModal this answers the name given to the
// constructor.
CString CFileDialog::GetPathName() const {
    std::vector<std::string> paths = chosenPaths();
    return paths.empty() ? CString() : CString(paths.front().c_str());
}

CString CFileDialog::GetFileName() const { return CString(FileNameOf(GetPathName().GetString()).c_str()); }

CString CFileDialog::GetFileExt() const { return CString(FileExtensionOf(GetPathName().GetString()).c_str()); }

CString CFileDialog::GetFileTitle() const {
    char title[kMaxDialogPath + 1] = {};
    const CString path = GetPathName();
    // The free function, named in full because this member hides it, answers nonzero on failure;
    // the title is then empty.
    if (::win::GetFileTitle(path.GetString(), title, sizeof(title)) != 0)
        return CString();
    return CString(title);
}

// A POSITION here is a one-based index cast to a pointer, which leaves null free to mean the end.
POSITION CFileDialog::GetStartPosition() const {
    return chosenPaths().empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

// With two paths, position 1 answers the first and moves to 2; position 2 answers the second and
// sets null. A position beyond the current list answers an empty string and null.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const std::vector<std::string> paths = chosenPaths();
    const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(pos);
    if (index == 0 || index > paths.size()) {
        pos = nullptr;
        return CString();
    }
    pos = index < paths.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return CString(paths[index - 1].c_str());
}

}  // namespace win
