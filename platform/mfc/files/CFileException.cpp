/*
 * Translates errno values into the portable causes, turns causes into message text and throws the
 * exceptions. The cause doubles as the index into the message table.
 */
#include "platform/mfc/files/CFileException.h"

#include <cerrno>

namespace win {

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

// Several errors share a cause, so the original number is worth keeping in m_lOsError. Unlisted
// errors become genericException.
int CFileException::OsErrorToException(LONG osError) {
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    default: return genericException;
    }
}

BOOL CFileException::GetErrorMessage(char* text, UINT size, UINT* helpContext) const {
    // The order must match the cause enumeration, from none at 0 to endOfFile at 14; a new cause
    // needs its text at the same position.
    static const char* const messages[] = {
        "No error occurred.",
        "An unspecified error occurred.",
        "was not found.",
        "The path is not valid.",
        "Too many files are open.",
        "Access was denied.",
        "The file handle is not valid.",
        "The current folder cannot be removed.",
        "The folder is full.",
        "The seek position is not valid.",
        "A hardware input or output error occurred.",
        "A sharing violation occurred.",
        "A locking violation occurred.",
        "The disk is full.",
        "The end of the file was reached.",
    };
    if (helpContext)
        *helpContext = 0;
    // Guards the table index: a cause of 15 or -1 uses entry 1.
    const int cause = m_cause >= 0 && m_cause <= endOfFile ? m_cause : genericException;
    CString message = messages[cause];
    // Cause 2 with the name "a.txt" reads "a.txt: was not found."; without a name the bare text is
    // used.
    if (!m_strFileName.IsEmpty())
        message = m_strFileName + ": " + message;
    return CopyMessage(message, text, size);
}

void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
    // Thrown as a pointer to a heap object, so handlers catch CException* or CFileException* and
    // release it with Delete.
    throw new CFileException(cause, osError, fileName);
}

}  // namespace win
