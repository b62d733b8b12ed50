/*
 * Registers the render settings with the reflection system and implements their setters.
 * registerClass fills in the file's descriptor pointers and has to run before a setter does,
 * because each setter hands its descriptor to raisePropertyChanged. Most setters go through change
 * or changeSize, which store and notify only when the value differs. The quality setters first fit
 * a bound to its partner, and readProperty loosens that rule for the mesh-detail pair while a
 * property is read from a document. The aggregate size and the sample count live in process-wide
 * atomics instead of in the item.
 */
#include "Rendering/settings/CRenderSettings.h"

#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"

#include "GLV3D/VideoMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace VNT {

// The header's extern declaration gives this const array external linkage. It is a template
// argument of the base class, so every source file has to refer to the same array to name the same
// base.
const char sRenderSettings[] = "RenderSettings";

namespace Reflection {

// These specializations have to stand ahead of registerClass: C++ requires an explicit
// specialization to be declared before the first use that would instantiate the general template.
// The numbers must match the enumerators in the header.
template <>
EnumDesc<CRenderSettings::GraphicsMode>::EnumDesc()
    : EnumDescriptor("GraphicsMode", typeid(CRenderSettings::GraphicsMode)) {
    addPair(1, "Automatic");
    addPair(2, "OpenGL stable");
    addPair(3, "Direct3D experimental");
    addPair(4, "OpenGL experimental");
    addPair(5, "No Graphics");
}

template <>
EnumDesc<CRenderSettings::FrameRateManagerMode>::EnumDesc()
    : EnumDescriptor("Framerate Manager", typeid(CRenderSettings::FrameRateManagerMode)) {
    addPair(0, "Automatic");
    addPair(1, "On");
    addPair(2, "Off");
}

// "Off" comes before "On": the order gives each item its index.
template <>
EnumDesc<CRenderSettings::AntialiasingMode>::EnumDesc()
    : EnumDescriptor("Antialiasing", typeid(CRenderSettings::AntialiasingMode)) {
    addPair(0, "Automatic");
    // Index 1 is therefore value 2 (Off) and index 2 is value 1 (On), so index and value must not
    // be interchanged here.
    addPair(2, "Off");
    addPair(1, "On");
}

template <>
EnumDesc<CRenderSettings::BevelMode>::EnumDesc() : EnumDescriptor("Bevels", typeid(CRenderSettings::BevelMode)) {
    addPair(0, "Automatic");
    addPair(1, "On");
    addPair(2, "Off");
}

template <>
EnumDesc<CRenderSettings::ShadowMode>::EnumDesc() : EnumDescriptor("Shadow", typeid(CRenderSettings::ShadowMode)) {
    addPair(0, "Automatic");
    addPair(1, "On");
    addPair(2, "Off");
}

template <>
EnumDesc<CRenderSettings::AASamples>::EnumDesc() : EnumDescriptor("AASamples", typeid(CRenderSettings::AASamples)) {
    // The values are the sample counts themselves, so they have gaps: indexes 0, 1 and 2 stand for
    // 1, 4 and 8.
    addPair(1, "None");
    addPair(4, "4");
    addPair(8, "8");
}

}  // namespace Reflection
}  // namespace VNT

