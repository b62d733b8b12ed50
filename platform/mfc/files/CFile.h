// CFile: a file of the file system, read and written in bytes. A file
// opened with modeCreate (and not modeNoTruncate) for writing is written
// to a temporary file beside it that replaces the old file whole when it
// is closed; Abort leaves the old file as it was.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/strings/CString.h"

#include <cstdint>

namespace win {

class CFileException;

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    // Opens the file, throwing a CFileException when it cannot be opened.
    CFile(LPCTSTR fileName, UINT openFlags);
    ~CFile() override;

    // FALSE (with the cause in `error`) when the file cannot be opened.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);

    // Reading answers the bytes read, fewer at the end of the file; the
    // other operations throw a CFileException when they fail.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual std::uint64_t Seek(std::int64_t offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    virtual std::uint64_t GetLength() const;
    virtual void SetLength(std::uint64_t length);
    virtual std::uint64_t GetPosition() const;
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors; an unfinished replacement is dropped.
    virtual void Abort();

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    int m_hFile = hFileNull;

protected:
    [[noreturn]] void ThrowOsError(int osError) const;

    CString m_strFileName;
    std::string m_replacement;  // the temporary file that replaces the target on Close
};

}  // namespace win
