/*
 * Runs find and replace for the script editors through one shared FindState and at most one
 * remembered modeless dialog. ShowFindReplace opens the dialog, filled in from the selection and
 * the last search. The dialog then sends registered messages to its owner view, where
 * OnFindReplaceMessage reads the fields and calls the handler for find, replace or replace all.
 * The handlers store the search in the shared state before they run it, so the next dialog starts
 * from it even when nothing was found.
 */
#include "studio/panes/SearchState.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/editor/CodeEditWindow.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Resources.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "studio/panes/ScriptEditorCtrl.h"

#include <algorithm>

namespace VNT {
namespace CodeEdit {

using win::FALSE;
using win::TRUE;

namespace {

constexpr win::UINT kBeepHand = 0x10;  // MB_ICONHAND
constexpr unsigned kFindTemplate = 101;
constexpr unsigned kReplaceTemplate = 102;
constexpr int kRegularExpressionBox = 1042;

int searchFlags(BOOL matchCase, BOOL wholeWord, BOOL regExp) {
    return (matchCase ? win::CEFIND_MATCHCASE : 0) | (wholeWord ? win::CEFIND_WHOLEWORD : 0) |
           (regExp ? win::CEFIND_REGEXP : 0);
}

// A lead byte of a two-byte character in the editor's UTF-8 text.
bool leadByte(unsigned char c) { return (c >> 5) == 0x6; }

}  // namespace

FindState& findState() {
    static FindState state;
    return state;
}

const win::UINT& findReplaceMessage() {
    // Registering the same string gives the same number throughout the system, so this equals the
    // message the common dialog sends. One registration is enough for the process.
    static const win::UINT message = win::RegisterWindowMessage(win::FINDMSGSTRING);
    return message;
}

void findDialogFollows(CCodeEditView* view) {
    FindState& state = findState();
    if (state.dialog && view && view->GetSafeHwnd())
        state.dialog->m_fr.hwndOwner = view->GetSafeHwnd();
}

void closeFindDialogWhenLastEditorGoes() {
    FindState& state = findState();
    if (!state.dialog)
        return;
    // One remaining view with a window is enough to keep the dialog open.
    for (CCodeEditView* view : CCodeEditView::liveViews())
        if (view->GetSafeHwnd())
            return;
    CCodeEditFindReplaceDlg* dialog = state.dialog;
    // The shared pointer is cleared before the close, so nothing that runs during it can reach the
    // dialog through the state.
    state.dialog = nullptr;
    if (dialog->GetSafeHwnd())
        win::SendMessage(dialog->GetSafeHwnd(), win::WM_CLOSE, 0, 0);
}

void reportNoMatchBeep() { win::CodeEditBeep(kBeepHand); }

void CCodeEditView::ShowFindReplace(BOOL findOnly) {
    FindState& state = findState();
    if (state.dialog) {
        // A dialog of the wanted kind is brought to the front as it is, keeping what the user has
        // typed in it.
        if (state.dialogFindOnly == static_cast<bool>(findOnly) && state.dialog->GetSafeHwnd()) {
            win::SetActiveWindow(state.dialog->GetSafeHwnd());
            win::ShowWindow(state.dialog->GetSafeHwnd(), win::SW_SHOW);
            return;
        }
        // The other kind: its termination forgets it.
        if (state.dialog->GetSafeHwnd())
            win::SendMessage(state.dialog->GetSafeHwnd(), win::WM_CLOSE, 0, 0);
        // Cleared here as well, for the case where no termination message reached a view.
        state.dialog = nullptr;
    }
    std::string initial = control.GetSelText();
    // Only a selection within one line is useful as search text. An empty one, or one that spans
    // lines, gives way to the last text searched for.
    if (initial.empty() || initial.find_first_of("\r\n") != std::string::npos)
        initial = state.findText;
    // Allocated on the heap because the dialog is modeless and outlives this call.
    CCodeEditFindReplaceDlg* dialog = NewFindReplaceDialog();
    if (!dialog)
        return;
    dialog->regularExpression = state.regularExpression;
    const win::DWORD flags = (state.searchDown ? win::FR_DOWN : 0) | (state.matchCase ? win::FR_MATCHCASE : 0) |
                             (state.wholeWord ? win::FR_WHOLEWORD : 0);
    // The studio's own boxes (101 find, 102 replace) add the
    // regular-expression check box.
    if (win::CWinApp* app = win::AfxGetApp()) {
        if (app->m_hInstance) {
            dialog->m_fr.Flags |= win::FR_ENABLETEMPLATE;
            dialog->m_fr.hInstance = app->m_hInstance;
            dialog->m_fr.lpTemplateName = win::MAKEINTRESOURCE(findOnly ? kFindTemplate : kReplaceTemplate);
        }
    }
    state.dialog = dialog;
    if (!dialog->Create(findOnly, initial.c_str(), findOnly ? nullptr : state.replaceText.c_str(), flags, this)) {
        delete dialog;
        state.dialog = nullptr;
        return;
    }
    // The find flags passed to Create have no bit for regular expressions, so the box is ticked by
    // hand once the window exists.
    win::CheckDlgButton(dialog->GetSafeHwnd(), kRegularExpressionBox,
                        static_cast<win::UINT>(dialog->regularExpression ? win::BST_CHECKED : win::BST_UNCHECKED));
    state.dialogFindOnly = findOnly != FALSE;
    win::SetActiveWindow(dialog->GetSafeHwnd());
    win::ShowWindow(dialog->GetSafeHwnd(), win::SW_SHOW);
}

CCodeEditFindReplaceDlg* CCodeEditView::NewFindReplaceDialog() { return new CCodeEditFindReplaceDlg; }

// Handles each notification of the dialog: its closing, or a press of one of its buttons.
// GetNotifier recovers the dialog object from the structure that lParam points to.
LRESULT CCodeEditView::OnFindReplaceMessage(WPARAM, LPARAM lParam) {
    FindState& state = findState();
    win::CFindReplaceDialog* dialog = win::CFindReplaceDialog::GetNotifier(lParam);
    if (!dialog)
        return 0;
    if (dialog->IsTerminating()) {
        // A closing dialog is forgotten only if it is still the current one; a late message from
        // an older dialog must not clear its successor.
        if (state.dialog == dialog)
            state.dialog = nullptr;
        return 0;
    }
    // The box's state when the dialog has it, else the remembered flag.
    bool regExp = state.regularExpression;
    if (state.dialog == dialog) {
        if (win::GetDlgItem(dialog->GetSafeHwnd(), kRegularExpressionBox))
            state.dialog->regularExpression = win::IsDlgButtonChecked(dialog->GetSafeHwnd(), kRegularExpressionBox) ==
                                              static_cast<win::UINT>(win::BST_CHECKED);
        regExp = state.dialog->regularExpression;
    }
    const std::string text = dialog->GetFindString().GetString();
    const std::string replacement = dialog->GetReplaceString().GetString();
    if (dialog->FindNext()) {
        HandleFindNext(text, dialog->SearchDown(), dialog->MatchCase(), dialog->MatchWholeWord(), regExp);
    } else if (dialog->ReplaceCurrent()) {
        HandleReplace(text, replacement, dialog->SearchDown(), dialog->MatchCase(), dialog->MatchWholeWord(), regExp);
    } else if (dialog->ReplaceAll()) {
        // Replace all takes no direction, as it covers the whole text.
        HandleReplaceAll(text, replacement, dialog->MatchCase(), dialog->MatchWholeWord(), regExp);
    }
    return 0;
}

namespace {

void rememberSearch(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord, BOOL regExp) {
    FindState& state = findState();
    state.findText = text;
    state.searchDown = down != FALSE;
    state.matchCase = matchCase != FALSE;
    state.wholeWord = wholeWord != FALSE;
    state.regularExpression = regExp != FALSE;
}

}  // namespace

void CCodeEditView::HandleFindNext(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord, BOOL regExp) {
    rememberSearch(text, down, matchCase, wholeWord, regExp);
    if (SearchWithWaitCursor(text, down, matchCase, wholeWord, regExp))
        MoveFindDialogClear();
    else
        ReportNoMatch();
}

// Replaces the selection only if it is itself a match, then moves to the next one. The first press
// with an unrelated selection therefore only finds, and the second replaces what was found.
void CCodeEditView::HandleReplace(const std::string& text, const std::string& replacement, BOOL down, BOOL matchCase,
                                  BOOL wholeWord, BOOL regExp) {
    rememberSearch(text, down, matchCase, wholeWord, regExp);
    findState().replaceText = replacement;
    if (SelectionMatches(text, matchCase, wholeWord, regExp))
        control.ReplaceSel(replacement.c_str());
    if (SearchWithWaitCursor(text, down, matchCase, wholeWord, regExp))
        MoveFindDialogClear();
    else
        ReportNoMatch();
}

void CCodeEditView::HandleReplaceAll(const std::string& text, const std::string& replacement, BOOL matchCase,
                                     BOOL wholeWord, BOOL regExp) {
    rememberSearch(text, TRUE, matchCase, wholeWord, regExp);
    findState().replaceText = replacement;
    // Replace all starts at the top of the text, wherever the caret was. The selection highlight
    // is hidden during the loop and shown again after it, and both ways out of the loop reach that
    // second call.
    control.SetSel(0, 0);
    control.HideSelection(TRUE, FALSE);
    int replaced = 0;
    // Each search starts at the caret after the last replacement, so a
    // replacement that recreates a match or an empty match cannot make it
    // search the same place again: the search never moves backwards, and an
    // empty match steps one byte on.
    Position from = 0;
    // The length is read anew on each pass because replacements change it. Replacing "a" with "aa"
    // in "aaa" searches from 0, 2, 4 and 6, where the text is 6 long and nothing more is found:
    // three replacements. An empty match at the very end puts `from` past the length and ends the
    // loop.
    while (from <= control.GetTextLength()) {
        win::CodeEditFindText find;
        find.chrg.cpMin = from;
        find.chrg.cpMax = control.GetTextLength();
        find.lpstrText = text.c_str();
        if (control.FindText(searchFlags(matchCase, wholeWord, regExp), &find) < 0)
            break;
        control.SetSel(find.chrgText.cpMin, find.chrgText.cpMax);
        control.ReplaceSel(replacement.c_str());
        ++replaced;
        from = control.GetCurrentPos();
        if (find.chrgText.cpMin == find.chrgText.cpMax)
            ++from;
    }
    control.HideSelection(FALSE, FALSE);
    if (replaced == 0)
        ReportNoMatch();
}

BOOL CCodeEditView::SearchWithWaitCursor(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord,
                                         BOOL regExp) {
    return SearchFromSelection(text, down, matchCase, wholeWord, regExp);
}

// Searches from the selection to the end of the text, or back to its beginning, and does not wrap
// round.
BOOL CCodeEditView::SearchFromSelection(const std::string& text, BOOL down, BOOL matchCase, BOOL wholeWord,
                                        BOOL regExp) {
    const Position start = control.GetSelectionStart();
    const Position end = control.GetSelectionEnd();
    win::CodeEditFindText find;
    find.lpstrText = text.c_str();
    if (down) {
        Position from = start;
        // With text selected, the search starts one character into the selection, not after it, so
        // the current match is not found again but an overlapping one is. In "aaaa" with "aa"
        // selected at 0 to 2, the next search starts at 1 and selects 1 to 3. A two-byte character
        // is stepped over whole.
        if (start != end) {
            std::string first(2, '\0');
            // One byte is read, and the second place in the buffer is for the terminating null.
            win::CodeEditTextRange range;
            range.chrg = win::CodeEditCharRange{start, start + 1};
            range.lpstrText = &first[0];
            control.GetTextRange(&range);
            from = start + (leadByte(static_cast<unsigned char>(first[0])) ? 2 : 1);
        }
        find.chrg = win::CodeEditCharRange{from, control.GetTextLength()};
    } else {
        // A range whose first position is greater than its second makes the control search
        // backwards.
        find.chrg = win::CodeEditCharRange{start == end ? start : start - 1, 0};
    }
    return FindAndSelectMatch(searchFlags(matchCase, wholeWord, regExp), &find);
}

// On a match FindText fills chrgText with the range found. Without one the selection stays where
// it was.
BOOL CCodeEditView::FindAndSelectMatch(int flags, win::CodeEditFindText* find) {
    if (control.FindText(flags, find) < 0)
        return FALSE;
    control.SetSel(find->chrgText.cpMin, find->chrgText.cpMax);
    return TRUE;
}

BOOL CCodeEditView::SelectionMatches(const std::string& text, BOOL matchCase, BOOL wholeWord, BOOL regExp) {
    const Position start = control.GetSelectionStart();
    const Position end = control.GetSelectionEnd();
    // Plain text can match only a selection of the same byte length, which settles most cases
    // cheaply. A regular expression can match any length, so it skips this test.
    if (!regExp && end - start != static_cast<Position>(text.size()))
        return FALSE;
    control.SetSearchFlags(searchFlags(matchCase, wholeWord, regExp));
    // The search is confined to the selection, and a match moves the target to what it covered.
    // The match must span the whole selection: the expression "a+" on a selected "aab" covers only
    // "aa", so the answer is FALSE.
    control.TargetFromSelection();
    if (control.SearchInTarget(static_cast<int>(text.size()), text.c_str()) < 0)
        return FALSE;
    return control.GetTargetStart() == start && control.GetTargetEnd() == end;
}

void CCodeEditView::ReportNoMatch() { reportNoMatchBeep(); }

// Moves the dialog out of the way when it covers the start of the new match. Both are compared in
// screen coordinates, so the point is converted from the editor's client area first.
void CCodeEditView::MoveFindDialogClear() {
    FindState& state = findState();
    if (!state.dialog || !state.dialog->GetSafeHwnd())
        return;
    const Position start = control.GetSelectionStart();
    win::POINT point{control.PointXFromPosition(start), control.PointYFromPosition(start)};
    win::ClientToScreen(control.GetSafeHwnd(), &point);
    win::RECT rect{};
    win::GetWindowRect(state.dialog->GetSafeHwnd(), &rect);
    if (point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom)
        return;
    const int height = rect.bottom - rect.top;
    // Above the match is preferred, then below. With height 200 and the match at y = 500, the
    // dialog goes to 280 to 480. With the match at y = 150 on a screen 1080 high, it goes to 190
    // to 390. If neither fits, the position is unchanged.
    if (height < point.y) {
        rect.top = point.y - height - 20;
        rect.bottom = point.y - 20;
    } else if (height + point.y < win::GetSystemMetrics(win::SM_CYSCREEN)) {
        rect.top = point.y + 40;
        rect.bottom = rect.top + height;
    }
    win::MoveWindow(state.dialog->GetSafeHwnd(), rect.left, rect.top, rect.right - rect.left, height, TRUE);
}

}  // namespace CodeEdit
}  // namespace VNT
