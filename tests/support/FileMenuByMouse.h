// The studio's File menu chosen as a user chooses it: a click on the menu
// bar's File, then the item's underlined letter or number.
#pragma once

#include "support/ChildProcess.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <functional>
#include <string>

namespace testing_support {

// `listing` answers the running program's `vntui windows`; false when the
// menu bar or the opened menu does not show.
inline bool chooseFromFileMenu(XTestInput& input, const std::function<std::string()>& listing, char letter) {
    const auto shown = [&](const char* text, ListedWindow* found) {
        for (const ListedWindow& w : parseWindowList(listing()))
            if (w.text == text) {
                if (found)
                    *found = w;
                return true;
            }
        return false;
    };
    ListedWindow bar;
    if (!shown("Menu Bar", &bar))
        return false;
    input.click(bar.rect[0] + 24, (bar.rect[1] + bar.rect[3]) / 2);
    if (!waitUntil([&] { return shown("File", nullptr); }))
        return false;
    return input.keys(std::string(1, letter));
}

}  // namespace testing_support
