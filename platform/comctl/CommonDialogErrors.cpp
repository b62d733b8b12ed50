/*
 * Keeps one dialog error code per thread; reading it does not clear it.
 */
#include "platform/comctl/CommonDialogErrors.h"

namespace win {

namespace {
thread_local DWORD commonDialogError = 0;
}  // namespace

DWORD CommDlgExtendedError() { return commonDialogError; }

void SetCommDlgExtendedError(DWORD code) { commonDialogError = code; }

}  // namespace win
