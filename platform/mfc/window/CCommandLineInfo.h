// What the program's command line asks for, in the framework's standard
// form: a document to open or print, the registration switches and the
// embedding and automation flags. ParseParam takes one argument at a time
// (without its leading minus or slash); a program derives from it to add
// switches of its own and hands the rest on.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/strings/CString.h"

namespace win {

class CCommandLineInfo : public CObject {
public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;

    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    // One argument: a switch (flag TRUE) or a name; last tells whether it
    // ends the command line.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const char* param);
    void ParseParamNotFlag(const char* param);
    // After the last argument: a file name turns a new document into an
    // opened one; the splash shows unless embedded or automated.
    void ParseLast(BOOL last);
};

}  // namespace win
