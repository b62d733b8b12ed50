/*
 * Keeps two accelerator tables, one in use and one for resetting, and turns their records into
 * display text. Copying, saving and the search for a command read a table through recordsOf, so
 * they work on plain records rather than on the handle. Format takes its names from GetKeyName,
 * which draws on the map filled by the constructor and on the keyboard layout. The object owns
 * both handles and destroys each when replacing it, so one table passes to the other only as a
 * copy.
 */
#include "toolkit/commandbars/keys/ShortcutManager.h"

#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/keys/AcceleratorExchange.h"
#include "toolkit/common/persist/PropExchange.h"

#include <cctype>
#include <string>
#include <vector>

namespace VNT {

namespace {

struct KeyName {
    win::UINT key;
    const char* name;
};

// Keys named by this table rather than by the layout (letters and digits
// are added as themselves).
const KeyName kKeyNames[] = {
    {0x01, "Left Button"}, {0x02, "Right Button"}, {0x03, "Ctrl+Break"},   {0x04, "Middle Button"},
    {0x08, "Backspace"},   {0x09, "Tab"},          {0x0C, "Clear"},        {0x0D, "Enter"},
    {0x10, "Shift"},       {0x11, "Ctrl"},         {0x12, "Alt"},          {0x13, "Pause"},
    {0x14, "Caps Lock"},   {0x1B, "Esc"},          {0x20, "Space"},        {0x21, "Page Up"},
    {0x22, "Page Down"},   {0x23, "End"},          {0x24, "Home"},         {0x25, "Left Arrow"},
    {0x26, "Up Arrow"},    {0x27, "Right Arrow"},  {0x28, "Down Arrow"},   {0x29, "Select"},
    {0x2A, "Print"},       {0x2B, "Execute"},      {0x2C, "Snapshot"},     {0x2D, "Ins"},
    {0x2E, "Del"},         {0x2F, "Help"},         {0x5B, "Left Windows"}, {0x5C, "Right Windows"},
    {0x5D, "Application"}, {0x6A, "Num *"},        {0x6B, "Num +"},        {0x6C, "Separator"},
    {0x6D, "Num -"},       {0x6E, "Num ."},        {0x6F, "Num /"},        {0x90, "Num Lock"},
    {0x91, "Scrl Lock"},   {0xF6, "Attn"},         {0xF7, "Crsel"},        {0xF8, "Exsel"},
    {0xF9, "Ereof"},       {0xFA, "Play"},         {0xFB, "Zoom"},         {0xFC, "No Name"},
    {0xFD, "Pa1"},         {0xFE, "Oem Clear"},
};

// Records of a table; empty for a null or unknown one.
std::vector<win::ACCEL> recordsOf(win::HACCEL table) {
    std::vector<win::ACCEL> records;
    const int count = table ? win::CopyAcceleratorTable(table, nullptr, 0) : 0;
    if (count <= 0)
        return records;
    records.resize(static_cast<std::size_t>(count));
    // The list is cut to the number really copied, so no zero-filled record stays at its end if
    // the second call gives fewer.
    records.resize(static_cast<std::size_t>(win::CopyAcceleratorTable(table, records.data(), count)));
    return records;
}

}  // namespace

// Letters and digits need no row in the name table, since their virtual-key codes equal their
// ASCII codes: 0x41 is both the A key and 'A'.
CSTKShortcutManager::CSTKShortcutManager(CSTKCommandBars* commandBars) : m_pCommandBars(commandBars) {
    for (win::UINT c = '0'; c <= '9'; ++c)
        m_mapKeyNames[c] = win::CString(std::string(1, static_cast<char>(c)).c_str());
    for (win::UINT c = 'A'; c <= 'Z'; ++c)
        m_mapKeyNames[c] = win::CString(std::string(1, static_cast<char>(c)).c_str());
    for (const KeyName& k : kKeyNames)
        m_mapKeyNames[k.key] = k.name;
    for (win::UINT i = 0; i < 12; ++i)
        m_mapKeyNames[0x70 + i] = win::CString(("F" + std::to_string(i + 1)).c_str());
    for (win::UINT i = 0; i < 10; ++i)
        m_mapKeyNames[0x60 + i] = win::CString(("Num " + std::to_string(i)).c_str());
}

// Both tables belong to this object. The frame's table that FindDefaultAccelerator can fall back
// on is only read there and is not destroyed here.
CSTKShortcutManager::~CSTKShortcutManager() {
    if (m_hAccelTable)
        win::DestroyAcceleratorTable(m_hAccelTable);
    if (m_hOriginalAccelTable)
        win::DestroyAcceleratorTable(m_hOriginalAccelTable);
}

win::CString CSTKShortcutManager::NormalizeKeyName(const char* name) {
    std::string text = name ? name : "";
    // The casts matter for accented letters: where char is signed they are negative, which is
    // outside the range tolower accepts.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : text) {
        if (std::islower(static_cast<unsigned char>(c))) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        }
    }
    return win::CString(text.c_str());
}

