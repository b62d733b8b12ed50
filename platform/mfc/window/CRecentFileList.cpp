/*
 * Keeps a fixed number of file paths in order of use and mirrors them in the application's
 * profile. Add and Remove shift the names in memory and then let writeChanged compare them with
 * the copy last read or written, so an unchanged list costs no write. ReadList belongs before the
 * first Add: until then the places are empty, and a change would write them over the stored
 * entries.
 */
#include "platform/mfc/window/CRecentFileList.h"

#include "platform/mfc/window/CWinApp.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace win {

namespace {

// The path as the list keeps it: absolute against the current folder, with
// "." and ".." steps taken out; as given when the folder cannot be had.
std::string fullPath(const char* path) {
    const std::filesystem::path given(path);
    if (given.is_absolute())
        return given.lexically_normal().string();
    // With an error code, a folder that cannot be had does not throw. lexically_normal works on
    // the text alone, so the file need not exist and links are not followed.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        return path;
    return (folder / given).lexically_normal().string();
}

}  // namespace

CRecentFileList::CRecentFileList(UINT start, const char* section, const char* entryFormat, int size)
    : m_nStart(start),
      m_strSectionName(section),
      m_strEntryFormat(entryFormat),
      m_arrNames(static_cast<size_t>(size > 0 ? size : 0)) {}

CString CRecentFileList::entryName(int index) const {
    // The format takes one number; anything else in it is copied as text.
    const std::string format = m_strEntryFormat.GetString();
    const std::size_t at = format.find("%d");
    // Places count from 0 but entries from 1: index 0 with "File%d" gives "File1".
    const std::string number = std::to_string(index + 1);
    const std::string name =
        at == std::string::npos ? format + number : format.substr(0, at) + number + format.substr(at + 2);
    return CString(name.c_str());
}

void CRecentFileList::Add(const char* path) {
    if (!path || !*path || m_arrNames.empty())
        return;
    const std::string full = fullPath(path);
    // With a, b, c listed, adding b finds place 1 and gives b, a, c; adding d keeps place 2 and
    // gives d, a, b.
    size_t found = m_arrNames.size() - 1;  // the oldest place, when not listed
    for (size_t i = 0; i < m_arrNames.size(); ++i)
        if (std::strcmp(m_arrNames[i].GetString(), full.c_str()) == 0) {
            found = i;
            break;
        }
    for (size_t i = found; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = full.c_str();
    writeChanged();
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= GetSize())
        return;
    for (size_t i = static_cast<size_t>(index); i + 1 < m_arrNames.size(); ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames.back() = "";
    writeChanged();
}

void CRecentFileList::writeChanged() {
    if (m_arrNames != m_arrStored)
        WriteList();
}

void CRecentFileList::ReadList() {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < GetSize(); ++i)
        m_arrNames[static_cast<size_t>(i)] = app->GetProfileString(m_strSectionName, entryName(i), "");
    m_arrStored = m_arrNames;
}

void CRecentFileList::WriteList() {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < GetSize(); ++i) {
        const CString& name = m_arrNames[static_cast<size_t>(i)];
        // Null for an unused place asks for the entry to be dropped, as in MFC, so a shortened
        // list leaves no old name behind.
        app->WriteProfileString(m_strSectionName, entryName(i), name.IsEmpty() ? nullptr : name.GetString());
    }
    m_arrStored = m_arrNames;
}

}  // namespace win
