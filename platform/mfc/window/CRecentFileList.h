// CRecentFileList: the most recently used files, newest first, kept in the
// application's profile as section "Recent File List", entries "File1",
// "File2", ... A path is kept absolute, so that the list opens it from any
// folder; paths compare exactly (file names keep their case here). The
// list is written to the profile whenever it changes, so a crash loses
// nothing of it.
#pragma once

#include "platform/mfc/strings/CString.h"

#include <vector>

namespace win {

class CRecentFileList {
public:
    CRecentFileList(UINT start, const char* section, const char* entryFormat, int size);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    const CString& operator[](int index) const { return m_arrNames[static_cast<size_t>(index)]; }

    // Puts the path first (moving it when listed), made absolute against
    // the current folder; the oldest falls off a full list. An empty path
    // changes nothing.
    virtual void Add(const char* path);
    void Remove(int index);
    virtual void ReadList();
    virtual void WriteList();

    UINT m_nStart;

private:
    CString entryName(int index) const;
    // Writes the list when it differs from what was read or written last.
    void writeChanged();

    CString m_strSectionName;
    CString m_strEntryFormat;
    std::vector<CString> m_arrNames;   // fixed size; empty names are unused places
    std::vector<CString> m_arrStored;  // the names as the profile has them
};

}  // namespace win
