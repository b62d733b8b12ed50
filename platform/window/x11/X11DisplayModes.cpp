/*
 * Lists, reads and switches a monitor's display modes through RandR, on an X connection separate
 * from the back end's. The factory at the end opens that connection and hands it to the object,
 * which closes it when destroyed. Each query and each change first takes a fresh snapshot of the
 * monitor from the server with read, so nothing about modes is cached between calls. A DisplayMode
 * is matched back to a RandR mode id through the pairs in that snapshot.
 */
#include "platform/window/x11/X11DisplayModes.h"

#include "platform/window/DisplayModeSource.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <vector>

namespace win {

namespace {

// One monitor's output, its CRTC and the modes the output offers.
struct RandrOutputModes {
    RRCrtc crtc = 0;
    RRMode mode = 0;  // the CRTC's current mode
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;  // every output on the CRTC
    std::vector<std::pair<RRMode, DisplayMode>> modes;
};

class X11DisplayModes : public DisplayModeSource {
public:
    explicit X11DisplayModes(Display* display)
        : display_(display),
          root_(DefaultRootWindow(display)),
          bits_(DefaultDepth(display, DefaultScreen(display)) == 24 ? 32
                                                                    : DefaultDepth(display, DefaultScreen(display))) {}
    ~X11DisplayModes() override { XCloseDisplay(display_); }

    bool modes(int monitor, std::vector<DisplayMode>* out) override {
        RandrOutputModes o;
        if (!read(monitor, &o))
            return false;
        out->clear();
        // Different RandR modes can become equal once the rate is rounded: 59.94 Hz and 60 Hz at
        // one size both read as 60. Such a pair is listed once, in the place of the first.
        for (const auto& m : o.modes)
            if (std::find(out->begin(), out->end(), m.second) == out->end())
                out->push_back(m.second);
        return true;
    }

    bool current(int monitor, DisplayMode* out) override {
        RandrOutputModes o;
        if (!read(monitor, &o))
            return false;
        // Looked up by id, so modes that read alike cannot be confused. False when the CRTC's mode
        // is not among those of the monitor's first output.
        for (const auto& m : o.modes)
            if (m.first == o.mode) {
                *out = m.second;
                return true;
            }
        return false;
    }

