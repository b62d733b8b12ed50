/*
 * Opens the keys it needs for each call and closes them before returning, except for the key that
 * GetAppRegistryKey or GetSectionKey hands to its caller. Writers go through those two methods and
 * so create missing keys; readers go through openSection and fall back when a key is absent. Each
 * path first calls names, which takes the company and application from the application object.
 * m_lastError holds the result of the latest registry call, so a refusal before any such call
 * leaves the older value there.
 */
#include "toolkit/common/registry/RegistryManager.h"

#include "platform/mfc/window/CWinApp.h"

#include <cstring>
#include <new>

namespace VNT {

using namespace win;

namespace {
constexpr REGSAM kReadWrite = 0x2001F;
}

CSTRegistryManager::CSTRegistryManager(HKEY root) : m_root(root) {}

// Keeps the application's pointers, not copies, so the strings must outlive this object. They are
// fetched again until both are non-null; an empty name is refused, as it would drop a level from
// the path.
bool CSTRegistryManager::names() {
    if (!m_company || !m_application) {
        CWinApp* app = AfxGetApp();
        if (!app)
            return false;
        m_company = app->m_pszRegistryKey;
        m_application = app->m_pszProfileName;
    }
    return m_company && m_application && *m_company && *m_application;
}

// Walks down one level at a time, and each parent handle is closed once its child is open.
HKEY CSTRegistryManager::GetAppRegistryKey(REGSAM access) {
    if (!names())
        return nullptr;
    HKEY software = nullptr, company = nullptr, application = nullptr;
    // A fresh file registry has no "Software" key yet: made like the rest.
    m_lastError =
        RegCreateKeyEx(m_root, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &software, nullptr);
    if (m_lastError != ERROR_SUCCESS)
        return nullptr;
    m_lastError =
        RegCreateKeyEx(software, m_company, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &company, nullptr);
    if (m_lastError == ERROR_SUCCESS)
        m_lastError = RegCreateKeyEx(company, m_application, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                     &application, nullptr);
    // Reached whether or not the application key opened; company is null only when its own
    // creation failed.
    if (company)
        RegCloseKey(company);
    RegCloseKey(software);
    return m_lastError == ERROR_SUCCESS ? application : nullptr;
}

// Writers depend on this method and GetAppRegistryKey, both virtual. An override redirects writes
// but not reads, because openSection builds its own path.
HKEY CSTRegistryManager::GetSectionKey(const char* section, REGSAM access) {
    if (!section)
        return nullptr;
    HKEY app = GetAppRegistryKey(access);
    if (!app)
        return nullptr;
    HKEY key = nullptr;
    m_lastError = RegCreateKeyEx(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    RegCloseKey(app);
    return m_lastError == ERROR_SUCCESS ? key : nullptr;
}

HKEY CSTRegistryManager::openSection(const char* section, REGSAM access) {
    // Reading never creates keys.
    HKEY app = nullptr;
    if (!section || !names())
        return nullptr;
    HKEY software = nullptr;
    m_lastError = RegOpenKeyEx(m_root, "Software", 0, access, &software);
    if (m_lastError != ERROR_SUCCESS)
        return nullptr;
    // Opens two levels in one step, since a registry path may contain backslashes.
    const std::string path = std::string(m_company) + "\\" + m_application;
    m_lastError = RegOpenKeyEx(software, path.c_str(), 0, access, &app);
    RegCloseKey(software);
    if (m_lastError != ERROR_SUCCESS)
        return nullptr;
    HKEY key = nullptr;
    m_lastError = RegOpenKeyEx(app, section, 0, access, &key);
    RegCloseKey(app);
    return m_lastError == ERROR_SUCCESS ? key : nullptr;
}

BOOL CSTRegistryManager::WriteProfileString(const char* section, const char* entry, const char* text) {
    if (!section)
        return FALSE;
    if (!entry) {
        HKEY app = GetAppRegistryKey(kReadWrite);
        if (!app)
            return FALSE;
        // On Windows this fails for a section that has subkeys; a section that does not exist also
        // answers FALSE.
        m_lastError = RegDeleteKey(app, section);
        RegCloseKey(app);
        return m_lastError == ERROR_SUCCESS;
    }
    HKEY key = GetSectionKey(section, kReadWrite);
    if (!key)
        return FALSE;
    // The stored size includes the terminator: "abc" is written as 4 bytes.
    if (text)
        m_lastError =
            RegSetValueEx(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    else
        m_lastError = RegDeleteValue(key, entry);
    RegCloseKey(key);
    return m_lastError == ERROR_SUCCESS;
}

CString CSTRegistryManager::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    HKEY key = openSection(section, KEY_READ);
    if (!key)
        return CString(defaultValue);
    DWORD type = 0, size = 0;
    // The first query gets only the type and size, the second fills a buffer of that size.
    m_lastError = RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size);
    CString result(defaultValue);
    // A value of another type yields the default although the last error stays ERROR_SUCCESS.
    if (m_lastError == ERROR_SUCCESS && type == REG_SZ) {
        std::string text(size, '\0');
        m_lastError = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
        if (m_lastError == ERROR_SUCCESS) {
            // Cuts at the first NUL, so the 4 stored bytes of "abc" become a length of 3; data
            // stored without a terminator is handled as well.
            text.resize(std::strlen(text.c_str()));
            result = CString(text);
        }
    }
    RegCloseKey(key);
    return result;
}

BOOL CSTRegistryManager::WriteProfileBinary(const char* section, const char* entry, const BYTE* bytes, UINT count) {
    if (!entry)
        return FALSE;
    HKEY key = GetSectionKey(section, kReadWrite);
    if (!key)
        return FALSE;
    m_lastError = RegSetValueEx(key, entry, 0, REG_BINARY, bytes, count);
    RegCloseKey(key);
    return m_lastError == ERROR_SUCCESS;
}

// The type is not checked, so a string value comes back as its raw bytes. The outputs are cleared
// first and stay null and 0 on every later failure.
BOOL CSTRegistryManager::GetProfileBinary(const char* section, const char* entry, BYTE** bytes, UINT* count) {
    if (!bytes || !count)
        return FALSE;
    *bytes = nullptr;
    *count = 0;
    HKEY key = openSection(section, KEY_READ);
    if (!key)
        return FALSE;
    DWORD type = 0, size = 0;
    m_lastError = RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size);
    BOOL ok = FALSE;
    if (m_lastError == ERROR_SUCCESS) {
        // At least one byte is allocated, so an empty value still returns a pointer to delete[],
        // with a count of 0. If allocation fails the answer is FALSE while the last error remains
        // ERROR_SUCCESS.
        BYTE* data = new (std::nothrow) BYTE[size ? size : 1];
        if (data) {
            m_lastError = RegQueryValueEx(key, entry, nullptr, &type, data, &size);
            if (m_lastError == ERROR_SUCCESS) {
                *bytes = data;
                *count = size;
                ok = TRUE;
            } else {
                delete[] data;
            }
        }
    }
    RegCloseKey(key);
    return ok;
}

}  // namespace VNT
