// CMemFile: a file held in memory. It grows in steps of its grow size; with
// a grow size of 0 it keeps the buffer it was given and writing past its
// end throws a CMemoryException. Its own buffers come from malloc, so a
// buffer taken with Detach is freed with free.
#pragma once

#include "platform/mfc/files/CFile.h"

#include <cstddef>

namespace win {

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT growBytes = 1024);
    // A file over the caller's buffer, `size` bytes long; the caller keeps
    // ownership.
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands the buffer to the caller and leaves the file empty.
    BYTE* Detach();

    BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    std::uint64_t Seek(std::int64_t offset, UINT from) override;
    std::uint64_t GetLength() const override { return m_nFileSize; }
    void SetLength(std::uint64_t length) override;
    std::uint64_t GetPosition() const override { return m_nPosition; }
    void Flush() override {}
    void Close() override;
    void Abort() override { Close(); }

protected:
    virtual BYTE* Alloc(std::size_t bytes);
    virtual BYTE* Realloc(BYTE* buffer, std::size_t bytes);
    virtual void Free(BYTE* buffer);
    void GrowFile(std::size_t newLength);

    UINT m_nGrowBytes;
    std::size_t m_nPosition = 0;
    std::size_t m_nBufferSize = 0;
    std::size_t m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};

}  // namespace win
