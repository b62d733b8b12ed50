// The "edit-list" scene of vntprobe's ui family: a single-line edit, a
// multi-line edit, a rich edit with red default text and an owner-drawn
// list of five items. Its input types "abc" into the single-line edit,
// selects it with Home and Shift+End, copies it with Ctrl+C, then presses
// Down twice in the list. Runs on the installed back end (the headless
// screen or the X display): input goes in as the back end's own would, and
// the queue is dispatched after each key.
#pragma once

#include "platform/window/PixelBuffer.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace VNT::Probe {

class EditListScene {
public:
    EditListScene();
    ~EditListScene();
    EditListScene(const EditListScene&) = delete;
    EditListScene& operator=(const EditListScene&) = delete;

    // False when a window could not be made (facts() then says why).
    bool made() const { return list_ != nullptr; }
    win::HWND frame() const { return frame_; }
    win::PixelBuffer windowPixels() const;
    // The facts:
    //   clipboard TEXT                 (the clipboard's text afterwards)
    //   en_change N                    (EN_CHANGE the single-line edit sent)
    //   list cursel=N selchange=N      (the list's selection, LBN_SELCHANGE sent)
    //   richedit ink=R,G,B             (the rich edit's pixel farthest from
    //                                   its background)
    std::vector<std::string> facts() const { return facts_; }

    // Counts the notifications of the scene's frame.
    struct Counts {
        int changes = 0;
        int selChanges = 0;
    };

private:
    void run();

    win::HWND frame_ = nullptr;
    win::HWND single_ = nullptr;
    win::HWND rich_ = nullptr;
    win::HWND list_ = nullptr;
    Counts counts_;
    std::vector<std::string> facts_;
};

}  // namespace VNT::Probe
