/*
 * Checks the shortcut manager from single key names up to whole accelerator tables: formatting,
 * choice of a command's default shortcut, size limits, translation of key messages, and storage.
 * Tables are built from records made by accel and installed through SetAccelerators, which either
 * replaces the table in use or leaves it alone. The exchange tests store and load through the same
 * DoPropExchange method, then read the installed table back with recordsOf and compare it with
 * same.
 */
#include "toolkit/commandbars/keys/ShortcutManager.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowConstants.h"
#include "support/ArchiveBytes.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Builds one record. Command 100 is the default because the lookup tests ask for the shortcut of
// command 100.
ACCEL accel(BYTE virt, WORD key, WORD cmd = 100) {
    ACCEL a;
    a.fVirt = virt;
    a.key = key;
    a.cmd = cmd;
    return a;
}

}  // namespace

// The priority follows the modifiers: 4 for none, 3 with Ctrl, 2 with Alt, 1 with Shift alone. It
// is reported even when the text is empty. Without FVIRTKEY the key is a character, so code 1
// reads as Ctrl+A and 26 as Ctrl+Z, while Escape and Tab give no text. Break is written as
// Ctrl+Break whatever modifiers are set.
TEST(ShortcutManager, FormatsAcceleratorsFromTheKeyNames) {
    uitest::Screen screen;
    CSTKShortcutManager shortcuts;
    struct Case {
        ACCEL a;
        const char* text;
        int priority;
    };
    const Case cases[] = {
        {accel(FCONTROL | FSHIFT | FVIRTKEY, 0x70), "Ctrl+Shift+F1", 3},
        {accel(FCONTROL | FSHIFT | FVIRTKEY, VK_CANCEL), "Ctrl+Break", 3},
        {accel(FVIRTKEY, VK_CANCEL), "Ctrl+Break", 4},
        {accel(FNOINVERT, 1), "Ctrl+A", 4},
        {accel(FNOINVERT, 26), "Ctrl+Z", 4},
        {accel(FALT | FVIRTKEY, 'R'), "Alt+R", 2},
        {accel(FSHIFT | FVIRTKEY, 0x2E), "Shift+Del", 1},
        {accel(FVIRTKEY, 0x74), "F5", 4},
        {accel(FVIRTKEY, 0x61), "Num 1", 4},
        {accel(0, 'x'), "x", 4},
        {accel(0, 27), "", 4},
        {accel(0, 9), "", 4},
        {accel(FCONTROL | FALT, 0), "Ctrl+Alt", 3},
        // A virtual key nobody names gives no text at all.
        {accel(FCONTROL | FVIRTKEY, 0x3A), "", 3},
        {accel(FVIRTKEY, 0xFFFF), "", 4},
    };
    for (const Case& c : cases) {
        // 0 is not an expected priority, so a call that failed to write the result would be
        // noticed.
        int priority = 0;
        EXPECT_STREQ(shortcuts.Format(c.a, &priority).GetString(), c.text) << c.a.key;
        EXPECT_EQ(priority, c.priority) << c.a.key;
    }
}

TEST(ShortcutManager, KeyNamesComeFromTheTableOrTheLayoutInTheChosenOrder) {
    uitest::Screen screen;
    EXPECT_STREQ(CSTKShortcutManager::NormalizeKeyName("NUM 1").GetString(), "Num 1");
    EXPECT_STREQ(CSTKShortcutManager::NormalizeKeyName("PAGE UP").GetString(), "Page up");
    EXPECT_STREQ(CSTKShortcutManager::NormalizeKeyName("").GetString(), "");
    // The layout has no name for this key, so the Break in formatted texts cannot come from it.
    EXPECT_STREQ(CSTKShortcutManager::GetSystemKeyName(VK_CANCEL).GetString(), "");

    CSTKShortcutManager shortcuts;
    // The table names Page Up; the layout's name differs in case only.
    EXPECT_STREQ(shortcuts.GetKeyName(0x21).GetString(), "Page Up");
    const CString system = CSTKShortcutManager::GetSystemKeyName(0x21);
    ASSERT_FALSE(system.IsEmpty());
    shortcuts.UseSystemKeyNamesFirst(TRUE);
    EXPECT_STREQ(shortcuts.GetKeyName(0x21).GetString(), system.GetString());
    // The layout's names are normalised: only the first letter is a capital.
    const std::string text = system.GetString();
    // Starts at 1 because the first letter may be a capital.
    for (std::size_t i = 1; i < text.size(); ++i)
        EXPECT_FALSE(text[i] >= 'A' && text[i] <= 'Z') << text;
    EXPECT_STREQ(shortcuts.GetKeyName(0x3A).GetString(), "");
}

