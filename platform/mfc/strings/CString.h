// CString: the framework's narrow string, holding UTF-8 text. Lengths and
// positions count bytes, as the narrow string of a multibyte code page
// does. Loading a string from the program's resources is not offered yet.
#pragma once

#include "platform/win/WinBase.h"

#include <cstdarg>
#include <string>

namespace win {

using LPCTSTR = const char*;
using LPTSTR = char*;

class CString {
public:
    CString() = default;
    CString(const char* text) : text(text ? text : "") {}
    CString(const char* text, int length) : text(text ? std::string(text, length > 0 ? length : 0) : std::string()) {}
    CString(char c, int repeat = 1) : text(repeat > 0 ? repeat : 0, c) {}
    CString(const std::string& text) : text(text) {}

    int GetLength() const { return static_cast<int>(text.size()); }
    BOOL IsEmpty() const { return text.empty(); }
    // Takes the text of string resource `id` (the application's module);
    // FALSE, leaving the text as it was, when there is no such string.
    BOOL LoadString(UINT id);
    void Empty() { text.clear(); }
    char GetAt(int index) const { return text.at(static_cast<std::size_t>(index)); }
    void SetAt(int index, char c) { text.at(static_cast<std::size_t>(index)) = c; }
    char operator[](int index) const { return GetAt(index); }
    operator LPCTSTR() const { return text.c_str(); }
    LPCTSTR GetString() const { return text.c_str(); }
    const std::string& str() const { return text; }

    CString& operator=(const char* other) {
        text = other ? other : "";
        return *this;
    }
    CString& operator=(char c) {
        text.assign(1, c);
        return *this;
    }
    CString& operator+=(const CString& other) {
        text += other.text;
        return *this;
    }
    CString& operator+=(const char* other) {
        if (other)
            text += other;
        return *this;
    }
    CString& operator+=(char c) {
        text += c;
        return *this;
    }

    // Byte-wise comparison, and one that ignores the case of letters.
    // Both answer below, at or above zero.
    int Compare(LPCTSTR other) const;
    int CompareNoCase(LPCTSTR other) const;

    // Positions of a character or text from `start`, -1 when absent.
    int Find(char c, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(LPCTSTR set) const;

    // Parts of the string; counts and positions out of range are clipped.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { return TrimRight().TrimLeft(); }

    int Replace(char from, char to);
    int Replace(LPCTSTR from, LPCTSTR to);
    int Remove(char c);
    int Insert(int index, LPCTSTR sub);
    int Delete(int index, int count = 1);

    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCTSTR format, va_list args);

    // A writable buffer of at least `minLength` bytes plus the terminating
    // zero; ReleaseBuffer takes the text up to its first zero (or
    // `newLength` bytes) as the new content.
    LPTSTR GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }

}  // namespace win
