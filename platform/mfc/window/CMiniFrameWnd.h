// CMiniFrameWnd: a floating frame with a small (tool-window) caption.
//
// Styles of its own (kept in the window style's low word):
//   MFS_SYNCACTIVE   the caption looks active while its owner frame is
//                    active (the owner tells it through WM_FLOATSTATUS),
//                    without the mini frame taking the activation;
//   MFS_4THICKFRAME  sizing from the four edges only, not the corners;
//   MFS_THICKFRAME   a sizing border;
//   MFS_MOVEFRAME    pressing any edge moves the frame;
//   MFS_BLOCKSYSMENU no system menu (its place counts as caption).
// Its owner gets WM_KICKIDLE while it runs a modal loop (RunModalLoop).
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

namespace win {

constexpr DWORD MFS_SYNCACTIVE = 0x00000100;
constexpr DWORD MFS_4THICKFRAME = 0x00000200;
constexpr DWORD MFS_THICKFRAME = 0x00000400;
constexpr DWORD MFS_MOVEFRAME = 0x00000800;
constexpr DWORD MFS_BLOCKSYSMENU = 0x00001000;

class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd() = default;

    BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent = nullptr,
                UINT id = 0);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect,
                  CWnd* parent = nullptr, UINT id = 0);
    // Whether the caption is drawn active now.
    BOOL IsCaptionActive() const { return m_bCaptionActive; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

private:
    // Sends WM_NCACTIVATE for the look its own and its owner's activation give.
    void syncCaption();

    BOOL m_bOwnerActive = FALSE;
    BOOL m_bActive = FALSE;
    BOOL m_bCaptionActive = FALSE;
};

}  // namespace win
