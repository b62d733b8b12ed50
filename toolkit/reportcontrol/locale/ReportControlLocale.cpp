/*
 * Turns a date into text by rewriting a strftime-like format one specifier at a time, and splits
 * and joins strings. FormatDateTime breaks the date into a std::tm, sets "%%" aside, then walks
 * kSpecs in table order, replacing each specifier that occurs with the text its entry makes.
 * Entries that need names or whole date forms ask the C library through a locale_t from localeFor,
 * which shares one locked cache between callers. A format or date that can't be used gives an
 * empty string.
 */
#include "toolkit/reportcontrol/locale/ReportControlLocale.h"

#include "platform/com/VariantTime.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <string>

namespace VNT {

namespace {

// Locales are made once per name and kept: names come from the program,
// never from data, so the cache stays small.
struct LocaleCache {
    // Guards `made`, both for the lookup and for making a locale, so two threads asking for the
    // same new name make it once.
    std::mutex lock;
    std::map<std::string, locale_t> made;
    // Runs when the static cache in localeFor is destroyed at program end; until then a handle
    // given out stays valid, so callers must not free it.
    ~LocaleCache() {
        for (auto& entry : made)
            if (entry.second)
                freelocale(entry.second);
    }
};

// Gives the locale kept under the name, making it at the first request. Null and "" share one key,
// so the environment is read once for them and later changes to it don't show.
locale_t localeFor(const char* name) {
    static LocaleCache cache;
    const std::string key = name ? name : "";
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.made.find(key);
    if (found != cache.made.end())
        return found->second;
    // When the name can't be opened, the "C" locale is stored under the requested name, so a
    // missing locale isn't looked for again at each call.
    locale_t loc = newlocale(LC_ALL_MASK, key.c_str(), nullptr);
    if (!loc)
        loc = newlocale(LC_ALL_MASK, "C", nullptr);
    cache.made.emplace(key, loc);
    return loc;
}

// Expects one short specifier. strftime_l returns 0 when the text is empty or doesn't fit, and the
// buffer can't be relied on then, so the string is built from the count: such a result becomes "".
std::string localeText(const char* spec, const std::tm& tm, locale_t loc) {
    char buffer[256];
    const std::size_t n = strftime_l(buffer, sizeof buffer, spec, &tm, loc);
    return std::string(buffer, n);
}

// Two digits pad with a zero: 7 gives "07", or "7" without padding. The buffer holds the longest
// int, a sign and ten digits.
std::string number(int value, bool twoDigits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", value);
    return buffer;
}

// One specifier and how its text is made.
struct TimeSpec {
    const char* specifier;
    std::string (*make)(const std::tm& tm, locale_t loc);
};

// Hour 0 and hour 12 both read 12, and 13 reads 1.
int hour12(const std::tm& tm) { return tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12; }

// In the order the specifiers are replaced; "%c" and "%#c" are spelled out
// before the whole forms, which come before the calendar numbers.
const TimeSpec kSpecs[] = {
    {"%c", [](const std::tm&, locale_t) { return std::string("%x %X"); }},
    {"%#c", [](const std::tm&, locale_t) { return std::string("%#x %X"); }},
    {"%a", [](const std::tm& tm, locale_t loc) { return localeText("%a", tm, loc); }},
    {"%A", [](const std::tm& tm, locale_t loc) { return localeText("%A", tm, loc); }},
    {"%b", [](const std::tm& tm, locale_t loc) { return localeText("%b", tm, loc); }},
    {"%B", [](const std::tm& tm, locale_t loc) { return localeText("%B", tm, loc); }},
    {"%d", [](const std::tm& tm, locale_t) { return number(tm.tm_mday, true); }},
    {"%#d", [](const std::tm& tm, locale_t) { return number(tm.tm_mday, false); }},
    {"%m", [](const std::tm& tm, locale_t) { return number(tm.tm_mon + 1, true); }},
    {"%#m", [](const std::tm& tm, locale_t) { return number(tm.tm_mon + 1, false); }},
    {"%y", [](const std::tm& tm, locale_t) { return number((tm.tm_year + 1900) % 100, true); }},
    {"%#y", [](const std::tm& tm, locale_t) { return number((tm.tm_year + 1900) % 100, false); }},
    {"%Y", [](const std::tm& tm, locale_t) { return number(tm.tm_year + 1900, false); }},
    {"%H", [](const std::tm& tm, locale_t) { return number(tm.tm_hour, true); }},
    {"%#H", [](const std::tm& tm, locale_t) { return number(tm.tm_hour, false); }},
    {"%I", [](const std::tm& tm, locale_t) { return number(hour12(tm), true); }},
    {"%#I", [](const std::tm& tm, locale_t) { return number(hour12(tm), false); }},
    {"%M", [](const std::tm& tm, locale_t) { return number(tm.tm_min, true); }},
    {"%#M", [](const std::tm& tm, locale_t) { return number(tm.tm_min, false); }},
    {"%S", [](const std::tm& tm, locale_t) { return number(tm.tm_sec, true); }},
    {"%#S", [](const std::tm& tm, locale_t) { return number(tm.tm_sec, false); }},
    {"%p", [](const std::tm& tm, locale_t loc) { return localeText("%p", tm, loc); }},
    // The long date: the locale's names in the order of its short date.
    {"%#x", [](const std::tm& tm, locale_t loc) { return localeText("%A %e %B %Y", tm, loc); }},
    {"%x", [](const std::tm& tm, locale_t loc) { return localeText("%x", tm, loc); }},
    {"%X", [](const std::tm& tm, locale_t loc) { return localeText("%X", tm, loc); }},
    {"%j",
     [](const std::tm& tm, locale_t) {
         char b[16];  // room for any int a caller's tm may hold
         // tm_yday counts from 0, so 1 February, with 31 days before it, is written "032".
         std::snprintf(b, sizeof b, "%03d", tm.tm_yday + 1);
         return std::string(b);
     }},
    {"%#j", [](const std::tm& tm, locale_t) { return number(tm.tm_yday + 1, false); }},
    {"%w", [](const std::tm& tm, locale_t) { return number(tm.tm_wday, false); }},
    {"%#w", [](const std::tm& tm, locale_t) { return number(tm.tm_wday, false); }},
    {"%U", [](const std::tm& tm, locale_t loc) { return localeText("%U", tm, loc); }},
    {"%#U", [](const std::tm& tm, locale_t loc) { return localeText("%-U", tm, loc); }},
    {"%W", [](const std::tm& tm, locale_t loc) { return localeText("%W", tm, loc); }},
    {"%#W", [](const std::tm& tm, locale_t loc) { return localeText("%-W", tm, loc); }},
    // Item dates carry no zone: they read as universal time.
    {"%z", [](const std::tm&, locale_t) { return std::string("+0000"); }},
    {"%Z", [](const std::tm&, locale_t) { return std::string("UTC"); }},
};

// The search goes on behind the inserted text, so a replacement that contains `from` isn't
// replaced again. `from` must not be empty: an empty string is found at every position and the
// loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A byte that the format does not hold, to set "%%" aside.
char placeholderFor(const std::string& format) {
    for (char c = 1; c < 32; ++c)
        if (format.find(c) == std::string::npos)
            return c;
    // Zero means that the format holds all of the bytes 1 to 31; FormatDateTime then gives up with
    // an empty string.
    return 0;
}

// Fills `tm` only when it returns true; on false the caller's structure is untouched and must not
// be read.
bool brokenDown(const win::COleDateTime& date, std::tm* tm) {
    if (date.GetStatus() != win::COleDateTime::valid)
        return false;
    win::SYSTEMTIME st;
    if (!win::VariantTimeToSystemTime(date.m_dt, &st))
        return false;
    *tm = std::tm{};
    tm->tm_sec = st.wSecond;
    tm->tm_min = st.wMinute;
    tm->tm_hour = st.wHour;
    tm->tm_mday = st.wDay;
    // std::tm counts months from 0 and years from 1900, so March 2024 is stored as 2 and 124; the
    // kSpecs entries add these back.
    tm->tm_mon = st.wMonth - 1;
    tm->tm_year = st.wYear - 1900;
    tm->tm_wday = st.wDayOfWeek;
    // The day of the year is the distance between two day numbers, which takes care of leap years:
    // 1 March gives 59, or 60 in a leap year.
    tm->tm_yday = static_cast<int>(win::DaysSinceVariantEpoch(st.wYear, st.wMonth, st.wDay) -
                                   win::DaysSinceVariantEpoch(st.wYear, 1, 1));
    return true;
}

}  // namespace

win::CString CSTKReportControlLocale::FormatDateTime(const win::COleDateTime& date, const char* format,
                                                     const char* localeName) {
    std::tm tm;
    if (!format || !brokenDown(date, &tm))
        return win::CString();
    std::string text = format;
    const char placeholder = placeholderFor(text);
    if (!placeholder)
        return win::CString();
    // This has to come before the specifiers: in "%%d" the search for "%d" would otherwise match
    // the second percent sign.
    replaceAll(text, "%%", std::string(1, placeholder));
    const locale_t loc = localeFor(localeName);
    // The text is searched again for each entry, so what an earlier entry inserted can be expanded
    // by a later one; "%c" relies on this, becoming "%x %X" first. The "#" keeps "%#d" from
    // matching "%d".
    for (const TimeSpec& spec : kSpecs)
        if (text.find(spec.specifier) != std::string::npos)
            replaceAll(text, spec.specifier, spec.make(tm, loc));
    // Done last, so a restored percent sign can't form a specifier with the letter behind it:
    // "%%d" ends as the plain text "%d".
    replaceAll(text, std::string(1, placeholder), "%");
    return win::CString(text);
}

win::CString CSTKReportControlLocale::FormatDateTimeDefault(const win::COleDateTime& date, const char* format) {
    return FormatDateTime(date, format, nullptr);
}

// Opens the locale itself instead of asking localeFor, whose cache answers with "C" for a missing
// name and so can't tell the two cases apart.
bool CSTKReportControlLocale::HasLocale(const char* localeName) {
    locale_t loc = newlocale(LC_ALL_MASK, localeName ? localeName : "", nullptr);
    if (!loc)
        return false;
    freelocale(loc);
    return true;
}

// Splitting "a,b," at "," gives "a", "b" and "". An empty separator gives the whole text as one
// piece. The vector is cleared before the text is read, so neither argument may be one of its
// elements.
void CSTKReportControlLocale::SplitString(const win::CString& text, const win::CString& separator,
                                          std::vector<win::CString>& strings) {
    strings.clear();
    const std::string& s = text.str();
    const std::string& sep = separator.str();
    if (sep.empty()) {
        strings.emplace_back(s);
        return;
    }
    std::size_t start = 0;
    for (std::size_t at = s.find(sep); at != std::string::npos; at = s.find(sep, start)) {
        strings.emplace_back(s.substr(start, at - start));
        start = at + sep.size();
    }
    // The rest behind the last separator is added even when it is empty, so the result has one
    // piece more than there are separators.
    strings.emplace_back(s.substr(start));
}

// The separator goes between pieces only, so joining what SplitString made with the same separator
// gives the text back. An empty list gives an empty string.
win::CString CSTKReportControlLocale::JoinStrings(const std::vector<win::CString>& strings,
                                                  const win::CString& separator) {
    std::string out;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (i)
            out += separator.str();
        out += strings[i].str();
    }
    return win::CString(out);
}

}  // namespace VNT
