/*
 * Turns typed calls into messages for a code editor window and ties that window into the
 * framework's view system. The wrappers go through Call, which chooses between a cached function
 * pointer and SendMessage, so Create must succeed before they have any effect. The view creates
 * the control as its child, keeps it as large as its client area, and sorts what arrives: menu
 * commands go down to the control, while the control's own commands and notifications come up as
 * virtual calls that a derived view can override. A process-wide list holds the views between
 * creation and destruction, and the search settings used by Repeat are shared between editors.
 */
#include "studio/panes/ScriptEditorCtrl.h"

#include "platform/editor/CodeEditWindow.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "studio/panes/SearchState.h"

#include <algorithm>
#include <vector>

namespace VNT {
namespace CodeEdit {

using win::TRUE;
using win::FALSE;

namespace {

// These equal the framework's standard command IDs (ID_EDIT_CLEAR is 0xE120, which is 57632), so
// menu items and accelerators using the standard IDs reach the message map below. Changing a value
// here silently disconnects its command.
constexpr UINT kEditClear = 57632;
constexpr UINT kEditCopy = 57634;
constexpr UINT kEditCut = 57635;
constexpr UINT kEditFind = 57636;
constexpr UINT kEditPaste = 57637;
constexpr UINT kEditRepeat = 57640;
constexpr UINT kEditReplace = 57641;
constexpr UINT kEditSelectAll = 57642;
constexpr UINT kEditUndo = 57643;
constexpr UINT kEditRedo = 57644;
constexpr UINT kFilePrint = 57607;
constexpr UINT kFilePrintDirect = 57608;
constexpr UINT kFilePrintPreview = 57609;

// The list is built on first use, so it does not depend on the order in which static objects of
// different source files are initialised. The pointers do not own the views: OnCreate adds them,
// and OnDestroy and the destructor take them out.
std::vector<CCodeEditView*>& editorViewWindows() {
    static std::vector<CCodeEditView*> views;
    return views;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCodeEditCtrl, CWnd)

CCodeEditCtrl::~CCodeEditCtrl() {
    // The window must not outlive this object, since messages would then reach a wrapper that is
    // gone. The test skips a control whose window was never created.
    if (m_hWnd)
        DestroyWindow();
}

// The window class is registered first because CreateEx looks it up by name. The rectangle's edges
// become a position and a size: left 10 and right 110 give x 10 and width 100. For a child window,
// Win32 takes the control ID in the menu argument, hence the double cast of id. A null parent is
// passed on as a null handle. On failure nothing is cached and FALSE is returned.
BOOL CCodeEditCtrl::Create(win::DWORD style, const win::RECT& rect, win::CWnd* parent, UINT id, win::DWORD exStyle) {
    win::RegisterCodeEditClass();
    if (!CreateEx(exStyle, win::kCodeEditClass, "", style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<win::HMENU>(static_cast<win::UINT_PTR>(id))))
        return FALSE;
    // Both queries use SendMessage itself, as the direct route does not exist until their answers
    // are stored. The function and the pointer belong together: the pointer identifies this
    // window's editor and is the function's first argument, so neither may be reused for another
    // control.
    directFunction =
        reinterpret_cast<win::CodeEditDirectFunction>(win::SendMessage(m_hWnd, win::CE_GETDIRECTFUNCTION, 0, 0));
    directPointer = reinterpret_cast<void*>(win::SendMessage(m_hWnd, win::CE_GETDIRECTPOINTER, 0, 0));
    return TRUE;
}

// Every wrapper ends up here. Without a window the result is 0, which a caller cannot tell from a
// real 0 such as an empty document's length or a position at the start. The direct route runs on
// the calling thread and skips the window procedure, whereas SendMessage runs in the thread that
// owns the window; pass direct as FALSE when either difference matters.
LRESULT CCodeEditCtrl::Call(UINT message, WPARAM wParam, LPARAM lParam, BOOL direct) {
    if (!m_hWnd)
        return 0;
    // The handle was tested before this, so the cached pointers are used only while the control
    // has a window. If either is null, the call falls back to SendMessage even when direct is
    // TRUE.
    if (direct && directFunction && directPointer)
        return directFunction(directPointer, message, wParam, lParam);
    return win::SendMessage(m_hWnd, message, wParam, lParam);
}

std::string CCodeEditCtrl::GetSelText() {
    const Position start = GetSelectionStart();
    const Position end = GetSelectionEnd();
    // The extra byte leaves room for a terminating NUL, and the resize below drops it again. A
    // selection from 10 to 14 gives a buffer of 5 bytes and a string of 4. With an empty selection
    // the buffer is 1 byte, so &text[0] still points at writable memory, and the result is an
    // empty string.
    std::string text(static_cast<std::size_t>(std::max<Position>(0, end - start)) + 1, '\0');
    Call(win::CE_GETSELTEXT, 0, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(std::max<Position>(0, end - start)));
    return text;
}

// The length passed to GetText counts the terminator, unlike the one from GetLength. A document of
// 5 bytes uses a 6-byte buffer, asks for 6 and is cut back to 5. The string is sized from the
// length and not by looking for a NUL, so it keeps NUL bytes inside the text.
std::string CCodeEditCtrl::GetWholeText() {
    const Position length = GetLength();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetText(static_cast<int>(length + 1), &text[0]);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The length travels with the pointer, so the text needs no terminator. SetText and ReplaceSel
// pass only a pointer and therefore need a NUL-terminated string.
void CCodeEditCtrl::AddText(int length, const char* text, BOOL direct) {
    Call(win::CE_ADDTEXT, static_cast<WPARAM>(length), reinterpret_cast<LPARAM>(text), direct);
}

void CCodeEditCtrl::ClearAll(BOOL direct) { Call(win::CE_CLEARALL, 0, 0, direct); }

Position CCodeEditCtrl::GetLength(BOOL direct) { return static_cast<Position>(Call(win::CE_GETLENGTH, 0, 0, direct)); }

Position CCodeEditCtrl::GetCurrentPos(BOOL direct) {
    return static_cast<Position>(Call(win::CE_GETCURRENTPOS, 0, 0, direct));
}

int CCodeEditCtrl::GetStyleAt(Position pos, BOOL direct) {
    return static_cast<int>(Call(win::CE_GETSTYLEAT, static_cast<WPARAM>(pos), 0, direct));
}

void CCodeEditCtrl::Redo(BOOL direct) { Call(win::CE_REDO, 0, 0, direct); }

void CCodeEditCtrl::SetUndoCollection(BOOL collect, BOOL direct) {
    Call(win::CE_SETUNDOCOLLECTION, static_cast<WPARAM>(collect), 0, direct);
}

void CCodeEditCtrl::SelectAll(BOOL direct) { Call(win::CE_SELECTALL, 0, 0, direct); }

void CCodeEditCtrl::SetSavePoint(BOOL direct) { Call(win::CE_SETSAVEPOINT, 0, 0, direct); }

BOOL CCodeEditCtrl::CanRedo(BOOL direct) { return static_cast<BOOL>(Call(win::CE_CANREDO, 0, 0, direct)); }

void CCodeEditCtrl::GotoLine(int line, BOOL direct) { Call(win::CE_GOTOLINE, static_cast<WPARAM>(line), 0, direct); }

void CCodeEditCtrl::GotoPos(Position pos, BOOL direct) { Call(win::CE_GOTOPOS, static_cast<WPARAM>(pos), 0, direct); }

void CCodeEditCtrl::MarkerDefine(int marker, int symbol, BOOL direct) {
    Call(win::CE_MARKERDEFINE, static_cast<WPARAM>(marker), symbol, direct);
}

void CCodeEditCtrl::MarkerSetFore(int marker, win::COLORREF fore, BOOL direct) {
    Call(win::CE_MARKERSETFORE, static_cast<WPARAM>(marker), static_cast<LPARAM>(fore), direct);
}

void CCodeEditCtrl::MarkerSetBack(int marker, win::COLORREF back, BOOL direct) {
    Call(win::CE_MARKERSETBACK, static_cast<WPARAM>(marker), static_cast<LPARAM>(back), direct);
}

int CCodeEditCtrl::MarkerAdd(int line, int marker, BOOL direct) {
    return static_cast<int>(Call(win::CE_MARKERADD, static_cast<WPARAM>(line), marker, direct));
}

void CCodeEditCtrl::MarkerDelete(int line, int marker, BOOL direct) {
    Call(win::CE_MARKERDELETE, static_cast<WPARAM>(line), marker, direct);
}

int CCodeEditCtrl::MarkerGet(int line, BOOL direct) {
    return static_cast<int>(Call(win::CE_MARKERGET, static_cast<WPARAM>(line), 0, direct));
}

// Takes a mask where MarkerAdd and MarkerDelete take a marker number; the two are not
// interchangeable. The same holds for MarkerPrevious.
int CCodeEditCtrl::MarkerNext(int line, int mask, BOOL direct) {
    return static_cast<int>(Call(win::CE_MARKERNEXT, static_cast<WPARAM>(line), mask, direct));
}

int CCodeEditCtrl::MarkerPrevious(int line, int mask, BOOL direct) {
    return static_cast<int>(Call(win::CE_MARKERPREVIOUS, static_cast<WPARAM>(line), mask, direct));
}

void CCodeEditCtrl::StyleClearAll(BOOL direct) { Call(win::CE_STYLECLEARALL, 0, 0, direct); }

void CCodeEditCtrl::StyleSetFore(int style, win::COLORREF fore, BOOL direct) {
    Call(win::CE_STYLESETFORE, static_cast<WPARAM>(style), static_cast<LPARAM>(fore), direct);
}

void CCodeEditCtrl::StyleSetBack(int style, win::COLORREF back, BOOL direct) {
    Call(win::CE_STYLESETBACK, static_cast<WPARAM>(style), static_cast<LPARAM>(back), direct);
}

void CCodeEditCtrl::StyleSetBold(int style, BOOL bold, BOOL direct) {
    Call(win::CE_STYLESETBOLD, static_cast<WPARAM>(style), bold, direct);
}

void CCodeEditCtrl::StyleSetSize(int style, int size, BOOL direct) {
    Call(win::CE_STYLESETSIZE, static_cast<WPARAM>(style), size, direct);
}

void CCodeEditCtrl::StyleSetFont(int style, const char* font, BOOL direct) {
    Call(win::CE_STYLESETFONT, static_cast<WPARAM>(style), reinterpret_cast<LPARAM>(font), direct);
}

void CCodeEditCtrl::AutoCShow(int typed, const char* list, BOOL direct) {
    Call(win::CE_AUTOCSHOW, static_cast<WPARAM>(typed), reinterpret_cast<LPARAM>(list), direct);
}

// Sets the character that divides the entries in the list given to AutoCShow, so it has to be in
// place before a list using that character is shown.
void CCodeEditCtrl::AutoCSetSeparator(int separator, BOOL direct) {
    Call(win::CE_AUTOCSETSEPARATOR, static_cast<WPARAM>(separator), 0, direct);
}

int CCodeEditCtrl::GetColumn(Position pos, BOOL direct) {
    return static_cast<int>(Call(win::CE_GETCOLUMN, static_cast<WPARAM>(pos), 0, direct));
}

Position CCodeEditCtrl::GetSelectionStart(BOOL direct) {
    return static_cast<Position>(Call(win::CE_GETSELECTIONSTART, 0, 0, direct));
}

Position CCodeEditCtrl::GetSelectionEnd(BOOL direct) {
    return static_cast<Position>(Call(win::CE_GETSELECTIONEND, 0, 0, direct));
}

// The structure is passed by address and stays the caller's. It must remain valid until the call
// returns, which holds on both routes because SendMessage also waits for the answer.
Position CCodeEditCtrl::FindText(int flags, win::CodeEditFindText* find, BOOL direct) {
    return static_cast<Position>(
        Call(win::CE_FINDTEXT, static_cast<WPARAM>(flags), reinterpret_cast<LPARAM>(find), direct));
}

Position CCodeEditCtrl::FormatRange(BOOL draw, win::CodeEditRangeToFormat* format, BOOL direct) {
    return static_cast<Position>(
        Call(win::CE_FORMATRANGE, static_cast<WPARAM>(draw), reinterpret_cast<LPARAM>(format), direct));
}

BOOL CCodeEditCtrl::GetModify(BOOL direct) { return static_cast<BOOL>(Call(win::CE_GETMODIFY, 0, 0, direct)); }

void CCodeEditCtrl::SetSel(Position start, Position end, BOOL direct) {
    Call(win::CE_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end), direct);
}

int CCodeEditCtrl::GetTextRange(win::CodeEditTextRange* range, BOOL direct) {
    return static_cast<int>(Call(win::CE_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(range), direct));
}

void CCodeEditCtrl::HideSelection(BOOL hide, BOOL direct) {
    Call(win::CE_HIDESELECTION, static_cast<WPARAM>(hide), 0, direct);
}

// The position goes in lParam and wParam stays 0, here and in PointYFromPosition. The other
// wrappers that take a single position, such as LineFromPosition, put it in wParam, so the
// arguments cannot be copied from one to the other.
int CCodeEditCtrl::PointXFromPosition(Position pos, BOOL direct) {
    return static_cast<int>(Call(win::CE_POINTXFROMPOSITION, 0, static_cast<LPARAM>(pos), direct));
}

int CCodeEditCtrl::PointYFromPosition(Position pos, BOOL direct) {
    return static_cast<int>(Call(win::CE_POINTYFROMPOSITION, 0, static_cast<LPARAM>(pos), direct));
}

int CCodeEditCtrl::LineFromPosition(Position pos, BOOL direct) {
    return static_cast<int>(Call(win::CE_LINEFROMPOSITION, static_cast<WPARAM>(pos), 0, direct));
}

void CCodeEditCtrl::ReplaceSel(const char* text, BOOL direct) {
    Call(win::CE_REPLACESEL, 0, reinterpret_cast<LPARAM>(text), direct);
}

void CCodeEditCtrl::SetReadOnly(BOOL readOnly, BOOL direct) {
    Call(win::CE_SETREADONLY, static_cast<WPARAM>(readOnly), 0, direct);
}

BOOL CCodeEditCtrl::GetReadOnly(BOOL direct) { return static_cast<BOOL>(Call(win::CE_GETREADONLY, 0, 0, direct)); }

BOOL CCodeEditCtrl::CanPaste(BOOL direct) { return static_cast<BOOL>(Call(win::CE_CANPASTE, 0, 0, direct)); }

BOOL CCodeEditCtrl::CanUndo(BOOL direct) { return static_cast<BOOL>(Call(win::CE_CANUNDO, 0, 0, direct)); }

void CCodeEditCtrl::EmptyUndoBuffer(BOOL direct) { Call(win::CE_EMPTYUNDOBUFFER, 0, 0, direct); }

void CCodeEditCtrl::Undo(BOOL direct) { Call(win::CE_UNDO, 0, 0, direct); }

void CCodeEditCtrl::Cut(BOOL direct) { Call(win::CE_CUT, 0, 0, direct); }

void CCodeEditCtrl::Copy(BOOL direct) { Call(win::CE_COPY, 0, 0, direct); }

void CCodeEditCtrl::Paste(BOOL direct) { Call(win::CE_PASTE, 0, 0, direct); }

void CCodeEditCtrl::Clear(BOOL direct) { Call(win::CE_CLEAR, 0, 0, direct); }

void CCodeEditCtrl::SetText(const char* text, BOOL direct) {
    Call(win::CE_SETTEXT, 0, reinterpret_cast<LPARAM>(text), direct);
}

int CCodeEditCtrl::GetText(int length, char* text, BOOL direct) {
    return static_cast<int>(Call(win::CE_GETTEXT, static_cast<WPARAM>(length), reinterpret_cast<LPARAM>(text), direct));
}

Position CCodeEditCtrl::GetTextLength(BOOL direct) {
    return static_cast<Position>(Call(win::CE_GETTEXTLENGTH, 0, 0, direct));
}

BOOL CCodeEditCtrl::GetOvertype(BOOL direct) { return static_cast<BOOL>(Call(win::CE_GETOVERTYPE, 0, 0, direct)); }

Position CCodeEditCtrl::GetTargetStart(BOOL direct) {
    return static_cast<Position>(Call(win::CE_GETTARGETSTART, 0, 0, direct));
}

Position CCodeEditCtrl::GetTargetEnd(BOOL direct) {
    return static_cast<Position>(Call(win::CE_GETTARGETEND, 0, 0, direct));
}

// The message carries only the text and its length. The range to search and the flags are state
// kept by the editor, so TargetFromSelection and SetSearchFlags have to come before this call.
Position CCodeEditCtrl::SearchInTarget(int length, const char* text, BOOL direct) {
    return static_cast<Position>(
        Call(win::CE_SEARCHINTARGET, static_cast<WPARAM>(length), reinterpret_cast<LPARAM>(text), direct));
}

void CCodeEditCtrl::SetSearchFlags(int flags, BOOL direct) {
    Call(win::CE_SETSEARCHFLAGS, static_cast<WPARAM>(flags), 0, direct);
}

void CCodeEditCtrl::CallTipShow(Position pos, const char* text, BOOL direct) {
    Call(win::CE_CALLTIPSHOW, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(text), direct);
}

void CCodeEditCtrl::CallTipCancel(BOOL direct) { Call(win::CE_CALLTIPCANCEL, 0, 0, direct); }

BOOL CCodeEditCtrl::CallTipActive(BOOL direct) { return static_cast<BOOL>(Call(win::CE_CALLTIPACTIVE, 0, 0, direct)); }

int CCodeEditCtrl::GetFoldLevel(int line, BOOL direct) {
    return static_cast<int>(Call(win::CE_GETFOLDLEVEL, static_cast<WPARAM>(line), 0, direct));
}

void CCodeEditCtrl::ToggleFold(int line, BOOL direct) {
    Call(win::CE_TOGGLEFOLD, static_cast<WPARAM>(line), 0, direct);
}

void CCodeEditCtrl::SetMarginTypeN(int margin, int type, BOOL direct) {
    Call(win::CE_SETMARGINTYPEN, static_cast<WPARAM>(margin), type, direct);
}

void CCodeEditCtrl::SetMarginWidthN(int margin, int width, BOOL direct) {
    Call(win::CE_SETMARGINWIDTHN, static_cast<WPARAM>(margin), width, direct);
}

int CCodeEditCtrl::GetMarginWidthN(int margin, BOOL direct) {
    return static_cast<int>(Call(win::CE_GETMARGINWIDTHN, static_cast<WPARAM>(margin), 0, direct));
}

// The mask is unsigned, so widening it to a 64-bit LPARAM fills the upper half with zeros. A mask
// of 0xFE000000 therefore arrives as that value and not as a negative number.
void CCodeEditCtrl::SetMarginMaskN(int margin, unsigned mask, BOOL direct) {
    Call(win::CE_SETMARGINMASKN, static_cast<WPARAM>(margin), static_cast<LPARAM>(mask), direct);
}

void CCodeEditCtrl::SetMarginSensitiveN(int margin, BOOL sensitive, BOOL direct) {
    Call(win::CE_SETMARGINSENSITIVEN, static_cast<WPARAM>(margin), sensitive, direct);
}

void CCodeEditCtrl::SetMouseDwellTime(int milliseconds, BOOL direct) {
    Call(win::CE_SETMOUSEDWELLTIME, static_cast<WPARAM>(milliseconds), 0, direct);
}

void CCodeEditCtrl::TargetFromSelection(BOOL direct) { Call(win::CE_TARGETFROMSELECTION, 0, 0, direct); }

void CCodeEditCtrl::Cancel(BOOL direct) { Call(win::CE_CANCEL, 0, 0, direct); }

void CCodeEditCtrl::SetLexer(int lexer, BOOL direct) { Call(win::CE_SETLEXER, static_cast<WPARAM>(lexer), 0, direct); }

// Both parameters carry string pointers here, the key in wParam and the value in lParam.
void CCodeEditCtrl::SetProperty(const char* key, const char* value, BOOL direct) {
    Call(win::CE_SETPROPERTY, reinterpret_cast<WPARAM>(key), reinterpret_cast<LPARAM>(value), direct);
}

void CCodeEditCtrl::SetKeyWords(int set, const char* words, BOOL direct) {
    Call(win::CE_SETKEYWORDS, static_cast<WPARAM>(set), reinterpret_cast<LPARAM>(words), direct);
}

// DYNCREATE, unlike the DYNAMIC used for the control, lets the framework construct the view from
// its runtime class, which is why the view needs a constructor without arguments. In the map, both
// print commands share one handler, and the need-selection and need-text rules each serve several
// commands. A new Edit command needs an ON_COMMAND entry and, if it can be unavailable, an
// ON_UPDATE_COMMAND_UI entry too.
IMPLEMENT_DYNCREATE(CCodeEditView, CView)

BEGIN_MESSAGE_MAP(CCodeEditView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_COMMAND(kEditCut, OnEditCut)
    ON_COMMAND(kEditCopy, OnEditCopy)
    ON_COMMAND(kEditPaste, OnEditPaste)
    ON_COMMAND(kEditClear, OnEditClear)
    ON_COMMAND(kEditUndo, OnEditUndo)
    ON_COMMAND(kEditRedo, OnEditRedo)
    ON_COMMAND(kEditSelectAll, OnEditSelectAll)
    ON_COMMAND(kEditFind, OnEditFind)
    ON_COMMAND(kEditReplace, OnEditReplace)
    ON_COMMAND(kEditRepeat, OnEditRepeat)
    ON_COMMAND(kFilePrint, OnFilePrintCommand)
    ON_COMMAND(kFilePrintDirect, OnFilePrintCommand)
    ON_COMMAND(kFilePrintPreview, OnFilePrintPreviewCommand)
    ON_UPDATE_COMMAND_UI(kEditCut, OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(kEditCopy, OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(kEditPaste, OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(kEditClear, OnUpdateEditClear)
    ON_UPDATE_COMMAND_UI(kEditUndo, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(kEditRedo, OnUpdateEditRedo)
    ON_UPDATE_COMMAND_UI(kEditSelectAll, OnUpdateNeedText)
    ON_UPDATE_COMMAND_UI(kEditFind, OnUpdateNeedText)
    ON_UPDATE_COMMAND_UI(kEditReplace, OnUpdateNeedText)
    ON_UPDATE_COMMAND_UI(kEditRepeat, OnUpdateNeedFind)
    ON_REGISTERED_MESSAGE(findReplaceMessage(), OnFindReplaceMessage)
END_MESSAGE_MAP()

CCodeEditView::CCodeEditView() = default;

// OnDestroy normally has removed the view already, and then this erase finds nothing and changes
// nothing. It covers a view deleted without passing through OnDestroy, which would otherwise leave
// a dangling pointer in the list.
CCodeEditView::~CCodeEditView() {
    auto& views = editorViewWindows();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

// Returns the list itself and not a copy. Creating or destroying an editor view while looping over
// it invalidates the loop's iterators, so copy the vector first if the loop body can do that.
const std::vector<CCodeEditView*>& CCodeEditView::liveViews() { return editorViewWindows(); }

// Returning -1 from the creation handler makes Windows abandon the view's window. The view is
// listed only after both steps succeed, so users of liveViews find views whose control has been
// created.
int CCodeEditView::OnCreate(win::LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    // The control starts with no area, and OnSize gives it its real one. ID 0 is enough because
    // OnCommand and OnNotify recognise the control by its window handle, not by its ID.
    const win::RECT none{0, 0, 0, 0};
    if (!control.Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_TABSTOP, none, this, 0))
        return -1;
    editorViewWindows().push_back(this);
    return 0;
}

void CCodeEditView::OnSize(UINT, int cx, int cy) {
    // Size messages can arrive when there is no control window, for instance if its creation
    // failed, hence the test.
    if (control.GetSafeHwnd())
        control.MoveWindow(0, 0, cx, cy);
}

// The view takes no typing itself, so focus given to it is handed on to the control. Without this,
// activating the view would leave the keyboard on a window that ignores it.
void CCodeEditView::OnSetFocus(win::CWnd*) {
    if (control.GetSafeHwnd())
        win::SetFocus(control.GetSafeHwnd());
}

void CCodeEditView::OnDestroy() {
    auto& views = editorViewWindows();
    // The view leaves the list before the dialog check runs, so that check no longer sees it among
    // the live editors. The base class comes last, after this view's own cleanup.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    closeFindDialogWhenLastEditorGoes();
    CView::OnDestroy();
}

BOOL CCodeEditView::OnCmdMsg(UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

// Only a call that activates this very view moves the dialog over. A deactivation, or the
// activation of another view, leaves the dialog with the editor it already has.
void CCodeEditView::OnActivateView(BOOL activate, win::CView* activateView, win::CView* deactiveView) {
    // The open find dialog talks to the active editor.
    if (activate && activateView == this)
        findDialogFollows(this);
    CView::OnActivateView(activate, activateView, deactiveView);
}

BOOL CCodeEditView::OnCommand(WPARAM wParam, LPARAM lParam) {
    // For a command from a control, lParam holds the control's handle; for a menu item or an
    // accelerator it is 0. Testing that the control exists first keeps a menu command's 0 from
    // matching a null handle, which would swallow the command.
    if (control.GetSafeHwnd() && reinterpret_cast<win::HWND>(lParam) == control.GetSafeHwnd()) {
        // The high word of wParam is the code and the low word the control's ID. With ID 0, a
        // wParam of 0x02000000 yields code 512.
        switch (win::HIWORD(wParam)) {
        case win::CEEN_CHANGE: OnControlChange(); break;
        case win::CEEN_SETFOCUS: OnControlSetFocus(); break;
        case win::CEEN_KILLFOCUS: OnControlKillFocus(); break;
        default: break;  // other codes from the control are swallowed
        }
        // TRUE marks the command as handled, so the base class does not route it any further.
        return TRUE;
    }
    return CView::OnCommand(wParam, lParam);
}

BOOL CCodeEditView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Other senders pass structures of their own that share only the leading header. Until the
    // sender is known to be the control, nothing past nmhdr may be read. The structure belongs to
    // the sender and lasts for this call only, so a handler must copy whatever it wants to keep.
    auto* n = reinterpret_cast<win::CodeEditNotification*>(lParam);
    if (!n || !control.GetSafeHwnd() || n->nmhdr.hwndFrom != control.GetSafeHwnd())
        return CView::OnNotify(wParam, lParam, result);
    switch (n->nmhdr.code) {
    case win::CEN_STYLENEEDED: OnControlStyleNeeded(n); break;
    case win::CEN_CHARADDED: OnControlCharAdded(n); break;
    case win::CEN_SAVEPOINTREACHED: OnControlSavePointReached(n); break;
    case win::CEN_SAVEPOINTLEFT: OnControlSavePointLeft(n); break;
    case win::CEN_MODIFYATTEMPTRO: OnControlModifyAttemptReadOnly(n); break;
    case win::CEN_DOUBLECLICK: OnControlDoubleClick(n); break;
    case win::CEN_UPDATEUI: OnControlUpdateUI(n); break;
    case win::CEN_MODIFIED: OnControlModified(n); break;
    case win::CEN_MACRORECORD: OnControlMacroRecord(n); break;
    case win::CEN_MARGINCLICK: OnControlMarginClick(n); break;
    case win::CEN_NEEDSHOWN: OnControlNeedShown(n); break;
    case win::CEN_PAINTED: OnControlPainted(n); break;
    case win::CEN_USERLISTSELECTION: OnControlUserListSelection(n); break;
    case win::CEN_DWELLSTART: OnControlDwellStart(n); break;
    case win::CEN_DWELLEND: OnControlDwellEnd(n); break;
    case win::CEN_ZOOM: OnControlZoom(n); break;
    case win::CEN_HOTSPOTCLICK: OnControlHotSpotClick(n); break;
    case win::CEN_HOTSPOTDOUBLECLICK: OnControlHotSpotDoubleClick(n); break;
    case win::CEN_CALLTIPCLICK: OnControlCallTipClick(n); break;
    case win::CEN_AUTOCSELECTION: OnControlAutoCSelection(n); break;
    default: break;
    }
    // Callers may pass no result pointer. The value is always 0 for the control's notifications,
    // since the handlers return nothing.
    if (result)
        *result = 0;
    // Codes without a case are claimed as well, so the base class sees no notification from the
    // control.
    return TRUE;
}

// The notification gives a text position, which is turned into a line first. Neither the margin
// clicked nor the line's fold level is looked at, so an override is the place to give one margin
// another job, such as setting markers.
void CCodeEditView::OnControlMarginClick(win::CodeEditNotification* n) {
    control.ToggleFold(control.LineFromPosition(n->position));
}

// The order matters. Deleting the text is an edit that undo can record; emptying the undo buffer
// afterwards discards that record too, so Undo cannot bring the old text back. The other way
// round, the deletion would stay undoable.
void CCodeEditView::ClearAllText() {
    control.ClearAll();
    control.EmptyUndoBuffer();
}

void CCodeEditView::OnEditCut() { control.Cut(); }
void CCodeEditView::OnEditCopy() { control.Copy(); }
void CCodeEditView::OnEditPaste() { control.Paste(); }
void CCodeEditView::OnEditClear() { control.Clear(); }
void CCodeEditView::OnEditUndo() { control.Undo(); }
void CCodeEditView::OnEditRedo() { control.Redo(); }
void CCodeEditView::OnEditSelectAll() { control.SelectAll(); }
// The argument means find only: TRUE opens the dialog for Find, FALSE for Replace.
void CCodeEditView::OnEditFind() { ShowFindReplace(TRUE); }
void CCodeEditView::OnEditReplace() { ShowFindReplace(FALSE); }

void CCodeEditView::OnEditRepeat() {
    // This refers to the shared state and not to a copy, so a search last made in another editor
    // is repeated here with the same text and options. The search text is passed on by reference
    // as well, so an override of SearchWithWaitCursor that changes the state changes its own
    // argument.
    const FindState& state = findState();
    if (!SearchWithWaitCursor(state.findText, state.searchDown, state.matchCase, state.wholeWord,
                              state.regularExpression))
        ReportNoMatch();
}

// Start and end are equal when there is only a caret, and Cut and Copy are then disabled.
void CCodeEditView::OnUpdateNeedSel(win::CCmdUI* ui) {
    ui->Enable(control.GetSelectionStart() != control.GetSelectionEnd());
}

void CCodeEditView::OnUpdateEditPaste(win::CCmdUI* ui) { ui->Enable(control.CanPaste()); }

// Clear does not need a selection. In a text of 20 bytes it is enabled with the caret at 12 and
// disabled at 20, where nothing follows the caret. A selection always starts before the end of the
// text, so it keeps the command enabled.
void CCodeEditView::OnUpdateEditClear(win::CCmdUI* ui) {
    const Position length = control.GetTextLength();
    ui->Enable(length != 0 && length != control.GetSelectionStart());
}

void CCodeEditView::OnUpdateEditUndo(win::CCmdUI* ui) { ui->Enable(control.CanUndo()); }

void CCodeEditView::OnUpdateEditRedo(win::CCmdUI* ui) { ui->Enable(control.CanRedo()); }

void CCodeEditView::OnUpdateNeedText(win::CCmdUI* ui) { ui->Enable(control.GetTextLength() != 0); }

// Repeat needs both some text to search and an earlier search. OnEditRepeat does not test for an
// empty search text itself and relies on this rule.
void CCodeEditView::OnUpdateNeedFind(win::CCmdUI* ui) {
    ui->Enable(control.GetLength() != 0 && !findState().findText.empty());
}

// Hands over to the framework's print sequence, which calls back into the view's printing
// overrides, from OnPreparePrinting to OnEndPrinting.
void CCodeEditView::OnFilePrintCommand() { OnFilePrint(); }

void CCodeEditView::OnFilePrintPreviewCommand() { OnFilePrintPreview(); }

}  // namespace CodeEdit
}  // namespace VNT