namespace {

using VNT::Reflection::PropertyDescriptor;

// Process-wide values reflected as properties of the item.
std::atomic<int> aggregateSizeValue{40};
// Holds an AASamples enumerator as an int, starting at None. Being atomic, it can be loaded while
// another thread stores it; the relaxed loads below promise nothing about the order of other data.
std::atomic<int> aaSamplesValue{1};

// These keep the address of what property returns, so that descriptor has to stay in place for as
// long as setters can run.
const PropertyDescriptor* propGraphicsMode = nullptr;
const PropertyDescriptor* propFrameRateManager = nullptr;
const PropertyDescriptor* propBevels = nullptr;
const PropertyDescriptor* propShadow = nullptr;
const PropertyDescriptor* propAntialiasing = nullptr;
const PropertyDescriptor* propWindowSize = nullptr;
const PropertyDescriptor* propFullscreenSize = nullptr;
const PropertyDescriptor* propMinShadingQuality = nullptr;
const PropertyDescriptor* propMaxShadingQuality = nullptr;
const PropertyDescriptor* propMinMeshDetail = nullptr;
const PropertyDescriptor* propMaxMeshDetail = nullptr;
const PropertyDescriptor* propAggregateSize = nullptr;
const PropertyDescriptor* propAASamples = nullptr;
const PropertyDescriptor* propDelaySwapBuffer = nullptr;
const PropertyDescriptor* propProfileName = nullptr;

// Stores a different value and raises its change on the item.
template <class T>
void change(CRenderSettings* item, const PropertyDescriptor* descriptor, T& field, const T& value) {
    // The comparison is exact, with no tolerance for floats. A NaN would differ even from itself
    // and notify on every call, which is one more reason the quality setters reject it first.
    if (field == value)
        return;
    // Stored before the change is raised, so that a handler reading the item back sees the new
    // value.
    field = value;
    item->raisePropertyChanged(descriptor);
}

bool sameSize(const V3D::Vector2int16& a, const V3D::Vector2int16& b) { return a.x == b.x && a.y == b.y; }

// The counterpart of change for sizes: a difference in either x or y counts, and both components
// are stored before the single notification.
void changeSize(CRenderSettings* item, const PropertyDescriptor* descriptor, V3D::Vector2int16& field,
                const V3D::Vector2int16& value) {
    if (sameSize(field, value))
        return;
    field = value;
    item->raisePropertyChanged(descriptor);
}

}  // namespace

const char* const CRenderSettings::defaultProfileName = "profiled5";

void CRenderSettings::registerClass() {
    using namespace VNT::Reflection;
    classDescriptor();
    creator();
    // These flags are shared by the properties below except profileName, which is registered as
    // Streamed only.
    const int saved = PropertyFlags::Standard;
    propGraphicsMode = &property<CRenderSettings>("graphicsMode", "General", &CRenderSettings::getGraphicsMode,
                                                  &CRenderSettings::setGraphicsMode, saved);
    propFrameRateManager =
        &property<CRenderSettings>("frameRateManager", "General", &CRenderSettings::getFrameRateManager,
                                   &CRenderSettings::setFrameRateManager, saved);
    propBevels = &property<CRenderSettings>("Bevels", "General", &CRenderSettings::getBevels,
                                            &CRenderSettings::setBevels, saved);
    propShadow = &property<CRenderSettings>("Shadow", "General", &CRenderSettings::getShadow,
                                            &CRenderSettings::setShadow, saved);
    propAntialiasing = &property<CRenderSettings>("Antialiasing", "General", &CRenderSettings::getAntialiasing,
                                                  &CRenderSettings::setAntialiasing, saved);
    propWindowSize = &property<CRenderSettings>("WindowSize", "Screen", &CRenderSettings::getWindowSize,
                                                &CRenderSettings::setWindowSize, saved);
    propFullscreenSize = &property<CRenderSettings>("FullscreenSize", "Screen", &CRenderSettings::getFullscreenSize,
                                                    &CRenderSettings::setFullscreenSize, saved);
    // The category's spelling is the one stored settings and scripts know.
    propMinShadingQuality =
        &property<CRenderSettings>("minShadingQuality", "Qaulity", &CRenderSettings::getMinShadingQuality,
                                   &CRenderSettings::setMinShadingQuality, saved);
    propMaxShadingQuality =
        &property<CRenderSettings>("maxShadingQuality", "Qaulity", &CRenderSettings::getMaxShadingQuality,
                                   &CRenderSettings::setMaxShadingQuality, saved);
    propMinMeshDetail = &property<CRenderSettings>("minMeshDetail", "Qaulity", &CRenderSettings::getMinMeshDetail,
                                                   &CRenderSettings::setMinMeshDetail, saved);
    propMaxMeshDetail = &property<CRenderSettings>("maxMeshDetail", "Qaulity", &CRenderSettings::getMaxMeshDetail,
                                                   &CRenderSettings::setMaxMeshDetail, saved);
    // The lambda adapts a static function to a getter that takes the item. It returns a float to
    // match the setter, which needs the float to clamp out-of-range input before converting it.
    propAggregateSize = &property<CRenderSettings>(
        "_AggregateSize", "Performance",
        [](const CRenderSettings*) { return static_cast<float>(CRenderSettings::aggregateSize()); },
        &CRenderSettings::setAggregateSize, saved);
    propAASamples = &property<CRenderSettings>(
        "AASamples", "Qaulity", [](const CRenderSettings*) { return CRenderSettings::getAASamples(); },
        &CRenderSettings::setAASamples, saved);
    propDelaySwapBuffer =
        &property<CRenderSettings>("delaySwapBuffer", "Performance", &CRenderSettings::getDelaySwapBuffer,
                                   &CRenderSettings::setDelaySwapBuffer, saved);
    // Written to the settings file, not shown.
    propProfileName = &property<CRenderSettings>("profileName", "Qaulity", &CRenderSettings::getProfileName,
                                                 &CRenderSettings::setProfileName, PropertyFlags::Streamed);
}

