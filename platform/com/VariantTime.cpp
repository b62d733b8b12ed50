/*
 * Converts between calendar fields and variant time through a count of days. daysFromCivil and
 * civilFromDays are inverses of each other and work on days since 1970; kEpoch shifts that count
 * to the variant epoch. The time of day joins the day count as a fraction in one direction and is
 * rounded to whole seconds in the other.
 */
#include "platform/com/VariantTime.h"

#include <cmath>

namespace win {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
long long daysFromCivil(long long y, int m, int d) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    // Rounds toward negative infinity, so yoe stays within 0 to 399 for negative years too.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula of daysFromCivil: doy 31 gives mp 1, which is April, and d comes
    // out as 31 - 31 + 1 = 1.
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const long long kEpoch = daysFromCivil(1899, 12, 30);
const double kMinDate = -657434.0;         // 1 January 100
const double kMaxDate = 2958465.99999421;  // 31 December 9999, 23:59:59.5

}  // namespace

long long DaysSinceVariantEpoch(int year, int month, int day) { return daysFromCivil(year, month, day) - kEpoch; }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

int SystemTimeToVariantTime(const SYSTEMTIME* time, double* variantTime) {
    if (!time || !variantTime)
        return FALSE;
    int year = time->wYear;
    if (year < 30)
        year += 2000;
    else if (year < 100)
        year += 1900;
    if (year > 9999 || time->wMonth < 1 || time->wMonth > 12 || time->wDay < 1 || time->wDay > 31 || time->wHour > 23 ||
        time->wMinute > 59 || time->wSecond > 59)
        return FALSE;
    const long long days = DaysSinceVariantEpoch(year, time->wMonth, 1) + time->wDay - 1;
    const double fraction = (time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond) / 86400.0;
    // Before the epoch the fraction is subtracted: 29 December 1899, 06:00 has days -1 and
    // fraction 0.25 and gives -1.25, not -0.75.
    const double result = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    if (result < kMinDate || result > kMaxDate)
        return FALSE;
    *variantTime = result;
    return TRUE;
}

int VariantTimeToSystemTime(double variantTime, SYSTEMTIME* time) {
    // The negated test also refuses NaN.
    if (!time || !(variantTime >= kMinDate && variantTime <= kMaxDate))
        return FALSE;
    // trunc goes toward zero, so the distance from whole is the time of day on both sides of the
    // epoch: for -1.25 it is 0.25, or 21600 seconds.
    const double whole = std::trunc(variantTime);
    long long day = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(variantTime - whole) * 86400.0);
    if (seconds >= 86400) {
        // Rounded up to midnight: the next calendar day, whichever side of
        // the epoch the date lies.
        seconds -= 86400;
        day += 1;
    }
    int y = 0, m = 0, d = 0;
    civilFromDays(day + kEpoch, y, m, d);
    if (y < 100 || y > 9999)
        return FALSE;
    time->wYear = static_cast<WORD>(y);
    time->wMonth = static_cast<WORD>(m);
    time->wDay = static_cast<WORD>(d);
    // 30 December 1899 was a Saturday.
    time->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7);
    time->wHour = static_cast<WORD>(seconds / 3600);
    time->wMinute = static_cast<WORD>(seconds / 60 % 60);
    time->wSecond = static_cast<WORD>(seconds % 60);
    time->wMilliseconds = 0;
    return TRUE;
}

}  // namespace win
