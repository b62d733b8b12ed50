// The framework's exceptions. They are thrown as pointers to new objects;
// whoever catches one deletes it with Delete.
#pragma once

#include "platform/mfc/base/CObject.h"

namespace win {

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // Copies the message (cut to `size` bytes with the terminating zero);
    // FALSE when there is none.
    virtual BOOL GetErrorMessage(char* text, UINT size, UINT* helpContext = nullptr) const;
    void Delete() { delete this; }

protected:
    CException() = default;
    static BOOL CopyMessage(const char* message, char* text, UINT size);
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(char* text, UINT size, UINT* helpContext = nullptr) const override;
};

[[noreturn]] void AfxThrowMemoryException();

// An argument outside what the callee accepts (an index past an array).
class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    BOOL GetErrorMessage(char* text, UINT size, UINT* helpContext = nullptr) const override;
};

[[noreturn]] void AfxThrowInvalidArgException();

}  // namespace win
