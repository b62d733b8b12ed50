// The windows that the windowed game's menu opens beside the game: the
// tools (Tools), each entry making a tool the game's mouse command, and the
// toolbox (Insert), each entry a model that a double click inserts. Each is
// a small frame of its own holding one list, active while it is used (the
// game holds the mouse while it is the active window); it deletes itself
// when closed and then gives the keyboard back to the game.
#pragma once

#include "platform/window/Messaging.h"
#include "world/model/Verb.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class DataModel;

// The tool verbs that the tools window lists, registered in the game's verb
// container while they live ("GrabTool", "CloneTool"...), in list order.
std::vector<std::unique_ptr<Verb>> makeGameToolVerbs(DataModel* game);

// What a list window shows and does.
struct ListWindowSpec {
    const char* title;
    win::UINT listId;  // the list's control id
    std::vector<std::string> entries;
    int selected = -1;         // the entry selected on opening; -1 for none
    bool pickOnClick = false;  // a click picks; else a double click does
    std::function<void(int)> pick;
    std::function<void()> closed;  // after the window is gone
};

// The list window's handle; null when it cannot be made. Placed at `place`
// in screen coordinates; closed, it gives the keyboard back to `back`.
win::HWND openListWindow(ListWindowSpec spec, const win::RECT& place, win::HWND back);

}  // namespace VNT
