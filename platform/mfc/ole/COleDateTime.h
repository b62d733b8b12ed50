// COleDateTime: a variant date with a status. Setting fields that name no
// real moment (30 February, hour 24) makes it invalid; a failed parse makes
// it invalid too. Archive form: the status (32 bits), then the date (64-bit
// double).
#pragma once

#include "platform/com/VariantTime.h"
#include "platform/mfc/strings/CString.h"

namespace win {

class CArchive;

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date) : m_dt(date) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second) {
        SetDateTime(year, month, day, hour, minute, second);
    }

    // 0 on success, 1 (and the invalid status) when the fields name no moment.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }

    // The fields of a valid date; -1 otherwise. Day of the week 1 is Sunday.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;
    int GetDayOfYear() const;
    bool GetAsSystemTime(SYSTEMTIME& time) const;

    // Parses date text (see the value conversions); FALSE and the invalid
    // status when it is not a date.
    bool ParseDateTime(LPCTSTR text, DWORD flags = 0, LCID locale = LANG_USER_DEFAULT);
    // The text form ("12/25/2009 2:30:05 PM"); a null date gives "", an
    // invalid one "Invalid DateTime".
    CString Format(DWORD flags = 0, LCID locale = LANG_USER_DEFAULT) const;
    // strftime specifiers ("%Y-%m-%d %H:%M:%S").
    CString Format(LPCTSTR format) const;

    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    int field(WORD SYSTEMTIME::*member) const;
};

CArchive& operator<<(CArchive& ar, const COleDateTime& date);
CArchive& operator>>(CArchive& ar, COleDateTime& date);

}  // namespace win
