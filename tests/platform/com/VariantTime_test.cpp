/*
 * Checks the day-count form of a date in both directions, between SYSTEMTIME fields and a double
 * and between text and a double. Whole days count from 30 December 1899 and the fraction is the
 * time of day. Tables drive the main cases, while single calls cover overrunning days, refused
 * input, rounding near midnight and formatting.
 */
#include "platform/com/DateText.h"
#include "platform/com/VariantTime.h"

#include <gtest/gtest.h>

using namespace win;

TEST(VariantTime, ConvertsBothWays) {
    struct Case {
        WORD y, mo, d, h, mi, s;
        double date;
        WORD dayOfWeek;
    };
    // In -1.25 the whole part goes back one day to 29 December, while the .25 still runs forward
    // from midnight and gives 06:00. The last two rows are the ends of the range.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 6},
        {2009, 12, 25, 14, 30, 5, 40172.0 + (14 * 3600 + 30 * 60 + 5) / 86400.0, 5},
        {1899, 12, 29, 6, 0, 0, -1.25, 5},
        {100, 1, 1, 0, 0, 0, -657434.0, 5},
        {9999, 12, 31, 0, 0, 0, 2958465.0, 5},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st;
        st.wYear = c.y;
        st.wMonth = c.mo;
        st.wDay = c.d;
        st.wHour = c.h;
        st.wMinute = c.mi;
        st.wSecond = c.s;
        double date = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &date)) << c.y;
        EXPECT_DOUBLE_EQ(date, c.date) << c.y;
        SYSTEMTIME back;
        ASSERT_TRUE(VariantTimeToSystemTime(date, &back)) << c.y;
        EXPECT_EQ(back.wYear, c.y);
        EXPECT_EQ(back.wMonth, c.mo);
        EXPECT_EQ(back.wDay, c.d);
        EXPECT_EQ(back.wHour, c.h);
        EXPECT_EQ(back.wMinute, c.mi);
        EXPECT_EQ(back.wSecond, c.s);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.y;
    }
}

TEST(VariantTime, RunsDaysOnButRefusesFieldsOutOfRange) {
    SYSTEMTIME st;
    st.wYear = 2009;
    st.wMonth = 2;
    st.wDay = 30;
    double date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &date));
    SYSTEMTIME back;
    ASSERT_TRUE(VariantTimeToSystemTime(date, &back));
    // February 2009 has 28 days, so its 30th is two days on: 2 March.
    EXPECT_EQ(back.wMonth, 3);
    EXPECT_EQ(back.wDay, 2);
    st.wMonth = 13;
    EXPECT_FALSE(SystemTimeToVariantTime(&st, &date));
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &back));
    // Half a second before midnight rounds into the next day.
    ASSERT_TRUE(VariantTimeToSystemTime(1.0 - 0.4 / 86400.0, &back));
    // Day 0 is 30 December, so the carry has to reach the date as well as the clock.
    EXPECT_EQ(back.wDay, 31);
    EXPECT_EQ(back.wHour, 0);
}

TEST(DateText, ParsesTheUsualForms) {
    const double christmas = 40172.0 + (14 * 3600 + 30 * 60 + 5) / 86400.0;
    struct Case {
        const char* text;
        HRESULT hr;
        double date;
    };
    // Unlike SystemTimeToVariantTime, the parser refuses 30 February instead of running it on into
    // March. A time alone falls on day 0, so its value is just the fraction.
    const Case cases[] = {
        {"12/25/2009 2:30:05 PM", S_OK, christmas},
        {"2009-12-25 14:30:05", S_OK, christmas},
        {"25 December 2009 14:30:05", S_OK, christmas},
        {"Dec 25, 2009", S_OK, 40172.0},
        {"14:30", S_OK, (14 * 3600 + 30 * 60) / 86400.0},
        {"2/30/2009", DISP_E_TYPEMISMATCH, 0},
        {"hello", DISP_E_TYPEMISMATCH, 0},
        {"", DISP_E_TYPEMISMATCH, 0},
        {"25:00", DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        double date = -1;
        EXPECT_EQ(ParseDateText(c.text, 0, &date), c.hr) << c.text;
        if (c.hr == S_OK) {
            EXPECT_NEAR(date, c.date, 1e-9) << c.text;
        }
    }
    EXPECT_EQ(FormatDateText(christmas, 0), "12/25/2009 2:30:05 PM");
    // A zero fraction drops the time and day 0 drops the date: 0.75 of a day is 18:00.
    EXPECT_EQ(FormatDateText(40172.0, 0), "12/25/2009");
    EXPECT_EQ(FormatDateText(0.75, 0), "6:00:00 PM");
}
