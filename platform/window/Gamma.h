// The display's gamma ramp in the shape of the GDI calls: a ramp is three
// arrays of 256 16-bit values (red, then green, then blue), the output level
// of each input level.
//
// On the X display the ramps are the CRTCs' own through XRandR: setting one
// sets every CRTC that has a ramp, resampled to its size; reading one reads
// the first such CRTC's. Elsewhere (the headless screen) there is no ramp
// and both calls answer FALSE.
//
// The ramps in place before the first change are recorded and put back
// when the process ends in the ordinary way (restoreChangedGamma). While
// a ramp is changed, a marker file (gammaMarkerPath) holds them with the
// process that changed them, so that a run that ended without restoring
// them (a crash) has them put back by restoreGammaLeftChanged at the next
// start, or before the next change.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win {

// One output's ramp, of the output's own size (each array alike).
struct GammaRamp {
    std::vector<std::uint16_t> red, green, blue;
    bool operator==(const GammaRamp& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// Where ramps come from and go to.
class GammaSource {
public:
    virtual ~GammaSource() = default;
    // The ramp of every output that has one, in the source's order; false
    // when none can be read.
    virtual bool read(std::vector<GammaRamp>* ramps) = 0;
    // Sets the outputs' ramps, in the order read gives them.
    virtual bool write(const std::vector<GammaRamp>& ramps) = 0;
};

// Sets the ramp of every output from `ramp` (3 x 256 WORDs). FALSE for a
// null argument, without a source, or when the display refuses it.
BOOL SetDeviceGammaRamp(HDC dc, const void* ramp);
// The first output's ramp, resampled to 3 x 256 WORDs.
BOOL GetDeviceGammaRamp(HDC dc, void* ramp);

// Installs a source in place of the display's (null: the display's again).
void setGammaSource(std::unique_ptr<GammaSource> source);

// The marker of changed ramps: by default "gamma-changed" in the product's
// configuration folder (empty without one: no marker is kept).
std::string gammaMarkerPath();
void setGammaMarkerPath(const std::string& path);

// Puts back the ramps a marker of an ended run records, then removes it; a
// marker that cannot be read is removed with a message, and one of a
// process still running is left alone, as is anything but a regular file
// in its place (a FIFO is never waited on). True when a marker was used.
bool restoreGammaLeftChanged();

// Puts back the ramps in place before this process's first change (an
// ordinary exit does this too).
void restoreChangedGamma();

// A ramp's text in the marker ("SIZE" then the red, green and blue values
// in hexadecimal, four digits each) and back; false for text that is not
// one (sizes 2 to 4096).
std::string formatGammaRamp(const GammaRamp& ramp);
bool parseGammaRamp(const std::string& text, GammaRamp* ramp);

}  // namespace win
