// The service that holds a world's time of day, its latitude and the
// colours the views light the world with. It owns the sky lighting state
// (sun, moon and stars for the time and latitude) and follows the Sky
// placed under it. Every change fires "LightingChanged" and asks the run
// service for a new frame; the flag of the signal says whether the sky
// changed.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Service.h"
#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/Vector3.h"
#include "world/lighting/LightingParameters.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VNT {

class Sky;

extern const char sLighting[];

class Lighting : public DescribedCreatable<Lighting, Instance, sLighting>, public Service {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    // "LightingChanged" (true when the sky box changed too), for native code
    // to connect to with its type.
    static const Reflection::SignalDesc<Lighting, void(bool)>& lightingChangedSignal();

    Lighting();
    ~Lighting() override;

    // The time of day in whole seconds, always within [0, 86400).
    std::int64_t getTimeOfDaySeconds() const { return timeOfDay / 1000000; }
    // Stores the whole seconds of the duration (microseconds) reduced into
    // one day; a negative time counts back from midnight.
    void setTimeOfDay(std::int64_t microseconds);
    // "hh:mm:ss".
    std::string getTimeOfDayText() const;
    // Fields separated by any of "-:,." (hours, minutes, seconds,
    // fraction); a leading "-" is negative. Throws for an empty text or a
    // field that is not a number; nothing changes then.
    void setTimeOfDayText(const std::string& text);
    double getMinutesAfterMidnight() const;
    // Whole seconds of minutes x 60, truncated; a value beyond the 32-bit
    // second range is clamped to it, and a NaN changes nothing.
    void setMinutesAfterMidnight(double minutes);

    float getGeographicLatitude() const { return skyParameters.geoLatitude; }
    void setGeographicLatitude(float degrees);
    V3D::Color3 getShadowColor() const { return V3D::Color3(shadowColor.r, shadowColor.g, shadowColor.b); }
    void setShadowColor(V3D::Color3 value);
    float getBrightness() const { return brightness; }
    void setBrightness(float value);
    V3D::Color3 getColorShiftTop() const { return colorShiftTop; }
    void setColorShiftTop(V3D::Color3 value);
    V3D::Color3 getColorShiftBottom() const { return colorShiftBottom; }
    void setColorShiftBottom(V3D::Color3 value);
    V3D::Color3 getAmbient() const { return ambient; }
    void setAmbient(V3D::Color3 value);

    float getMoonPhase() const { return static_cast<float>(skyParameters.moonPhase); }
    V3D::Vector3 getMoonDirection() const;
    V3D::Vector3 getSunDirection() const;

    const V3D::LightingParameters& getSkyParameters() const { return skyParameters; }
    Sky* getSky() const { return sky.get(); }
    // The first Sky child, or null.
    Sky* findSky() const;
    // Removes every Sky child, then parents the instance here.
    void replaceSky(Instance* instance);

    bool askAddChild(const Instance* child) const override;
    void onChildAdded(Instance* child) override;
    void onChildRemoving(Instance* child) override;
    void onDescendantChanged(Instance* descendant, const PropertyChanged& event) override;

    // Read by the views and never changed here.
    V3D::Color3 topAmbient;
    V3D::Color3 bottomAmbient;
    bool skyBoxShown = true;
    V3D::Color4 clearColor;
    V3D::Color3 extraColors[5];

private:
    void announce(const Reflection::PropertyDescriptor* descriptor);
    void skyChanged();

    V3D::LightingParameters skyParameters;
    V3D::Color4 shadowColor;
    std::int64_t timeOfDay;  // microseconds, whole seconds
    V3D::Color3 colorShiftTop;
    V3D::Color3 colorShiftBottom;
    float brightness = 1.0f;
    V3D::Color3 ambient;
    std::shared_ptr<Sky> sky;
};

}  // namespace VNT
