/*
 * Supplies the message texts and the throw helpers of the exception classes. A GetErrorMessage
 * override clears the help context and hands a fixed text to CopyMessage, whose result it returns;
 * the base version leaves an empty string and answers FALSE.
 */
#include "platform/mfc/base/CException.h"

#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)

BOOL CException::CopyMessage(const char* message, char* text, UINT size) {
    if (!text || size == 0)
        return FALSE;
    // strncpy adds no zero when the text fills the space, so the last byte is set separately: with
    // size 4, "Out of memory." becomes "Out".
    std::strncpy(text, message, size - 1);
    text[size - 1] = '\0';
    return TRUE;
}

BOOL CException::GetErrorMessage(char* text, UINT size, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (text && size)
        text[0] = '\0';
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(char* text, UINT size, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    return CopyMessage("Out of memory.", text, size);
}

void AfxThrowMemoryException() { throw new CMemoryException(); }

}  // namespace win

namespace win {

IMPLEMENT_DYNAMIC(CInvalidArgException, CException)

BOOL CInvalidArgException::GetErrorMessage(char* text, UINT size, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    return CopyMessage("Invalid argument.", text, size);
}

void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }

}  // namespace win
