// CEdit: the framework's object for an EDIT window; every call is the
// matching EM_ or WM_ message. Create registers the controls' classes
// first, so it works before any application object exists.
#pragma once

#include "platform/mfc/window/CWnd.h"

namespace win {

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL CanUndo() const;
    void EmptyUndoBuffer();
    BOOL Undo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();

    // Character positions.
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);

    void LimitText(int chars = 0);
    void SetLimitText(UINT chars) { LimitText(static_cast<int>(chars)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    void SetMargins(UINT left, UINT right);
    DWORD GetMargins() const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);

    int GetLineCount() const;
    int LineIndex(int line = -1) const;
    int LineLength(int index = -1) const;
    int LineFromChar(int index = -1) const;
    // Copies at most `max` bytes of the line (no terminating zero, never a
    // split character); 0 when `max` cannot hold the size word.
    int GetLine(int line, char* buffer, int max) const;
    int GetFirstVisibleLine() const;
    void LineScroll(int lines, int chars = 0);
};

}  // namespace win
