// The file dialog's records and rules, apart from its windows: OPENFILENAME
// and its flags, filter strings, folder listings, what a typed name means,
// the answers written back to the caller's buffers, GetFileTitle and
// CommDlgExtendedError.
//
// Paths are this system's: absolute, slash-separated, without drive letters.
// The dialog never changes the process's working folder, so
// OFN_NOCHANGEDIR always holds.
//
// Filters come in two forms. The caller's form is pairs of NUL-terminated
// strings (a description, then its patterns) ending with an empty string;
// the framework's form separates the same strings with '|' and ends with
// "||". Patterns are ';'-separated, matched without regard to case, '*' any
// run and '?' one character; "*.*" also matches names without a dot. A
// description without its patterns, or a caller's form without its closing
// empty string within 32 KB, is refused (CDERR_INITIALIZATION).
//
// Listings hold the folders first and then the files matching the current
// filter, each sorted without regard to case (ties by bytes, so the order
// never depends on the file system). A folder that cannot be read lists
// nothing and says so; at most kMaxListedEntries entries are kept.
//
// Answers (WriteFileResult): one file is its full path in lpstrFile, with
// nFileOffset at its name and nFileExtension after its last dot (0 when it
// has none); several (OFN_ALLOWMULTISELECT) are the folder, NUL, each name,
// NUL, and a final NUL, with nFileOffset past the folder. A buffer too small
// for the answer gets nothing but the needed size in characters in its first
// two bytes, and FNERR_BUFFERTOOSMALL. lpstrFileTitle, when given, gets the
// name alone (or nothing when too small for it, with the same error).
#pragma once

#include "platform/comctl/CommonDialogErrors.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace win {

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // 1-based; 0 picks the first pair
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
    // The longer form only.
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};
using OPENFILENAME = OPENFILENAMEA;

// The two accepted sizes: the short form (76 bytes on 32-bit builds) ends
// before pvReserved; the long one (88 bytes there) is the whole record.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = static_cast<DWORD>(offsetof(OPENFILENAMEA, pvReserved));
constexpr DWORD OPENFILENAME_SIZE = static_cast<DWORD>(sizeof(OPENFILENAMEA));

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// CommDlgExtendedError's answers of the file dialog's own.
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The longest path the dialog answers, in characters without the NUL.
constexpr std::size_t kMaxDialogPath = 259;
constexpr std::size_t kMaxListedEntries = 100000;

struct FileFilter {
    std::string description;
    std::string patterns;  // ';'-separated
};

// The caller's NUL-separated form; null gives no filters (everything shows).
bool ParseFileFilter(const char* filter, std::vector<FileFilter>& filters);
// The framework's '|'-separated form.
bool ParseFrameworkFileFilter(const std::string& filter, std::vector<FileFilter>& filters);
// The framework's form turned into the caller's, with its closing empty
// string; false (and nothing) for a description without patterns.
bool FrameworkFilterToNulForm(const std::string& filter, std::string& nulForm);

bool MatchesFilePatterns(const std::string& name, const std::string& patterns);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

struct FolderListing {
    std::vector<FolderEntry> entries;  // folders first
    bool readable = true;
    bool truncated = false;  // more than kMaxListedEntries entries
};

FolderListing ListFolder(const std::string& folder, const std::string& patterns);

// A typed name made absolute against the folder, "." and ".." resolved and
// repeated slashes folded ("/" stays "/").
std::string ResolveDialogPath(const std::string& folder, const std::string& typed);
std::string ParentFolder(const std::string& path);
// The name after the last slash; its extension (after the last dot of the
// name, empty when none).
std::string FileNameOf(const std::string& path);
std::string FileExtensionOf(const std::string& path);

// What the dialog's name edit holds: one name, or with multi-select several
// names each in double quotes. False for an unclosed quote, an empty name or
// a name with a NUL.
bool SplitTypedNames(const std::string& text, bool multiSelect, std::vector<std::string>& names);

// Writes the chosen file(s) into the caller's record: one full path, or the
// folder and names of several. Answers 0 or the extended error.
DWORD WriteFileResult(OPENFILENAMEA& ofn, const std::string& folder, const std::vector<std::string>& names);

// The name of a path without its folder and extension, into buffer. Answers
// 0; the needed size (with the NUL) when the buffer is too small; -1 for a
// null or empty path, one ending in a slash or longer than kMaxDialogPath.
short GetFileTitle(const char* file, char* buffer, WORD size);

}  // namespace win
