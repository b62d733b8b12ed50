// Measures and draws a piece of rich text (RTF, or plain text) into any
// device context without a window, through the rich-edit library's
// windowless text services. The library "RICHED20.dll" is loaded for the
// object's lifetime; when it or its "CreateTextServices" export is
// missing, or creation fails, there are no services: SetText answers 0,
// measuring (0, 0), and drawing does nothing.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/comctl/richtext/TextServices.h"

#include <memory>

namespace win {
class CDC;
}

namespace VNT {

class CSTKRichRender : public win::CCmdTarget, private win::ITextHost {
public:
    // Services from the rich-edit library's export.
    CSTKRichRender();
    // Services from the given maker (null: none), the library still loaded.
    explicit CSTKRichRender(win::PCreateTextServices create);
    ~CSTKRichRender() override;
    CSTKRichRender(const CSTKRichRender&) = delete;
    CSTKRichRender& operator=(const CSTKRichRender&) = delete;

    void SetDefaultCharFormat(const win::CHARFORMATW& format);
    // Streams the text in as RTF, and as plain text when that yields
    // nothing; answers the stream's result. An empty text clears.
    win::LRESULT SetText(const char* text);
    // The narrowest extent that keeps the text as low as at `maxWidth`.
    win::SIZE GetTextExtent(win::CDC* dc, int maxWidth);
    void DrawText(win::CDC* dc, const win::RECT& rect);

    bool HasServices() const { return m_services != nullptr; }
    const win::CHARFORMATW& GetCharFormat() const { return m_charFormat; }
    const win::PARAFORMAT2& GetParaFormat() const { return m_paraFormat; }
    win::ITextHost* GetTextHost() { return this; }

private:
    void init(win::PCreateTextServices create, bool fromLibrary);
    void trial(win::CDC* dc, int width);

    // The host's answers.
    win::HDC TxGetDC() override { return nullptr; }
    win::BOOL TxShowScrollBar(int, win::BOOL) override { return win::FALSE; }
    win::HRESULT TxGetClientRect(win::RECT*) override { return win::E_FAIL; }
    win::HRESULT TxGetViewInset(win::RECT* inset) override;
    win::HRESULT TxGetCharFormat(const win::CHARFORMATW** format) override;
    win::HRESULT TxGetParaFormat(const win::PARAFORMAT2** format) override;
    win::COLORREF TxGetSysColor(int index) override;
    win::HRESULT TxGetBackStyle(int* style) override;
    win::HRESULT TxGetMaxLength(win::DWORD* length) override;
    win::HRESULT TxGetScrollBars(win::DWORD* bars) override;
    win::HRESULT TxGetPasswordChar(char16_t*) override { return win::S_FALSE; }
    win::HRESULT TxGetAcceleratorPos(std::int32_t* pos) override;
    win::HRESULT TxGetExtent(win::SIZE*) override { return win::E_NOTIMPL; }
    win::HRESULT TxGetPropertyBits(win::DWORD mask, win::DWORD* bits) override;
    win::HRESULT TxNotify(win::DWORD code, void* data) override;
    std::int32_t TxGetSelectionBarWidth() override { return 0; }

    std::unique_ptr<win::ITextServices> m_services;
    win::CHARFORMATW m_charFormat;
    win::PARAFORMAT2 m_paraFormat;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    win::HMODULE m_library = nullptr;
};

}  // namespace VNT
