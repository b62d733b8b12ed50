/*
 * Turns command line arguments, handed in one at a time, into a shell command, run flags and up to
 * four names. Switches and names take separate paths, and names depend on the switches seen before
 * them. The call marked as last settles what needs the whole line.
 */
#include "platform/mfc/window/CCommandLineInfo.h"

namespace win {

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last) {
    if (!param)
        param = "";
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const char* param) {
    const CString text(param);
    if (text.CompareNoCase("pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (text.CompareNoCase("p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (text.CompareNoCase("Unregister") == 0 || text.CompareNoCase("Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
    } else if (text.CompareNoCase("Register") == 0 || text.CompareNoCase("Regserver") == 0) {
        m_nShellCommand = AppRegister;
    } else if (text.CompareNoCase("dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (text.CompareNoCase("Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (text.CompareNoCase("Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
    // Any other switch is not the framework's: ignored.
}

void CCommandLineInfo::ParseParamNotFlag(const char* param) {
    // Names are taken by position: after the switch pt, the names a.txt, P1, D1 and X1 become
    // file, printer, driver and port. If pt has not come yet, a second name is dropped.
    if (m_strFileName.IsEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL last) {
    if (!last)
        return;
    // FileNew is the starting value, so a command chosen by a switch is kept and the file name
    // becomes its argument.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

}  // namespace win
