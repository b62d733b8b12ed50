// The modeless find and replace dialogs.
#include "platform/comctl/commdlg/FindReplace.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstring>
#include <string>

namespace win {

namespace {

// Runs the find and the replace dialog on one dialog procedure, with one FrdState for each dialog.
// frdCreate checks the caller's record, makes the state and passes it as the WM_INITDIALOG
// parameter; frdProc keeps it in the DWLP_USER slot, has frdInit fill the controls, and frees it
// on WM_DESTROY. Button commands go through frdNotify, which writes the controls back into the
// record before it sends the registered message to the owner. Closing goes through frdTerminate,
// which notifies in the same way and then destroys the window. The state points to the record but
// does not own it.
struct FrdState {
    FINDREPLACEA* fr = nullptr;
    bool replace = false;
    bool terminated = false;
    bool* attached = nullptr;  // set while the dialog is being made
};

FrdState* frdStateOf(HWND dialog) { return reinterpret_cast<FrdState*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// An owner that registers the same string gets the same number, so one lookup serves for the life
// of the process.
UINT frdMessage() {
    static const UINT message = RegisterWindowMessage(FINDMSGSTRING);
    return message;
}

// A C string of at most limit - 1 characters.
std::string frdBounded(const char* text, WORD limit) {
    std::size_t n = 0;
    // A null text or a limit of 0 ends the loop before anything is read.
    while (text && n + 1 < limit && text[n] != '\0')
        ++n;
    return text ? std::string(text, n) : std::string();
}

std::string frdItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return {};
    int length = GetWindowTextLength(item);
    if (length <= 0)
        return {};
    // The record's lengths are WORDs, so characters beyond this could not be copied out anyway.
    if (length > 0xFFFF)
        length = 0xFFFF;
    // The extra place takes the NUL that GetWindowText writes; the resize below drops it along
    // with whatever was not filled.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int got = GetWindowText(item, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void frdCopyOut(const std::string& text, char* buffer, WORD size) {
    if (!buffer || size == 0)
        return;
    // With size 4, "abcdef" is cut to "abc" and the NUL goes into buffer[3]. A text of exactly
    // size characters loses its last one for the same reason.
    std::size_t n = text.size() < size ? text.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void frdShow(HWND dialog, int id, DWORD flags, DWORD hide, DWORD disable) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return;
    // Hiding wins when both flags are set.
    if (flags & hide)
        ShowWindow(item, SW_HIDE);
    else if (flags & disable)
        EnableWindow(item, FALSE);
}

void frdInit(HWND dialog, FrdState& st) {
    FINDREPLACEA& fr = *st.fr;
    SetDlgItemText(dialog, kFindWhatEdit, frdBounded(fr.lpstrFindWhat, fr.wFindWhatLen).c_str());
    // One place is kept for the NUL. frdCreate has refused a length of 0, so the subtraction
    // cannot wrap.
    SendDlgItemMessage(dialog, kFindWhatEdit, EM_LIMITTEXT, fr.wFindWhatLen - 1u, 0);
    if (st.replace) {
        SetDlgItemText(dialog, kReplaceWithEdit, frdBounded(fr.lpstrReplaceWith, fr.wReplaceWithLen).c_str());
        SendDlgItemMessage(dialog, kReplaceWithEdit, EM_LIMITTEXT, fr.wReplaceWithLen - 1u, 0);
    }
    CheckDlgButton(dialog, kFindWholeWord, (fr.Flags & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kFindMatchCase, (fr.Flags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    // One flag drives both radio buttons: without FR_DOWN the dialog starts on Up.
    CheckDlgButton(dialog, kFindDown, (fr.Flags & FR_DOWN) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kFindUp, (fr.Flags & FR_DOWN) ? BST_UNCHECKED : BST_CHECKED);
    frdShow(dialog, kFindWholeWord, fr.Flags, FR_HIDEWHOLEWORD, FR_NOWHOLEWORD);
    frdShow(dialog, kFindMatchCase, fr.Flags, FR_HIDEMATCHCASE, FR_NOMATCHCASE);
    for (int id : {kFindUp, kFindDown, kFindDirectionGroup})
        frdShow(dialog, id, fr.Flags, FR_HIDEUPDOWN, FR_NOUPDOWN);
    if (!(fr.Flags & FR_SHOWHELP))
        if (HWND help = GetDlgItem(dialog, kFindHelpButton))
            ShowWindow(help, SW_HIDE);
    // Does for the starting text what the EN_CHANGE branch of frdProc does for later edits; the
    // two lists of buttons must stay the same.
    const BOOL any = GetWindowTextLength(GetDlgItem(dialog, kFindWhatEdit)) > 0;
    for (int id : {static_cast<int>(IDOK), kFindReplaceButton, kFindReplaceAllButton})
        if (HWND button = GetDlgItem(dialog, id))
            EnableWindow(button, any);
}

// Rewrites the record from the controls and tells the owner.
void frdNotify(HWND dialog, FrdState& st, DWORD what) {
    FINDREPLACEA& fr = *st.fr;
    // Texts and flags are stored before the message goes out, because the owner reads the record
    // inside its handler.
    frdCopyOut(frdItemText(dialog, kFindWhatEdit), fr.lpstrFindWhat, fr.wFindWhatLen);
    if (st.replace)
        frdCopyOut(frdItemText(dialog, kReplaceWithEdit), fr.lpstrReplaceWith, fr.wReplaceWithLen);
    // The old action bits go, so that one message carries one action. Other bits must survive:
    // frdProc reads FR_ENABLEHOOK from this same field on later messages.
    DWORD flags =
        fr.Flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM | FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE);
    if (GetDlgItem(dialog, kFindWholeWord) && IsDlgButtonChecked(dialog, kFindWholeWord) == BST_CHECKED)
        flags |= FR_WHOLEWORD;
    if (GetDlgItem(dialog, kFindMatchCase) && IsDlgButtonChecked(dialog, kFindMatchCase) == BST_CHECKED)
        flags |= FR_MATCHCASE;
    // Replace searches down; without direction buttons the caller's
    // direction stays.
    if (st.replace || (GetDlgItem(dialog, kFindDown) ? IsDlgButtonChecked(dialog, kFindDown) == BST_CHECKED
                                                     : (fr.Flags & FR_DOWN) != 0))
        flags |= FR_DOWN;
    fr.Flags = flags | what;
    // SendMessage returns after the owner's handler has run, and that handler may destroy the
    // dialog and thereby free st. Nothing after this call may use st.
    if (IsWindow(fr.hwndOwner))
        SendMessage(fr.hwndOwner, frdMessage(), 0, reinterpret_cast<LPARAM>(&fr));
}

void frdTerminate(HWND dialog, FrdState& st) {
    if (st.terminated)
        return;
    // Set before the message, so a close that the owner's handler causes returns at once and
    // FR_DIALOGTERM is sent a single time.
    st.terminated = true;
    frdNotify(dialog, st, FR_DIALOGTERM);
    // The owner may have destroyed the dialog in its handler, so only the handle is used from here
    // on.
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

INT_PTR frdProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        FrdState* st = reinterpret_cast<FrdState*>(lParam);
        // Stored before frdInit runs, since messages caused by filling the controls can come back
        // to this procedure and look for the state.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        // From here WM_DESTROY frees the state, and frdCreate has to know that if creation still
        // fails.
        if (st->attached)
            *st->attached = true;
        frdInit(dialog, *st);
        // The hook gets the caller's record as lParam, not the internal state. A non-zero answer
        // skips the focus and selection below.
        if ((st->fr->Flags & FR_ENABLEHOOK) && st->fr->lpfnHook &&
            st->fr->lpfnHook(dialog, message, wParam, reinterpret_cast<LPARAM>(st->fr)))
            return TRUE;
        // The find text starts selected, so typing replaces it.
        if (HWND edit = GetDlgItem(dialog, kFindWhatEdit)) {
            SetFocus(edit);
            SendMessage(edit, EM_SETSEL, 0, -1);
            // FALSE tells createDialogFromBytes that the focus is already placed; after TRUE it
            // would give it to the first tab stop.
            return FALSE;
        }
        return TRUE;
    }
    FrdState* st = frdStateOf(dialog);
    // Null while the controls are still being made, before WM_INITDIALOG, and again once
    // WM_DESTROY has cleared the slot.
    if (!st)
        return FALSE;
    if (message == WM_DESTROY) {
        // Cleared before the delete, so messages that follow, such as WM_NCDESTROY, stop at the
        // null check above.
        SetWindowLongPtr(dialog, DWLP_USER, 0);
        delete st;
        return FALSE;
    }
    if ((st->fr->Flags & FR_ENABLEHOOK) && st->fr->lpfnHook && st->fr->lpfnHook(dialog, message, wParam, lParam))
        return TRUE;
    if (message == WM_CLOSE) {
        frdTerminate(dialog, *st);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == kFindWhatEdit && code == EN_CHANGE) {
        const BOOL any = GetWindowTextLength(GetDlgItem(dialog, kFindWhatEdit)) > 0;
        for (int button : {static_cast<int>(IDOK), kFindReplaceButton, kFindReplaceAllButton})
            if (HWND h = GetDlgItem(dialog, button))
                EnableWindow(h, any);
        return TRUE;
    }
    if (id == IDOK) {
        // The text is tested again here, so a command that arrives by another way than the enabled
        // button sends nothing for an empty text.
        if (GetWindowTextLength(GetDlgItem(dialog, kFindWhatEdit)) > 0)
            frdNotify(dialog, *st, FR_FINDNEXT);
        return TRUE;
    }
    if (id == kFindReplaceButton || id == kFindReplaceAllButton) {
        // A find dialog made from the caller's template may hold controls with these ids; without
        // st->replace they send nothing.
        if (st->replace && GetWindowTextLength(GetDlgItem(dialog, kFindWhatEdit)) > 0)
            frdNotify(dialog, *st, id == kFindReplaceButton ? FR_REPLACE : FR_REPLACEALL);
        return TRUE;
    }
    if (id == IDCANCEL) {
        frdTerminate(dialog, *st);
        return TRUE;
    }
    return FALSE;
}

DialogTemplateWriter frdTemplate(bool replace) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    if (!replace) {
        DialogTemplateWriter t(style, 30, 30, 236, 62, "Find");
        // The order of the controls is the tab order, and a label's mnemonic moves to the control
        // after it, so each label must stay just before its edit. WS_GROUP on Up opens the radio
        // group and WS_GROUP on Find Next closes it, which keeps Up and Down exclusive.
        t.control("STATIC", "Fi&nd what:", 0xFFFF, WS_VISIBLE | SS_LEFT, 4, 8, 42, 8)
            .control("EDIT", "", kFindWhatEdit, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 47, 7,
                     128, 12)
            .control("BUTTON", "Match &whole word only", kFindWholeWord,
                     WS_VISIBLE | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 4, 26, 100, 12)
            .control("BUTTON", "Match &case", kFindMatchCase, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 4, 42, 64, 12)
            .control("BUTTON", "Direction", kFindDirectionGroup, WS_VISIBLE | BS_GROUPBOX | WS_GROUP, 107, 26, 68, 28)
            .control("BUTTON", "&Up", kFindUp, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 111, 38, 25, 12)
            .control("BUTTON", "&Down", kFindDown, WS_VISIBLE | BS_AUTORADIOBUTTON, 138, 38, 35, 12)
            .control("BUTTON", "&Find Next", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 182, 5, 50,
                     14)
            .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 182, 23, 50, 14)
            .control("BUTTON", "&Help", kFindHelpButton, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 182, 45, 50, 14);
        return t;
    }
    DialogTemplateWriter t(style, 30, 30, 230, 94, "Replace");
    // There are no direction buttons here; frdNotify sets FR_DOWN for each replace message.
    t.control("STATIC", "Fi&nd what:", 0xFFFF, WS_VISIBLE | SS_LEFT, 4, 9, 48, 8)
        .control("EDIT", "", kFindWhatEdit, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 54, 7, 114,
                 12)
        .control("STATIC", "Re&place with:", 0xFFFF, WS_VISIBLE | SS_LEFT, 4, 26, 48, 8)
        .control("EDIT", "", kReplaceWithEdit, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 54, 24,
                 114, 12)
        .control("BUTTON", "Match &whole word only", kFindWholeWord,
                 WS_VISIBLE | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 46, 104, 12)
        .control("BUTTON", "Match &case", kFindMatchCase, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 5, 62, 59, 12)
        .control("BUTTON", "&Find Next", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 174, 4, 50, 14)
        .control("BUTTON", "&Replace", kFindReplaceButton, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 174, 21, 50, 14)
        .control("BUTTON", "Replace &All", kFindReplaceAllButton, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 174, 38, 50,
                 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 174, 55, 50, 14)
        .control("BUTTON", "&Help", kFindHelpButton, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 174, 75, 50, 14);
    return t;
}

HWND frdCreate(FINDREPLACEA* fr, bool replace) {
    SetCommDlgExtendedError(0);
    if (!fr || fr->lStructSize != sizeof(FINDREPLACEA)) {
        SetCommDlgExtendedError(CDERR_STRUCTSIZE);
        return nullptr;
    }
    // The replace fields are tested for ReplaceText alone, so FindText accepts a record that
    // leaves them empty.
    if (!fr->hwndOwner || !IsWindow(fr->hwndOwner) || !fr->lpstrFindWhat || (replace && !fr->lpstrReplaceWith)) {
        SetCommDlgExtendedError(CDERR_INITIALIZATION);
        return nullptr;
    }
    if (fr->wFindWhatLen == 0 || (replace && fr->wReplaceWithLen == 0)) {
        SetCommDlgExtendedError(FRERR_BUFFERLENGTHZERO);
        return nullptr;
    }
    if ((fr->Flags & FR_ENABLEHOOK) && !fr->lpfnHook) {
        SetCommDlgExtendedError(CDERR_NOHOOK);
        return nullptr;
    }
    if ((fr->Flags & FR_ENABLETEMPLATE) && !fr->lpTemplateName) {
        SetCommDlgExtendedError(CDERR_NOTEMPLATE);
        return nullptr;
    }
    bool attached = false;
    FrdState* st = new FrdState;
    st->fr = fr;
    st->replace = replace;
    st->attached = &attached;
    HWND dialog;
    if (fr->Flags & FR_ENABLETEMPLATE) {
        dialog =
            CreateDialogParam(fr->hInstance, fr->lpTemplateName, fr->hwndOwner, frdProc, reinterpret_cast<LPARAM>(st));
    } else {
        // Holds the bytes that createDialogFromBytes reads, so it has to live until that call
        // returns.
        const DialogTemplateWriter t = frdTemplate(replace);
        dialog = createDialogFromBytes(nullptr, t.bytes().data(), t.size(), fr->hwndOwner, frdProc,
                                       reinterpret_cast<LPARAM>(st));
    }
    if (!dialog) {
        // Once WM_INITDIALOG came, the dialog's WM_DESTROY freed the state.
        if (!attached)
            delete st;
        SetCommDlgExtendedError((fr->Flags & FR_ENABLETEMPLATE) ? CDERR_NOTEMPLATE : CDERR_DIALOGFAILURE);
        return nullptr;
    }
    // attached is a local of this call, while the state lives on with the dialog; the pointer must
    // not outlast it.
    st->attached = nullptr;
    // A caller's template may lack WS_VISIBLE; the dialog is shown all the same.
    if (!IsWindowVisible(dialog))
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

}  // namespace

HWND FindText(FINDREPLACEA* fr) { return frdCreate(fr, false); }

HWND ReplaceText(FINDREPLACEA* fr) { return frdCreate(fr, true); }

}  // namespace win
