// An owned handle of a system library with versioned entry-point look-up,
// and the common-controls version.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/window/Modules.h"

namespace VNT {

class CSTKModuleHandle {
public:
    // How the handle was obtained.
    enum { modeNone = 0, modeMapped = 1, modeLoaded = 2 };

    CSTKModuleHandle() = default;
    explicit CSTKModuleHandle(const char* name);
    virtual ~CSTKModuleHandle();
    CSTKModuleHandle(const CSTKModuleHandle&) = delete;
    CSTKModuleHandle& operator=(const CSTKModuleHandle&) = delete;

    // Releases any handle, then takes the loaded module or loads it; TRUE
    // when either gives a handle.
    win::BOOL Init(const char* name);
    win::BOOL InitFromLoaded(const char* name);
    win::BOOL InitByLoading(const char* name);
    // Frees the library when it was loaded here; clears handle, mode, name.
    void Release();

    // Major * 65536 + minor from the module's DllGetVersion, asked once;
    // 0 when it has none.
    win::DWORD GetVersion();

    // FALSE without a module; FALSE with a null out pointer when the
    // module's version is below `minimumVersion` (major * 65536 + minor,
    // 0 for none); otherwise the entry point, TRUE when found.
    template <class F>
    win::BOOL GetProcAddress(F* out, const char* name, win::DWORD minimumVersion = 0) {
        win::FARPROC proc = nullptr;
        const win::BOOL found = lookUp(&proc, name, minimumVersion);
        *out = reinterpret_cast<F>(proc);
        return found;
    }

    win::HMODULE GetHandle() const { return m_hModule; }
    operator win::HMODULE() const { return m_hModule; }
    const win::CString& GetName() const { return m_strModuleName; }
    int GetMode() const { return m_eModuleState; }

private:
    win::BOOL lookUp(win::FARPROC* out, const char* name, win::DWORD minimumVersion);

    win::CString m_strModuleName;
    win::HMODULE m_hModule = nullptr;
    int m_eModuleState = modeNone;
    win::DLLVERSIONINFO m_dvi{0, 0, 0, 0, 0};  // cbSize 0 until asked
};

// The version of COMCTL32.DLL as major * 65536 + minor, asked once per
// run; 4.0 (0x40000) when it cannot be read.
win::DWORD STKGetComCtlVersion();

}  // namespace VNT