// The full-screen size has no default in the class, so the video memory is queried once for each
// construction. A stored size read later replaces it through the setter.
CRenderSettings::CRenderSettings() : fullscreenSize(fullscreenSizeFor(VNT::queryVideoMemory())) {
    setName("Rendering");
    // Written straight to the atomic, so no change is raised. Constructing another item would
    // reset the process-wide value to 1 again.
    aggregateSizeValue.store(1);
}

// The limit is inclusive: 16,000,000 gives 1024 x 768 and 15,999,999 gives 800 x 600, as does a
// zero or negative figure.
V3D::Vector2int16 CRenderSettings::fullscreenSizeFor(std::int64_t videoMemory) {
    return videoMemory >= 16000000 ? V3D::Vector2int16(1024, 768) : V3D::Vector2int16(800, 600);
}

// The mode setters do no range check, so a number that is no enumerator is stored as it is. Code
// that reads a mode has to cope with that.
void CRenderSettings::setGraphicsMode(GraphicsMode value) { change(this, propGraphicsMode, graphicsMode, value); }
void CRenderSettings::setFrameRateManager(FrameRateManagerMode value) {
    change(this, propFrameRateManager, frameRateManager, value);
}
void CRenderSettings::setBevels(BevelMode value) { change(this, propBevels, bevels, value); }
void CRenderSettings::setShadow(ShadowMode value) { change(this, propShadow, shadow, value); }
void CRenderSettings::setAntialiasing(AntialiasingMode value) { change(this, propAntialiasing, antialiasing, value); }
void CRenderSettings::setWindowSize(V3D::Vector2int16 value) { changeSize(this, propWindowSize, windowSize, value); }
void CRenderSettings::setFullscreenSize(V3D::Vector2int16 value) {
    changeSize(this, propFullscreenSize, fullscreenSize, value);
}

// A bound that is not a number is refused: it would compare false with
// everything and end up stored, leaving the adaptive quality with no range.
void CRenderSettings::setMinShadingQuality(float value) {
    if (std::isnan(value))
        return;
    // The maximum moves first, and its setter does not call back, since a value above the maximum
    // is not below the minimum. From 20/20, a value of 150 makes the maximum 100, and the clamp
    // below then brings the minimum to 100 as well. Listeners hear of the maximum first.
    if (value > maxShadingQuality)
        setMaxShadingQuality(value);
    float result = std::min(value, maxShadingQuality);
    result = std::max(result, 0.0f);
    change(this, propMinShadingQuality, minShadingQuality, result);
}

