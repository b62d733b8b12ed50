// The marker the display's changed gamma ramps leave: its lines of ramps are
// read with the ramp parser, which must give back what it read.
#include "platform/window/Gamma.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Stands in for the display with one set of two-entry ramps kept in memory, so the marker's
// restore has a source that touches no screen. The fuzz entry first checks that a parsed ramp
// survives formatting and parsing, then leaves the same bytes in the marker file and calls the
// restore.
class StillGamma : public win::GammaSource {
public:
    bool read(std::vector<win::GammaRamp>* ramps) override {
        *ramps = ramps_;
        return true;
    }
    bool write(const std::vector<win::GammaRamp>& ramps) override {
        // Only the number of ramps is checked, which must be the one that read() gives; their
        // entries are dropped.
        if (ramps.size() != ramps_.size())
            __builtin_trap();
        return true;
    }

private:
    std::vector<win::GammaRamp> ramps_{win::GammaRamp{
        std::vector<std::uint16_t>(2, 1), std::vector<std::uint16_t>(2, 2), std::vector<std::uint16_t>(2, 3)}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    win::GammaRamp ramp;
    if (win::parseGammaRamp(text, &ramp)) {
        win::GammaRamp again;
        if (!win::parseGammaRamp(win::formatGammaRamp(ramp), &again) || !(again == ramp) ||
            ramp.red.size() != ramp.blue.size())
            __builtin_trap();
    }
    static const std::string marker = "/tmp/vantor-gamma-fuzz-" + std::to_string(getpid());
    static bool once = [] {
        win::setGammaMarkerPath(marker);
        win::setGammaSource(std::make_unique<StillGamma>());
        return true;
    }();
    (void)once;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the restore runs.
    std::ofstream(marker, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    win::restoreGammaLeftChanged();
    return 0;
}
