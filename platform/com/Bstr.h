// BSTR: a counted UTF-16 string whose length sits in the four bytes before
// its first character, always followed by a terminating zero. A null BSTR
// is the empty string.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>

namespace win {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// The program's UTF-8 text as a new BSTR, and a BSTR as UTF-8 text.
BSTR SysAllocStringUtf8(const std::string& text);
std::string Utf8FromBstr(BSTR text);

}  // namespace win
