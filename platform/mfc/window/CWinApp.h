// CWinApp: the application object. One per process; AfxGetApp answers it.
//
// The profile lives in the file registry under
//   HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>
// once SetRegistryKey named the key (the profile name is the application
// name). Without it there is no profile: reads answer their defaults and
// writes fail.
#pragma once

#include "platform/comctl/printdlg/PrintDialogs.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CWinThread.h"

#include <memory>

namespace win {

class CCommandLineInfo;
class CDocManager;
class CDocTemplate;
class CDocument;
class CPrintDialog;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    void SetRegistryKey(const char* key);

    // Hands each argument after the program name (as main stored them with
    // SetCommandLineArguments) to ParseParam: a leading minus or slash
    // makes it a switch and is taken off.
    void ParseCommandLine(CCommandLineInfo& info);

    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    // Hands back a copy the caller frees with delete[]; FALSE (null, 0)
    // when the value is missing or not binary.
    BOOL GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

    // Reads the recent-file list (maxMRU names, none for 0) from the
    // profile; the list writes itself back whenever it changes.
    void LoadStdProfileSettings(UINT maxMRU = 4);
    virtual void AddToRecentFileList(const char* path);
    int ExitInstance() override;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

    // The application's printer and its settings: the default printer until
    // the print dialog or File > Print Setup picks others.
    void OnFilePrintSetup();
    // Fresh copies of the defaults' blocks in pd (the caller frees them).
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pd);
    // Runs the dialog starting from the defaults and keeps what it chose.
    virtual INT_PTR DoPrintDialog(CPrintDialog* dialog);
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;

    // The message box of the back end, captioned with the application name.
    virtual int DoMessageBox(const char* prompt, UINT type, UINT helpId);

    // Documents, through the document manager (made with the first
    // template, which it then owns).
    void AddDocTemplate(CDocTemplate* docTemplate);
    virtual CDocument* OpenDocumentFile(const char* path);
    void OnFileNew();
    // Exit (ID_APP_EXIT): closes the main window as its close box does, so
    // modified documents are offered for saving and a refusal keeps it.
    void OnAppExit();
    // Opens the recent file of that command (ID_FILE_MRU_FILE1 + index);
    // an entry that fails to open leaves the list. FALSE for no entry.
    BOOL OnOpenRecentFile(UINT id);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    std::unique_ptr<CDocManager> m_pDocManager;

    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;

protected:
    void OnRecentFileCommand(UINT id) { OnOpenRecentFile(id); }
    DECLARE_MESSAGE_MAP()

private:
    CString m_appName;
    CString m_registryKey;
    CString m_profileName;
};

CWinApp* AfxGetApp();
int AfxMessageBox(const char* text, UINT type = 0, UINT helpId = 0);

}  // namespace win
