/*
 * Stores the light settings, derives the sky state from the time of day and tells listeners when
 * either changes. Text, minutes and microseconds all funnel into setTimeOfDay, which normalises
 * the value and recomputes the sky parameters. Setters ignore equal values, store first and then
 * call announce, so a listener reads the new value. Changes of the tracked Sky child go through
 * skyChanged instead, which sends true where announce sends false. Both use the signal descriptor
 * that registerClass fills in, so registration must precede any change.
 */
#include "world/lighting/Lighting.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "world/lighting/Sky.h"
#include "world/model/RunService.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace VNT {

const char sLighting[] = "Lighting";

namespace {

using namespace Reflection;

const std::int64_t secondsPerDay = 86400;
// The 64-bit type matters: 14 hours are 50,400,000,000 microseconds, more than 32 bits can hold.
const std::int64_t microsecondsPerSecond = 1000000;

const PropertyDescriptor* propTimeOfDay = nullptr;
const PropertyDescriptor* propGeographicLatitude = nullptr;
const PropertyDescriptor* propShadowColor = nullptr;
const PropertyDescriptor* propBrightness = nullptr;
const PropertyDescriptor* propColorShiftTop = nullptr;
const PropertyDescriptor* propColorShiftBottom = nullptr;
const PropertyDescriptor* propAmbient = nullptr;
const SignalDesc<Lighting, void(bool)>* eventLightingChanged = nullptr;

// Exact comparison without a tolerance, so even the smallest change of a channel is announced.
bool same(const V3D::Color3& a, const V3D::Color3& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

const SignalDesc<Lighting, void(bool)>& Lighting::lightingChangedSignal() {
    return registeredSignal(eventLightingChanged, "LightingChanged");
}

void Lighting::registerClass() {
    classDescriptor();
    creator();
    eventLightingChanged = &signal<Lighting, void(bool)>("LightingChanged", {"skyboxChanged"});
    propTimeOfDay = &property<Lighting>("TimeOfDay", "Data", &Lighting::getTimeOfDayText, &Lighting::setTimeOfDayText,
                                        PropertyFlags::Standard);
    propGeographicLatitude = &property<Lighting>("GeographicLatitude", "Data", &Lighting::getGeographicLatitude,
                                                 &Lighting::setGeographicLatitude, PropertyFlags::Standard);
    propShadowColor = &property<Lighting>("ShadowColor", "Appearance", &Lighting::getShadowColor,
                                          &Lighting::setShadowColor, PropertyFlags::Standard);
    propBrightness = &property<Lighting>("Brightness", "Appearance", &Lighting::getBrightness, &Lighting::setBrightness,
                                         PropertyFlags::Standard);
    propColorShiftTop = &property<Lighting>("ColorShift_Top", "Appearance", &Lighting::getColorShiftTop,
                                            &Lighting::setColorShiftTop, PropertyFlags::Standard);
    propColorShiftBottom = &property<Lighting>("ColorShift_Bottom", "Appearance", &Lighting::getColorShiftBottom,
                                               &Lighting::setColorShiftBottom, PropertyFlags::Standard);
    propAmbient = &property<Lighting>("Ambient", "Appearance", &Lighting::getAmbient, &Lighting::setAmbient,
                                      PropertyFlags::Standard);
    // These functions take the object through small lambdas; the getters among them only read
    // state, while SetMinutesAfterMidnight follows the normal setter path and can fire the signal.
    function<Lighting, float()>([](Lighting* l) { return l->getMoonPhase(); }, "GetMoonPhase", {}, 0);
    function<Lighting, V3D::Vector3()>([](Lighting* l) { return l->getMoonDirection(); }, "GetMoonDirection", {}, 0);
    function<Lighting, V3D::Vector3()>([](Lighting* l) { return l->getSunDirection(); }, "GetSunDirection", {}, 0);
    function<Lighting, double()>([](Lighting* l) { return l->getMinutesAfterMidnight(); }, "GetMinutesAfterMidnight",
                                 {}, 0);
    function<Lighting, void(double)>([](Lighting* l, double minutes) { l->setMinutesAfterMidnight(minutes); },
                                     "SetMinutesAfterMidnight", {{"minutes"}}, 0);
}

// Starts at 14:00:00. The sky parameters set themselves up for midnight, so the body recomputes
// them for 50400 seconds; no change is announced from here.
Lighting::Lighting()
    : topAmbient(209.0f / 255.0f, 208.0f / 255.0f, 217.0f / 255.0f),
      bottomAmbient(122.0f / 255.0f, 134.0f / 255.0f, 120.0f / 255.0f),
      clearColor(1.0f, 1.0f, 1.0f, 1.0f),
      extraColors{V3D::Color3(1, 1, 1), V3D::Color3(1, 1, 1), V3D::Color3(1, 1, 1), V3D::Color3(0, 0, 0),
                  V3D::Color3(1, 1, 1)},
      shadowColor(0.7f, 0.7f, 0.72f, 1.0f),
      timeOfDay(14 * 3600 * microsecondsPerSecond),
      ambient(0.5f, 0.5f, 0.5f) {
    setName("Lighting");
    skyParameters.setTime(static_cast<double>(getTimeOfDaySeconds()));
}

Lighting::~Lighting() = default;

// Reports a change of a plain setting: first the property itself, then the signal with false, then
// a frame request. The signal is raised only if this object already has an instance of it, and the
// frame request is skipped when no run service is found.
void Lighting::announce(const PropertyDescriptor* descriptor) {
    raisePropertyChanged(descriptor);
    if (eventLightingChanged->findSignalInstance(this))
        eventLightingChanged->raise(this, false);
    if (RunService* run = ServiceProvider::find<RunService>(this))
        run->requestFrame();
}

// Raises no property change, because the tracked Sky is not a reflected property of this class.
void Lighting::skyChanged() {
    eventLightingChanged->raise(this, true);
    if (RunService* run = ServiceProvider::find<RunService>(this))
        run->requestFrame();
}

void Lighting::setTimeOfDay(std::int64_t microseconds) {
    // Whole seconds, reduced into one day; a negative time counts back from
    // midnight, so the stored time and its text never go below 00:00:00.
    std::int64_t seconds = (microseconds / microsecondsPerSecond) % secondsPerDay;
    // The remainder keeps the sign of the dividend, so -1 second gives -1 and becomes 86399, or
    // 23:59:59, while 90000 seconds give 3600, or 01:00:00.
    if (seconds < 0)
        seconds += secondsPerDay;
    // Compared after reduction, so a time exactly one day later, or one that differs only by a
    // fraction of a second, changes nothing.
    if (seconds == getTimeOfDaySeconds())
        return;
    timeOfDay = seconds * microsecondsPerSecond;
    // The sun, moon and day colours are derived values, so they are refreshed before anyone hears
    // of the new time.
    skyParameters.setTime(static_cast<double>(seconds));
    announce(propTimeOfDay);
}

// The stored time has no fraction, so none appears in the text: 50400 seconds give "14:00:00".
std::string Lighting::getTimeOfDayText() const {
    return boost::posix_time::to_simple_string(boost::posix_time::seconds(static_cast<long>(getTimeOfDaySeconds())));
}

void Lighting::setTimeOfDayText(const std::string& text) {
    // Both this check and the parser can throw, and they run before anything is stored, so a
    // failed assignment leaves the old time in place.
    if (text.empty())
        throw std::runtime_error("bad lexical cast: source type value could not be interpreted as target");
    const boost::posix_time::time_duration d = boost::posix_time::duration_from_string(text);
    // Special durations such as not-a-date-time have no usable tick count and are refused before
    // the conversion.
    if (d.is_special())
        throw std::runtime_error("bad lexical cast: source type value could not be interpreted as target");
    setTimeOfDay(static_cast<std::int64_t>(d.total_microseconds()));
}

// Goes through whole milliseconds: at 14:00:00 that is 50,400,000, which gives 840 minutes.
double Lighting::getMinutesAfterMidnight() const { return static_cast<double>(timeOfDay / 1000) * (1.0 / 60000.0); }

void Lighting::setMinutesAfterMidnight(double minutes) {
    // Truncates toward zero: 0.99 minutes are 59.4 seconds and become 59.
    const double seconds = std::trunc(minutes * 60.0);
    // NaN would pass both range comparisons below and reach the integer cast, whose result is then
    // undefined.
    if (std::isnan(seconds))
        return;
    const double low = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    const double high = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // Clamping comes before the cast because a double outside the integer's range must not be
    // converted. A huge value ends at 2147483647 seconds, which setTimeOfDay reduces to 11647, or
    // 03:14:07.
    const std::int64_t whole = static_cast<std::int64_t>(seconds < low ? low : seconds > high ? high : seconds);
    setTimeOfDay(whole * microsecondsPerSecond);
}

void Lighting::setGeographicLatitude(float degrees) {
    if (degrees == skyParameters.geoLatitude)
        return;
    skyParameters.geoLatitude = degrees;
    announce(propGeographicLatitude);
}

// The property has three channels only; alpha is held at 1.
void Lighting::setShadowColor(V3D::Color3 value) {
    if (value.r == shadowColor.r && value.g == shadowColor.g && value.b == shadowColor.b && shadowColor.a == 1.0f)
        return;
    shadowColor = V3D::Color4(value.r, value.g, value.b, 1.0f);
    announce(propShadowColor);
}

void Lighting::setBrightness(float value) {
    if (value == brightness)
        return;
    brightness = value;
    announce(propBrightness);
}

void Lighting::setColorShiftTop(V3D::Color3 value) {
    if (same(value, colorShiftTop))
        return;
    colorShiftTop = value;
    announce(propColorShiftTop);
}

void Lighting::setColorShiftBottom(V3D::Color3 value) {
    if (same(value, colorShiftBottom))
        return;
    colorShiftBottom = value;
    announce(propColorShiftBottom);
}

void Lighting::setAmbient(V3D::Color3 value) {
    if (same(value, ambient))
        return;
    ambient = value;
    announce(propAmbient);
}

// Uses the same switch as the choice of the main light, so the reported direction belongs to the
// model in use: tilted, or on the plain circle.
V3D::Vector3 Lighting::getMoonDirection() const {
    return skyParameters.physicallyCorrect ? skyParameters.trueMoonPosition : skyParameters.moonPosition;
}

V3D::Vector3 Lighting::getSunDirection() const {
    return skyParameters.physicallyCorrect ? skyParameters.trueSunPosition : skyParameters.sunPosition;
}

Sky* Lighting::findSky() const { return findFirstChildOfType<Sky>(); }

// Detaches Sky children until findSky finds none, so several are handled too. The instance is
// dereferenced unchecked and must not be null.
void Lighting::replaceSky(Instance* instance) {
    while (Sky* old = findSky())
        old->setParent(nullptr);
    instance->setParent(this);
}

// Admits Sky children alone; a null child fails the cast and is refused.
bool Lighting::askAddChild(const Instance* child) const { return dynamic_cast<const Sky*>(child) != nullptr; }

// The Sky added last becomes the tracked one, held by a shared pointer. findSky answers by child
// order instead, so the two can differ when there are several.
void Lighting::onChildAdded(Instance* child) {
    if (Sky* added = dynamic_cast<Sky*>(child)) {
        sky = std::static_pointer_cast<Sky>(shared_from(added));
        skyChanged();
    }
}

// Removing a Sky that is not the tracked one leaves the state alone and sends no signal.
void Lighting::onChildRemoving(Instance* child) {
    if (sky && child == sky.get()) {
        sky.reset();
        skyChanged();
    }
}

// The base class sees every event first; only property changes of the tracked Sky count as a sky
// change.
void Lighting::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    Instance::onDescendantChanged(descendant, event);
    if (sky && descendant == sky.get())
        skyChanged();
}

}  // namespace VNT
