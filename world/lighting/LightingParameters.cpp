/*
 * Computes the whole sky state from one time value. setTime first places the stars, then sun and
 * moon on a plain circle, then tilted copies of both; from these it picks the main light, and
 * finally it blends the colours from day tables. The order matters, since the light choice reads
 * the positions computed just before. The day tables use the time within one day, while stars,
 * moon and season use the full time with their own periods. The latitude and the physicallyCorrect
 * flag are inputs, read during the call.
 */
#include "world/lighting/LightingParameters.h"

#include "V3D/Matrix3.h"

#include <cmath>
#include <cstddef>

namespace V3D {

namespace {

const double pi = 3.141592653589793;
const double solarDay = 86400.0;
const double siderealDay = 86164.071;
const double lunarMonth = 29.53 * 86400.0;
const double year = 365.2564 * 86400.0;
const double axialTilt = 0.41015237421866835;
const double moonInclination = 0.08726646259971668;
const double seasonOffset = 182.6282;
const double degrees = 0.017453292519943334;

// One row of a day table: seconds since midnight and the colour at that moment. Rows must ascend
// in time, because sample takes the first one later than the wanted time.
struct Key {
    double time;
    Color3 colour;
};

Color3 scaled(float s) { return Color3(s, s, s); }

// The colour of a table of day keys at tod: before the first key its
// colour, between keys a linear blend, at or after the last the last.
template <std::size_t N>
Color3 sample(const Key (&keys)[N], double tod) {
    if (tod < keys[0].time)
        return keys[0].colour;
    for (std::size_t i = 1; i < N; ++i)
        if (tod < keys[i].time) {
            // The weight belongs to the earlier key and falls from 1 to 0 across the gap. For
            // lightColors at 22725, between 22050 and 23400, it is 675 / 1350 = 0.5, giving
            // (0.675, 0.675, 0.375).
            const float w = static_cast<float>((keys[i].time - tod) / (keys[i].time - keys[i - 1].time));
            return keys[i - 1].colour * w + keys[i].colour * (1.0f - w);
        }
    return keys[N - 1].colour;
}

// The first and last colours are equal, so the light does not jump at midnight.
const Key lightColors[] = {{0, Color3(0.2f, 0.2f, 0.2f)},
                           {18000, Color3(0.1f, 0.1f, 0.1f)},
                           {21600, Color3(0, 0, 0)},
                           {22050, Color3(0.6f, 0.6f, 0)},
                           {23400, scaled(0.75f)},
                           {63000, scaled(0.75f)},
                           {63900, Color3(0.1f, 0.1f, 0.075f)},
                           {64800, Color3(0.1f, 0.05f, 0.05f)},
                           {66600, Color3(0.1f, 0.1f, 0.1f)},
                           {86400, Color3(0.2f, 0.2f, 0.2f)}};
const Key ambients[] = {{0, Color3(0, 0.1f, 0.3f)},
                        {18000, Color3(0, 0, 0.1f)},
                        {21600, Color3(0, 0, 0)},
                        {22050, Color3(0, 0, 0)},
                        {23400, scaled(0.4f)},
                        {63000, scaled(0.4f)},
                        {63900, Color3(0.5f, 0.2f, 0.2f)},
                        {64800, Color3(0.05f, 0.05f, 0.1f)},
                        {66600, Color3(0, 0, 0.1f)},
                        {86400, Color3(0, 0.1f, 0.3f)}};
const Key horizonAmbients[] = {{0, Color3(0.2f, 0.2f, 0.3f)},
                               {18000, Color3(0.05f, 0.06f, 0.07f)},
                               {21600, Color3(0.08f, 0.08f, 0.01f)},
                               {22500, scaled(0.75f)},
                               {23400, scaled(0.75f)},
                               {63000, Color3(0.35f, 0.35f, 0.35f)},
                               {63900, Color3(0.5f, 0.2f, 0.2f)},
                               {64800, Color3(0.05f, 0.05f, 0.1f)},
                               {66600, Color3(0.06f, 0.06f, 0.07f)},
                               {86400, Color3(0.1f, 0.1f, 0.17f)}};
// Ends at 66000, so the tint stays black from 18:20 until the next midnight.
const Key skyBoxTints[] = {{0, Color3(0, 0, 0)},
                           {18000, Color3(0, 0, 0)},
                           {19800, Color3(0.2f, 0.15f, 0.01f)},
                           {21600, Color3(0.2f, 0.15f, 0.01f)},
                           {23400, Color3(1, 1, 1)},
                           {63000, Color3(1, 1, 1)},
                           {64800, Color3(0.4f, 0.2f, 0.05f)},
                           {66000, Color3(0, 0, 0)}};

// Using floor keeps negative times in range as well: -3600 with a period of 86400 gives 82800,
// where fmod would stay negative.
double reduce(double t, double period) { return t - std::floor(t / period) * period; }

// Rotates v about the axis perpendicular to both z and v, which tips a vector of the xy plane out
// of that plane. A unit v in that plane gives a unit axis.
Vector3 tilted(const Vector3& v, double angle) {
    const Vector3 axis = Vector3(0, 0, 1).cross(v);
    return Matrix3::fromAxisAngle(axis, static_cast<float>(angle)) * v;
}

}  // namespace

LightingParameters::LightingParameters()
    : lightDirection(0, 0, 0),
      trueSunPosition(0, 0, 0),
      sunPosition(0, 0, 0),
      trueMoonPosition(0, 0, 0),
      moonPosition(0, 0, 0),
      starVec(0, 0, 0) {
    // The flag and the latitude already hold their default values here, so the first computation
    // can read them.
    setTime(0.0);
}

void LightingParameters::setTime(double t) {
    const double tod = reduce(t, solarDay);

    // The angle starts at 1 radian and runs backwards through one full turn per sidereal day.
    const double theta = 1.0 - reduce(t, siderealDay) * 2.0 * pi / siderealDay;
    starVec = Vector3(static_cast<float>(std::cos(theta)), 0.0f, static_cast<float>(std::sin(theta)));
    // Starts from a fresh frame so that nothing of the previous orientation remains.
    starFrame = CoordinateFrame();
    starFrame.lookAt(starVec, Vector3(0, 1, 0));
    trueStarFrame = starFrame;
    float ex = 0, ey = 0, ez = 0;
    trueStarFrame.rotation.toEulerAngles(ex, ey, ez);
    // Lowers only the x angle by the latitude in radians; the default 41.7333 degrees make about
    // 0.728.
    trueStarFrame.rotation = Matrix3::fromEulerAngles(static_cast<float>(ex - geoLatitude * pi / 180.0), ey, ez);

    const float sunAngle = static_cast<float>(tod * 2.0 * pi / solarDay);
    // At midnight the angle is 0 and the sun is at (0, -1, 0); at 21600 seconds it is at (1, 0,
    // 0), and at noon at (0, 1, 0). The plain moon stays half a turn away.
    sunPosition = Vector3(std::sin(sunAngle), -std::cos(sunAngle), 0.0f);
    const float moonAngle = sunAngle + 3.1415927f;
    moonPosition = Vector3(std::sin(moonAngle), -std::cos(moonAngle), 0.0f);

    moonPhase = std::floor(t / lunarMonth) + 0.75;
    const double latitude = geoLatitude * degrees;
    const double moonTilt = std::sin(4.0 * moonPhase) * (moonInclination - axialTilt) - latitude;
    const double moonPhaseAngle = moonPhase * 2.0 * pi;
    const double yearTime = reduce(t, year);
    // On day 0 the cosine is taken at minus pi and gives -1, so the tilt is 0.410 - 0.728, about
    // -0.318 at the default latitude.
    const double sunTilt = -axialTilt * std::cos((yearTime / solarDay - seasonOffset) * 2.0 * pi / 365.2564) - latitude;

    trueSunPosition = tilted(sunPosition, sunTilt);
    const double m = moonPhaseAngle + sunAngle;
    const Vector3 moon(static_cast<float>(std::sin(m)), static_cast<float>(-std::cos(m)), 0.0f);
    trueMoonPosition = tilted(moon, moonTilt);

    if (physicallyCorrect) {
        // The sun remains the main light until it is about 17.5 degrees below the horizon, as the
        // sine of that angle is 0.3.
        const bool sun = trueSunPosition.y > -0.3f;
        source = sun ? 0 : 1;
        lightDirection = sun ? trueSunPosition : trueMoonPosition;
    } else {
        // The limits are a quarter and three quarters of a turn, so the moon lights the world
        // before 06:00 and after 18:00.
        const bool moonLight = sunAngle < 1.5707963267949 || sunAngle > 4.7123889803847;
        source = moonLight ? 1 : 0;
        lightDirection = moonLight ? moonPosition : sunPosition;
    }

    lightColor = sample(lightColors, tod);
    ambient = sample(ambients, tod);
    horizonAmbient = sample(horizonAmbients, tod);
    skyBoxTint = sample(skyBoxTints, tod);
    selfLitScale = Color3(1, 1, 1);
}

}  // namespace V3D