// The highest priority wins whatever the table order: F5 (4) beats Ctrl+R (3), which beats Alt+R
// (2). A text passed in is kept if it is one of the command's shortcuts; Ctrl+Q is not, so F5
// replaces it. If the command has no record, the result is FALSE and the text is emptied.
TEST(ShortcutManager, TheDefaultAcceleratorOfACommand) {
    uitest::Screen screen;
    struct Case {
        std::vector<ACCEL> table;
        const char* given;
        BOOL found;
        const char* text;
    };
    const Case cases[] = {
        {{accel(FVIRTKEY, 0x74), accel(FCONTROL | FVIRTKEY, 'R')}, "", TRUE, "F5"},
        {{accel(FCONTROL | FVIRTKEY, 'R'), accel(FVIRTKEY, 0x74)}, "", TRUE, "F5"},
        {{accel(FCONTROL | FVIRTKEY, 'R'), accel(FALT | FVIRTKEY, 'R')}, "", TRUE, "Ctrl+R"},
        {{accel(FALT | FVIRTKEY, 'R'), accel(FCONTROL | FVIRTKEY, 'R')}, "", TRUE, "Ctrl+R"},
        {{accel(FVIRTKEY, 0x74), accel(FCONTROL | FVIRTKEY, 'R')}, "Ctrl+R", TRUE, "Ctrl+R"},
        {{accel(FVIRTKEY, 0x74), accel(FCONTROL | FVIRTKEY, 'R')}, "Ctrl+Q", TRUE, "F5"},
        {{accel(FVIRTKEY, 0x74, 101)}, "Ctrl+Q", FALSE, ""},
    };
    for (const Case& c : cases) {
        CSTKShortcutManager shortcuts;
        ASSERT_TRUE(shortcuts.SetAccelerators(c.table.data(), static_cast<int>(c.table.size())));
        // Both input and output: it carries the preferred shortcut in and the chosen one out.
        CString text = c.given;
        EXPECT_EQ(shortcuts.FindDefaultAccelerator(100, text), c.found) << c.text;
        EXPECT_STREQ(text.GetString(), c.text);
    }
    CSTKShortcutManager none;
    CString text = "F2";
    EXPECT_FALSE(none.FindDefaultAccelerator(100, text));
}

TEST(ShortcutManager, TablesAreBoundedAndResetToTheKeptCopy) {
    uitest::Screen screen;
    CSTKShortcutManager shortcuts;
    const ACCEL f5 = accel(FVIRTKEY, 0x74);
    ASSERT_TRUE(shortcuts.SetAccelerators(&f5, 1));
    HACCEL installed = shortcuts.GetAcceleratorTable();
    ASSERT_NE(installed, nullptr);
    // Too many records: refused whole, the table in use stays.
    std::vector<ACCEL> many(CSTKShortcutManager::kMaxAccelerators + 1, f5);
    EXPECT_FALSE(shortcuts.SetAccelerators(many.data(), static_cast<int>(many.size())));
    EXPECT_FALSE(shortcuts.SetAccelerators(&f5, -1));
    // The same handle, not merely an equal table: a refused call must not rebuild or free what is
    // installed.
    EXPECT_EQ(shortcuts.GetAcceleratorTable(), installed);
    // The largest allowed table is taken.
    std::vector<ACCEL> most(CSTKShortcutManager::kMaxAccelerators, f5);
    EXPECT_TRUE(shortcuts.SetAccelerators(most.data(), static_cast<int>(most.size())));
    // With a null buffer CopyAcceleratorTable copies nothing and returns the number of records.
    EXPECT_EQ(CopyAcceleratorTable(shortcuts.GetAcceleratorTable(), nullptr, 0), CSTKShortcutManager::kMaxAccelerators);

    ASSERT_TRUE(shortcuts.SetAccelerators(&f5, 1));
    // Keeps F5 as the table to return to, so Reset undoes the Ctrl+R table installed after it.
    shortcuts.KeepOriginalAccelerators();
    const ACCEL ctrlR = accel(FCONTROL | FVIRTKEY, 'R');
    ASSERT_TRUE(shortcuts.SetAccelerators(&ctrlR, 1));
    shortcuts.Reset();
    CString text;
    EXPECT_TRUE(shortcuts.FindDefaultAccelerator(100, text));
    EXPECT_STREQ(text.GetString(), "F5");
    // No records: no table.
    EXPECT_TRUE(shortcuts.SetAccelerators(nullptr, 0));
    EXPECT_EQ(shortcuts.GetAcceleratorTable(), nullptr);
    EXPECT_EQ(CSTKShortcutManager::CopyAccelerators(nullptr), nullptr);

    // Key 27 is Escape. It is refused without a modifier, accepted with Shift, and accepted plain
    // once that has been allowed.
    EXPECT_FALSE(shortcuts.IsValidAccelerator(accel(FVIRTKEY, 27)));
    EXPECT_TRUE(shortcuts.IsValidAccelerator(accel(FVIRTKEY | FSHIFT, 27)));
    shortcuts.AllowPlainEscape(TRUE);
    EXPECT_TRUE(shortcuts.IsValidAccelerator(accel(FVIRTKEY, 27)));
}

