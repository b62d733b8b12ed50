/*
 * Pins down the guards around FMOD: the vector conversion refuses or limits bad coordinates, and
 * the two result checks turn error codes into messages. The hard check prints a warning and throws
 * the same text, while the soft one only prints, and only while sound warnings are switched on.
 * Messages records the printed lines, so the second test empties the record between its two
 * halves.
 */
#include "world/sound/FmodCheck.h"

#include "core/settings/DebugSettings.h"
#include "world/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace VNT;
using namespace VNT::Soundscape;

namespace {

TEST(FmodCheck, VectorsAreCleanedAndClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    struct Case {
        V3D::Vector3 in;
        bool ok;
        FMOD_VECTOR out;
    };
    // A denormal becomes zero and 9000 is held to 5000, but one NaN or infinity refuses the whole
    // vector.
    const Case cases[] = {
        {V3D::Vector3(1, -2, 3), true, {1, -2, 3}},
        {V3D::Vector3(9000, -9000, 5000), true, {5000, -5000, 5000}},
        {V3D::Vector3(denormal, -denormal, 0), true, {0, 0, 0}},
        {V3D::Vector3(nan, 0, 0), false, {7, 7, 7}},
        {V3D::Vector3(0, inf, 0), false, {7, 7, 7}},
        {V3D::Vector3(0, 0, -inf), false, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        // The 7s show that a refused vector leaves the output untouched.
        FMOD_VECTOR out{7, 7, 7};
        EXPECT_EQ(c.ok, toFmodVector(c.in, out)) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_EQ(c.out.x, out.x);
        EXPECT_EQ(c.out.y, out.y);
        EXPECT_EQ(c.out.z, out.z);
    }
}

TEST(FmodCheck, HardChecksThrowAndSoftChecksPrintOnlyWhenAsked) {
    test::Messages messages;
    EXPECT_NO_THROW(checkFmod(FMOD_OK));
    try {
        checkFmod(FMOD_ERR_INVALID_HANDLE);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("The sound system reported error 36: An invalid object handle was used.", e.what());
    }
    EXPECT_EQ((std::vector<std::string>{"The sound system reported error 36: An invalid object handle was used."}),
              messages.of(MessageType::Warning));
    messages.all.clear();
    DebugSettings::singleton()->setSoundWarnings(false);
    warnFmod(FMOD_ERR_FORMAT);
    EXPECT_TRUE(messages.all.empty());
    DebugSettings::singleton()->setSoundWarnings(true);
    warnFmod(FMOD_OK);
    warnFmod(9999);
    // Switched off before the comparison, as the settings object outlives this test.
    DebugSettings::singleton()->setSoundWarnings(false);
    EXPECT_EQ((std::vector<std::string>{"The sound system reported error 9999: Unknown error."}),
              messages.of(MessageType::Warning));
}

}  // namespace
