/*
 * Checks how COleDateTime turns calendar fields into a day number and back, formats and parses
 * text, and marks impossible dates invalid. The last test also sends a date and two COleVariant
 * values through an archive and compares what returns.
 */
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"

#include <gtest/gtest.h>

using namespace win;

TEST(COleDateTime, ChristmasAfternoonIsDay40172) {
    const COleDateTime date(2009, 12, 25, 14, 30, 5);
    ASSERT_EQ(date.GetStatus(), COleDateTime::valid);
    // The whole part of m_dt counts days from 30 December 1899; the fraction is the time of day,
    // here 52205 of 86400 seconds, about 0.604.
    EXPECT_EQ(static_cast<long>(date.m_dt), 40172);
    EXPECT_NEAR(date.m_dt - 40172, (14 * 3600 + 30 * 60 + 5) / 86400.0, 1e-9);
    EXPECT_EQ(date.GetYear(), 2009);
    EXPECT_EQ(date.GetMonth(), 12);
    EXPECT_EQ(date.GetDay(), 25);
    EXPECT_EQ(date.GetHour(), 14);
    EXPECT_EQ(date.GetMinute(), 30);
    EXPECT_EQ(date.GetSecond(), 5);
    EXPECT_EQ(date.GetDayOfWeek(), 6);  // a Friday
    // 31 December is day 365 in 2009, so the 25th is day 359.
    EXPECT_EQ(date.GetDayOfYear(), 359);
    EXPECT_EQ(date.Format(), "12/25/2009 2:30:05 PM");
    EXPECT_EQ(date.Format("%Y-%d-%mT%H:%M:%S"), "2009-25-12T14:30:05");
}

TEST(COleDateTime, DaysThatDoNotExistAreInvalid) {
    COleDateTime date(2009, 2, 30, 0, 0, 0);
    EXPECT_EQ(date.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(date.GetDay(), -1);
    EXPECT_EQ(date.Format(), "Invalid DateTime");
    // 2008 is a leap year, so 29 February exists; hours run from 0 to 23, so 24 is refused.
    EXPECT_EQ(COleDateTime(2008, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::valid);
    EXPECT_EQ(COleDateTime(2009, 1, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTime, ParsesAndRoundTripsThroughAnArchive) {
    COleDateTime date;
    ASSERT_TRUE(date.ParseDateTime("12/25/2009 2:30:05 PM"));
    EXPECT_EQ(date, COleDateTime(2009, 12, 25, 14, 30, 5));
    EXPECT_FALSE(date.ParseDateTime("February 30, 2009"));
    EXPECT_EQ(date.GetStatus(), COleDateTime::invalid);

    const COleDateTime christmas(2009, 12, 25, 14, 30, 5);
    const COleVariant text("x"), number(static_cast<LONG>(-3));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << christmas << text << number;
    }
    // In all 22 bytes: 12 for the date, 2 for the text's type and 2 for its content, then 2 for
    // the number's type and 4 for its LONG.
    EXPECT_EQ(file.GetLength(), 12u + 2u + 2u + 2u + 4u);
    file.SeekToBegin();
    COleDateTime dateBack;
    COleVariant textBack, numberBack;
    CArchive ar(&file, CArchive::load);
    ar >> dateBack >> textBack >> numberBack;
    EXPECT_EQ(dateBack, christmas);
    EXPECT_TRUE(textBack == text);
    EXPECT_TRUE(numberBack == number);
}
