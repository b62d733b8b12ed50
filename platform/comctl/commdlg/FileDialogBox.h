// GetOpenFileName and GetSaveFileName: the file dialog the user sees.
//
// A modal dialog of the dialog manager, owned by hwndOwner: the "Look in"
// combo with the current folder and its parents, an Up button, the user's
// places (home, Desktop, Documents; a place that does not exist is
// disabled), a list view of the folder (folders first, shown with a final
// slash and a folder icon, then the files of the chosen type with a page
// icon; the Details button switches to a report with each file's size in
// KB and its modification time), the name edit, the type combo,
// and OK (Open or Save) and Cancel. The name edit holds the focus at the
// start, so typed keys go there; typing completes the name of a folder of
// the current folder that starts with the typed text (the completed part
// selected, so the next key replaces it); OK or Enter follows FileDialogSession's
// rules: a folder is entered, a file that must exist and does not is
// refused with a message, an existing file to save asks first (No keeps the
// dialog open), an accepted name ends the dialog. Selecting files in the
// list puts their names into the edit (several in quotes); activating a
// folder enters it, a file accepts it.
//
// Without OFN_HIDEREADONLY an "Open as read-only" box shows, checked for
// OFN_READONLY; accepting sets or clears OFN_READONLY as the box stands.
// The caller's hook and templates are not offered: OFN_ENABLEHOOK is
// refused with CDERR_NOHOOK, OFN_ENABLETEMPLATE and OFN_ENABLETEMPLATEHANDLE
// with CDERR_NOTEMPLATE, before anything shows.
//
// Answers: TRUE with the caller's record filled (WriteFileResult's form and
// nFilterIndex); FALSE with CommDlgExtendedError 0 when the user cancels
// (the record unchanged), else the error: CDERR_STRUCTSIZE,
// CDERR_INITIALIZATION (no buffer, a bad filter), CDERR_NOHOOK,
// CDERR_NOTEMPLATE, CDERR_DIALOGFAILURE (the dialog could not be made),
// FNERR_BUFFERTOOSMALL or FNERR_INVALIDFILENAME.
#pragma once

#include "platform/comctl/commdlg/FileDialog.h"

namespace win {

// The ids of the dialog's controls, for scripts and tests.
constexpr int kFileDialogList = 1120;
constexpr int kFileDialogTypeCombo = 1136;
constexpr int kFileDialogFolderCombo = 1137;
constexpr int kFileDialogName = 1152;
constexpr int kFileDialogUp = 1153;
constexpr int kFileDialogPlaces = 1160;  // home, Desktop, Documents: 1160..1162
constexpr int kFileDialogReadOnly = 1040;
constexpr int kFileDialogDetails = 1164;  // a push-like check box: the details view

BOOL GetOpenFileName(OPENFILENAMEA* ofn);
BOOL GetSaveFileName(OPENFILENAMEA* ofn);

}  // namespace win
