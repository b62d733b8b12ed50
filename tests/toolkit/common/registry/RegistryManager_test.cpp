/*
 * Writes and reads profile values through the registry manager and checks where they end up. The
 * manager is given no application: it relies on the CWinApp alive at the time, and the key is made
 * of the company and the application name. The first test follows values from writing to deletion,
 * the second shows that everything fails quietly when no company is set.
 */
#include "toolkit/common/registry/RegistryManager.h"

#include "platform/mfc/window/CWinApp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;
using testing_support::TempUserFolders;

namespace {

TEST(RegistryManagerTest, BinaryAndStringValuesUnderTheSection) {
    // Declared first, so the temporary user folders are in place before the application exists and
    // remain until it is gone.
    TempUserFolders folders;
    CWinApp app("Probe");
    app.SetRegistryKey("Neutral Company");
    CSTRegistryManager manager;
    std::vector<BYTE> placement(44);
    // Gives 44 different bytes, wrapping past 255: index 36 is 253 and index 37 is 260 - 256 = 4.
    // A shifted or truncated copy would show.
    for (std::size_t i = 0; i < placement.size(); ++i)
        placement[i] = BYTE(i * 7 + 1);
    ASSERT_TRUE(manager.WriteProfileBinary("Frame", "Placement", placement.data(), UINT(placement.size())));
    ASSERT_TRUE(manager.WriteProfileString("Frame", "Title", "Main"));

    BYTE* data = nullptr;
    UINT count = 0;
    ASSERT_TRUE(manager.GetProfileBinary("Frame", "Placement", &data, &count));
    EXPECT_EQ(std::vector<BYTE>(data, data + count), placement);
    // The manager allocates the data as an array and the caller deletes it.
    delete[] data;
    EXPECT_STREQ(manager.GetProfileString("Frame", "Title", "x"), "Main");
    // The framework's own profile sees the same key.
    EXPECT_STREQ(app.GetProfileString("Frame", "Title"), "Main");

    // data still holds the old address here, so the null and zero checks below prove that a failed
    // read resets both outputs.
    EXPECT_FALSE(manager.GetProfileBinary("Frame", "Missing", &data, &count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(manager.GetProfileString("Other", "Title", "fallback"), "fallback");

    // A null value deletes the entry, so the next read gives the fallback.
    ASSERT_TRUE(manager.WriteProfileString("Frame", "Title", nullptr));
    EXPECT_STREQ(manager.GetProfileString("Frame", "Title", "gone"), "gone");

    // A null entry removes the section key.
    ASSERT_TRUE(manager.WriteProfileString("Frame", nullptr, nullptr));
    EXPECT_FALSE(manager.GetProfileBinary("Frame", "Placement", &data, &count));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Neutral Company\\Probe\\Frame", 0, KEY_READ, &key),
              ERROR_SUCCESS);
}

TEST(RegistryManagerTest, NothingWithoutCompanyOrApplication) {
    TempUserFolders folders;
    CWinApp app("Probe");  // no registry key
    CSTRegistryManager manager;
    const BYTE byte = 1;
    EXPECT_FALSE(manager.WriteProfileBinary("Frame", "Placement", &byte, 1));
    EXPECT_FALSE(manager.WriteProfileString("Frame", "Title", "Main"));
    // With no company there is no key to open, which is why the calls around it fail and reads
    // return the fallback.
    EXPECT_EQ(manager.GetAppRegistryKey(KEY_READ), nullptr);
    BYTE* data = nullptr;
    UINT count = 0;
    EXPECT_FALSE(manager.GetProfileBinary("Frame", "Placement", &data, &count));
    EXPECT_STREQ(manager.GetProfileString("Frame", "Title", "d"), "d");
    HKEY key = nullptr;
    // The refused writes must not have left a key directly under Software either.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Probe", 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
