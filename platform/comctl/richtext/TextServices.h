// Windowless rich text: RICHED20's "CreateTextServices" export makes a
// services object for a host. The services hold a text of paragraphs whose
// runs each carry their own character format over the host's default (one
// format for plain text; bold, italic, underline, face, size and colour
// per run for RTF), lay it out word-wrapped in the width they are drawn at,
// draw it with TxDraw and, when the event mask asks for it, tell the host
// their natural size (EN_REQUESTRESIZE). The records are laid out as their
// callers size them: the wide character format is 92 bytes, the paragraph
// format 156.
//
// Messages (TxSendMessage): EM_SETCHARFORMAT with SCF_DEFAULT or SCF_ALL
// (the default format; runs keep what they set themselves), EM_STREAMIN
// with SF_TEXT or SF_RTF (replaces the text; answers the characters read,
// 0 when an RTF stream is not RTF and the text is left as it was),
// EM_SETEVENTMASK/EM_GETEVENTMASK, WM_GETTEXTLENGTH and WM_GETTEXT (the
// text as UTF-8, paragraphs joined by "\r\n"). Others answer 0.
//
// Bounds on what a stream can make: at most kRichTextMaxStreamBytes are
// read, at most the host's maximum length (TxGetMaxLength, itself at most
// kRichTextMaxCharacters) of characters kept, and RTF groups nested deeper
// than kRtfMaxDepth are skipped whole (RtfReader.h).
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/window/Modules.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace win {

constexpr UINT EM_STREAMIN = 0x0400 + 73;
constexpr WPARAM SF_TEXT = 1;
constexpr WPARAM SF_RTF = 2;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr DWORD DVASPECT_CONTENT = 1;

// The wide format's bits beyond the narrow ones of the edit's messages.
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;

// The host's property bits the services read.
constexpr DWORD TXTBIT_RICHTEXT = 0x001;
constexpr DWORD TXTBIT_MULTILINE = 0x002;
constexpr DWORD TXTBIT_WORDWRAP = 0x400;

// Back styles (TxGetBackStyle).
constexpr int TXTBACK_TRANSPARENT = 0;
constexpr int TXTBACK_OPAQUE = 1;

constexpr std::size_t kRichTextMaxCharacters = 16u * 1024u * 1024u;
constexpr std::size_t kRichTextMaxStreamBytes = 4u * 1024u * 1024u;

struct CHARFORMATW {
    UINT cbSize = sizeof(CHARFORMATW);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    std::int32_t yHeight = 0;  // twips
    std::int32_t yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    char16_t szFaceName[32] = {};
};
static_assert(sizeof(CHARFORMATW) == 92, "the wide character format is 92 bytes");

struct PARAFORMAT2 {
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wEffects = 0;
    std::int32_t dxStartIndent = 0;
    std::int32_t dxRightIndent = 0;
    std::int32_t dxOffset = 0;
    WORD wAlignment = 0;
    std::int16_t cTabCount = 0;
    std::int32_t rgxTabs[32] = {};
};
static_assert(sizeof(PARAFORMAT2) == 156, "the paragraph format is 156 bytes");

// The stream EM_STREAMIN reads: the callback fills up to `count` bytes and
// reports how many it wrote; a non-zero answer, or none written, ends it.
using EDITSTREAMCALLBACK = DWORD (*)(std::uintptr_t cookie, BYTE* buffer, std::int32_t count, std::int32_t* read);
struct EDITSTREAM {
    std::uintptr_t dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// The request-resize notification's record.
struct REQRESIZE {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = EN_REQUESTRESIZE;
    RECT rc{};
};

// What the services ask of their host.
class ITextHost {
public:
    virtual ~ITextHost() = default;
    virtual HDC TxGetDC() = 0;
    virtual BOOL TxShowScrollBar(int bar, BOOL show) = 0;
    virtual HRESULT TxGetClientRect(RECT* rect) = 0;
    virtual HRESULT TxGetViewInset(RECT* inset) = 0;
    virtual HRESULT TxGetCharFormat(const CHARFORMATW** format) = 0;
    virtual HRESULT TxGetParaFormat(const PARAFORMAT2** format) = 0;
    virtual COLORREF TxGetSysColor(int index) = 0;
    virtual HRESULT TxGetBackStyle(int* style) = 0;
    virtual HRESULT TxGetMaxLength(DWORD* length) = 0;
    virtual HRESULT TxGetScrollBars(DWORD* bars) = 0;
    virtual HRESULT TxGetPasswordChar(char16_t* ch) = 0;
    virtual HRESULT TxGetAcceleratorPos(std::int32_t* pos) = 0;
    virtual HRESULT TxGetExtent(SIZE* extent) = 0;
    virtual HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) = 0;
    virtual HRESULT TxNotify(DWORD code, void* data) = 0;
    virtual std::int32_t TxGetSelectionBarWidth() = 0;
};

// What the host asks of the services.
class ITextServices {
public:
    virtual ~ITextServices() = default;
    virtual LRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Lays the text out in the bounds' width and draws it there (clipped to
    // the bounds) in `hdc`; a null `hdc` only lays out and notifies.
    virtual HRESULT TxDraw(DWORD aspect, HDC hdc, const RECT* bounds) = 0;
    // Replaces the text with plain text (null: empty) in the default format.
    virtual HRESULT TxSetText(const char16_t* text) = 0;
};

// The export: a services object for the host, owned by the caller, in
// *services. E_INVALIDARG without a host or an out pointer;
// CLASS_E_NOAGGREGATION with an outer object. The host must outlive it.
HRESULT CreateTextServices(void* outer, ITextHost* host, ITextServices** services);
using PCreateTextServices = HRESULT (*)(void* outer, ITextHost* host, ITextServices** services);

// RICHED20's entry points for GetProcAddress: "CreateTextServices".
FARPROC richEditLibraryEntry(const char* name);

}  // namespace win
