// What an MDI client keeps about its children, shared by the sources of the
// client class, its arrangements and the default procedures.
#pragma once

#include "platform/window/WinTypes.h"

#include <unordered_map>
#include <vector>

namespace win {

struct MdiClientState {
    HWND self = nullptr;
    UINT idFirstChild = 0;
    DWORD style = 0;
    HMENU windowMenu = nullptr;
    HMENU frameMenu = nullptr;    // the last menu WM_MDISETMENU gave the frame
    bool separatorAdded = false;  // the window list's separator is in windowMenu
    // children[i] holds the id idFirstChild + i.
    std::vector<HWND> children;
    HWND active = nullptr;
    HWND maximized = nullptr;
    // Rectangles (client coordinates) of maximised and minimised children
    // in their normal state.
    std::unordered_map<HWND, RECT> normal;
};

// The state of a client window of the calling thread; null for any other
// window.
MdiClientState* mdiState(HWND client);
// The client of an MDI child (its parent, when that is a client).
HWND mdiClientOf(HWND child);
bool mdiIsChild(const MdiClientState& s, HWND child);

void mdiActivate(HWND client, HWND child);
// How many children are visible; the "More Windows" dialog over them
// (activates the child chosen).
int mdiVisibleChildren(const MdiClientState& s);
void mdiMoreWindows(HWND frame, HWND client);
void mdiMaximize(HWND client, HWND child);
void mdiRestore(HWND client, HWND child);
void mdiMinimize(HWND client, HWND child);
void mdiNext(HWND client, HWND child, bool previous);
// Forgets a child that is being destroyed (renumbering the others and
// passing activation on); does nothing for a child already forgotten.
void mdiChildGone(HWND client, HWND child);
void mdiRefreshWindowMenu(HWND client);

// Arrangements (of visible children that are neither minimised nor, with
// MDITILE_SKIPDISABLED, disabled).
void mdiCascade(HWND client, WPARAM how);
void mdiTile(HWND client, WPARAM how);
void mdiArrangeIcons(HWND client);
// A rectangle in the client's coordinates.
RECT mdiChildRect(HWND client, HWND child);

}  // namespace win
