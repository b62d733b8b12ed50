/*
 * Stores the memory file in a global memory block that can be passed on as an HGLOBAL. The block
 * stays locked while the file holds it, because m_lpBuffer is its locked address; Detach and Close
 * unlock it. Overriding Alloc, Realloc and Free lets the inherited reading and writing work
 * unchanged.
 */
#include "platform/mfc/files/CSharedFile.h"

#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes) : CMemFile(growBytes), m_nAllocFlags(allocFlags) {}

// Must run before the base destructor, whose Free would hand the locked address to the C library's
// free. Afterwards the base finds a null buffer.
CSharedFile::~CSharedFile() { CSharedFile::Close(); }

BYTE* CSharedFile::Alloc(std::size_t bytes) {
    HGLOBAL block = GlobalAlloc(m_nAllocFlags, bytes);
    if (!block)
        return nullptr;
    m_hGlobalMemory = block;
    return static_cast<BYTE*>(GlobalLock(block));
}

BYTE* CSharedFile::Realloc(BYTE* buffer, std::size_t bytes) {
    // Saved first because Alloc overwrites the handle.
    HGLOBAL old = m_hGlobalMemory;
    const bool owned = m_bAutoDelete;
    BYTE* grown = Alloc(bytes);
    if (!grown)
        return nullptr;
    // Only the file's length is copied; spare capacity holds nothing to keep.
    std::memcpy(grown, buffer, m_nFileSize);
    if (old) {
        GlobalUnlock(old);
        // A block given through SetHandle is unlocked but left for its owner to free.
        if (owned)
            GlobalFree(old);
    }
    // The new block is the file's own even when the old one was not.
    m_bAutoDelete = TRUE;
    return grown;
}

void CSharedFile::Free(BYTE*) {
    if (m_hGlobalMemory) {
        GlobalUnlock(m_hGlobalMemory);
        GlobalFree(m_hGlobalMemory);
    }
    m_hGlobalMemory = nullptr;
}

void CSharedFile::SetHandle(HGLOBAL block, BOOL allowGrow) {
    Close();
    BYTE* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes)
        return;
    m_hGlobalMemory = block;
    m_lpBuffer = bytes;
    // The length is that of the whole block, which GlobalSize may report as larger than was
    // requested.
    m_nBufferSize = m_nFileSize = GlobalSize(block);
    m_nPosition = 0;
    // Growing keeps an existing step and uses 4096 if it was 0.
    m_nGrowBytes = allowGrow ? (m_nGrowBytes ? m_nGrowBytes : 4096) : 0;
    m_bAutoDelete = FALSE;
}

// The caller receives the block unlocked and becomes responsible for it; null if nothing was
// stored.
HGLOBAL CSharedFile::Detach() {
    HGLOBAL block = m_hGlobalMemory;
    if (block)
        GlobalUnlock(block);
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return block;
}

void CSharedFile::Close() {
    if (m_hGlobalMemory && !m_bAutoDelete)
        GlobalUnlock(m_hGlobalMemory);
    else if (m_hGlobalMemory)
        Free(m_lpBuffer);
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

}  // namespace win
