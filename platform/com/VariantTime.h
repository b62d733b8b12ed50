// Variant time: a date as a double counting days since 30 December 1899,
// whose fraction is the time of day. Before that day the whole part counts
// backwards while the fraction still counts forward (-1.25 is 29 December
// 1899, 06:00). Years run from 100 to 9999.
#pragma once

#include "platform/com/Variant.h"

namespace win {

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;  // 0 = Sunday
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// The variant time of the fields. Milliseconds and the day of the week are
// ignored; years 0 to 29 mean 2000 to 2029 and 30 to 99 mean 1930 to 1999;
// a day past the end of its month (up to 31) runs on into the next month.
// FALSE for a month, day, hour, minute or second out of range, or a year
// outside 100 to 9999.
int SystemTimeToVariantTime(const SYSTEMTIME* time, double* variantTime);

// The fields of a variant time, rounded to the nearest second. FALSE
// outside the years 100 to 9999.
int VariantTimeToSystemTime(double variantTime, SYSTEMTIME* time);

// Days from 30 December 1899 to the given day of the proleptic Gregorian
// calendar, and the number of days in a month.
long long DaysSinceVariantEpoch(int year, int month, int day);
int DaysInMonth(int year, int month);

}  // namespace win