// The disable requests are counted, not switched. The count runs 0, 1, 2, 1, 0, and the key is
// translated only at 0, so one enable after two disables is not enough.
TEST(ShortcutManager, TheDisableCountStopsTranslation) {
    uitest::Screen screen;
    bartest::Site site;
    ASSERT_TRUE(site.make(RECT{0, 0, 200, 100}));
    CSTKShortcutManager shortcuts;
    const ACCEL f5 = accel(FVIRTKEY, 0x74, 321);
    ASSERT_TRUE(shortcuts.SetAccelerators(&f5, 1));
    MSG msg{};
    msg.hwnd = site.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = 0x74;
    struct Step {
        int change;  // +1 raise, -1 lower, 0 none
        BOOL translated;
    };
    const Step steps[] = {{0, TRUE}, {+1, FALSE}, {+1, FALSE}, {-1, FALSE}, {-1, TRUE}};
    std::size_t expected = 0;
    for (const Step& s : steps) {
        if (s.change)
            shortcuts.DisableShortcuts(s.change > 0 ? TRUE : FALSE);
        EXPECT_EQ(shortcuts.TranslateAccelerator(site.GetSafeHwnd(), &msg), s.translated)
            << shortcuts.GetDisableCount();
        if (s.translated)
            ++expected;
        // Each translated key must reach the site as exactly one command, and a blocked key as
        // none. Two commands have arrived after the last step.
        ASSERT_EQ(site.commands.size(), expected);
    }
    EXPECT_EQ(site.commands.back(), 321);
}

namespace {

// Reads back the installed table, or an empty vector when there is none. At most 64 records are
// copied, enough for the small tables used here; a larger table would come back truncated.
std::vector<ACCEL> recordsOf(const CSTKShortcutManager& shortcuts) {
    std::vector<ACCEL> records(64);
    const int count =
        shortcuts.GetAcceleratorTable() ? CopyAcceleratorTable(shortcuts.GetAcceleratorTable(), records.data(), 64) : 0;
    records.resize(static_cast<std::size_t>(count));
    return records;
}

// Order matters, and bit 0x80 of fVirt is ignored, so records that differ only in that bit count
// as equal.
bool same(const std::vector<ACCEL>& a, const std::vector<ACCEL>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i].fVirt & ~0x80) != (b[i].fVirt & ~0x80) || a[i].key != b[i].key || a[i].cmd != b[i].cmd)
            return false;
    return true;
}

std::vector<BYTE> storeArchive(CSTKShortcutManager& shortcuts) {
    return archivetest::store([&](CSTKPropExchange& px) { shortcuts.DoPropExchange(&px); });
}

// Takes the bytes by value because they are moved on to the loader; callers keep their own copy.
void loadArchive(CSTKShortcutManager& shortcuts, std::vector<BYTE> bytes) {
    archivetest::load(std::move(bytes), [&](CSTKPropExchange& px) { shortcuts.DoPropExchange(&px); });
}

}  // namespace

