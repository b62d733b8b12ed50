// The search state every editor view shares: the last find and replace
// texts and flags, and the one find or replace dialog that may be open.
// It lives for the whole process and is touched on the UI thread only.
#pragma once

#include "platform/mfc/dialogs/CFindReplaceDialog.h"

#include <string>

namespace VNT {
namespace CodeEdit {

class CCodeEditView;

// The find or replace dialog of the editors: the common dialog with one
// more flag, the regular expression, kept from the shared state.
class CCodeEditFindReplaceDlg : public win::CFindReplaceDialog {
public:
    bool regularExpression = false;
};

struct FindState {
    std::string findText;
    std::string replaceText;
    bool searchDown = true;
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
    CCodeEditFindReplaceDlg* dialog = nullptr;
    bool dialogFindOnly = false;
};

FindState& findState();

// The registered message of the find dialogs ("commdlg_FindReplace").
const win::UINT& findReplaceMessage();

// The open dialog's notifications go to this view from now on.
void findDialogFollows(CCodeEditView* view);
// Closes the open dialog when no editor view window is left.
void closeFindDialogWhenLastEditorGoes();

// Beeps for "nothing found"; counted by the editor layer.
void reportNoMatchBeep();

}  // namespace CodeEdit
}  // namespace VNT
