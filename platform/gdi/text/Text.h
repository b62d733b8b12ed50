// Fonts and text: logical fonts mapped to pango faces (FontEngine.h), text
// metrics and extents, TextOut, ExtTextOut and DrawText (TextFormatter.h).
// Strings are UTF-8; a count of -1 means up to the terminating zero.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

namespace win {

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
using LPARAM_FONT = std::intptr_t;
// Answers non-zero to go on, 0 to stop.
using FONTENUMPROC = int (*)(const LOGFONT* logFont, const TEXTMETRIC* metrics, DWORD fontType, LPARAM_FONT data);

// Calls `proc` once per font family whose name matches the LOGFONT's face
// (every family for an empty face), names compared without regard to case.
// The families are the Windows face names this layer maps ("Tahoma",
// "MS Shell Dlg", "Segoe UI", "Arial", "Courier New", "Marlett", ...) and
// those fontconfig lists. Answers the last value `proc` returned, or 0
// when it was never called.
int EnumFontFamiliesEx(HDC hdc, const LOGFONT* logFont, FONTENUMPROC proc, LPARAM_FONT data, DWORD flags);

HFONT CreateFontIndirect(const LOGFONT* logFont);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
// The face drawn for the selected font ("DejaVu Sans" for the mapped names).
int GetTextFace(HDC hdc, int count, char* face);
BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size);
// Drawn at the reference point by the text alignment (SetTextAlign); a
// rotated font turns the text about the reference point.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int count);
// `dx`, when given, holds each character's advance.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);
// Answers the height of the text (with DT_VCENTER or DT_BOTTOM the offset
// of its bottom from rect.top), 0 on failure. DT_CALCRECT sets rect's right
// to its left plus the widest line and its bottom to its top plus the
// height, and draws nothing.
int DrawText(HDC hdc, const char* text, int count, RECT* rect, UINT format);

}  // namespace win
