/*
 * Fills one version record on first use, setting the structure's size before GetVersionEx reads
 * it, and keeps it.
 */
#include "toolkit/common/system/OsVersion.h"

#include "platform/window/Modules.h"

namespace VNT {

const CSTKOsVersion& CSTKOsVersion::Instance() {
    static const CSTKOsVersion instance = [] {
        win::OSVERSIONINFOA info;
        info.dwOSVersionInfoSize = sizeof info;
        win::GetVersionEx(&info);
        return CSTKOsVersion(info);
    }();
    return instance;
}

}  // namespace VNT
