// The framework's status-bar control: a CWnd over STATUSCLASSNAME whose
// members send the SB_ messages.
#pragma once

#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/mfc/window/CWnd.h"

#include <string>

namespace win {

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    CStatusBarCtrl() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL SetParts(int count, int* rightEdges);
    int GetParts(int room, int* rightEdges) const;
    BOOL SetText(const char* text, int part, int kind);
    // The part's text; `kind` (when given) receives its SBT_ kind.
    std::string GetText(int part, int* kind = nullptr) const;
    int GetTextLength(int part, int* kind = nullptr) const;
    BOOL GetRect(int part, RECT* rect) const;
    BOOL GetBorders(int* borders) const;
    void SetMinHeight(int height);
    BOOL SetSimple(BOOL simple = TRUE);
    BOOL IsSimple() const;
    BOOL SetIcon(int part, HICON icon);
    HICON GetIcon(int part) const;
};

}  // namespace win
