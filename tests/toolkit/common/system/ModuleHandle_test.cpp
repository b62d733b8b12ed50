// Module handles: versioned look-up of entry points, loading and freeing,
// and the common-controls version.
#include "toolkit/common/FakeLibraries.h"

#include "toolkit/common/system/ModuleHandle.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

// Plays a library's DllGetVersion and reports 5.81; 0 means success.
HRESULT version581(DLLVERSIONINFO* info) {
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 81;
    return 0;
}

void entryPoint() {}

}  // namespace

TEST(ModuleHandle, AMinimumVersionAboveTheModulesRefusesAndClearsTheOutPointer) {
    tk::FakeLibraries fake;
    fake.add("oldctl.dll", "DllGetVersion", &version581);
    fake.add("oldctl.dll", "Entry", &entryPoint);
    // The library was added in lower case, so this also checks that names match regardless of
    // case.
    CSTKModuleHandle module("OLDCTL.DLL");
    ASSERT_NE(module.GetHandle(), nullptr);
    // The major version sits in the high 16 bits and the minor in the low: 5.81 is 0x50051.
    // Versions therefore compare as plain numbers, and 4.99 lies below 5.81.
    EXPECT_EQ(module.GetVersion(), DWORD(5 * 65536 + 81));
    struct Case {
        DWORD minimum;
        BOOL found;
    };
    for (const Case& c : {Case{6 * 65536 + 0, FALSE}, Case{5 * 65536 + 82, FALSE}, Case{5 * 65536 + 81, TRUE},
                          Case{4 * 65536 + 99, TRUE}, Case{0, TRUE}}) {
        void (*out)() = &entryPoint;
        // A refused look-up starts from a non-null pointer, so the null afterwards shows that the
        // call cleared it.
        if (!c.found)
            out = reinterpret_cast<void (*)()>(&version581);
        EXPECT_EQ(module.GetProcAddress(&out, "Entry", c.minimum), c.found) << "minimum " << std::hex << c.minimum;
        EXPECT_EQ(out, c.found ? &entryPoint : nullptr) << "minimum " << std::hex << c.minimum;
    }
}

TEST(ModuleHandle, MissingModulesAndEntriesAnswerFalse) {
    CSTKModuleHandle none("nosuchlibrary.dll");
    EXPECT_EQ(none.GetHandle(), nullptr);
    EXPECT_EQ(none.GetVersion(), 0u);
    void (*out)() = &entryPoint;
    EXPECT_FALSE(none.GetProcAddress(&out, "Anything"));
    EXPECT_EQ(out, nullptr);

    CSTKModuleHandle msimg("msimg32.dll");
    ASSERT_NE(msimg.GetHandle(), nullptr);
    // The module exists, so version 0 here means only that it reports none. Without a minimum, its
    // entries can still be looked up.
    EXPECT_EQ(msimg.GetVersion(), 0u) << "no DllGetVersion";
    EXPECT_FALSE(msimg.GetProcAddress(&out, "NoSuchEntry"));
    EXPECT_TRUE(msimg.GetProcAddress(&out, "GradientFill"));
}

TEST(ModuleHandle, OnlyALoadedLibraryIsFreed) {
    tk::FakeLibraries fake;
    fake.add("mapped.dll");
    {
        // Init found the library already loaded and took no load of its own, so the destructor
        // must not free it.
        CSTKModuleHandle mapped;
        EXPECT_TRUE(mapped.Init("mapped.dll"));
        EXPECT_EQ(mapped.GetMode(), CSTKModuleHandle::modeMapped) << "taken from the loaded modules first";
    }
    EXPECT_EQ(fake.freed, 0);
    {
        CSTKModuleHandle loaded;
        EXPECT_TRUE(loaded.InitByLoading("mapped.dll"));
        EXPECT_EQ(loaded.GetMode(), CSTKModuleHandle::modeLoaded);
        // Gives back the handle and forgets the name. The destructor runs after it, and the count
        // of 1 below shows that the library is not freed twice.
        loaded.Release();
        EXPECT_EQ(loaded.GetHandle(), nullptr);
        EXPECT_TRUE(loaded.GetName().IsEmpty());
    }
    EXPECT_EQ(fake.freed, 1);
}

// Packed as above: 6 * 65536 + 0 = 0x60000.
TEST(ModuleHandle, TheCommonControlsAreVersionSix) { EXPECT_EQ(STKGetComCtlVersion(), 0x60000u); }
