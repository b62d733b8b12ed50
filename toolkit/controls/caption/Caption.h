// The caption bar: a static drawn as a bar with an optional 3-D frame, one
// line of text (ending in "..." when it does not fit) and an optional icon
// at the right. It carries one button: a close button at the right edge
// whose click goes to the owner, or a flat button over the text that pops
// the caption's client window up in a popup with a push-pin.
#pragma once

#include "toolkit/controls/button/Button.h"
#include "toolkit/controls/button/ButtonTheme.h"
#include "toolkit/controls/theme/ThemeManager.h"

#include "platform/mfc/controls/CStatic.h"
#include "platform/mfc/window/CImageList.h"

#include <string>

namespace VNT {

class CSTCaption;
class CSTCaptionPopupWnd;
class CSTCaptionTheme;

enum STCaptionStyle : win::DWORD {
    CaptionStyleSunken = 1,
    CaptionStyleRaised = 2,
    CaptionStyleCloseButton = 4,
};

constexpr win::UINT CAPTION_PIN = 10046;
constexpr win::UINT CAPTION_POPUP_CLOSE = 10047;
constexpr win::UINT STCaptionButtonId = 100;

// Owns one icon handle: a new one destroys the previous.
class CSTIconHandle {
public:
    CSTIconHandle() = default;
    ~CSTIconHandle();
    CSTIconHandle(const CSTIconHandle&) = delete;
    CSTIconHandle& operator=(const CSTIconHandle&) = delete;
    CSTIconHandle& operator=(win::HICON icon);
    operator win::HICON() const { return m_hIcon; }

private:
    win::HICON m_hIcon = nullptr;
};

class CSTCaptionButton : public CSTButton {
    DECLARE_DYNAMIC(CSTCaptionButton)
public:
    CSTCaptionButton();
    // Keeps the style: takes the caption's colours and font.
    win::DWORD SetButtonStyleBits(win::DWORD style, win::BOOL redraw = win::TRUE) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTCaption* m_pCaption = nullptr;
};

class CSTCaption : public win::CStatic, public CSTThemeManagerStyleHost {
    DECLARE_DYNAMIC(CSTCaption)
public:
    CSTCaption();
    ~CSTCaption() override;
    using win::CStatic::GetStyle;

    virtual void SetCaptionColors(win::COLORREF border, win::COLORREF background, win::COLORREF text);
    virtual void ModifyCaptionStyle(int borderSize, win::CFont* font = nullptr, const char* text = nullptr,
                                    win::HICON icon = nullptr);
    virtual void SetChildWindow(win::CWnd* client, win::CWnd* notify);
    virtual void KillChildWindow();
    virtual win::BOOL ShowPopupWindow();
    virtual void UpdateCaption(const char* text, win::HICON icon);
    // FALSE without a parent or when a window cannot be made.
    virtual win::BOOL Create(win::CWnd* parent, const char* text, win::DWORD captionStyle, win::DWORD style,
                             const win::RECT& rect, win::UINT id = 0xFFFF);
    // An icon narrows the text by 18 pixels; an icon beside a close button
    // by 18 more, the icon sitting left of the button.
    virtual win::RECT* GetTextRect(win::RECT* rect);
    virtual void DrawCaptionBack(win::CDC* dc, win::RECT* rect);
    virtual void DrawCaptionText(win::CDC* dc);
    virtual void DrawCaptionIcon(win::CDC* dc, win::RECT* rect);
    virtual void UpdateCaptionText(win::CDC* dc);
    virtual win::RECT* GetButtonRect(win::RECT* rect);

    // The text as drawn in the text rectangle (cut and ended with "..."
    // when it does not fit).
    std::string GetShownText();
    win::CFont* GetCaptionFont() const;
    CSTCaptionTheme* GetThemeStyle();

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnThemeChanged() override;

