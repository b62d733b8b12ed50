// The operating-system version record and the predicates the toolkit uses
// to tell the Windows versions apart. This system always answers the fixed
// user-interface version (5.1 on the NT platform).
#pragma once

#include "platform/win/SystemInfo.h"

namespace VNT {

class CSTKOsVersion {
public:
    // The process-wide record, filled on first use by GetVersionEx.
    static const CSTKOsVersion& Instance();
    explicit CSTKOsVersion(const win::OSVERSIONINFOA& info) : m_info(info) {}

    bool IsWin95() const { return platform(1) && version(4, 0) && !version(4, 10); }
    bool IsWin98() const { return platform(1) && exactly(4, 10); }
    bool IsWin9x() const { return platform(1); }
    bool IsWinNT4() const { return platform(2) && exactly(4, 0); }
    bool IsWin2000() const { return platform(2) && exactly(5, 0); }
    bool IsWinXP() const { return platform(2) && exactly(5, 1); }
    bool IsWin2000OrGreater() const { return atLeastNT() && m_info.dwMajorVersion >= 5; }
    bool IsWinXPOrGreater() const { return atLeastNT() && version(5, 1); }
    bool IsWinVistaOrGreater() const { return atLeastNT() && version(6, 0); }

    const win::OSVERSIONINFOA& Info() const { return m_info; }

private:
    bool platform(std::uint32_t id) const { return m_info.dwPlatformId == id; }
    bool atLeastNT() const { return m_info.dwPlatformId >= 2; }
    bool exactly(std::uint32_t major, std::uint32_t minor) const {
        return m_info.dwMajorVersion == major && m_info.dwMinorVersion == minor;
    }
    // Version major.minor or later.
    bool version(std::uint32_t major, std::uint32_t minor) const {
        return m_info.dwMajorVersion > major || (m_info.dwMajorVersion == major && m_info.dwMinorVersion >= minor);
    }

    win::OSVERSIONINFOA m_info;
};

}  // namespace VNT