win::CString CSTKShortcutManager::GetSystemKeyName(win::UINT virtualKey) {
    if (virtualKey == static_cast<win::UINT>(win::VK_CANCEL) || virtualKey > 0xFF)
        return win::CString();
    const win::UINT scan = win::MapVirtualKeyEx(virtualKey, win::MAPVK_VK_TO_VSC, nullptr);
    // GetKeyNameText expects the lParam of a key message: the scan code from bit 16 and a repeat
    // count of 1. Scan code 0x3B (F1) gives 0x3B0001.
    auto lParam = static_cast<win::LPARAM>((static_cast<unsigned long>(scan) << 16) + 1);
    // Bit 24 marks an extended key. Home and its neighbours share scan codes with the number pad,
    // and without the bit Home would get the name of the pad's 7.
    if (virtualKey >= 33 && virtualKey <= 47)
        lParam |= static_cast<win::LPARAM>(1) << 24;
    char buffer[50] = {};
    if (win::GetKeyNameText(lParam, buffer, static_cast<int>(sizeof buffer)) <= 0)
        return win::CString();
    buffer[sizeof buffer - 1] = '\0';
    return NormalizeKeyName(buffer);
}

// The second source is asked only when the first gives nothing; the last test of the switch keeps
// the layout from being asked twice.
win::CString CSTKShortcutManager::GetKeyName(win::UINT virtualKey) const {
    win::CString name;
    if (m_bUseSystemKeyNameText)
        name = GetSystemKeyName(virtualKey);
    if (name.IsEmpty()) {
        const auto found = m_mapKeyNames.find(virtualKey);
        if (found != m_mapKeyNames.end())
            name = found->second;
    }
    if (name.IsEmpty() && !m_bUseSystemKeyNameText)
        name = GetSystemKeyName(virtualKey);
    return name;
}

win::CString CSTKShortcutManager::Format(const win::ACCEL& accel, int* priority) const {
    win::CString text;
    const auto addName = [&](win::UINT key, bool plus) {
        const win::CString name = GetKeyName(key);
        if (name.IsEmpty())
            return;
        text += name;
        if (plus)
            text += "+";
    };
    const win::UINT key = accel.key;
    // The table names this key "Ctrl+Break", so modifiers in front would repeat Ctrl.
    if (key != static_cast<win::UINT>(win::VK_CANCEL)) {
        if (accel.fVirt & win::FCONTROL)
            addName(0x11, true);
        if (accel.fVirt & win::FSHIFT)
            addName(0x10, true);
        if (accel.fVirt & win::FALT)
            addName(0x12, true);
    }
    if (key != 0) {
        if (accel.fVirt & win::FVIRTKEY) {
            // A key nobody names makes no text rather than a bare "Ctrl+".
            const win::CString name = GetKeyName(key);
            if (name.IsEmpty())
                text.Empty();
            else
                text += name;
        } else if (accel.fVirt == win::FNOINVERT && key >= 1 && key <= 26) {
            // A character record from 1 to 26 is a control character: key 3 becomes "Ctrl+C",
            // since 3 + 64 is 67, the code of 'C'.
            addName(0x11, true);
            text += static_cast<char>(key + 64);
        } else if (key != 27 && key != 9 && key < 0x100) {
            // Other character records show the character itself; Escape (27) and Tab (9) have no
            // visible form and add nothing.
            text += static_cast<char>(key);
        }
    } else if (!text.IsEmpty()) {
        text.Delete(text.GetLength() - 1);
    }
    // The first modifier found decides, so Ctrl+Shift+A ranks 3 like Ctrl+A, below a lone F5 with
    // 4.
    if (priority)
        *priority = (accel.fVirt & win::FCONTROL) ? 3
                    : (accel.fVirt & win::FALT)   ? 2
                    : (accel.fVirt & win::FSHIFT) ? 1
                                                  : 4;
    return text;
}

win::BOOL CSTKShortcutManager::IsValidAccelerator(const win::ACCEL& accel) const {
    const bool plainEscape =
        (accel.fVirt & win::FVIRTKEY) && !(accel.fVirt & (win::FSHIFT | win::FCONTROL | win::FALT)) && accel.key == 27;
    return plainEscape && !m_bAllowEscapeShortcut ? win::FALSE : win::TRUE;
}

win::BOOL CSTKShortcutManager::FindDefaultAccelerator(int command, win::CString& text) const {
    win::HACCEL table = m_hAccelTable;
    // The frame's table serves only while this object has neither table. With an original but none
    // in use the search fails, leaving text as it came.
    if (!table && !m_hOriginalAccelTable) {
        win::CWnd* site = m_pCommandBars ? m_pCommandBars->GetSite() : nullptr;
        auto* frame = dynamic_cast<win::CFrameWnd*>(site);
        if (!frame)
            return win::FALSE;
        table = frame->m_hAccelTable;
    }
    if (!table)
        return win::FALSE;
    bool found = false;
    bool keep = false;
    int best = 0;
    win::CString candidate;
    for (const win::ACCEL& accel : recordsOf(table)) {
        if (accel.cmd != static_cast<win::WORD>(command))
            continue;
        int priority = 0;
        const win::CString formatted = Format(accel, &priority);
        if (formatted == text)
            keep = true;
        // Only a greater priority replaces the candidate: of Ctrl+C and Ctrl+Ins, both 3, the
        // earlier record wins, while F5 with 4 beats either.
        if (!found || priority > best) {
            candidate = formatted;
            best = priority;
        }
        found = true;
    }
    if (!found) {
        text.Empty();
        return win::FALSE;
    }
    if (!keep)
        text = candidate;
    return win::TRUE;
}