void CRenderSettings::setMaxShadingQuality(float value) {
    if (std::isnan(value))
        return;
    // The mirror case: from 20/20, a value of -5 lowers the minimum to 0, and the maximum then
    // settles on 0 too.
    if (value < minShadingQuality)
        setMinShadingQuality(value);
    float result = std::max(value, minShadingQuality);
    result = std::min(result, 100.0f);
    change(this, propMaxShadingQuality, maxShadingQuality, result);
}

void CRenderSettings::setMinMeshDetail(float value) {
    if (std::isnan(value))
        return;
    // Outside a document the minimum is cut to the maximum instead: from 50/50, a value of 80
    // gives 50 and raises nothing. To lift both, set the maximum first.
    if (readingDocument && value > maxMeshDetail)
        setMaxMeshDetail(value);
    const float result = std::min(std::max(value, 0.0f), maxMeshDetail);
    change(this, propMinMeshDetail, minMeshDetail, result);
}

void CRenderSettings::setMaxMeshDetail(float value) {
    if (std::isnan(value))
        return;
    // With 50/50 and a stored maximum of 30, the minimum drops to 30 first and the maximum can
    // follow. Without this step the clamp below would keep 50.
    if (readingDocument && value < minMeshDetail)
        setMinMeshDetail(value);
    const float result = std::min(std::max(value, minMeshDetail), 100.0f);
    change(this, propMaxMeshDetail, maxMeshDetail, result);
}

void CRenderSettings::readProperty(VNT::XmlElement& element, VNT::IReferenceBinder& binder) {
    struct Scope {
        bool& flag;
        // The parameter hides the member of the same name in this body, but both refer to
        // readingDocument. The destructor clears it on every way out, including an exception from
        // the base class.
        explicit Scope(bool& flag) : flag(flag) { flag = true; }
        ~Scope() { flag = false; }
    } scope(readingDocument);
    Instance::readProperty(element, binder);
}

int CRenderSettings::aggregateSize() { return aggregateSizeValue.load(std::memory_order_relaxed); }

void CRenderSettings::setAggregateSize(float value) {
    // Compared as a float first, so that huge values and NaN never reach
    // the integer conversion.
    int size;
    // Written as a negation so that NaN, which fails every comparison, ends up as 1. A value of
    // 12.7 becomes 12.
    if (!(value > 1))
        size = 1;
    else if (value >= 1000)
        size = 1000;
    else
        size = static_cast<int>(value);
    // exchange stores the new size and returns the old one in a single atomic step, so the
    // comparison uses exactly the value that was replaced.
    if (aggregateSizeValue.exchange(size) != size)
        raisePropertyChanged(propAggregateSize);
}

CRenderSettings::AASamples CRenderSettings::getAASamples() {
    return static_cast<AASamples>(aaSamplesValue.load(std::memory_order_relaxed));
}

void CRenderSettings::setAASamples(AASamples value) {
    if (aaSamplesValue.exchange(static_cast<int>(value)) != static_cast<int>(value))
        raisePropertyChanged(propAASamples);
}

void CRenderSettings::setDelaySwapBuffer(bool value) { change(this, propDelaySwapBuffer, delaySwapBuffer, value); }

void CRenderSettings::setProfileName(const std::string& value) { change(this, propProfileName, profileName, value); }

// With force the bounds are lifted even if the name is already recorded; setProfileName then finds
// no difference and raises nothing.
void CRenderSettings::applyDefaultProfile(bool force) {
    if (!force && profileName == defaultProfileName)
        return;
    // Maximum first, so that each minimum can rise to it.
    setMaxMeshDetail(100);
    setMinMeshDetail(100);
    setMaxMeshDetail(100);
    setMaxShadingQuality(100);
    setMinShadingQuality(100);
    setMaxShadingQuality(100);
    // Recorded last, once the bounds are lifted, because this name is what makes later calls
    // without force return early.
    setProfileName(defaultProfileName);
}
