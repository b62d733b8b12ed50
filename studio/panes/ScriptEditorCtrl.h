// The code editor in the studio's document and view framework.
//
// CCodeEditCtrl wraps one editor window (platform/editor): a member
// function per message the studio uses, each sent through the window's
// direct call or, with `direct` false, with SendMessage.
//
// CCodeEditView hosts one control filling its client area: focus goes
// straight to the control; the Edit menu's commands are routed to it with
// their enable rules; the control's focus and change commands (codes 256,
// 512, 768) become virtual calls and its other command codes are
// swallowed; its notifications become one virtual call per code (only the
// margin click does something here: it toggles the clicked line's fold).
// Find and replace (one modeless dialog for all editors, F3 repeating the
// last search in the active editor) and printing with a header and a footer
// per page are in ScriptEditorSearch.cpp (SearchState.h holds the shared
// search state).
#pragma once

#include "platform/editor/EditorMessages.h"
#include "platform/mfc/window/CView.h"

#include <string>
#include <vector>

namespace win {
class CCmdUI;
class CDC;
class CPrintInfo;
}  // namespace win

namespace VNT {
namespace CodeEdit {

using win::BOOL;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;
using Position = win::CodeEditPosition;

class CCodeEditCtrl : public win::CWnd {
    DECLARE_DYNAMIC(CCodeEditCtrl)
public:
    CCodeEditCtrl() = default;
    ~CCodeEditCtrl() override;

    // A child window of the editor class; then asks it for the direct call.
    BOOL Create(win::DWORD style, const win::RECT& rect, win::CWnd* parent, UINT id, win::DWORD exStyle = 0);

    // Any message, through the direct call (when there is one) or sent.
    LRESULT Call(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL direct = win::TRUE);

