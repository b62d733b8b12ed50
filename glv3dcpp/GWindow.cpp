#include "GLV3D/GWindow.h"

namespace V3D {

// setInputCapture and setMouseVisible reset their counts to 0 or 1 (a direct
// call starts a fresh count); the counted calls keep their own arithmetic, so
// that balanced increments and decrements end where they began.

void GWindow::incInputCaptureCount()
{
    const int count = inputCaptureCount_;
    if (count == 0)
        setInputCapture(true);
    inputCaptureCount_ = count + 1;
}

void GWindow::decInputCaptureCount()
{
    const int count = inputCaptureCount_;
    if (count == 1)
        setInputCapture(false);
    inputCaptureCount_ = count - 1;
}

void GWindow::incMouseHideCount()
{
    const int count = mouseHideCount_;
    if (count == 0)
        setMouseVisible(false);
    mouseHideCount_ = count + 1;
}

void GWindow::decMouseHideCount()
{
    const int count = mouseHideCount_;
    if (count == 1)
        setMouseVisible(true);
    mouseHideCount_ = count - 1;
}

}  // namespace V3D
