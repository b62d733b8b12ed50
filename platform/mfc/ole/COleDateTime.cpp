/*
 * Holds a date as a variant DATE plus a status, and converts it to and from calendar fields, text
 * and archives. Setting or parsing writes both members together, and a failure leaves the date 0
 * and the status invalid. The field getters and the strftime form of Format read through
 * GetAsSystemTime, which refuses a date whose status is not valid. The two Format methods tell
 * null (empty text) from invalid (a fixed message).
 */
#include "platform/mfc/ole/COleDateTime.h"

#include "platform/com/DateText.h"
#include "platform/mfc/archive/CArchive.h"

#include <ctime>

namespace win {

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st;
    // The month is tested before the day, so DaysInMonth is asked only about months 1 to 12. For
    // 30 February 2009 it gives 28, the test fails and the result is 1 with the invalid status.
    const bool inRange = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                         second >= 0 && second <= 59;
    if (inRange) {
        st.wYear = static_cast<WORD>(year);
        st.wMonth = static_cast<WORD>(month);
        st.wDay = static_cast<WORD>(day);
        st.wHour = static_cast<WORD>(hour);
        st.wMinute = static_cast<WORD>(minute);
        st.wSecond = static_cast<WORD>(second);
    }
    if (!inRange || !SystemTimeToVariantTime(&st, &m_dt)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
    return m_status == valid && VariantTimeToSystemTime(m_dt, &time);
}

// Takes a pointer to the SYSTEMTIME member to read, so the getters share one status check. The
// fields are unsigned 16-bit values, so -1 cannot be mistaken for one.
int COleDateTime::field(WORD SYSTEMTIME::*member) const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.*member : -1;
}

int COleDateTime::GetYear() const { return field(&SYSTEMTIME::wYear); }
int COleDateTime::GetMonth() const { return field(&SYSTEMTIME::wMonth); }
int COleDateTime::GetDay() const { return field(&SYSTEMTIME::wDay); }
int COleDateTime::GetHour() const { return field(&SYSTEMTIME::wHour); }
int COleDateTime::GetMinute() const { return field(&SYSTEMTIME::wMinute); }
int COleDateTime::GetSecond() const { return field(&SYSTEMTIME::wSecond); }

int COleDateTime::GetDayOfWeek() const {
    const int d = field(&SYSTEMTIME::wDayOfWeek);
    // SYSTEMTIME counts from Sunday as 0, this class from 1. The failure value is tested first,
    // since adding 1 to it would give 0.
    return d < 0 ? -1 : d + 1;
}

int COleDateTime::GetDayOfYear() const {
    SYSTEMTIME st;
    if (!GetAsSystemTime(st))
        return -1;
    // Counts the days since 1 January of the same year, plus 1: 1 March 2009 gives 59 + 1 = 60,
    // and in the leap year 2008 it gives 61.
    return static_cast<int>(DaysSinceVariantEpoch(st.wYear, st.wMonth, st.wDay) -
                            DaysSinceVariantEpoch(st.wYear, 1, 1)) +
           1;
}

bool COleDateTime::ParseDateTime(LPCTSTR text, DWORD flags, LCID) {
    DATE parsed = 0;
    if (!text || FAILED(ParseDateText(text, flags, &parsed))) {
        m_dt = 0;
        m_status = invalid;
        return false;
    }
    m_dt = parsed;
    m_status = valid;
    return true;
}

CString COleDateTime::Format(DWORD flags, LCID) const {
    if (m_status == null)
        return CString();
    const std::string text = m_status == valid ? FormatDateText(m_dt, flags) : std::string();
    // Empty text stands both for the invalid status and for a valid status whose date yields no
    // text.
    return text.empty() ? CString("Invalid DateTime") : CString(text);
}

CString COleDateTime::Format(LPCTSTR format) const {
    if (m_status == null)
        return CString();
    SYSTEMTIME st;
    if (!format || !GetAsSystemTime(st))
        return CString("Invalid DateTime");
    std::tm tm{};
    // std::tm counts years from 1900 and months and days of the year from 0: 25 December 2009
    // becomes year 109, month 11 and day of the year 358.
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_yday = GetDayOfYear() - 1;
    char buffer[256];
    // strftime returns 0 when the result does not fit in the 256 bytes, and the string is then
    // empty.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return CString(buffer, static_cast<int>(n));
}

CArchive& operator<<(CArchive& ar, const COleDateTime& date) {
    return ar << static_cast<LONG>(date.m_status) << date.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& date) {
    LONG status;
    double dt;
    // The order and widths must match operator<<.
    ar >> status >> dt;
    // A status other than the three known ones, such as 7, is read as invalid, so the enum never
    // holds an unknown value from an archive.
    date.m_status = status == COleDateTime::valid || status == COleDateTime::null
                        ? static_cast<COleDateTime::DateTimeStatus>(status)
                        : COleDateTime::invalid;
    date.m_dt = dt;
    return ar;
}

}  // namespace win
