// CRecentFileList: the most recently used files, newest first, kept in the
// application's profile as section "Recent File List", entries "File1",
// "File2", ... Paths compare exactly (file names keep their case here).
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

    // Puts the path first (moving it when listed); the oldest falls off a
    // full list. An empty path changes nothing.
    virtual void Add(const char* path);
    void Remove(int index);
    virtual void ReadList();
    virtual void WriteList();

    UINT m_nStart;

private:
    CString entryName(int index) const;

    CString m_strSectionName;
    CString m_strEntryFormat;
    std::vector<CString> m_arrNames;  // fixed size; empty names are unused places
};

}  // namespace win
