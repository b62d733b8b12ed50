// The application's profile values under a root key the caller chooses:
// root\Software\<company>\<application>\<section>, company and application
// being the application object's registry key and profile name. Values are
// strings or binary. Without an application object or either name nothing
// is read or written. Every registry failure answers FALSE, NULL or the
// default and is kept as the last error. (Only the registry is used: there
// is no INI-file mode.)
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/win/Registry.h"

namespace VNT {

class CSTRegistryManager {
public:
    explicit CSTRegistryManager(win::HKEY root = win::HKEY_CURRENT_USER);
    virtual ~CSTRegistryManager() = default;
    CSTRegistryManager(const CSTRegistryManager&) = delete;
    CSTRegistryManager& operator=(const CSTRegistryManager&) = delete;

    // The application key, created when missing; the caller closes it.
    virtual win::HKEY GetAppRegistryKey(win::REGSAM access);
    // The section key below it, created when missing; the caller closes it.
    virtual win::HKEY GetSectionKey(const char* section, win::REGSAM access);

    // A null entry removes the whole section key; a null text the value.
    win::BOOL WriteProfileString(const char* section, const char* entry, const char* text);
    win::CString GetProfileString(const char* section, const char* entry, const char* defaultValue);
    win::BOOL WriteProfileBinary(const char* section, const char* entry, const win::BYTE* bytes, win::UINT count);
    // On success the caller owns *bytes (delete[]).
    win::BOOL GetProfileBinary(const char* section, const char* entry, win::BYTE** bytes, win::UINT* count);

    win::LONG GetLastError() const { return m_lastError; }

private:
    bool names();
    win::HKEY openSection(const char* section, win::REGSAM access);

    win::HKEY m_root;
    const char* m_company = nullptr;
    const char* m_application = nullptr;
    win::LONG m_lastError = win::ERROR_SUCCESS;
};

}  // namespace VNT
