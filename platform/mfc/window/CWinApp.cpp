/*
 * Implements the application object: its single global pointer, its registry-backed profile, and
 * thin forwarding to the recent-file list and the document manager. Profile reads and writes go
 * through readValue and writeValue, which open the section's key, do one job and close it again.
 * The typed methods above them convert between bytes and values and check the stored type. The
 * document manager and the recent-file list are made on demand, so the methods using them cope
 * with their absence.
 */
#include "platform/mfc/window/CWinApp.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/mfc/dialogs/DialogPlacement.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Registry.h"
#include "platform/window/Input.h"

#include <string>
#include <vector>

namespace win {

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnRecentFileCommand)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

// The first application object constructed and not yet destroyed; it is not owned through this
// pointer.
CWinApp* theApp = nullptr;

// Values larger than this are refused when read back.
constexpr DWORD kMaxProfileValue = 16u << 20;

// Key "Key", profile "App" and section "View" give Software\Key\App\View. The registry key must
// not be null here; openSection checks that before calling.
std::string sectionPath(const CWinApp& app, const char* section) {
    std::string path = "Software\\";
    path += app.m_pszRegistryKey;
    path += '\\';
    path += app.m_pszProfileName ? app.m_pszProfileName : "";
    path += '\\';
    path += section;
    return path;
}

