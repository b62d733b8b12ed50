/*
 * Checks that an application's profile keeps values of three kinds between two runs, and that
 * nothing is stored until a registry key is set. XDG_CONFIG_HOME points at a temporary folder, so
 * the tests leave the user's own settings alone.
 */
#include "platform/mfc/window/CWinApp.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace win;

TEST(CWinApp, TheProfileKeepsBinaryIntegerAndTextValuesAcrossARestart) {
    testing_support::TempFolder home;
    testing_support::ScopedEnv config("XDG_CONFIG_HOME", home.path);
    std::vector<BYTE> placement(44);
    for (size_t i = 0; i < placement.size(); ++i)
        placement[i] = static_cast<BYTE>(i * 7 + 1);
    // A zero in the middle shows that the data is kept by length and not cut off as text would be;
    // without this line byte 5 would be 36.
    placement[5] = 0;
    {
        CWinApp app("Profiler");
        app.SetRegistryKey("Test Company");
        EXPECT_TRUE(app.WriteProfileBinary("Settings", "Placement", placement.data(), 44));
        EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", -3));
        EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "left \"quoted\""));
    }
    CWinApp app("Profiler");
    app.SetRegistryKey("Test Company");
    BYTE* data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Placement", &data, &bytes));
    // The call hands over an allocated array, which the caller must free with delete[].
    std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(bytes, 44u);
    EXPECT_EQ(std::vector<BYTE>(data, data + bytes), placement);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Count", 0)), -3);
    EXPECT_STREQ(app.GetProfileString("Settings", "Name").GetString(), "left \"quoted\"");
    // Missing values and values of another type answer the defaults.
    EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 17), 17u);
    EXPECT_EQ(app.GetProfileInt("Settings", "Name", 4), 4u);
    EXPECT_FALSE(app.GetProfileBinary("Settings", "Count", &data, &bytes));
    // The failed call resets both outputs. The earlier array is not lost, since `owned` still
    // holds it.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bytes, 0u);
}

TEST(CWinApp, WithoutARegistryKeyThereIsNoProfile) {
    testing_support::TempFolder home;
    testing_support::ScopedEnv config("XDG_CONFIG_HOME", home.path);
    CWinApp app("Keyless");
    EXPECT_FALSE(app.WriteProfileInt("Settings", "Count", 1));
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 5), 5u);
    EXPECT_EQ(AfxGetApp(), &app);
}
