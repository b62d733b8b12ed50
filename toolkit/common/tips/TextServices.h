// The windowless rich-text services and the host they call back: the
// rich-edit library's "CreateTextServices" export makes a services object
// for a host. The records are laid out as their callers size them: the wide
// character format is 92 bytes, the paragraph format 156.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/Modules.h"
#include "platform/window/WinTypes.h"

#include <cstdint>

namespace VNT {

constexpr win::UINT STK_EM_SETEVENTMASK = 1093;
constexpr win::UINT STK_EM_SETCHARFORMAT = 1092;
constexpr win::UINT STK_EM_STREAMIN = 1097;
constexpr win::WPARAM STK_SF_TEXT = 1;
constexpr win::WPARAM STK_SF_RTF = 2;
constexpr win::LPARAM STK_ENM_REQUESTRESIZE = 0x40000;
constexpr win::UINT STK_EN_REQUESTRESIZE = 0x701;
constexpr win::DWORD STK_DVASPECT_CONTENT = 1;
constexpr win::HRESULT STK_S_OK = 0;
constexpr win::HRESULT STK_S_FALSE = 1;
constexpr win::HRESULT STK_E_FAIL = static_cast<win::HRESULT>(0x80004005u);
constexpr win::HRESULT STK_E_NOTIMPL = static_cast<win::HRESULT>(0x80004001u);

struct STKCharFormatW {
    win::UINT cbSize = sizeof(STKCharFormatW);
    win::DWORD dwMask = 0;
    win::DWORD dwEffects = 0;
    std::int32_t yHeight = 0;  // twips
    std::int32_t yOffset = 0;
    win::COLORREF crTextColor = 0;
    win::BYTE bCharSet = 0;
    win::BYTE bPitchAndFamily = 0;
    char16_t szFaceName[32] = {};
};
static_assert(sizeof(STKCharFormatW) == 92, "the wide character format is 92 bytes");

struct STKParaFormat {
    win::UINT cbSize = sizeof(STKParaFormat);
    win::DWORD dwMask = 0;
    win::WORD wNumbering = 0;
    win::WORD wEffects = 0;
    std::int32_t dxStartIndent = 0;
    std::int32_t dxRightIndent = 0;
    std::int32_t dxOffset = 0;
    win::WORD wAlignment = 0;
    std::int16_t cTabCount = 0;
    std::int32_t rgxTabs[32] = {};
};
static_assert(sizeof(STKParaFormat) == 156, "the paragraph format is 156 bytes");

// The stream a services object reads EM_STREAMIN text from: the callback
// fills up to `count` bytes and reports how many it wrote.
using STKEditStreamCallback = win::DWORD (*)(std::uintptr_t cookie, win::BYTE* buffer, std::int32_t count,
                                             std::int32_t* read);
struct STKEditStream {
    std::uintptr_t dwCookie = 0;
    win::DWORD dwError = 0;
    STKEditStreamCallback pfnCallback = nullptr;
};

// What the services ask of their host.
class STKTextHost {
public:
    virtual ~STKTextHost() = default;
    virtual win::HDC TxGetDC() = 0;
    virtual win::BOOL TxShowScrollBar(int bar, win::BOOL show) = 0;
    virtual win::HRESULT TxGetClientRect(win::RECT* rect) = 0;
    virtual win::HRESULT TxGetViewInset(win::RECT* inset) = 0;
    virtual win::HRESULT TxGetCharFormat(const STKCharFormatW** format) = 0;
    virtual win::HRESULT TxGetParaFormat(const STKParaFormat** format) = 0;
    virtual win::COLORREF TxGetSysColor(int index) = 0;
    virtual win::HRESULT TxGetBackStyle(int* style) = 0;
    virtual win::HRESULT TxGetMaxLength(win::DWORD* length) = 0;
    virtual win::HRESULT TxGetScrollBars(win::DWORD* bars) = 0;
    virtual win::HRESULT TxGetPasswordChar(char16_t* ch) = 0;
    virtual win::HRESULT TxGetAcceleratorPos(std::int32_t* pos) = 0;
    virtual win::HRESULT TxGetExtent(win::SIZE* extent) = 0;
    virtual win::HRESULT TxGetPropertyBits(win::DWORD mask, win::DWORD* bits) = 0;
    virtual win::HRESULT TxNotify(win::DWORD code, void* data) = 0;
    virtual std::int32_t TxGetSelectionBarWidth() = 0;
};

// What the host asks of the services.
class STKTextServices {
public:
    virtual ~STKTextServices() = default;
    virtual win::LRESULT TxSendMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) = 0;
    virtual win::HRESULT TxDraw(win::DWORD aspect, win::HDC hdc, const win::RECT* bounds) = 0;
    virtual win::HRESULT TxSetText(const char16_t* text) = 0;
};

// The request-resize notification's record.
struct STKRequestResize {
    win::HWND hwndFrom = nullptr;
    win::UINT_PTR idFrom = 0;
    win::UINT code = STK_EN_REQUESTRESIZE;
    win::RECT rc{};
};

// The export's shape: a services object for the host, owned by the caller;
// null on failure.
using STKCreateTextServicesProc = STKTextServices* (*)(STKTextHost* host);

}  // namespace VNT
