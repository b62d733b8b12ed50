/*
 * Turns the cause of an archive failure into message text and throws the failure as a heap object,
 * so handlers catch a pointer.
 */
#include "platform/mfc/archive/CArchiveException.h"

namespace win {

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, const char* fileName)
    : m_cause(cause), m_strFileName(fileName ? fileName : "") {}

BOOL CArchiveException::GetErrorMessage(char* text, UINT size, UINT* helpContext) const {
    // Indexed by cause, so the order must follow the enum: badIndex, 5, picks the sixth text.
    static const char* const messages[] = {
        "No error occurred.",
        "An unexpected error occurred while reading or writing an archive.",
        "Tried to write to an archive opened for loading.",
        "Unexpected end of file while reading an archive.",
        "Tried to read from an archive opened for storing.",
        "The archive refers to an object or class that it does not hold.",
        "The archive holds an object of an unknown or unexpected class.",
        "The archive holds an object of a schema its class cannot read.",
    };
    if (helpContext)
        *helpContext = 0;
    // A cause outside 0 to badSchema, such as -1 or 8, gets the generic text instead of indexing
    // past the table.
    const int cause = m_cause >= 0 && m_cause <= badSchema ? m_cause : genericException;
    return CopyMessage(messages[cause], text, size);
}

void AfxThrowArchiveException(int cause, const char* fileName) { throw new CArchiveException(cause, fileName); }

}  // namespace win