// Opens the section, created when missing with `create`; read-only
// otherwise, unless `write` asks for a key that may change it.
HKEY openSection(const CWinApp& app, const char* section, bool create, bool write = false) {
    // This is where a missing registry key turns the whole profile off: a null handle makes reads
    // fall back to their defaults and writes fail. An empty section is refused too, as its path
    // would name the profile's own key.
    if (!app.m_pszRegistryKey || !section || !*section)
        return nullptr;
    HKEY key = nullptr;
    const std::string path = sectionPath(app, section);
    const LONG rc =
        create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, write ? KEY_ALL_ACCESS : KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

// Asks for the size first, then fetches the data into a buffer of that size. The value's type goes
// to the caller, which decides whether it is acceptable.
bool readValue(const CWinApp& app, const char* section, const char* entry, DWORD* type, std::vector<BYTE>* out) {
    HKEY key = openSection(app, section, false);
    if (!key)
        return false;
    DWORD size = 0;
    LONG rc = RegQueryValueEx(key, entry, nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS && size <= kMaxProfileValue) {
        out->resize(size);
        rc = RegQueryValueEx(key, entry, nullptr, type, out->data(), &size);
        // The second query updates size to the bytes really delivered, which may be fewer if the
        // value shrank between the calls.
        out->resize(size);
    } else if (rc == ERROR_SUCCESS) {
        // An oversized value is turned into an error, so the caller sees a failed read and nothing
        // is allocated for it.
        rc = ERROR_MORE_DATA;
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Creates the section if needed, so the first write to a new section succeeds without any setup.
BOOL writeValue(const CWinApp& app, const char* section, const char* entry, DWORD type, const BYTE* data, DWORD size) {
    HKEY key = openSection(app, section, true);
    if (!key)
        return FALSE;
    const LONG rc = RegSetValueEx(key, entry, 0, type, data, size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

CWinApp* AfxGetApp() { return theApp; }

// The name is copied into CString members and the public pointers refer to those copies, so the
// caller's string need not outlive the call. Without a name both pointers stay null.
CWinApp::CWinApp(const char* appName) {
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName;
        m_profileName = appName;
        m_pszProfileName = m_profileName;
    }
    // A later application object does not displace the first one.
    if (!theApp)
        theApp = this;
    // The controls' classes exist before the application makes a window.
    RegisterControlClasses();
}

CWinApp::~CWinApp() {
    // Only the registered object clears the pointer; destroying another one leaves AfxGetApp
    // unchanged.
    if (theApp == this)
        theApp = nullptr;
    if (m_hDevMode)
        GlobalFree(m_hDevMode);
    if (m_hDevNames)
        GlobalFree(m_hDevNames);
}

// Call it before any profile access, including LoadStdProfileSettings, which reads its list at
// once. A profile name that is already set is kept; otherwise the application name is used.
void CWinApp::SetRegistryKey(const char* key) {
    m_registryKey = key;
    m_pszRegistryKey = m_registryKey;
    if (!m_pszProfileName && m_pszAppName) {
        m_profileName = m_pszAppName;
        m_pszProfileName = m_profileName;
    }
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    DWORD type = 0;
    std::vector<BYTE> bytes;
    // A value of another type or length counts as missing. The default passes through a cast, so
    // -1 comes back as 0xFFFFFFFF.
    if (!readValue(*this, section, entry, &type, &bytes) || type != REG_DWORD || bytes.size() != 4)
        return static_cast<UINT>(defaultValue);
    // Lowest byte first, matching WriteProfileInt: bytes 2C 01 00 00 give 44 + 256 = 300.
    return static_cast<UINT>(bytes[0]) | static_cast<UINT>(bytes[1]) << 8 | static_cast<UINT>(bytes[2]) << 16 |
           static_cast<UINT>(bytes[3]) << 24;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    // Made unsigned so that the shifts of a negative value are plain bit moves; -1 is stored as
    // four FF bytes.
    const auto v = static_cast<std::uint32_t>(value);
    const BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                           static_cast<BYTE>(v >> 24)};
    return writeValue(*this, section, entry, REG_DWORD, bytes, 4);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    DWORD type = 0;
    std::vector<BYTE> bytes;
    if (!readValue(*this, section, entry, &type, &bytes) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString(defaultValue ? defaultValue : "");
    std::string text(bytes.begin(), bytes.end());
    // Stored text normally includes its terminator and may hold more after it, so it is cut at the
    // first NUL. Without a NUL, find returns npos and the whole text stays. REG_EXPAND_SZ text
    // comes back with its variables unexpanded.
    text = text.substr(0, text.find('\0'));
    return CString(text.c_str());
}

// A null value deletes the entry instead of storing an empty string.
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    if (!value) {
        // Deleting a value needs a key that may change the section.
        HKEY key = openSection(*this, section, false, true);
        if (!key)
            return FALSE;
        const LONG rc = entry ? RegDeleteValue(key, entry) : ERROR_SUCCESS;
        RegCloseKey(key);
        // An entry that was already absent counts as deleted.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    const std::string text(value);
    // The size includes the terminating NUL, so "abc" is stored as 4 bytes.
    return writeValue(*this, section, entry, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
}

BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes) {
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    DWORD type = 0;
    std::vector<BYTE> value;
    // The outputs were already set to null and 0, so a caller that ignores FALSE can still pass
    // the pointer to delete[].
    if (!readValue(*this, section, entry, &type, &value) || type != REG_BINARY)
        return FALSE;
    *data = new BYTE[value.empty() ? 1 : value.size()];
    std::copy(value.begin(), value.end(), *data);
    *bytes = static_cast<UINT>(value.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes) {
    // Null data is accepted only with a length of 0, which stores an empty value.
    if (!data && bytes)
        return FALSE;
    return writeValue(*this, section, entry, REG_BINARY, data, bytes);
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
    // The old list goes first, so a call with 0 also turns off a list loaded earlier.
    m_pRecentFileList.reset();
    if (maxMRU == 0)
        return;
    constexpr UINT kMaxRecentFiles = 16;
    // Capped at 16 names: 4 stays 4, while 40 becomes 16.
    const int size = static_cast<int>(maxMRU < kMaxRecentFiles ? maxMRU : kMaxRecentFiles);
    m_pRecentFileList = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", size);
    m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(const char* path) {
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// The recent-file list is not written here: it was written as it changed,
// and writing it again would put back what another instance of the program
// changed meanwhile.
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT) {
    // Without a main window the box is shown with no owner.
    CWnd* main = GetMainWnd();
    // A box lays itself out while initialising; it is centred on the frame
    // even so.
    AfxDialogPlacement placement(true);
    return MessageBox(main ? main->m_hWnd : nullptr, prompt, m_pszAppName ? m_pszAppName : "", type);
}

int AfxMessageBox(const char* text, UINT type, UINT helpId) {
    // Going through the virtual DoMessageBox lets an application replace its boxes; before one
    // exists, a plain box without a caption text is shown.
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return MessageBox(nullptr, text, "", type);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    const std::vector<std::string>& arguments = GetCommandLineArguments();
    // Starts at 1 to skip the program name. "-p" arrives as "p" with the flag set, and "--x" as
    // "-x", since only one leading character is removed. The last argument tells ParseParam that
    // parsing is complete.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const char* param = arguments[i].c_str();
        BOOL flag = FALSE;
        if (param[0] == '-' || param[0] == '/') {
            flag = TRUE;
            ++param;
        }
        info.ParseParam(param, flag, i + 1 == arguments.size());
    }
}

}  // namespace win

namespace win {

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    if (!m_pDocManager)
        m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew() {
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnAppExit() {
    // Sent rather than posted, so the close has been handled when this returns.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
    // The lower bound is checked before subtracting, as the unsigned difference would wrap for a
    // smaller id.
    if (!m_pRecentFileList || id < ID_FILE_MRU_FILE1)
        return FALSE;
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    // With 4 slots, ID_FILE_MRU_FILE1 + 2 picks index 2, while + 4 is out of range. Unfilled slots
    // are empty strings and are refused as well.
    if (index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty())
        return FALSE;
    // A copy, not a reference, because opening a document can reorder the list. The list is tested
    // again after the call for the same reason: it may have been replaced meanwhile.
    const CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path) && m_pRecentFileList) {
        // The entry may have moved while opening: remove it by name.
        for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
            if ((*m_pRecentFileList)[i] == path) {
                m_pRecentFileList->Remove(i);
                break;
            }
    }
    // TRUE means that the id named an entry, even if its file failed to open.
    return TRUE;
}

// With no document manager there is nothing to save, so the answer is TRUE and the caller may go
// on.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL endSession) {
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(endSession);
}

}  // namespace win
