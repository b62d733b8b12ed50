/*
 * Lays out and draws text by acting as the host that windowless rich-edit services call back.
 * init() fills the default formats, loads the library and creates the services with this object as
 * host; the Tx methods then answer their questions. Measuring has no direct call: GetTextExtent()
 * makes trial draws, the services report the size they want to TxNotify(), and the two m_requested
 * fields carry it back.
 */
#include "toolkit/common/tips/RichRender.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "toolkit/common/drawing/NonClientMetrics.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

constexpr win::DWORD kPfmStartIndent = 0x1, kPfmRightIndent = 0x2, kPfmOffset = 0x4, kPfmAlignment = 0x8,
                     kPfmTabStops = 0x10, kPfmNumbering = 0x20, kPfmOffsetIndent = 0x80000000, kPfmRtlPara = 0x10000;
constexpr int kColorBtnText = 18;

// Reads the next bytes of the memory file the cookie names.
win::DWORD streamFromFile(std::uintptr_t cookie, win::BYTE* buffer, std::int32_t count, std::int32_t* read) {
    // The return value is an error code, so the end of the data shows as a zero count in *read.
    auto* file = reinterpret_cast<win::CMemFile*>(cookie);
    const win::UINT got = count > 0 ? file->Read(buffer, static_cast<win::UINT>(count)) : 0;
    if (read)
        *read = static_cast<std::int32_t>(got);
    return 0;
}

int mulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // The 64-bit product cannot overflow, and halves round away from zero: mulDiv(7, 1, 2) is 4
    // and mulDiv(-7, 1, 2) is -4.
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}

}  // namespace

CSTKRichRender::CSTKRichRender() { init(nullptr, true); }

CSTKRichRender::CSTKRichRender(win::PCreateTextServices create) { init(create, false); }

void CSTKRichRender::init(win::PCreateTextServices create, bool fromLibrary) {
    STKNonClientMetrics metrics;
    const win::LOGFONT& font = metrics.lfMessageFont;
    m_charFormat.dwMask = win::CFM_BOLD | win::CFM_ITALIC | win::CFM_UNDERLINE | win::CFM_STRIKEOUT | win::CFM_SIZE |
                          win::CFM_COLOR | win::CFM_FACE | win::CFM_CHARSET;
    win::HDC screen = win::GetDC(nullptr);
    const int dpi = screen ? win::GetDeviceCaps(screen, win::LOGPIXELSY) : 96;
    if (screen)
        win::ReleaseDC(nullptr, screen);
    // A negative lfHeight is a character height in pixels, and an inch has 1440 twips: -11 at 96
    // dpi becomes 165 twips, or 8.25 points.
    m_charFormat.yHeight = -mulDiv(font.lfHeight, 1440, dpi);
    m_charFormat.crTextColor = win::GetSysColor(kColorBtnText);
    m_charFormat.bCharSet = 0;
    const CSTKMultiByteToWide face(font.lfFaceName);
    const std::u16string& wide = face.str();
    // Stops at 31 units to leave room for a terminator, which the copy itself does not write.
    const std::size_t n = std::min<std::size_t>(wide.size(), 31);
    std::memcpy(m_charFormat.szFaceName, wide.data(), n * sizeof(char16_t));

    m_paraFormat.dwMask = kPfmStartIndent | kPfmRightIndent | kPfmOffset | kPfmAlignment | kPfmTabStops |
                          kPfmNumbering | kPfmRtlPara | kPfmOffsetIndent;
    m_paraFormat.wAlignment = 1;

    win::RegisterControlClasses();  // puts the rich-edit libraries in the system's table
    m_library = win::LoadLibrary("RICHED20.dll");
    if (fromLibrary && m_library)
        create = reinterpret_cast<win::PCreateTextServices>(win::GetProcAddress(m_library, "CreateTextServices"));
    win::ITextServices* services = nullptr;
    // The formats must be filled by now, since the services may ask this host for them while being
    // created.
    if (create && create(nullptr, this, &services) == win::S_OK)
        m_services.reset(services);
}

CSTKRichRender::~CSTKRichRender() {
    // The services' code may live in the library, so they must go before it is unloaded; left to
    // the member's own destructor, they would be released after FreeLibrary().
    m_services.reset();
    if (m_library)
        win::FreeLibrary(m_library);
}

void CSTKRichRender::SetDefaultCharFormat(const win::CHARFORMATW& format) {
    // Stored first because TxGetCharFormat() hands out this member's address; without services the
    // new format is still kept.
    m_charFormat = format;
    if (m_services)
        m_services->TxSendMessage(win::EM_SETCHARFORMAT, 0, reinterpret_cast<win::LPARAM>(&m_charFormat));
}