    LONG apply(int monitor, const DisplayMode& wanted) override {
        RandrOutputModes o;
        if (!read(monitor, &o))
            return DISP_CHANGE_BADPARAM;
        RRMode chosen = 0;
        DisplayMode size;
        // Of several modes that read alike, the first in the output's order is taken.
        for (const auto& m : o.modes)
            if (m.second == wanted) {
                chosen = m.first;
                size = m.second;
                break;
            }
        if (!chosen)
            return DISP_CHANGE_BADMODE;
        if (chosen == o.mode)
            return DISP_CHANGE_SUCCESSFUL;
        LONG result = DISP_CHANGE_FAILED;
        // Other clients must not see or alter the layout between the resize and the mode change.
        // Every path from here on has to reach the ungrab below, so no early return belongs in
        // between.
        XGrabServer(display_);
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, root_);
        if (res) {
            // The screen must hold every CRTC: grow it first, shrink after.
            int width = o.x + static_cast<int>(size.width), height = o.y + static_cast<int>(size.height);
            for (int i = 0; i < res->ncrtc; ++i) {
                // This CRTC already counts with its new size; adding its old one would keep the
                // screen from shrinking. The others stay where they are: with a neighbour at x
                // 1920 that is 1920 wide, the width remains 3840 even if this monitor goes down to
                // 1280.
                if (res->crtcs[i] == o.crtc)
                    continue;
                XRRCrtcInfo* c = XRRGetCrtcInfo(display_, res, res->crtcs[i]);
                // A CRTC without a mode is off and takes no room.
                if (c && c->mode) {
                    width = std::max(width, c->x + static_cast<int>(c->width));
                    height = std::max(height, c->y + static_cast<int>(c->height));
                }
                if (c)
                    XRRFreeCrtcInfo(c);
            }
            const int screen = DefaultScreen(display_);
            const int oldWidth = DisplayWidth(display_, screen), oldHeight = DisplayHeight(display_, screen);
            // The physical size is scaled along with the pixels so that the resolution in dots per
            // inch holds: 1920 pixels over 508 mm become 1280 over 339 mm.
            const double mmPerPixelX = oldWidth ? static_cast<double>(DisplayWidthMM(display_, screen)) / oldWidth : 0;
            const double mmPerPixelY =
                oldHeight ? static_cast<double>(DisplayHeightMM(display_, screen)) / oldHeight : 0;
            auto setScreen = [&](int w, int h) {
                XRRSetScreenSize(display_, root_, w, h, static_cast<int>(std::lround(w * mmPerPixelX)),
                                 static_cast<int>(std::lround(h * mmPerPixelY)));
            };
            if (width > oldWidth || height > oldHeight)
                setScreen(std::max(width, oldWidth), std::max(height, oldHeight));
            // The output list replaces the CRTC's whole set, so it names every output found there,
            // mirrored ones included; one left out would be disconnected from the CRTC.
            const Status status = XRRSetCrtcConfig(display_, res, o.crtc, CurrentTime, o.x, o.y, chosen, o.rotation,
                                                   o.outputs.data(), static_cast<int>(o.outputs.size()));
            if (status == RRSetConfigSuccess) {
                result = DISP_CHANGE_SUCCESSFUL;
                if (width != oldWidth || height != oldHeight)
                    setScreen(width, height);
            } else if (width > oldWidth || height > oldHeight) {
                // The mode was refused after the screen had been grown for it, so the earlier size
                // is put back.
                setScreen(oldWidth, oldHeight);
            }
            XRRFreeScreenResources(res);
        }
        XUngrabServer(display_);
        // The ungrab only sits in Xlib's buffer until sent; other clients would stay frozen
        // meanwhile.
        XSync(display_, False);
        return result;
    }

private:
    // The monitor's first output, as the back end orders monitors: the
    // primary one first, the others in the server's order.
    bool read(int monitor, RandrOutputModes* out) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(display_, root_, True, &count);
        std::vector<RROutput> first;
        for (int i = 0; info && i < count; ++i) {
            // A monitor without outputs keeps its place as 0, so the numbers of those after it do
            // not shift; asking for it fails below.
            const RROutput output = info[i].noutput > 0 ? info[i].outputs[0] : 0;
            if (info[i].primary)
                first.insert(first.begin(), output);
            else
                first.push_back(output);
        }
        if (info)
            XRRFreeMonitors(info);
        if (monitor < 0 || static_cast<std::size_t>(monitor) >= first.size() || !first[monitor])
            return false;
        // This call returns what the server already knows, without the slow hardware probe of
        // XRRGetScreenResources.
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, root_);
        if (!res)
            return false;
        bool ok = false;
        if (XRROutputInfo* output = XRRGetOutputInfo(display_, res, first[monitor])) {
            if (XRRCrtcInfo* crtc = output->crtc ? XRRGetCrtcInfo(display_, res, output->crtc) : nullptr) {
                out->crtc = output->crtc;
                out->mode = crtc->mode;
                out->x = crtc->x;
                out->y = crtc->y;
                out->rotation = crtc->rotation;
                out->outputs.assign(crtc->outputs, crtc->outputs + crtc->noutput);
                // RandR describes modes unrotated. On a CRTC turned by 90 or 270 degrees,
                // 1920x1080 is reported as 1080x1920, the area it covers on the screen.
                const bool sideways = (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
                for (int k = 0; k < output->nmode; ++k)
                    for (int j = 0; j < res->nmode; ++j) {
                        const XRRModeInfo& m = res->modes[j];
                        if (m.id != output->modes[k])
                            continue;
                        DisplayMode mode;
                        mode.width = sideways ? m.height : m.width;
                        mode.height = sideways ? m.width : m.height;
                        mode.bitsPerPixel = static_cast<DWORD>(bits_);
                        // The rate is the dot clock over the pixels of a whole scan, blanking
                        // included: 148500000 / (2200 * 1125) gives 60. Double scan sends each
                        // line twice; interlace sends half the lines per field, so the result is
                        // the field rate.
                        double lines = m.vTotal;
                        if (m.modeFlags & RR_DoubleScan)
                            lines *= 2;
                        if (m.modeFlags & RR_Interlace)
                            lines /= 2;
                        mode.frequency =
                            m.hTotal && lines > 0
                                ? static_cast<DWORD>(std::lround(static_cast<double>(m.dotClock) / (m.hTotal * lines)))
                                : 0;
                        out->modes.emplace_back(m.id, mode);
                    }
                ok = true;
                XRRFreeCrtcInfo(crtc);
            }
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(res);
        return ok;
    }

    Display* display_;
    ::Window root_;
    int bits_;
};

}  // namespace

std::unique_ptr<DisplayModeSource> makeX11DisplayModes() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Monitors came with RandR 1.5, which reads as 105 here. Until the object exists nothing else
    // owns the connection, so it is closed by hand on refusal.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11DisplayModes>(display);
}

}  // namespace win
