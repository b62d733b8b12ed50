// Measures and draws a piece of rich text (RTF, or plain text) into any
// device context without a window, through the rich-edit library's
// windowless text services. The library "RICHED20.dll" is loaded for the
// object's lifetime; when it or its "CreateTextServices" export is
// missing, or creation fails, there are no services: SetText answers 0,
// measuring (0, 0), and drawing does nothing.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/tips/TextServices.h"

#include <memory>

namespace win {
class CDC;
}

namespace VNT {

class CSTKRichRender : public win::CCmdTarget, private STKTextHost {
public:
    // Services from the rich-edit library's export.
    CSTKRichRender();
    // Services from the given maker (null: none), the library still loaded.
    explicit CSTKRichRender(STKCreateTextServicesProc create);
    ~CSTKRichRender() override;
    CSTKRichRender(const CSTKRichRender&) = delete;
    CSTKRichRender& operator=(const CSTKRichRender&) = delete;

    void SetDefaultCharFormat(const STKCharFormatW& format);
    // Streams the text in as RTF, and as plain text when that yields
    // nothing; answers the stream's result. An empty text clears.
    win::LRESULT SetText(const char* text);
    // The narrowest extent that keeps the text as low as at `maxWidth`.
    win::SIZE GetTextExtent(win::CDC* dc, int maxWidth);
    void DrawText(win::CDC* dc, const win::RECT& rect);

    bool HasServices() const { return m_services != nullptr; }
    const STKCharFormatW& GetCharFormat() const { return m_charFormat; }
    const STKParaFormat& GetParaFormat() const { return m_paraFormat; }
    STKTextHost* GetTextHost() { return this; }

private:
    void init(STKCreateTextServicesProc create, bool fromLibrary);
    void trial(win::CDC* dc, int width);

    // The host's answers.
    win::HDC TxGetDC() override { return nullptr; }
    win::BOOL TxShowScrollBar(int, win::BOOL) override { return win::FALSE; }
    win::HRESULT TxGetClientRect(win::RECT*) override { return STK_E_FAIL; }
    win::HRESULT TxGetViewInset(win::RECT* inset) override;
    win::HRESULT TxGetCharFormat(const STKCharFormatW** format) override;
    win::HRESULT TxGetParaFormat(const STKParaFormat** format) override;
    win::COLORREF TxGetSysColor(int index) override;
    win::HRESULT TxGetBackStyle(int* style) override;
    win::HRESULT TxGetMaxLength(win::DWORD* length) override;
    win::HRESULT TxGetScrollBars(win::DWORD* bars) override;
    win::HRESULT TxGetPasswordChar(char16_t*) override { return STK_S_FALSE; }
    win::HRESULT TxGetAcceleratorPos(std::int32_t* pos) override;
    win::HRESULT TxGetExtent(win::SIZE*) override { return STK_E_NOTIMPL; }
    win::HRESULT TxGetPropertyBits(win::DWORD mask, win::DWORD* bits) override;
    win::HRESULT TxNotify(win::DWORD code, void* data) override;
    std::int32_t TxGetSelectionBarWidth() override { return 0; }

    std::unique_ptr<STKTextServices> m_services;
    STKCharFormatW m_charFormat;
    STKParaFormat m_paraFormat;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    win::HMODULE m_library = nullptr;
};

}  // namespace VNT
