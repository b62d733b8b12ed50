/*
 * Packs a frame's window placement into eleven 32-bit fields, stores them as one binary registry
 * value under HKEY_CURRENT_USER, and unpacks them again. Saving queries the window, normalises the
 * show state and writes the fields; restoring goes through the load function and hands the result
 * to the window. The put and get sequences have to name the same fields in the same order, because
 * the value carries no names or version.
 */
#include "toolkit/commandbars/persist/FramePlacement.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/registry/RegistryManager.h"

#include <cstdint>

namespace VNT {

namespace {

// Eleven fields of 4 bytes: three for length, flags and show state, four for the two points, four
// for the rectangle. A field added to the sequences must raise this, or put runs past the buffer.
constexpr win::UINT kPlacementBytes = 44;

// Writes the lowest byte first and moves the caller's pointer on by four, so 0x12345678 becomes 78
// 56 34 12.
void put(win::BYTE*& at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        *at++ = static_cast<win::BYTE>(value >> (8 * i));
}

std::uint32_t get(const win::BYTE*& at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(*at++) << (8 * i);
    return value;
}

// Coordinates can be negative on monitors left of or above the primary one; -8 is stored as
// 0xFFFFFFF8 and comes back as -8.
int getInt(const win::BYTE*& at) { return static_cast<int>(get(at)); }

}  // namespace

win::BOOL STKSaveFramePlacement(win::WINDOWPLACEMENT& placement, win::CWnd* frame, const char* entry,
                                const char* section) {
    if (!frame || !win::IsWindow(frame->GetSafeHwnd()) || !win::GetWindowPlacement(frame->GetSafeHwnd(), &placement))
        return win::FALSE;
    // A minimised or hidden frame is stored as normal, so it reopens visible. The caller's
    // placement is changed too.
    if (placement.showCmd != static_cast<win::UINT>(win::SW_SHOWMAXIMIZED))
        placement.showCmd = static_cast<win::UINT>(win::SW_SHOWNORMAL);
    win::BYTE bytes[kPlacementBytes];
    win::BYTE* at = bytes;
    put(at, placement.length);
    put(at, placement.flags);
    put(at, placement.showCmd);
    put(at, static_cast<std::uint32_t>(placement.ptMinPosition.x));
    put(at, static_cast<std::uint32_t>(placement.ptMinPosition.y));
    put(at, static_cast<std::uint32_t>(placement.ptMaxPosition.x));
    put(at, static_cast<std::uint32_t>(placement.ptMaxPosition.y));
    put(at, static_cast<std::uint32_t>(placement.rcNormalPosition.left));
    put(at, static_cast<std::uint32_t>(placement.rcNormalPosition.top));
    put(at, static_cast<std::uint32_t>(placement.rcNormalPosition.right));
    put(at, static_cast<std::uint32_t>(placement.rcNormalPosition.bottom));
    CSTRegistryManager registry(win::HKEY_CURRENT_USER);
    registry.WriteProfileBinary(section ? section : "Settings", entry ? entry : "Window Position", bytes,
                                kPlacementBytes);
    return win::TRUE;
}

win::BOOL STKLoadFramePlacement(win::WINDOWPLACEMENT& placement, const char* entry, const char* section) {
    CSTRegistryManager registry(win::HKEY_CURRENT_USER);
    win::BYTE* bytes = nullptr;
    win::UINT count = 0;
    if (!registry.GetProfileBinary(section ? section : "Settings", entry ? entry : "Window Position", &bytes, &count))
        return win::FALSE;
    const bool whole = bytes && count == kPlacementBytes;
    if (whole) {
        // A second pointer does the walking, since bytes must keep the array's start for the
        // delete[] below, which also runs when the size is wrong.
        const win::BYTE* at = bytes;
        placement.length = get(at);
        placement.flags = get(at);
        placement.showCmd = get(at);
        placement.ptMinPosition.x = getInt(at);
        placement.ptMinPosition.y = getInt(at);
        placement.ptMaxPosition.x = getInt(at);
        placement.ptMaxPosition.y = getInt(at);
        placement.rcNormalPosition.left = getInt(at);
        placement.rcNormalPosition.top = getInt(at);
        placement.rcNormalPosition.right = getInt(at);
        placement.rcNormalPosition.bottom = getInt(at);
    }
    delete[] bytes;
    return whole ? win::TRUE : win::FALSE;
}

win::BOOL STKRestoreFramePlacement(win::WINDOWPLACEMENT& placement, win::CWnd* frame, const char* entry,
                                   const char* section) {
    if (!frame || !win::IsWindow(frame->GetSafeHwnd()) || !STKLoadFramePlacement(placement, entry, section))
        return win::FALSE;
    win::SetWindowPlacement(frame->GetSafeHwnd(), &placement);
    return win::TRUE;
}

}  // namespace VNT
