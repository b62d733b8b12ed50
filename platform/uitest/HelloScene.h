// The "hello" scene: a 400 x 300 WS_OVERLAPPEDWINDOW top-level titled
// "Hello" on the class brush COLOR_WINDOW, with a child at (10, 10)-(110, 40)
// of its client area that draws "&File". It measures what a user would see:
// the caption's height against SM_CYCAPTION, where pixels differ from the
// class brush, the system menu's ids and the system's version answers.
// Runs on a uitest::Screen.
#pragma once

#include "platform/window/PixelBuffer.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace uitest {

class Screen;

class HelloScene {
public:
    // Makes the windows and paints them.
    explicit HelloScene(Screen& screen);
    // The same on whatever back end is installed (the X11 screen): the
    // queue is dispatched until it is empty.
    HelloScene();
    ~HelloScene();
    HelloScene(const HelloScene&) = delete;
    HelloScene& operator=(const HelloScene&) = delete;

    win::HWND frame() const { return frame_; }
    win::HWND label() const { return label_; }
    // The colour the label draws its text in from its next paint on.
    void setTextColor(win::COLORREF color);

    // The top-level window as shown, frame included (window coordinates).
    win::PixelBuffer windowPixels() const;
    // The colour of the class brush.
    win::COLORREF brushColor() const;
    // Rows from the caption's first row to the client area's first, in the
    // middle of the caption.
    int measuredCaptionHeight() const;
    // Client pixels that differ from the class brush outside the label's
    // rectangle and inside it.
    int inkOutsideLabel() const;
    int inkInsideLabel() const;
    // The label's pixels (its client area).
    win::PixelBuffer labelPixels() const;
    // The facts as the probe prints them, one line each.
    std::vector<std::string> facts() const;

private:
    int inkOfLabelArea(bool inside) const;

    void make();

    Screen* screen_ = nullptr;
    win::HWND frame_ = nullptr;
    win::HWND label_ = nullptr;
};

}  // namespace uitest
