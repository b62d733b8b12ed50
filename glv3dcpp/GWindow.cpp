#include "GLV3D/GWindow.h"

#include "V3D/GImage.h"
#include "glv3dcpp/GLAssert.h"

namespace V3D {

namespace {

const char* const kSource = "GLV3D/GWindow";

}  // namespace

void GWindow::setIcon(const std::string& imageFilename) { setIcon(GImage(imageFilename)); }

void GWindow::setIcon(const GImage&) {}

// setInputCapture and setMouseVisible reset their counts to 0 or 1 (a direct
// call starts a fresh count); the counted calls keep their own arithmetic, so
// that balanced increments and decrements end where they began.

void GWindow::incInputCaptureCount() {
    const int count = inputCaptureCount_;
    if (count == 0)
        setInputCapture(true);
    inputCaptureCount_ = count + 1;
}

void GWindow::decInputCaptureCount() {
    const int count = inputCaptureCount_;
    if (count == 1)
        setInputCapture(false);
    inputCaptureCount_ = count - 1;
}

void GWindow::incMouseHideCount() {
    const int count = mouseHideCount_;
    if (count == 0)
        setMouseVisible(false);
    mouseHideCount_ = count + 1;
}

void GWindow::decMouseHideCount() {
    const int count = mouseHideCount_;
    if (count == 1)
        setMouseVisible(true);
    mouseHideCount_ = count - 1;
}

void GWindow::pushLoopBody(LoopBody* body) {
    if (!body)
        return;
    loopBodies_.push_back(LoopEntry{body, nullptr, nullptr, true});
    body->beginRun();
}

void GWindow::pushLoopBody(LoopFunction body, void* userData) {
    if (!body)
        return;
    loopBodies_.push_back(LoopEntry{nullptr, body, userData, false});
}

// A function body is popped as well: popping is the only way it can end the
// loop, which otherwise would run it forever. The entry leaves the stack
// before its run ends, so that the end of the run may push or pop bodies.
void GWindow::popLoopBody() {
    if (loopBodies_.empty())
        return;
    const LoopEntry top = loopBodies_.back();
    loopBodies_.pop_back();
    if (top.isObject)
        top.object->endRun();
}

void GWindow::runMainLoop() {
    GLV3D_ASSERT(requiresMainLoop() == false,
                 "This GWindow implementation failed to overwrite runMainLoop even though it requires a main loop.",
                 kSource);
    while (!loopBodies_.empty()) {
        // A copy: the body may push or pop while it runs.
        const LoopEntry top = loopBodies_.back();
        if (top.isObject)
            top.object->oneFrame();
        else
            top.function(top.userData);
    }
}

}  // namespace V3D
