// The text forms of variant dates used by the value conversions and by
// the date class: "12/25/2009 2:30:05 PM" (month/day/year, 12-hour clock).
// Parsing also takes ISO dates ("2009-12-25"), 24-hour times, and month
// names ("25 December 2009", "Dec 25, 2009").
#pragma once

#include "platform/com/Variant.h"

#include <string>

namespace win {

constexpr ULONG VAR_TIMEVALUEONLY = 0x00000001;
constexpr ULONG VAR_DATEVALUEONLY = 0x00000002;

// The variant date of a text: DISP_E_TYPEMISMATCH when it is not a date
// or a time, or names a day that does not exist (30 February). A time
// alone gives a value on day 0; VAR_DATEVALUEONLY drops the time and
// VAR_TIMEVALUEONLY the date. Two-digit years mean 1930 to 2029.
HRESULT ParseDateText(const std::string& text, ULONG flags, DATE* date);

// The text of a variant date: the date alone when it has no time of day,
// the time alone on day 0, else both; the flags pick one part. Empty for a
// value outside the years 100 to 9999.
std::string FormatDateText(DATE date, ULONG flags);

}  // namespace win