    void AddText(int length, const char* text, BOOL direct = win::TRUE);
    void ClearAll(BOOL direct = win::TRUE);
    Position GetLength(BOOL direct = win::TRUE);
    Position GetCurrentPos(BOOL direct = win::TRUE);
    int GetStyleAt(Position pos, BOOL direct = win::TRUE);
    void Redo(BOOL direct = win::TRUE);
    void SetUndoCollection(BOOL collect, BOOL direct = win::TRUE);
    void SelectAll(BOOL direct = win::TRUE);
    void SetSavePoint(BOOL direct = win::TRUE);
    BOOL CanRedo(BOOL direct = win::TRUE);
    void GotoLine(int line, BOOL direct = win::TRUE);
    void GotoPos(Position pos, BOOL direct = win::TRUE);
    void MarkerDefine(int marker, int symbol, BOOL direct = win::TRUE);
    void MarkerSetFore(int marker, win::COLORREF fore, BOOL direct = win::TRUE);
    void MarkerSetBack(int marker, win::COLORREF back, BOOL direct = win::TRUE);
    int MarkerAdd(int line, int marker, BOOL direct = win::TRUE);
    void MarkerDelete(int line, int marker, BOOL direct = win::TRUE);
    int MarkerGet(int line, BOOL direct = win::TRUE);
    int MarkerNext(int line, int mask, BOOL direct = win::TRUE);
    int MarkerPrevious(int line, int mask, BOOL direct = win::TRUE);
    void StyleClearAll(BOOL direct = win::TRUE);
    void StyleSetFore(int style, win::COLORREF fore, BOOL direct = win::TRUE);
    void StyleSetBack(int style, win::COLORREF back, BOOL direct = win::TRUE);
    void StyleSetBold(int style, BOOL bold, BOOL direct = win::TRUE);
    void StyleSetSize(int style, int size, BOOL direct = win::TRUE);
    void StyleSetFont(int style, const char* font, BOOL direct = win::TRUE);
    void AutoCShow(int typed, const char* list, BOOL direct = win::TRUE);
    void AutoCSetSeparator(int separator, BOOL direct = win::TRUE);
    int GetColumn(Position pos, BOOL direct = win::TRUE);
    Position GetSelectionStart(BOOL direct = win::TRUE);
    Position GetSelectionEnd(BOOL direct = win::TRUE);
    Position FindText(int flags, win::CodeEditFindText* find, BOOL direct = win::TRUE);
    Position FormatRange(BOOL draw, win::CodeEditRangeToFormat* format, BOOL direct = win::TRUE);
    BOOL GetModify(BOOL direct = win::TRUE);
    void SetSel(Position start, Position end, BOOL direct = win::TRUE);
    int GetTextRange(win::CodeEditTextRange* range, BOOL direct = win::TRUE);
    void HideSelection(BOOL hide, BOOL direct = win::TRUE);
    int PointXFromPosition(Position pos, BOOL direct = win::TRUE);
    int PointYFromPosition(Position pos, BOOL direct = win::TRUE);
    int LineFromPosition(Position pos, BOOL direct = win::TRUE);
    void ReplaceSel(const char* text, BOOL direct = win::TRUE);
    void SetReadOnly(BOOL readOnly, BOOL direct = win::TRUE);
    BOOL GetReadOnly(BOOL direct = win::TRUE);
    BOOL CanPaste(BOOL direct = win::TRUE);
    BOOL CanUndo(BOOL direct = win::TRUE);
    void EmptyUndoBuffer(BOOL direct = win::TRUE);
    void Undo(BOOL direct = win::TRUE);
    void Cut(BOOL direct = win::TRUE);
    void Copy(BOOL direct = win::TRUE);
    void Paste(BOOL direct = win::TRUE);
    void Clear(BOOL direct = win::TRUE);
    void SetText(const char* text, BOOL direct = win::TRUE);
    int GetText(int length, char* text, BOOL direct = win::TRUE);
    Position GetTextLength(BOOL direct = win::TRUE);
    BOOL GetOvertype(BOOL direct = win::TRUE);
    Position GetTargetStart(BOOL direct = win::TRUE);
    Position GetTargetEnd(BOOL direct = win::TRUE);
    Position SearchInTarget(int length, const char* text, BOOL direct = win::TRUE);
    void SetSearchFlags(int flags, BOOL direct = win::TRUE);
    void CallTipShow(Position pos, const char* text, BOOL direct = win::TRUE);
    void CallTipCancel(BOOL direct = win::TRUE);
    BOOL CallTipActive(BOOL direct = win::TRUE);
    int GetFoldLevel(int line, BOOL direct = win::TRUE);
    void ToggleFold(int line, BOOL direct = win::TRUE);
    void SetMarginTypeN(int margin, int type, BOOL direct = win::TRUE);
    void SetMarginWidthN(int margin, int width, BOOL direct = win::TRUE);
    int GetMarginWidthN(int margin, BOOL direct = win::TRUE);
    void SetMarginMaskN(int margin, unsigned mask, BOOL direct = win::TRUE);
    void SetMarginSensitiveN(int margin, BOOL sensitive, BOOL direct = win::TRUE);
    void SetMouseDwellTime(int milliseconds, BOOL direct = win::TRUE);
    void TargetFromSelection(BOOL direct = win::TRUE);
    void Cancel(BOOL direct = win::TRUE);
    void SetLexer(int lexer, BOOL direct = win::TRUE);
    void SetProperty(const char* key, const char* value, BOOL direct = win::TRUE);
    void SetKeyWords(int set, const char* words, BOOL direct = win::TRUE);

    // The selection's text.
    std::string GetSelText();
    // The whole text.
    std::string GetWholeText();

private:
    win::CodeEditDirectFunction directFunction = nullptr;
    void* directPointer = nullptr;
};

// The print job's pages, kept between its beginning and its end.
struct PageLayout {
    std::vector<Position> pageStarts;
    bool printHeader = true;
    bool printFooter = true;
};

class CCodeEditFindReplaceDlg;

class CCodeEditView : public win::CView {
    DECLARE_DYNCREATE(CCodeEditView)
public:
    CCodeEditView();
    ~CCodeEditView() override;

    CCodeEditCtrl& GetCtrl() { return control; }

    void OnDraw(win::CDC*) override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
    void OnActivateView(BOOL activate, win::CView* activateView, win::CView* deactiveView) override;

    // Printing through the framework.
    BOOL OnPreparePrinting(win::CPrintInfo* info) override;
    void OnBeginPrinting(win::CDC* dc, win::CPrintInfo* info) override;
    void OnPrepareDC(win::CDC* dc, win::CPrintInfo* info = nullptr) override;
    void OnPrint(win::CDC* dc, win::CPrintInfo* info) override;
    void OnEndPrinting(win::CDC* dc, win::CPrintInfo* info) override;

