/*
 * Implements the string's searches, cuts, edits and formatting over one std::string. Searches
 * answer byte positions or -1, cuts return new strings, and edits change the text in place.
 * Positions can fall inside a UTF-8 character, so a cut there splits it. Printf-style formatting
 * goes through FormatV. After writing through GetBuffer, call ReleaseBuffer to set the length
 * again.
 */
#include "platform/mfc/strings/CString.h"

#include "platform/com/CaseMapping.h"
#include "platform/res/Strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace win {

namespace {

int clip(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Null counts as empty. strcmp stops at the first zero byte, while == between two CStrings
// compares their whole contents.
int CString::Compare(LPCTSTR other) const { return std::strcmp(text.c_str(), other ? other : ""); }

int CString::CompareNoCase(LPCTSTR other) const { return CompareText(text, other ? other : "", NORM_IGNORECASE); }

int CString::Find(char c, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    const auto at = text.find(c, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCTSTR sub, int start) const {
    // Unlike the character search, a start equal to the length is allowed: an empty sub is found
    // there, so "abc" from 3 gives 3.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const auto at = text.find(sub, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
    const auto at = text.rfind(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCTSTR set) const {
    if (!set || !*set)
        return -1;
    // Matches single bytes, so a non-ASCII character in the set can match part of another
    // character.
    const auto at = text.find_first_of(set);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // The start is clipped first so that the room left is never negative. For "hello", Mid(3, 10)
    // becomes 3 and 2, giving "lo".
    first = clip(first, 0, GetLength());
    count = clip(count, 0, GetLength() - first);
    return CString(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
    count = clip(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString& CString::MakeUpper() {
    text = Utf8ToUpper(text);
    return *this;
}

CString& CString::MakeLower() {
    text = Utf8ToLower(text);
    return *this;
}

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    text.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    std::size_t n = text.size();
    while (n > 0 && isBlank(text[n - 1]))
        --n;
    text.resize(n);
    return *this;
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (char& c : text)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

int CString::Replace(LPCTSTR from, LPCTSTR to) {
    if (!from || !*from)
        return 0;
    // Copies, so the arguments may point into this string.
    const std::string f = from, t = to ? to : "";
    int count = 0;
    std::string out;
    std::size_t at = 0;
    // The search goes on behind each match, and inserted text is not searched again: "aaa" with
    // "aa" to "b" gives "ba" and a count of 1.
    for (std::size_t hit; (hit = text.find(f, at)) != std::string::npos; at = hit + f.size()) {
        out.append(text, at, hit - at);
        out += t;
        ++count;
    }
    if (count) {
        out.append(text, at, std::string::npos);
        text.swap(out);
    }
    return count;
}

int CString::Remove(char c) {
    const std::size_t before = text.size();
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return static_cast<int>(before - text.size());
}

int CString::Insert(int index, LPCTSTR sub) {
    // An index out of range is clipped: -1 inserts at the front, 99 in a short string appends.
    if (sub)
        text.insert(static_cast<std::size_t>(clip(index, 0, GetLength())), sub);
    return GetLength();
}

int CString::Delete(int index, int count) {
    index = clip(index, 0, GetLength());
    count = clip(count, 0, GetLength() - index);
    text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

void CString::FormatV(LPCTSTR format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        text.clear();
        return;
    }
    // One more byte for the terminating zero. Writing here first lets an argument point at this
    // string's own text: "%s!" over "ab" needs 3 bytes and a buffer of 4.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<std::size_t>(needed));
}

void CString::Format(LPCTSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCTSTR format, ...) {
    // Formatted apart, so the arguments may refer to the text being extended.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    text += more.text;
}

LPTSTR CString::GetBuffer(int minLength) {
    // Only grows the text; GetLength counts the added zero bytes until ReleaseBuffer is called.
    if (minLength > GetLength())
        text.resize(static_cast<std::size_t>(minLength));
    return &text[0];
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(text.c_str()));
    // Can only shorten: a newLength of 10 on a 3-byte text leaves 3.
    text.resize(static_cast<std::size_t>(clip(newLength, 0, GetLength())));
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) { return CString(a.str() + (b ? b : "")); }
CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.str()); }

BOOL CString::LoadString(UINT id) {
    std::string loaded;
    // Loaded into a separate string so that a failure cannot disturb the current text.
    if (!loadStringText(nullptr, id, &loaded))
        return FALSE;
    text = std::move(loaded);
    return TRUE;
}

}  // namespace win