    int m_nBorder = 0;
    win::COLORREF m_clrBorder;
    win::COLORREF m_clrBack;
    win::COLORREF m_clrText;
    int m_nBannerHeight = 0;
    win::BOOL m_bUserColors = win::FALSE;
    win::BOOL m_bTextButton = win::FALSE;
    win::CWnd* m_pClient = nullptr;
    win::CWnd* m_pClientParent = nullptr;
    win::CWnd* m_pClientGrandparent = nullptr;
    int m_cxIcon = 16;
    int m_cyIcon = 16;
    win::RECT m_rcChild{};
    win::RECT m_rcParent{};
    win::RECT m_rcGrandparent{};
    int m_nCaptionStyle = 0;
    win::HICON m_hIcon = nullptr;
    std::string m_strText;
    win::CImageList m_images;
    CSTCaptionButton m_button;
    CSTCaptionPopupWnd* m_pPopup = nullptr;

protected:
    win::CWnd* notifyTarget() const;
    void destroyPopup();
    void onPin();
    void onPopupClose();
    void paintAll(win::CDC* dc);
    // Where the icon goes: the client rectangle, less the close button's
    // strip at the right while there is one, so the two never overlap.
    win::RECT iconArea();
    // The close button's strip (18 pixels) while the caption has one.
    int closeButtonRoom();
};

class CSTCaptionPopupWnd : public win::CWnd {
    DECLARE_DYNAMIC(CSTCaptionPopupWnd)
public:
    CSTCaptionPopupWnd() = default;
    ~CSTCaptionPopupWnd() override;
    virtual win::BOOL Create(const win::RECT& rect, CSTCaption* caption, win::CWnd* client);
    virtual void RecalcLayout();
    virtual void RestoreParent();
    // FALSE (and the caption told to close the popup) when the focus is
    // outside the inner caption, the pin, the popup and the client window.
    virtual win::BOOL CheckFocus();
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTCaption* m_pCaption = nullptr;
    win::CWnd* m_pClient = nullptr;
    win::CWnd* m_pOldParent = nullptr;
    CSTCaption m_inner;
    CSTCaptionButton m_pin;
    CSTIconHandle m_iconNormal;
    CSTIconHandle m_iconHot;
};

// Caption themes: background, text and icon.
class CSTCaptionTheme : public CSTThemeManagerStyle {
public:
    void RefreshMetrics() override;
    virtual void DrawCaptionBack(win::CDC* dc, CSTCaption* caption, win::RECT* rect);
    virtual void DrawCaptionText(win::CDC* dc, CSTCaption* caption);
    virtual void DrawCaptionIcon(win::CDC* dc, CSTCaption* caption, win::RECT* rect);

    CSTKPaintManagerColor m_clrDark;
    CSTKPaintManagerColor m_clrLight;
};

class CSTCaptionThemeOfficeXP : public CSTCaptionTheme {
public:
    void DrawCaptionBack(win::CDC* dc, CSTCaption* caption, win::RECT* rect) override;
};

class CSTCaptionThemeOffice2003 : public CSTCaptionTheme {
public:
    void DrawCaptionBack(win::CDC* dc, CSTCaption* caption, win::RECT* rect) override;
};

class CSTCaptionThemeFactory : public CSTThemeManagerStyleFactory {
    DECLARE_DYNCREATE(CSTCaptionThemeFactory)
public:
    CSTThemeManagerStyle* CreateTheme(int theme) override;
};

class CSTCaptionButtonTheme : public CSTButtonTheme {
public:
    CSTCaptionButtonTheme();
    win::COLORREF GetTextColor(win::UINT state, CSTButton* button) const override;
    void DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) override;
    void DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) override;
};

class CSTCaptionButtonThemeOfficeXP : public CSTButtonThemeOfficeXP {
public:
    CSTCaptionButtonThemeOfficeXP();
    win::COLORREF GetTextColor(win::UINT state, CSTButton* button) const override;
    void DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) override;
    void DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) override;
};

class CSTCaptionButtonThemeOffice2003 : public CSTButtonThemeOffice2003 {
public:
    CSTCaptionButtonThemeOffice2003();
    void DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) override;
    void DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) override;
    // The two colours of the caption's own background at the button's
    // corners (screen coordinates); FALSE when the caption is no window.
    virtual win::BOOL GetCaptionGradient(const win::RECT* button, CSTCaption* caption, win::COLORREF* from,
                                         win::COLORREF* to);
};

class CSTCaptionButtonThemeFactory : public CSTThemeManagerStyleFactory {
    DECLARE_DYNCREATE(CSTCaptionButtonThemeFactory)
public:
    CSTThemeManagerStyle* CreateTheme(int theme) override;
};

}  // namespace VNT
