// The version predicates over version records, and the fixed version this
// system answers.
#include "toolkit/common/system/OsVersion.h"

#include <gtest/gtest.h>

using namespace VNT;

TEST(OsVersion, PredicatesTellTheVersionsApart) {
    struct Case {
        std::uint32_t platform, major, minor;
        const char* expected;  // 95 98 9x NT4 2000 XP 2000+ XP+ Vista+
    };
    // The exact predicates and the "or greater" ones are separate: 5.2 is neither 2000 nor XP but
    // is above both, giving "0 0 0 0 0 0 1 1 0". In the same way 4.90 on platform 1 is 9x without
    // being 95 or 98.
    const Case cases[] = {
        {1, 4, 0, "1 0 1 0 0 0 0 0 0"},  {1, 4, 9, "1 0 1 0 0 0 0 0 0"}, {1, 4, 10, "0 1 1 0 0 0 0 0 0"},
        {1, 4, 90, "0 0 1 0 0 0 0 0 0"}, {2, 4, 0, "0 0 0 1 0 0 0 0 0"}, {2, 5, 0, "0 0 0 0 1 0 1 0 0"},
        {2, 5, 1, "0 0 0 0 0 1 1 1 0"},  {2, 5, 2, "0 0 0 0 0 0 1 1 0"}, {2, 6, 0, "0 0 0 0 0 0 1 1 1"},
        {2, 10, 0, "0 0 0 0 0 0 1 1 1"},
    };
    for (const Case& c : cases) {
        win::OSVERSIONINFOA info;
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        const CSTKOsVersion v(info);
        std::string got;
        // The braces keep the order of the columns named in Case. A blank goes before each flag
        // but the first, so the text matches the table.
        for (bool b : {v.IsWin95(), v.IsWin98(), v.IsWin9x(), v.IsWinNT4(), v.IsWin2000(), v.IsWinXP(),
                       v.IsWin2000OrGreater(), v.IsWinXPOrGreater(), v.IsWinVistaOrGreater()})
            got += std::string(got.empty() ? "" : " ") + (b ? "1" : "0");
        EXPECT_EQ(got, c.expected) << "platform " << c.platform << " version " << c.major << "." << c.minor;
    }
}

TEST(OsVersion, ThisSystemIsXPAndNotVista) {
    // The shared instance answers a fixed version, so these results do not depend on the machine.
    const CSTKOsVersion& v = CSTKOsVersion::Instance();
    EXPECT_TRUE(v.IsWinXP());
    EXPECT_TRUE(v.IsWinXPOrGreater());
    EXPECT_FALSE(v.IsWinVistaOrGreater());
}
