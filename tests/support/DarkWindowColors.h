// The window colours of a dark desktop theme (a dark window background,
// light text) while the object lives, in the system table and the toolkit's
// colour manager alike; the colours before come back at its end.
#pragma once

#include "platform/gdi/objects/SysColors.h"
#include "toolkit/common/color/ColorManager.h"

namespace testing_support {

class DarkWindowColors {
public:
    DarkWindowColors() {
        const win::COLORREF dark[2] = {win::RGB(45, 45, 45), win::RGB(238, 238, 236)};
        for (int i = 0; i < 2; ++i)
            saved[i] = win::GetSysColor(indexes[i]);
        win::SetSysColors(2, indexes, dark);
        VNT::CSTKColorManager::Instance().RefreshColors();
    }
    ~DarkWindowColors() {
        win::SetSysColors(2, indexes, saved);
        VNT::CSTKColorManager::Instance().RefreshColors();
    }
    DarkWindowColors(const DarkWindowColors&) = delete;
    DarkWindowColors& operator=(const DarkWindowColors&) = delete;

private:
    const int indexes[2] = {win::COLOR_WINDOW, win::COLOR_WINDOWTEXT};
    win::COLORREF saved[2] = {};
};

}  // namespace testing_support