    virtual BOOL LayOutPagesUpTo(win::CDC* dc, win::CPrintInfo* info, UINT page);
    virtual Position PrintOnePage(win::CDC* dc, win::CPrintInfo* info, Position start, Position end);
    virtual void DrawPageHeader(win::CDC* dc, win::CPrintInfo* info, win::RECT& textRect, const win::RECT& page);
    virtual void DrawPageFooter(win::CDC* dc, win::CPrintInfo* info, win::RECT& textRect, const win::RECT& page);
    virtual void HandleFindNext(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord, BOOL regExp);
    virtual void ReportNoMatch();
    virtual BOOL SearchWithWaitCursor(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord, BOOL regExp);
    virtual void ShowFindReplace(BOOL findOnly);
    virtual BOOL SearchFromSelection(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord, BOOL regExp);
    virtual void HandleReplace(const std::string& text, const std::string& replacement, BOOL down, BOOL matchCase,
                               BOOL wholeWord, BOOL regExp);
    virtual void HandleReplaceAll(const std::string& text, const std::string& replacement, BOOL matchCase,
                                  BOOL wholeWord, BOOL regExp);
    virtual BOOL SelectionMatches(const std::string& text, BOOL matchCase, BOOL wholeWord, BOOL regExp);
    virtual BOOL FindAndSelectMatch(int flags, win::CodeEditFindText* find);
    virtual void MoveFindDialogClear();
    virtual CCodeEditFindReplaceDlg* NewFindReplaceDialog();
    virtual void ClearAllText();

    // One handler per notification code the control sends; only the margin
    // click acts here.
    virtual void OnControlStyleNeeded(win::CodeEditNotification*) {}
    virtual void OnControlCharAdded(win::CodeEditNotification*) {}
    virtual void OnControlSavePointReached(win::CodeEditNotification*) {}
    virtual void OnControlSavePointLeft(win::CodeEditNotification*) {}
    virtual void OnControlModifyAttemptReadOnly(win::CodeEditNotification*) {}
    virtual void OnControlDoubleClick(win::CodeEditNotification*) {}
    virtual void OnControlUpdateUI(win::CodeEditNotification*) {}
    virtual void OnControlModified(win::CodeEditNotification*) {}
    virtual void OnControlMacroRecord(win::CodeEditNotification*) {}
    virtual void OnControlMarginClick(win::CodeEditNotification* n);
    virtual void OnControlNeedShown(win::CodeEditNotification*) {}
    virtual void OnControlPainted(win::CodeEditNotification*) {}
    virtual void OnControlUserListSelection(win::CodeEditNotification*) {}
    virtual void OnControlDwellStart(win::CodeEditNotification*) {}
    virtual void OnControlDwellEnd(win::CodeEditNotification*) {}
    virtual void OnControlZoom(win::CodeEditNotification*) {}
    virtual void OnControlHotSpotClick(win::CodeEditNotification*) {}
    virtual void OnControlHotSpotDoubleClick(win::CodeEditNotification*) {}
    virtual void OnControlCallTipClick(win::CodeEditNotification*) {}
    virtual void OnControlAutoCSelection(win::CodeEditNotification*) {}
    virtual void OnControlChange() {}
    virtual void OnControlSetFocus() {}
    virtual void OnControlKillFocus() {}

    // Every editor view window alive in the process.
    static const std::vector<CCodeEditView*>& liveViews();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    int OnCreate(win::LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(win::CWnd* previous);
    void OnDestroy();
    LRESULT OnFindReplaceMessage(WPARAM wParam, LPARAM lParam);

    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    void OnEditFind();
    void OnEditReplace();
    void OnEditRepeat();
    void OnUpdateNeedSel(win::CCmdUI* ui);
    void OnUpdateEditPaste(win::CCmdUI* ui);
    void OnUpdateEditClear(win::CCmdUI* ui);
    void OnUpdateEditUndo(win::CCmdUI* ui);
    void OnUpdateEditRedo(win::CCmdUI* ui);
    void OnUpdateNeedText(win::CCmdUI* ui);
    void OnUpdateNeedFind(win::CCmdUI* ui);
    void OnFilePrintCommand();
    void OnFilePrintPreviewCommand();

    CCodeEditCtrl control;
    PageLayout pages;
    bool printingSelection = false;

    DECLARE_MESSAGE_MAP()
};

}  // namespace CodeEdit
}  // namespace VNT
