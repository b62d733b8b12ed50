// Date and time text of report items in a locale. A strftime-like format
// ("%a %b/%d/%Y %I:%M %p" by default) is turned into text specifier by
// specifier: names of months and weekdays, the AM/PM designator and the
// locale's date and time forms come from the C library's locale, numbers
// are written here. The format never reaches a printf- or strftime-style
// function as a whole; a specifier this table does not know stays in the
// text as it was written.
//
// Specifiers: %a %A %b %B %d %#d %m %#m %y %#y %Y %H %#H %I %#I %M %#M %S
// %#S %p, the whole forms %c (%x %X), %#c (%#x %X), %x (short date), %#x
// (long date), %X (time), the calendar numbers %j %#j %w %#w %U %#U %W %#W,
// the zone %z %Z, and %% for a percent sign.
#pragma once

#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/strings/CString.h"

#include <vector>

namespace VNT {

class CSTKReportControlLocale {
public:
    // `localeName` names a C library locale ("en_US.UTF-8"); null or empty
    // takes the one the environment gives (LC_ALL, LC_TIME, LANG), and a
    // name the system lacks falls back to "C". A null or invalid date, or
    // one outside the years 100 to 9999, gives the empty string.
    static win::CString FormatDateTime(const win::COleDateTime& date, const char* format, const char* localeName);
    // In the environment's locale, as date items show their value.
    static win::CString FormatDateTimeDefault(const win::COleDateTime& date, const char* format);
    // TRUE when the system has that locale.
    static bool HasLocale(const char* localeName);

    // The pieces of text between separators, the last piece always (a text
    // ending in the separator ends with an empty piece; an empty text is
    // one empty piece).
    static void SplitString(const win::CString& text, const win::CString& separator,
                            std::vector<win::CString>& strings);
    static win::CString JoinStrings(const std::vector<win::CString>& strings, const win::CString& separator);
};

}  // namespace VNT
