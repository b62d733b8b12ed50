/*
 * Keeps a file's bytes in one buffer, with its capacity, the file's length and the current
 * position tracked separately. Write and SetLength obtain room through GrowFile, which calls the
 * virtual Alloc and Realloc so that a derived class can supply other storage. m_bAutoDelete
 * decides whether Close frees the buffer or merely lets go of it. The position may lie beyond the
 * length; the gap is filled only when something is written there.
 */
#include "platform/mfc/files/CMemFile.h"

#include "platform/mfc/files/CFileException.h"

#include <cstdlib>
#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes) : m_nGrowBytes(0) { Attach(buffer, size, growBytes); }

// During destruction virtual calls no longer reach a derived class, so one with its own Free must
// close in its own destructor first.
CMemFile::~CMemFile() { CMemFile::Close(); }

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes) {
    CMemFile::Close();
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // A buffer that may grow is measured by what is written; a fixed one
    // is already full.
    m_nFileSize = growBytes ? 0 : size;
    m_nGrowBytes = growBytes;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

// The grow size is kept, so a file that can grow may be written again and starts a new buffer.
BYTE* CMemFile::Detach() {
    BYTE* buffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return buffer;
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* error) {
    if (error)
        error->m_cause = CFileException::genericException;
    return FALSE;
}

// At least one byte is requested because malloc(0) may answer null, which GrowFile would take for
// lack of memory.
BYTE* CMemFile::Alloc(std::size_t bytes) { return static_cast<BYTE*>(std::malloc(bytes ? bytes : 1)); }

BYTE* CMemFile::Realloc(BYTE* buffer, std::size_t bytes) {
    return static_cast<BYTE*>(std::realloc(buffer, bytes ? bytes : 1));
}

void CMemFile::Free(BYTE* buffer) { std::free(buffer); }

// Capacity rises in whole steps: with 1024 bytes, a step of 1024 and 2500 needed, it goes to 2048
// and then 3072. A step of 0 forbids growth.
void CMemFile::GrowFile(std::size_t newLength) {
    if (newLength <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    std::size_t size = m_nBufferSize;
    while (size < newLength) {
        // Checked before adding, since a wrapped size would be too small or keep the loop running.
        if (size > SIZE_MAX - m_nGrowBytes)
            AfxThrowMemoryException();
        size += m_nGrowBytes;
    }
    // The members change only after success, so a failed allocation leaves the old buffer and
    // contents in use.
    BYTE* grown = m_lpBuffer ? Realloc(m_lpBuffer, size) : Alloc(size);
    if (!grown)
        AfxThrowMemoryException();
    m_lpBuffer = grown;
    m_nBufferSize = size;
}

UINT CMemFile::Read(void* buffer, UINT count) {
    if (m_nPosition >= m_nFileSize || count == 0)
        return 0;
    // The test above ensures this subtraction cannot wrap when the position is past the end.
    const std::size_t n = std::min<std::size_t>(count, m_nFileSize - m_nPosition);
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
    if (count == 0)
        return;
    if (m_nPosition > SIZE_MAX - count)
        AfxThrowMemoryException();
    const std::size_t end = m_nPosition + count;
    GrowFile(end);
    // With length 10 and position 15, writing 5 bytes clears bytes 10 to 14 and makes the length
    // 20.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = end;
    if (end > m_nFileSize)
        m_nFileSize = end;
}

// Seeking past the end allocates nothing, and reads there answer 0. A target before the start
// throws and leaves the position alone.
std::uint64_t CMemFile::Seek(std::int64_t offset, UINT from) {
    std::int64_t base = from == begin     ? 0
                        : from == current ? static_cast<std::int64_t>(m_nPosition)
                                          : static_cast<std::int64_t>(m_nFileSize);
    const std::int64_t at = base + offset;
    if (at < 0)
        AfxThrowFileException(CFileException::badSeek);
    m_nPosition = static_cast<std::size_t>(at);
    return m_nPosition;
}

// Shrinking keeps the capacity and pulls the position back to the new end. Lengthening clears the
// added bytes, which may hold data from before an earlier cut.
void CMemFile::SetLength(std::uint64_t length) {
    GrowFile(static_cast<std::size_t>(length));
    if (length > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<std::size_t>(length) - m_nFileSize);
    m_nFileSize = static_cast<std::size_t>(length);
    if (m_nPosition > m_nFileSize)
        m_nPosition = m_nFileSize;
}

void CMemFile::Close() {
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

}  // namespace win
