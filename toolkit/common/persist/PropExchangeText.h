// The text forms of exchanged values in the XML flavour of the property
// exchange: numbers in decimal ("%i", "%g"), rectangles "l, t, r, b",
// sizes "cx, cy", strings with backslash escapes, dates as year-day-month
// text, variants as their string conversion. Only the current
// STKPropExchangeLocale changes how dates and variants read and write.
#pragma once

#include "toolkit/common/persist/PropExchange.h"

#include <string>

namespace win {
class COleDateTime;
}

namespace VNT {

// Backslash, line feed, carriage return and tab become "\\", "\n", "\r"
// and "\t"; unescaping undoes that (text without a backslash is kept).
std::string STKEscapeText(const std::string& text);
std::string STKUnescapeText(const std::string& text);

// Date text without a locale: "%H:%M:%S" for day 0, "%Y-%d-%m" for a whole
// day, else "%Y-%d-%mT%H:%M:%S"; empty for a null date.
std::string STKFormatDateText(const win::COleDateTime& date);
// Reads "Y-D-M[THH:MM[:SS]]" (3, 5 or 6 numbers) or "H:M[:S]"; false for
// any other text and for fields that name no real moment.
bool STKParseDateText(const std::string& text, win::COleDateTime& date);

// The value of that type as text; false for types without a text form.
bool STKValueToText(int type, const void* value, std::string& text);
// Reads the text into the value; where a text lacks numbers the default
// (when given) is copied instead.
bool STKTextToValue(int type, const std::string& text, void* value, const void* defaultValue);

}  // namespace VNT
