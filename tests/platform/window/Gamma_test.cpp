// The display's gamma ramps through a fake source: a ramp set on outputs of
// their own sizes, read back, the desktop's ramps recorded in a marker and
// put back at the end, and a marker left by a crashed run used at the next
// change; the marker's text refused when damaged.
#include "platform/window/Gamma.h"

#include "support/PathKinds.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace win;

namespace {

GammaRamp identity(std::size_t size) {
    GammaRamp r;
    for (std::size_t i = 0; i < size; ++i) {
        const auto v = static_cast<std::uint16_t>(i * 65535 / (size - 1));
        r.red.push_back(v);
        r.green.push_back(v);
        r.blue.push_back(v);
    }
    return r;
}

// Two outputs of 1024 and 256 entries, shared with the test.
struct Outputs {
    std::vector<GammaRamp> ramps{identity(1024), identity(256)};
    bool refuse = false;
};

class FakeGamma : public GammaSource {
public:
    explicit FakeGamma(Outputs* outputs) : outputs_(outputs) {}
    bool read(std::vector<GammaRamp>* ramps) override {
        *ramps = outputs_->ramps;
        return true;
    }
    bool write(const std::vector<GammaRamp>& ramps) override {
        if (outputs_->refuse)
            return false;
        outputs_->ramps = ramps;
        return true;
    }

private:
    Outputs* outputs_;
};

// A ramp of 3 x 256 values: level i gives i * 100 on every channel.
std::vector<std::uint16_t> dim() {
    std::vector<std::uint16_t> ramp(768);
    for (std::size_t i = 0; i < 768; ++i)
        ramp[i] = static_cast<std::uint16_t>((i % 256) * 100);
    return ramp;
}

class Gamma : public ::testing::Test {
protected:
    void SetUp() override {
        setGammaSource(std::make_unique<FakeGamma>(&outputs));
        setGammaMarkerPath(marker);
    }
    void TearDown() override {
        setGammaSource(nullptr);
        setGammaMarkerPath(std::string());
    }
    HDC dc = reinterpret_cast<HDC>(1);
    Outputs outputs;
    testing_support::TempFolder temp;
    std::string marker = temp.path + "/gamma-changed";
};

TEST_F(Gamma, ASetRampReachesEveryOutputAtItsSizeAndIsPutBackAtTheEnd) {
    const std::vector<GammaRamp> desktop = outputs.ramps;
    const std::vector<std::uint16_t> ramp = dim();
    ASSERT_TRUE(SetDeviceGammaRamp(dc, ramp.data()));
    ASSERT_EQ(outputs.ramps[0].red.size(), 1024u);
    EXPECT_EQ(outputs.ramps[0].red[0], 0);
    EXPECT_EQ(outputs.ramps[0].red[1023], 25500);
    EXPECT_EQ(outputs.ramps[0].blue[512], 12800);  // level 128 of 255, the nearest
    EXPECT_EQ(outputs.ramps[1].green[37], 3700);
    std::vector<std::uint16_t> back(768);
    ASSERT_TRUE(GetDeviceGammaRamp(dc, back.data()));
    EXPECT_EQ(back, ramp);
    // The desktop's ramps are on disk while changed.
    ASSERT_TRUE(std::filesystem::exists(marker));
    std::ifstream in(marker);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "process " + std::to_string(getpid()));
    std::getline(in, line);
    GammaRamp recorded;
    ASSERT_TRUE(parseGammaRamp(line, &recorded));
    EXPECT_EQ(recorded, desktop[0]);

    // A second change keeps the first record.
    std::vector<std::uint16_t> other(768, 7);
    ASSERT_TRUE(SetDeviceGammaRamp(dc, other.data()));
    restoreChangedGamma();
    EXPECT_EQ(outputs.ramps, desktop);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Gamma, RefusalsChangeNothingAndLeaveNoMarker) {
    const std::vector<GammaRamp> desktop = outputs.ramps;
    const std::vector<std::uint16_t> ramp = dim();
    EXPECT_FALSE(SetDeviceGammaRamp(nullptr, ramp.data()));
    EXPECT_FALSE(SetDeviceGammaRamp(dc, nullptr));
    outputs.refuse = true;
    EXPECT_FALSE(SetDeviceGammaRamp(dc, ramp.data()));
    EXPECT_EQ(outputs.ramps, desktop);
    EXPECT_FALSE(std::filesystem::exists(marker));
    setGammaSource(nullptr);  // the headless screen has no ramp
    EXPECT_FALSE(SetDeviceGammaRamp(dc, ramp.data()));
    std::vector<std::uint16_t> back(768);
    EXPECT_FALSE(GetDeviceGammaRamp(dc, back.data()));
}

