// CSharedFile: a memory file whose buffer is a global memory block, the
// form in which data is put on and taken from the clipboard.
#pragma once

#include "platform/mfc/files/CMemFile.h"
#include "platform/win/GlobalMemory.h"

namespace win {

class CSharedFile : public CMemFile {
    DECLARE_DYNAMIC(CSharedFile)
public:
    explicit CSharedFile(UINT allocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT growBytes = 4096);
    ~CSharedFile() override;

    // Reads and writes the block of another owner (the clipboard's), which
    // the file never frees; with allowGrow, writing past its end moves the
    // content to a new block of the file's own.
    void SetHandle(HGLOBAL block, BOOL allowGrow = TRUE);
    // Hands the block (holding the file's bytes) to the caller and leaves
    // the file empty.
    HGLOBAL Detach();

    void Close() override;

protected:
    BYTE* Alloc(std::size_t bytes) override;
    BYTE* Realloc(BYTE* buffer, std::size_t bytes) override;
    void Free(BYTE* buffer) override;

    UINT m_nAllocFlags;
    HGLOBAL m_hGlobalMemory = nullptr;
};

}  // namespace win
