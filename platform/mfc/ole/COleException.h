// The failure of an OLE value operation, with its result code.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/mfc/base/CException.h"

namespace win {

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    BOOL GetErrorMessage(char* text, UINT size, UINT* helpContext = nullptr) const override;

    SCODE m_sc;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);

}  // namespace win