TEST_F(Gamma, AMarkerOfACrashedRunPutsItsRampsBackBeforeTheNextChange) {
    const std::vector<GammaRamp> desktop = outputs.ramps;
    // A run that crashed left the outputs dark, and its marker.
    std::ofstream(marker) << "process 999999999\n"
                          << formatGammaRamp(desktop[0]) << "\n"
                          << formatGammaRamp(desktop[1]) << "\n";
    outputs.ramps = {
        GammaRamp{std::vector<std::uint16_t>(1024), std::vector<std::uint16_t>(1024), std::vector<std::uint16_t>(1024)},
        GammaRamp{std::vector<std::uint16_t>(256), std::vector<std::uint16_t>(256), std::vector<std::uint16_t>(256)}};
    const std::vector<std::uint16_t> ramp = dim();
    ASSERT_TRUE(SetDeviceGammaRamp(dc, ramp.data()));
    restoreChangedGamma();
    // What comes back is the desktop's, not the crashed run's.
    EXPECT_EQ(outputs.ramps, desktop);
    EXPECT_FALSE(std::filesystem::exists(marker));

    // A run still going keeps its marker.
    std::ofstream(marker) << "process " << getppid() << "\n" << formatGammaRamp(desktop[0]) << "\n";
    EXPECT_FALSE(restoreGammaLeftChanged());
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(Gamma, DamagedMarkersAreRemovedWithoutTouchingTheRamps) {
    const std::vector<GammaRamp> desktop = outputs.ramps;
    const std::string ramp2 = "2 0000ffff0000ffff0000ffff";
    const char* damaged[] = {
        "process x\n",
        "process 999999999\n2 0000ffff\n",                  // cut short
        "process 999999999\n1 0000 0000 0000\n",            // too small a ramp
        "process 999999999\n5000 0000\n",                   // too large
        "process 999999999\n2 0000ffff0000ffff0000fffg\n",  // not hexadecimal
        "process 999999999\nramp\n",
    };
    for (const char* text : damaged) {
        std::ofstream(marker) << text;
        EXPECT_TRUE(restoreGammaLeftChanged()) << text;
        EXPECT_FALSE(std::filesystem::exists(marker)) << text;
        EXPECT_EQ(outputs.ramps, desktop) << text;
    }
    GammaRamp r;
    ASSERT_TRUE(parseGammaRamp(ramp2, &r));
    EXPECT_EQ(formatGammaRamp(r), ramp2);
    // A marker whose outputs differ from the display's changes nothing.
    std::ofstream(marker) << "process 999999999\n" << ramp2 << "\n";
    EXPECT_TRUE(restoreGammaLeftChanged());
    EXPECT_EQ(outputs.ramps, desktop);
}

}  // namespace

// Whatever stands where the marker belongs, the start goes on at once: only
// a regular file is read as a marker; a FIFO, a folder or a link to a FIFO
// is reported on the standard error and left where it is.
TEST_F(Gamma, OnlyARegularFileIsReadAsTheMarker) {
    const std::vector<GammaRamp> desktop = outputs.ramps;
    const std::string text =
        "process 999999999\n" + formatGammaRamp(desktop[0]) + "\n" + formatGammaRamp(desktop[1]) + "\n";
    const std::vector<GammaRamp> dark = {
        GammaRamp{std::vector<std::uint16_t>(1024), std::vector<std::uint16_t>(1024), std::vector<std::uint16_t>(1024)},
        GammaRamp{std::vector<std::uint16_t>(256), std::vector<std::uint16_t>(256), std::vector<std::uint16_t>(256)}};
    for (const auto& c : testing_support::kPathKinds) {
        std::filesystem::remove_all(marker);
        std::filesystem::remove(marker + ".fifo");
        testing_support::makePathOfKind(marker, c.kind, text);
        outputs.ramps = dark;
        bool used = false;
        testing::internal::CaptureStderr();
        const bool returned = testing_support::returnsWithoutWaiting(
            c.kind == testing_support::PathKind::LinkToFifo ? marker + ".fifo" : marker,
            [&] { used = restoreGammaLeftChanged(); });
        const std::string logged = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(returned) << c.what;
        EXPECT_EQ(used, c.read) << c.what;
        EXPECT_EQ(outputs.ramps, c.read ? desktop : dark) << c.what;
        const bool refused = !c.read && c.kind != testing_support::PathKind::Missing;
        EXPECT_EQ(logged.find("vantor: " + marker + " is ") != std::string::npos, refused) << c.what << ": " << logged;
        EXPECT_EQ(std::filesystem::symlink_status(marker).type() != std::filesystem::file_type::not_found, refused)
            << c.what;
    }
}