TEST(ShortcutManagerExchange, TheTableRoundTripsThroughAnArchiveAndAnXmlFile) {
    uitest::Screen screen;
    // Two of the command numbers lie above 0x7FFF, so the round trip fails if they come back as
    // negative 16-bit values.
    const std::vector<ACCEL> table = {accel(FVIRTKEY | FCONTROL, 'S', 57603), accel(FVIRTKEY, 0x74, 0x8001),
                                      accel(FNOINVERT, 1, 300)};
    CSTKShortcutManager source;
    ASSERT_TRUE(source.SetAccelerators(table.data(), 3));

    const std::vector<BYTE> bytes = storeArchive(source);
    CSTKShortcutManager fromArchive;
    loadArchive(fromArchive, bytes);
    EXPECT_TRUE(same(recordsOf(fromArchive), table));
    // Six bytes a record after the count: fVirt, a pad byte, key, cmd.
    ASSERT_GE(bytes.size(), 18u);
    // The last record starts six bytes before the end. Its numbers are stored low byte first: 300
    // is 0x2C, 0x01, and 0x2C + 0x01 * 256 gives 300 again.
    const BYTE* last = bytes.data() + bytes.size() - 6;
    EXPECT_EQ(last[0], FNOINVERT);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[2] | (last[3] << 8), 1);
    EXPECT_EQ(last[4] | (last[5] << 8), 300);

    testing_support::TempFolder folder;
    const std::string path = folder.path + "/shortcuts.xml";
    {
        // The first argument selects the direction: FALSE stores and TRUE loads. Both exchanges
        // must use the same node name.
        CSTKPropExchangeXMLNode px(FALSE, nullptr, "Shortcuts");
        source.DoPropExchange(&px);
        ASSERT_EQ(px.SaveToFile(path.c_str(), TRUE), S_OK);
    }
    CSTKShortcutManager fromXml;
    {
        CSTKPropExchangeXMLNode px(TRUE, nullptr, "Shortcuts");
        ASSERT_TRUE(px.LoadFromFile(path.c_str()));
        fromXml.DoPropExchange(&px);
    }
    EXPECT_TRUE(same(recordsOf(fromXml), table));

    // An exchange without items leaves no table.
    CSTKShortcutManager empty;
    loadArchive(empty, storeArchive(empty));
    EXPECT_EQ(empty.GetAcceleratorTable(), nullptr);
}

// Loading must be all or nothing: after each failed load the single record with command 7 is still
// installed.
TEST(ShortcutManagerExchange, AStoredCountOverTheLimitIsRefusedAndTheTableInUseStays) {
    uitest::Screen screen;
    CSTKShortcutManager shortcuts;
    const ACCEL kept = accel(FVIRTKEY, 0x74, 7);
    ASSERT_TRUE(shortcuts.SetAccelerators(&kept, 1));
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<BYTE> over = {0xFF, 0xFF, 0xFF, 0x7F};      // a count far over the limit
    std::vector<BYTE> justOver = {0x01, 0x40, 0x00, 0x00};  // 0x4001 records
    // The data for all 0x4001 records is supplied, 98310 bytes, so the refusal is due to the count
    // and not to a premature end.
    justOver.resize(justOver.size() + 0x4001 * 6, 0);
    std::vector<BYTE> cut = {0x02, 0x00, 0x00, 0x00, 1, 0, 0x74, 0, 7, 0};  // two announced, one short
    const Case cases[] = {{"huge", over}, {"over the limit", justOver}, {"cut short", cut}};
    for (const Case& c : cases) {
        try {
            loadArchive(shortcuts, c.bytes);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (CArchiveException* e) {
            // MFC throws exceptions by pointer, and the handler has to delete them.
            e->Delete();
        }
        // Asserted, because the next line indexes the first record.
        ASSERT_EQ(recordsOf(shortcuts).size(), 1u) << c.name;
        EXPECT_EQ(recordsOf(shortcuts)[0].cmd, 7) << c.name;
    }
}

// The second argument is a virtual key, not a character: 0x63 matches '3' although it is the
// character code of 'c'. Letter case in the typed character is ignored.
TEST(ShortcutManager, AcceleratorKeysMatchTheCharactersTheyType) {
    uitest::Screen screen;
    struct Case {
        char character;
        UINT key;
        BOOL match;
    };
    const Case cases[] = {
        {'F', 'F', TRUE},   {'f', 'F', TRUE},   {'G', 'F', FALSE}, {'1', '1', TRUE}, {'3', 0x63, TRUE},  // number-pad 3
        {'4', 0x63, FALSE}, {'F', 0x70, FALSE},  // F1 types nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSTKShortcutManager::CompareAccelKey(c.character, c.key), c.match) << c.character << " " << c.key;
}
