/*
 * Turns a failed OLE result code into a thrown exception, which later words itself as a short
 * hexadecimal message.
 */
#include "platform/mfc/ole/COleException.h"

#include <cstdio>

namespace win {

IMPLEMENT_DYNAMIC(COleException, CException)

BOOL COleException::GetErrorMessage(char* text, UINT size, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    char message[64];
    std::snprintf(message, sizeof message, "OLE error 0x%08X.", static_cast<unsigned>(m_sc));
    return CopyMessage(message, text, size);
}

void AfxThrowOleException(SCODE sc) {
    // Memory exhaustion leaves as its own exception type.
    if (sc == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    throw new COleException(sc);
}

}  // namespace win
