/*
 * Turns text into variant dates and back. ParseDateText cuts the text into tokens, lets takeTime
 * remove a clock time from the list wherever it stands, and hands what is left to takeDate, so the
 * time has to be taken first. Both steps fill one Parsed, whose two flags record which parts were
 * found, and the result is a day count joined with a fraction of a day. FormatDateText goes the
 * other way through SYSTEMTIME and prints month/day/year and a 12-hour clock.
 */
#include "platform/com/DateText.h"

#include "platform/com/VariantTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace win {

namespace {

enum class Kind { Number, Word, Separator };

struct Token {
    Kind kind;
    std::string text;  // digits, lower-case letters, or the separator
    // Set for numbers only. The digits stay in text as well, because their count tells a short
    // year such as "09" from a written-out one.
    long value = 0;
};

bool tokenize(const std::string& text, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters: the cctype functions are undefined for negative values, which a plain
        // char above 127 can be.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Commas count as blanks, so "Dec 25, 2009" and "Dec 25 2009" give the same three tokens.
        if (std::isspace(c) || c == ',') {
            ++i;
        } else if (std::isdigit(c)) {
            Token t{Kind::Number, {}};
            // Nine digits, at most 999999999, fit a 32-bit long, so stol cannot overflow. A tenth
            // digit rejects the whole text instead of starting a second number.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && t.text.size() < 9)
                t.text += text[i++];
            if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                return false;
            t.value = std::stol(t.text);
            tokens.push_back(t);
        } else if (std::isalpha(c)) {
            Token t{Kind::Word, {}};
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                t.text += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
            tokens.push_back(t);
        } else if (c == '/' || c == '-' || c == ':' || c == '.') {
            tokens.push_back(Token{Kind::Separator, std::string(1, static_cast<char>(c))});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int monthOfWord(const std::string& word) {
    static const char* const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    // Three letters are the fewest that tell the months apart, as in "jun" and "jul" or "mar" and
    // "may". From there on any beginning of a name matches: "dec" and "decem" both give 12. The
    // result 0 means no month.
    if (word.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const std::string name = names[m];
        if (word.size() <= name.size() && name.compare(0, word.size(), word) == 0)
            return m + 1;
    }
    if (word == "sept")
        return 9;
    return 0;
}

// Goes by the number of digits, not the value: "29" becomes 2029 and "30" becomes 1930, while
// "0029" stays 29 and later fails the range check in takeDate.
int fullYear(const Token& t) {
    if (t.text.size() <= 2)
        return static_cast<int>(t.value < 30 ? t.value + 2000 : t.value + 1900);
    return static_cast<int>(t.value);
}

struct Parsed {
    bool hasDate = false, hasTime = false;
    // 30 December 1899 is day 0 of the variant calendar.
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Takes "H:MM[:SS] [AM|PM]" (or "H AM") out of the tokens.
bool takeTime(std::vector<Token>& tokens, Parsed& p) {
    // Looks for the first number followed by a colon and a number, or by an AM/PM word. In
    // "12/25/2009 2:30 PM" the numbers 12, 25 and 2009 are passed over and the time starts at 2.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::Number)
            continue;
        const bool colon = i + 2 < tokens.size() && tokens[i + 1].text == ":" && tokens[i + 2].kind == Kind::Number;
        const bool meridiemNext = i + 1 < tokens.size() && (tokens[i + 1].text == "am" || tokens[i + 1].text == "pm" ||
                                                            tokens[i + 1].text == "a" || tokens[i + 1].text == "p");
        if (!colon && !meridiemNext)
            continue;
        std::size_t end = i + 1;
        p.hour = static_cast<int>(tokens[i].value);
        if (colon) {
            p.minute = static_cast<int>(tokens[i + 2].value);
            end = i + 3;
            if (end + 1 < tokens.size() && tokens[end].text == ":" && tokens[end + 1].kind == Kind::Number) {
                p.second = static_cast<int>(tokens[end + 1].value);
                end += 2;
            }
        }
        if (end < tokens.size() && tokens[end].kind == Kind::Word) {
            const std::string& w = tokens[end].text;
            const bool am = w == "am" || w == "a";
            const bool pm = w == "pm" || w == "p";
            if (am || pm) {
                if (p.hour < 1 || p.hour > 12)
                    return false;
                // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12
                // PM gives 12 and 2 PM gives 14.
                p.hour = p.hour % 12 + (pm ? 12 : 0);
                ++end;
            }
        }
        // Upper bounds are enough, since the tokenizer makes "-" a separator and no number is
        // negative.
        if (p.hour > 23 || p.minute > 59 || p.second > 59)
            return false;
        p.hasTime = true;
        // Cuts out just the tokens of the time. What stood before and after it closes up, so
        // takeDate sees the date alone.
        tokens.erase(tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(end));
        return true;
    }
    // Finding no time is no failure; hasTime stays false and the tokens are untouched.
    return true;
}

bool takeDate(const std::vector<Token>& tokens, Parsed& p) {
    // Nothing left means the text was a time alone; hasDate stays false.
    if (tokens.empty())
        return true;
    std::vector<Token> numbers;
    int month = 0;
    std::string separator;
    for (const Token& t : tokens) {
        if (t.kind == Kind::Number) {
            numbers.push_back(t);
        } else if (t.kind == Kind::Word) {
            const int m = monthOfWord(t.text);
            if (!m || month)
                return false;
            month = m;
        } else if (separator.empty()) {
            // The first separator sets the kind for the whole date, so "12/25-2009" is refused.
            separator = t.text;
        } else if (separator != t.text) {
            return false;
        }
    }
    if (month) {
        // A month name with a day and a year, in either order; the year is
        // the number that cannot be a day.
        if (numbers.size() != 2)
            return false;
        // In "25 December 2009" the 25 is taken as the day, in "2009 December 25" the first number
        // has four digits and is the year, and in "45 Dec 5" the 45 is too large for a day and
        // becomes 1945.
        const bool firstIsYear = numbers[0].text.size() > 2 || numbers[0].value > 31;
        const Token& day = firstIsYear ? numbers[1] : numbers[0];
        const Token& year = firstIsYear ? numbers[0] : numbers[1];
        p.month = month;
        p.day = static_cast<int>(day.value);
        p.year = fullYear(year);
    } else {
        if (numbers.size() != 3 || separator == ":")
            return false;
        // More than two digits in front mean year-month-day, as in "2009-12-25"; otherwise the
        // order is month, day, year, so "12/25/09" is 25 December 2009.
        if (numbers[0].text.size() > 2) {
            p.year = fullYear(numbers[0]);
            p.month = static_cast<int>(numbers[1].value);
            p.day = static_cast<int>(numbers[2].value);
        } else {
            p.month = static_cast<int>(numbers[0].value);
            p.day = static_cast<int>(numbers[1].value);
            p.year = fullYear(numbers[2]);
        }
    }
    // The order of the tests matters: DaysInMonth is asked only once the year and the month are
    // known to be in range.
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month))
        return false;
    p.hasDate = true;
    return true;
}

}  // namespace

