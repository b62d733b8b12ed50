// A fixture for the resource tests: a headless screen and the three
// modules registered (the toolkit's, the studio's as the application's,
// and the tests' own "restest").
#pragma once

#include "platform/res/Resources.h"
#include "platform/uitest/Screen.h"
#include "resources/restest_resources.h"
#include "resources/studio_resources.h"
#include "resources/toolkit_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace rt {

class ResourceTest : public ::testing::Test {
protected:
    uitest::Screen scr;
    win::HINSTANCE toolkit = registerToolkitResources();
    win::HINSTANCE studio = registerStudioResources();
    win::HINSTANCE test = registerTestResources();

    // The bytes of a resource in one module; fails the test when absent.
    std::string bytes(win::HINSTANCE module, const char* name, const char* type) {
        const win::HRSRC found = win::FindResource(module, name, type);
        EXPECT_NE(found, nullptr);
        if (!found)
            return {};
        const auto* p = static_cast<const char*>(win::LockResource(win::LoadResource(module, found)));
        return std::string(p, win::SizeofResource(module, found));
    }
};

}  // namespace rt
