/*
 * Wraps a library handle together with how it was obtained, so that only a handle loaded here is
 * freed. Each Init variant releases the old handle first, and entry-point look-ups can be refused
 * by a version that is read once per handle.
 */
#include "toolkit/common/system/ModuleHandle.h"

#include "toolkit/common/system/SystemLibraries.h"

namespace VNT {

using namespace win;

CSTKModuleHandle::CSTKModuleHandle(const char* name) { Init(name); }

CSTKModuleHandle::~CSTKModuleHandle() { Release(); }

BOOL CSTKModuleHandle::Init(const char* name) {
    Release();
    // An already loaded library is preferred, and it is then borrowed, not owned.
    return InitFromLoaded(name) || InitByLoading(name);
}

BOOL CSTKModuleHandle::InitFromLoaded(const char* name) {
    Release();
    m_hModule = STKSystemLibraryTable().getModuleHandle(name);
    if (!m_hModule)
        return FALSE;
    m_strModuleName = name;
    m_eModuleState = modeMapped;
    return TRUE;
}

BOOL CSTKModuleHandle::InitByLoading(const char* name) {
    Release();
    m_hModule = STKSystemLibraryTable().loadLibrary(name);
    if (!m_hModule)
        return FALSE;
    m_strModuleName = name;
    m_eModuleState = modeLoaded;
    return TRUE;
}

void CSTKModuleHandle::Release() {
    if (m_hModule && m_eModuleState == modeLoaded)
        STKSystemLibraryTable().freeLibrary(m_hModule);
    m_hModule = nullptr;
    m_eModuleState = modeNone;
    m_strModuleName.Empty();
    // Zeroing cbSize makes the next module's version be asked afresh.
    m_dvi = DLLVERSIONINFO{0, 0, 0, 0, 0};
}

DWORD CSTKModuleHandle::GetVersion() {
    if (!m_hModule)
        return 0;
    if (m_dvi.cbSize == 0) {
        // DllGetVersion requires the size to be filled in beforehand; it also marks the question
        // as asked, so a failure is cached as 0.
        m_dvi.cbSize = sizeof(DLLVERSIONINFO);
        const auto get =
            reinterpret_cast<DLLGETVERSIONPROC>(STKSystemLibraryTable().getProcAddress(m_hModule, "DllGetVersion"));
        if (!get || get(&m_dvi) < 0) {
            m_dvi.dwMajorVersion = 0;
            m_dvi.dwMinorVersion = 0;
        }
    }
    // Version 5.82 gives 5 * 65536 + 82 = 327762, below 6.0 at 393216.
    return m_dvi.dwMajorVersion * 65536 + m_dvi.dwMinorVersion;
}

// A module without a readable version counts as 0, so any nonzero minimum refuses it.
BOOL CSTKModuleHandle::lookUp(FARPROC* out, const char* name, DWORD minimumVersion) {
    *out = nullptr;
    if (!m_hModule)
        return FALSE;
    // Major then minor: the packed forms order the same way.
    if (minimumVersion != 0 && GetVersion() < minimumVersion)
        return FALSE;
    *out = STKSystemLibraryTable().getProcAddress(m_hModule, name);
    return *out != nullptr;
}

DWORD STKGetComCtlVersion() {
    static const DWORD version = [] {
        CSTKModuleHandle comctl("COMCTL32.DLL");
        const DWORD v = comctl.GetVersion();
        return v ? v : DWORD(0x40000);
    }();
    return version;
}

}  // namespace VNT