// KeepOriginalAccelerators must have run before; otherwise the copy is null and all shortcuts are
// gone after this call.
void CSTKShortcutManager::Reset() {
    if (m_hAccelTable)
        win::DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = CopyAccelerators(m_hOriginalAccelTable);
}

win::BOOL CSTKShortcutManager::TranslateAccelerator(win::HWND hwnd, const win::MSG* msg) const {
    // The count nests: after two calls of DisableShortcuts(TRUE) it takes two with FALSE before
    // keys work again.
    if (m_nDisableCount >= 1 || !m_hAccelTable)
        return win::FALSE;
    return win::TranslateAccelerator(hwnd, m_hAccelTable, msg) ? win::TRUE : win::FALSE;
}

win::BOOL CSTKShortcutManager::SetAccelerators(const win::ACCEL* accelerators, int count) {
    if (count < 0 || count > kMaxAccelerators)
        return win::FALSE;
    // The system table holds its own copy of the records, so the caller may free the array once
    // this returns.
    win::HACCEL table = accelerators && count > 0 ? win::CreateAcceleratorTable(accelerators, count) : nullptr;
    if (m_hAccelTable)
        win::DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = table;
    return win::TRUE;
}

void CSTKShortcutManager::KeepOriginalAccelerators() {
    if (m_hOriginalAccelTable)
        win::DestroyAcceleratorTable(m_hOriginalAccelTable);
    // A shared handle would dangle here, because SetAccelerators and Reset destroy m_hAccelTable;
    // hence a separate table.
    m_hOriginalAccelTable = CopyAccelerators(m_hAccelTable);
}

win::HACCEL CSTKShortcutManager::CopyAccelerators(win::HACCEL table) {
    const std::vector<win::ACCEL> records = recordsOf(table);
    // CreateAcceleratorTable needs at least one record. The caller owns the table returned.
    return records.empty() ? nullptr : win::CreateAcceleratorTable(records.data(), static_cast<int>(records.size()));
}

void CSTKShortcutManager::DoPropExchange(CSTKPropExchange* px) {
    if (!px)
        return;
    std::vector<win::ACCEL> records;
    // Only the table in use is exchanged; the original kept for Reset is neither saved nor
    // replaced by loading.
    if (!px->IsLoading()) {
        records = recordsOf(m_hAccelTable);
        STKExchangeAccelerators(px, records);
        return;
    }
    // A damaged table leaves the one in use.
    if (!STKExchangeAccelerators(px, records))
        win::AfxThrowArchiveException(win::CArchiveException::badIndex);
    SetAccelerators(records.empty() ? nullptr : records.data(), static_cast<int>(records.size()));
}

win::BOOL CSTKShortcutManager::CompareAccelKey(char character, win::UINT virtualKey) {
    const auto c = static_cast<unsigned char>(character);
    const auto upper = [](unsigned v) { return v >= 'a' && v <= 'z' ? v - 'a' + 'A' : v; };
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return c == '0' + (virtualKey - 0x60) ? win::TRUE : win::FALSE;
    // Keys that type nothing must be ruled out before codes are compared: F1 is 0x70, which is
    // also the code of 'p'.
    if (win::MapVirtualKey(virtualKey, win::MAPVK_VK_TO_CHAR) == 0)
        return win::FALSE;
    if (c == virtualKey || upper(c) == virtualKey)
        return win::TRUE;
    win::HKL layouts[16];
    const int count = win::GetKeyboardLayoutList(16, layouts);
    if (count <= 1)
        return win::FALSE;
    win::BYTE state[256] = {};
    win::GetKeyboardState(state);
    const win::UINT scan = win::MapVirtualKey(virtualKey, win::MAPVK_VK_TO_VSC);
    for (int i = 0; i < count && i < 16; ++i) {
        // Each layout is asked twice, with the current key state and with Shift marked as down;
        // 0x80 is the bit of a pressed key.
        for (int shifted = 0; shifted < 2; ++shifted) {
            win::BYTE keys[256];
            std::copy(state, state + 256, keys);
            if (shifted)
                keys[win::VK_SHIFT] = 0x80;
            win::WORD typed = 0;
            // A result of 1 means exactly one character; dead keys and keys without a character
            // give other values and are passed over.
            if (win::ToAsciiEx(virtualKey, scan, keys, &typed, 0, layouts[i]) == 1) {
                const unsigned t = typed & 0xFF;
                if (t == c || upper(t) == upper(c))
                    return win::TRUE;
            }
        }
    }
    return win::FALSE;
}

}  // namespace VNT