HRESULT ParseDateText(const std::string& text, ULONG flags, DATE* date) {
    std::vector<Token> tokens;
    Parsed p;
    // The calls run from left to right and stop at the first failure, in which case *date is left
    // as it was.
    if (!date || !tokenize(text, tokens) || tokens.empty() || !takeTime(tokens, p) || !takeDate(tokens, p))
        return DISP_E_TYPEMISMATCH;
    if (!p.hasDate && !p.hasTime)
        return DISP_E_TYPEMISMATCH;
    // For 2:30:05 PM this is (50400 + 1800 + 5) / 86400, about 0.6042.
    const double fraction = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    double days = 0;
    if (p.hasDate && !(flags & VAR_TIMEVALUEONLY))
        days = static_cast<double>(DaysSinceVariantEpoch(p.year, p.month, p.day));
    // Before day 0 the time is subtracted, because a variant date keeps the time of day in the
    // size of its fraction: noon on day -1 is -1.5, not -0.5.
    double time = flags & VAR_DATEVALUEONLY ? 0.0 : fraction;
    *date = days >= 0 ? days + time : days - time;
    return S_OK;
}

std::string FormatDateText(DATE date, ULONG flags) {
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(date, &st))
        return std::string();
    const bool timeOfDay = st.wHour || st.wMinute || st.wSecond;
    bool showDate = !(flags & VAR_TIMEVALUEONLY);
    bool showTime = !(flags & VAR_DATEVALUEONLY);
    // Without a flag the value itself decides. Truncation makes both 0.5 and -0.5 day 0, shown as
    // a time alone, and 0.0 still prints "12:00:00 AM" rather than nothing.
    if (!(flags & (VAR_TIMEVALUEONLY | VAR_DATEVALUEONLY))) {
        showDate = std::trunc(date) != 0.0;
        showTime = timeOfDay || !showDate;
    }
    char buffer[64];
    std::string out;
    if (showDate) {
        std::snprintf(buffer, sizeof buffer, "%u/%u/%u", st.wMonth, st.wDay, st.wYear);
        out = buffer;
    }
    if (showTime) {
        // Hours 0 and 12 both show as 12, so five past midnight is "12:05:00 AM".
        const unsigned hour12 = st.wHour % 12 == 0 ? 12u : st.wHour % 12u;
        std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u %s", hour12, st.wMinute, st.wSecond,
                      st.wHour < 12 ? "AM" : "PM");
        if (!out.empty())
            out += ' ';
        out += buffer;
    }
    return out;
}

}  // namespace win
