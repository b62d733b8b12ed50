/*
 * Reads and sets the display's gamma ramps over an X connection that the source object takes over
 * when it is built and closes when it is destroyed. The factory opens that connection, requires
 * RandR 1.2 or later and keeps the CRTCs whose ramp length is in range. Their order is fixed from
 * then on: reading gives one ramp per kept CRTC in that order, and writing pairs ramps with CRTCs
 * by index, so a list that was read can be written back as it is.
 */
#include "platform/window/x11/X11Gamma.h"

#include "platform/window/Gamma.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <algorithm>
#include <vector>

namespace win {

namespace {

// The largest ramp taken from the server: larger ones are not real.
constexpr int kRampMost = 4096;

class X11Gamma : public GammaSource {
public:
    X11Gamma(Display* display, std::vector<RRCrtc> crtcs) : display_(display), crtcs_(std::move(crtcs)) {}
    ~X11Gamma() override { XCloseDisplay(display_); }

    bool read(std::vector<GammaRamp>* ramps) override {
        ramps->clear();
        for (RRCrtc crtc : crtcs_) {
            // One CRTC out of range fails the whole read. Ramps read before it stay in the list,
            // so callers go by the result.
            const int size = XRRGetCrtcGammaSize(display_, crtc);
            XRRCrtcGamma* gamma = size >= 2 && size <= kRampMost ? XRRGetCrtcGamma(display_, crtc) : nullptr;
            if (!gamma)
                return false;
            GammaRamp ramp;
            ramp.red.assign(gamma->red, gamma->red + gamma->size);
            ramp.green.assign(gamma->green, gamma->green + gamma->size);
            ramp.blue.assign(gamma->blue, gamma->blue + gamma->size);
            XRRFreeGamma(gamma);
            ramps->push_back(std::move(ramp));
        }
        return !ramps->empty();
    }

    bool write(const std::vector<GammaRamp>& ramps) override {
        if (ramps.size() != crtcs_.size())
            return false;
        for (std::size_t i = 0; i < ramps.size(); ++i) {
            const GammaRamp& ramp = ramps[i];
            const int size = XRRGetCrtcGammaSize(display_, crtcs_[i]);
            // Each channel must have exactly the CRTC's length, since the copies below fill arrays
            // of that length: 256 entries for a CRTC of 1024 are refused, not stretched.
            if (size < 2 || static_cast<std::size_t>(size) != ramp.red.size() || ramp.green.size() != ramp.red.size() ||
                ramp.blue.size() != ramp.red.size())
                return false;
            XRRCrtcGamma* gamma = XRRAllocGamma(size);
            if (!gamma)
                return false;
            std::copy(ramp.red.begin(), ramp.red.end(), gamma->red);
            std::copy(ramp.green.begin(), ramp.green.end(), gamma->green);
            std::copy(ramp.blue.begin(), ramp.blue.end(), gamma->blue);
            XRRSetCrtcGamma(display_, crtcs_[i], gamma);
            XRRFreeGamma(gamma);
        }
        // Waits until the server has handled the requests, which could otherwise still sit in this
        // connection's buffer.
        XSync(display_, False);
        return true;
    }

private:
    Display* display_;
    std::vector<RRCrtc> crtcs_;
};

}  // namespace

std::unique_ptr<GammaSource> makeX11Gamma() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    std::vector<RRCrtc> crtcs;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 2))) {
        if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
            for (int i = 0; i < resources->ncrtc; ++i) {
                const int size = XRRGetCrtcGammaSize(display, resources->crtcs[i]);
                if (size >= 2 && size <= kRampMost)
                    crtcs.push_back(resources->crtcs[i]);
            }
            XRRFreeScreenResources(resources);
        }
    }
    // No object owns the connection yet, so it is closed here.
    if (crtcs.empty()) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11Gamma>(display, std::move(crtcs));
}

}  // namespace win
