/*
 * Reads and writes go straight to a POSIX descriptor, without buffering. Open takes either the
 * target itself or, when the target is to be replaced, a temporary file whose name is kept in
 * m_replacement; that name being non-empty is what makes Close rename and Abort unlink. Failed
 * system calls become a CFileException carrying errno, except that Open answers FALSE and Abort
 * stays silent.
 */
#include "platform/mfc/files/CFile.h"

#include "platform/mfc/files/CFileException.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile(LPCTSTR fileName, UINT openFlags) {
    // Throwing from here skips the destructor, which is fine because a failed Open leaves no
    // descriptor behind.
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, fileName);
}

// Closing here also commits a pending replacement, even while an exception unwinds the stack; call
// Abort first to keep the old file. Errors are swallowed because a destructor must not throw.
CFile::~CFile() {
    if (m_hFile != hFileNull) {
        // A file still open at destruction keeps what was written to it.
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
    // Reopening drops an unfinished replacement instead of committing it.
    if (m_hFile != hFileNull)
        Abort();
    const std::string path = fileName ? fileName : "";
    int access = O_RDONLY;
    if ((openFlags & 3) == modeWrite)
        access = O_WRONLY;
    else if ((openFlags & 3) == modeReadWrite)
        access = O_RDWR;
    // modeCreate with read access does not replace anything: it creates the file if absent and
    // otherwise opens it as it is.
    const bool replace = (openFlags & modeCreate) && !(openFlags & modeNoTruncate) && access != O_RDONLY;
    int fd = -1;
    std::string temporary;
    if (replace) {
        // "dir/a.txt" becomes "dir/a.txt.new-XXXXXX". Staying in the same directory keeps the
        // later rename within one file system, and sizeof includes the terminating null that
        // mkstemp needs.
        std::vector<char> pattern(path.begin(), path.end());
        const char suffix[] = ".new-XXXXXX";
        pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
        fd = mkstemp(pattern.data());
        if (fd >= 0) {
            temporary = pattern.data();
            // mkstemp makes the file private to its owner, so the usual creation mode is applied
            // afterwards. The mask can be read only by setting it, hence the two calls; a mask of
            // 022 gives 0644.
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
    } else {
        int flags = access | O_CLOEXEC;
        if (openFlags & modeCreate)
            flags |= O_CREAT;
        fd = ::open(path.c_str(), flags, 0666);
    }
    if (fd < 0) {
        if (error) {
            error->m_cause = CFileException::OsErrorToException(errno);
            error->m_lOsError = errno;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_hFile = fd;
    m_strFileName = fileName;
    m_replacement = temporary;
    return TRUE;
}

void CFile::ThrowOsError(int osError) const {
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
}

// Short reads and interruptions are retried, so an answer below count means the end of the file
// was reached. An error throws even after some bytes have arrived.
UINT CFile::Read(void* buffer, UINT count) {
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_hFile, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowOsError(errno);
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_hFile, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowOsError(errno);
        done += static_cast<UINT>(n);
    }
}

std::uint64_t CFile::Seek(std::int64_t offset, UINT from) {
    // A value other than begin or current is taken as end.
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
    if (at < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t CFile::GetLength() const {
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        ThrowOsError(errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::SetLength(std::uint64_t length) {
    if (::ftruncate(m_hFile, static_cast<off_t>(length)) != 0)
        ThrowOsError(errno);
}

std::uint64_t CFile::GetPosition() const {
    const off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    if (at < 0)
        ThrowOsError(errno);
    return static_cast<std::uint64_t>(at);
}

void CFile::Flush() {
    // EINVAL comes from descriptors that cannot be synchronised, such as pipes, and is not treated
    // as a failure.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL)
        ThrowOsError(errno);
}

// The first error is remembered while the cleanup runs to its end, and is thrown last. By then the
// members are reset, so a second Close does nothing.
void CFile::Close() {
    if (m_hFile == hFileNull)
        return;
    int failure = 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. Files opened directly are not synchronised here.
    if (!m_replacement.empty() && ::fsync(m_hFile) != 0)
        failure = errno;
    if (::close(m_hFile) != 0 && !failure)
        failure = errno;
    m_hFile = hFileNull;
    const std::string temporary = m_replacement;
    m_replacement.clear();
    if (!temporary.empty()) {
        // The rename happens only if syncing and closing succeeded; after a failure the temporary
        // is removed and the old target remains.
        if (!failure && ::rename(temporary.c_str(), m_strFileName.GetString()) != 0)
            failure = errno;
        if (failure)
            ::unlink(temporary.c_str());
    }
    if (failure)
        ThrowOsError(failure);
}

void CFile::Abort() {
    if (m_hFile == hFileNull)
        return;
    ::close(m_hFile);
    m_hFile = hFileNull;
    if (!m_replacement.empty())
        ::unlink(m_replacement.c_str());
    m_replacement.clear();
}

CString CFile::GetFileName() const {
    const int slash = m_strFileName.ReverseFind('/');
    // For "dir/a.txt" the slash is at 3 and Mid(4) gives "a.txt"; a path without a slash is
    // returned whole.
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

}  // namespace win
