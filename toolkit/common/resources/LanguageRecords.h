// The languages a resource module of the toolkit may be written in: id,
// code page (0: the system's narrow code page), encoding name, language
// name, the language and sublanguage constants and the font character set.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstddef>

namespace VNT {

struct STKLanguageRecord {
    win::WORD wLanguage;
    win::UINT nCodePage;
    const char* lpszEncoding;
    const char* lpszCaption;
    const char* lpszLang;
    const char* lpszSubLang;
    win::BYTE nFontCharSet;
};

// The 34 records, in their fixed order.
const STKLanguageRecord* STKLanguageRecords(std::size_t* count);
// The record of a language id, or the record of 1033 when there is none.
const STKLanguageRecord& STKLanguageRecordOf(win::WORD language);

}  // namespace VNT