win::LRESULT CSTKRichRender::SetText(const char* text) {
    if (!m_services)
        return 0;
    if (!text || !*text) {
        m_services->TxSetText(u"");
        return 0;
    }
    // The file works directly on the caller's buffer, which is why it is detached before it is
    // destroyed.
    win::CMemFile file(reinterpret_cast<win::BYTE*>(const_cast<char*>(text)),
                       static_cast<win::UINT>(std::strlen(text)));
    win::EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<std::uintptr_t>(&file);
    stream.pfnCallback = &streamFromFile;
    win::LRESULT result =
        m_services->TxSendMessage(win::EM_STREAMIN, win::SF_RTF, reinterpret_cast<win::LPARAM>(&stream));
    if (result <= 0) {
        // The RTF attempt may have consumed bytes and set an error, so both are reset before the
        // same file is read as plain text.
        file.Seek(0, win::CFile::begin);
        stream.dwError = 0;
        result = m_services->TxSendMessage(win::EM_STREAMIN, win::SF_TEXT, reinterpret_cast<win::LPARAM>(&stream));
    }
    file.Detach();
    return result;
}

void CSTKRichRender::trial(win::CDC* dc, int width) {
    const win::RECT bounds{0, 0, width, 1};
    m_services->TxDraw(win::DVASPECT_CONTENT, dc ? dc->GetSafeHdc() : nullptr, &bounds);
}

win::SIZE CSTKRichRender::GetTextExtent(win::CDC* dc, int maxWidth) {
    if (!m_services)
        return win::SIZE{0, 0};
    m_services->TxSendMessage(win::EM_SETEVENTMASK, 0, win::ENM_REQUESTRESIZE);
    // Zeroed so that the answer is (0, 0) if the services report no size.
    m_requestedWidth = m_requestedHeight = 0;
    int high = 2 * maxWidth;
    int low = 0;
    int mid = maxWidth;
    trial(dc, mid);
    const int reference = m_requestedHeight;
    bool tooNarrow = false;
    // From here on, high + 1 is the narrowest width tried that kept the reference height. With
    // maxWidth 100 and text that keeps its height down to 61, the loop tries 49, 74, 61, 55, 58
    // and 59.
    high = mid - 1;
    while (low < high) {
        mid = (high + low) / 2;
        trial(dc, mid);
        tooNarrow = m_requestedHeight > reference;
        if (tooNarrow)
            low = mid + 1;
        else
            high = mid - 1;
    }
    // The last trial left its taller size in the fields; drawing again at high + 1, 61 in that
    // example, brings back the size that fits.
    if (tooNarrow)
        trial(dc, high + 1);
    return win::SIZE{m_requestedWidth, m_requestedHeight};
}

void CSTKRichRender::DrawText(win::CDC* dc, const win::RECT& rect) {
    if (m_services)
        m_services->TxDraw(win::DVASPECT_CONTENT, dc ? dc->GetSafeHdc() : nullptr, &rect);
}

win::HRESULT CSTKRichRender::TxGetViewInset(win::RECT* inset) {
    if (inset)
        *inset = win::RECT{0, 0, 0, 0};
    return win::S_OK;
}

win::HRESULT CSTKRichRender::TxGetCharFormat(const win::CHARFORMATW** format) {
    *format = &m_charFormat;
    return win::S_OK;
}

win::HRESULT CSTKRichRender::TxGetParaFormat(const win::PARAFORMAT2** format) {
    *format = &m_paraFormat;
    return win::S_OK;
}

win::COLORREF CSTKRichRender::TxGetSysColor(int index) { return win::GetSysColor(index); }

win::HRESULT CSTKRichRender::TxGetBackStyle(int* style) {
    *style = 0;  // transparent
    return win::S_OK;
}

win::HRESULT CSTKRichRender::TxGetMaxLength(win::DWORD* length) {
    *length = 16777216;
    return win::S_OK;
}

win::HRESULT CSTKRichRender::TxGetScrollBars(win::DWORD* bars) {
    *bars = 0;
    return win::S_OK;
}

win::HRESULT CSTKRichRender::TxGetAcceleratorPos(std::int32_t* pos) {
    *pos = -1;
    return win::S_OK;
}

// Only bits named in the mask are answered: a mask of 0x6 gives 0x2.
win::HRESULT CSTKRichRender::TxGetPropertyBits(win::DWORD mask, win::DWORD* bits) {
    // Rich text, multi-line and word wrap.
    *bits = mask & 0x403u;
    return win::S_OK;
}

win::HRESULT CSTKRichRender::TxNotify(win::DWORD code, void* data) {
    // The data is read as a REQRESIZE for this code alone; other notifications are accepted and
    // ignored. A rectangle from (10, 5) to (130, 45) is stored as 120 by 40.
    if (code == win::EN_REQUESTRESIZE && data) {
        const auto* request = static_cast<const win::REQRESIZE*>(data);
        m_requestedWidth = request->rc.right - request->rc.left;
        m_requestedHeight = request->rc.bottom - request->rc.top;
    }
    return win::S_OK;
}

}  // namespace VNT
