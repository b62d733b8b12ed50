// The failures of reading and writing archives, by cause.
#pragma once

#include "platform/mfc/base/CException.h"

#include <string>

namespace win {

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none = 0,
        genericException = 1,
        readOnly = 2,   // writing to a loading archive
        endOfFile = 3,  // reading past the end
        writeOnly = 4,  // reading from a storing archive
        badIndex = 5,   // an object or class reference to nothing
        badClass = 6,   // an unknown, unsuitable or uncreatable class
        badSchema = 7,  // a stored schema the class cannot read
    };

    explicit CArchiveException(int cause = none, const char* fileName = nullptr);
    BOOL GetErrorMessage(char* text, UINT size, UINT* helpContext = nullptr) const override;

    int m_cause;
    std::string m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);

}  // namespace win
