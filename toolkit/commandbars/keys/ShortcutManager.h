// The keyboard accelerators of one set of command bars: the table in use
// and a copy kept for resetting, the translation of key messages through
// the table (switched off while the disable count is raised), the display
// texts of accelerators ("Ctrl+Shift+F1") from a table of key names or the
// keyboard layout's, and the preferred accelerator of a command.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/Input.h"

#include <map>

namespace VNT {

class CSTKCommandBars;
class CSTKPropExchange;

class CSTKShortcutManager : public win::CCmdTarget {
public:
    // The most records a table takes; a longer one is refused whole.
    static constexpr int kMaxAccelerators = 0x4000;

    explicit CSTKShortcutManager(CSTKCommandBars* commandBars = nullptr);
    ~CSTKShortcutManager() override;
    CSTKShortcutManager(const CSTKShortcutManager&) = delete;
    CSTKShortcutManager& operator=(const CSTKShortcutManager&) = delete;

    // TRUE when the command has an accelerator; text becomes the text of
    // its preferred one unless text already reads one of its texts. The
    // preference: a key without Ctrl, Alt or Shift, then Ctrl, then Alt,
    // then Shift; the first of equals.
    virtual win::BOOL FindDefaultAccelerator(int command, win::CString& text) const;
    // The display text (empty for a virtual key nobody names); priority
    // (when given) receives the accelerator's.
    virtual win::CString Format(const win::ACCEL& accel, int* priority = nullptr) const;
    // The name of a key: from the key-name table or the keyboard layout,
    // in the order the system-names-first switch chooses; empty when
    // neither knows it.
    virtual win::CString GetKeyName(win::UINT virtualKey) const;
    // FALSE only for Escape alone while plain Escape is not allowed.
    virtual win::BOOL IsValidAccelerator(const win::ACCEL& accel) const;
    virtual win::HACCEL GetAcceleratorTable() const { return m_hAccelTable; }
    // The table in use becomes a copy of the original one (null without).
    virtual void Reset();

    // FALSE while shortcuts are disabled; else whether the table in use
    // handled the message for the window.
    win::BOOL TranslateAccelerator(win::HWND hwnd, const win::MSG* msg) const;
    // Raises (TRUE) or lowers (FALSE) the disable count.
    void DisableShortcuts(win::BOOL disable) { m_nDisableCount += disable ? 1 : -1; }
    int GetDisableCount() const { return m_nDisableCount; }
    // Installs a table of the records (null for none). A count over
    // kMaxAccelerators or below 0 is refused (FALSE) and the table in use
    // stays.
    win::BOOL SetAccelerators(const win::ACCEL* accelerators, int count);
    // The original table becomes a copy of the table in use.
    void KeepOriginalAccelerators();
    // A new table with the same records; null for a null or empty table.
    static win::HACCEL CopyAccelerators(win::HACCEL table);
    // Saves or loads the table in use: through an archive exchange as a
    // count and six-byte records under "Data", else as "Accel" items with
    // "Id", "virt" and "key". A stored count over kMaxAccelerators is
    // refused (an archive exception) and the table in use stays.
    virtual void DoPropExchange(CSTKPropExchange* px);
    // TRUE when pressing the key can type the character: a number-pad
    // digit its digit, a key with a character that character in either
    // case, and with several keyboard layouts what any of them types with
    // or without Shift.
    static win::BOOL CompareAccelKey(char character, win::UINT virtualKey);
    // The keyboard layout's name of a key, as "Num 1" or "Page up"; empty
    // for Ctrl+Break and keys the layout does not name.
    static win::CString GetSystemKeyName(win::UINT virtualKey);
    // Lower case with the first letter upper-cased ("NUM 1" gives "Num 1").
    static win::CString NormalizeKeyName(const char* name);

    win::BOOL IsPlainEscapeAllowed() const { return m_bAllowEscapeShortcut; }
    void AllowPlainEscape(win::BOOL allow) { m_bAllowEscapeShortcut = allow; }
    win::BOOL IsSystemKeyNamesFirst() const { return m_bUseSystemKeyNameText; }
    void UseSystemKeyNamesFirst(win::BOOL first) { m_bUseSystemKeyNameText = first; }

private:
    win::BOOL m_bAllowEscapeShortcut = win::FALSE;
    win::BOOL m_bUseSystemKeyNameText = win::FALSE;
    int m_nDisableCount = 0;
    CSTKCommandBars* m_pCommandBars;
    win::HACCEL m_hAccelTable = nullptr;
    win::HACCEL m_hOriginalAccelTable = nullptr;
    std::map<win::UINT, win::CString> m_mapKeyNames;
};

}  // namespace VNT
