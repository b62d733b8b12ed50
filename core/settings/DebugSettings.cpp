/*
 * Declares the reflected members of the diagnostics item and carries out their reads and writes.
 * registerClass has to run first, because it fills the descriptor pointers that the setters pass
 * on when they raise a change. Values live in three places: process-wide atomics in this file,
 * other static holders such as PhysicsThrottle and GraphicsOverrides, and plain members of the
 * item. The item's setters all go through change, which skips equal values, stores and then
 * notifies. The machine figures come from MachineProfile, except where a graphics override takes
 * precedence.
 */
#include "core/settings/DebugSettings.h"

#include "core/profiling/Profiler.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/GraphicsOverrides.h"
#include "core/settings/MachineProfile.h"

#include <climits>

#include <atomic>

namespace VNT {

// The extern declaration in the header gives this array external linkage, which lets it serve as a
// template argument of GlobalSettingsItem. The base constructor uses the text as the item's first
// name and in its error about a second instance.
const char sDebugSettings[] = "DebugSettings";

namespace Reflection {

// Pairs each enumerator with its text for reflection. An enumerator added to ErrorReporting needs
// a pair here too, or the descriptor does not know it.
template <>
EnumDesc<DebugSettings::ErrorReporting>::EnumDesc()
    : EnumDescriptor("ErrorReporting", typeid(DebugSettings::ErrorReporting)) {
    addPair(DebugSettings::DontReport, "DontReport");
    addPair(DebugSettings::Prompt, "Prompt");
    addPair(DebugSettings::Report, "Report");
}

// The descriptor's name is the string passed here, not the C++ type name, so renaming
// PhysicsThrottle::Mode would leave the reflected name as it is.
template <>
EnumDesc<PhysicsThrottle::Mode>::EnumDesc()
    : EnumDescriptor("EnviromentalPhysicsThrottle", typeid(PhysicsThrottle::Mode)) {
    addPair(PhysicsThrottle::DefaultAuto, "DefaultAuto");
    addPair(PhysicsThrottle::Disabled, "Disabled");
    addPair(PhysicsThrottle::Random, "Random");
    addPair(PhysicsThrottle::Always, "Always");
}

template <>
EnumDesc<Debugable::AssertAction>::EnumDesc() : EnumDescriptor("AssertAction", typeid(Debugable::AssertAction)) {
    addPair(Debugable::CrashOnAssert, "CrashOnAssert");
    addPair(Debugable::IgnoreAssert, "IgnoreAssert");
}

}  // namespace Reflection

namespace {

using namespace Reflection;

// The process-wide switches: plain values written from the user-interface
// thread and read from the run thread and the renderers without a lock.
std::atomic<bool> fpsThrottleSwitch{true};
std::atomic<bool> distributedPhysicsSwitch{false};
std::atomic<bool> showAnchorsSwitch{false};
std::atomic<bool> showPartCoordsSwitch{false};
std::atomic<bool> showUnalignedPartsSwitch{false};
std::atomic<bool> showModelCoordsSwitch{false};
std::atomic<bool> showWorldCoordsSwitch{false};
std::atomic<bool> validatingDebugSwitch{false};
// Held as an int and cast back by assertAction(). The cast yields a valid enumerator as long as
// the values stored here come from an AssertAction, as they do in setAssertAction.
std::atomic<int> assertActionSwitch{Debugable::IgnoreAssert};

// These pointers are null until registerClass fills them. A setter that changes a value hands its
// pointer to raisePropertyChanged, so registration must come before the first change. The profile
// figures and the profiler durations have no pointer here because nothing in this file raises a
// change for them.
const PropertyDescriptor* propSoundWarnings = nullptr;
const PropertyDescriptor* propStackTracing = nullptr;
const PropertyDescriptor* propIoEnabled = nullptr;
const PropertyDescriptor* propScriptMemoryLimit = nullptr;
const PropertyDescriptor* propScriptTimeout = nullptr;
const PropertyDescriptor* propShowAnchors = nullptr;
const PropertyDescriptor* propShowPartCoords = nullptr;
const PropertyDescriptor* propShowUnalignedParts = nullptr;
const PropertyDescriptor* propShowModelCoords = nullptr;
const PropertyDescriptor* propShowWorldCoords = nullptr;
const PropertyDescriptor* propPhysicsThrottle = nullptr;
const PropertyDescriptor* propFpsThrottle = nullptr;
const PropertyDescriptor* propDistributedPhysics = nullptr;
const PropertyDescriptor* propValidatingDebug = nullptr;
const PropertyDescriptor* propAssertAction = nullptr;
const PropertyDescriptor* propErrorReporting = nullptr;
const PropertyDescriptor* propVideoMemoryOverride = nullptr;
const PropertyDescriptor* propGfxCardOverride = nullptr;

// Stores a different value and raises its change on the item.
template <class T, class Store>
void change(DebugSettings* item, const PropertyDescriptor* descriptor, T current, T value, Store store) {
    // An equal value ends here, so a listener that writes the same value back does not start
    // another round of notifications. The comparison and the store are separate steps, which
    // relies on the writes coming from one thread.
    if (value == current)
        return;
    // The store comes before the notification, so a listener that reads the property while
    // handling the change gets the new value.
    store(value);
    item->raisePropertyChanged(descriptor);
}

// Adapts change to an atomic flag. The lambda holds the target by reference, which is enough
// because change calls it before returning and keeps no copy.
void setSwitch(DebugSettings* item, const PropertyDescriptor* descriptor, std::atomic<bool>& target, bool value) {
    change(item, descriptor, target.load(), value, [&](bool v) { target.store(v); });
}

}  // namespace

// Called from registerCore inside its call_once. The creator() call also enters the class among
// the settings item classes, which is what reserves its creation to the settings file. Each
// property call returns a reference to its descriptor, and the address is kept where a setter
// needs it.
void DebugSettings::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // A null setter makes a member read-only through reflection; the twelve profile members from
    // here to Resolution are declared this way.
    property<DebugSettings>("ShaderModel", "Profile", &DebugSettings::getShaderModel, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("VideoMemory", "Profile", &DebugSettings::getVideoMemory, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("CpuSpeed", "Profile", &DebugSettings::getCpuSpeed, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("CpuCount", "Profile", &DebugSettings::getCpuCount, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("OsPlatformId", "Profile", &DebugSettings::getOsPlatformId, nullptr,
                            PropertyFlags::Standard);
    property<DebugSettings>("OsVer", "Profile", &DebugSettings::getOsVer, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("SystemProductName", "Profile", &DebugSettings::getSystemProductName, nullptr,
                            PropertyFlags::Standard);
    property<DebugSettings>("GlVendor", "Profile", &DebugSettings::getGlVendor, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("GfxCard", "Profile", &DebugSettings::getGfxCard, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("CPU", "Profile", &DebugSettings::getCpu, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("RAM", "Profile", &DebugSettings::getRam, nullptr, PropertyFlags::Standard);
    property<DebugSettings>("Resolution", "Profile", &DebugSettings::getResolution, nullptr, PropertyFlags::Standard);
    propSoundWarnings = &property<DebugSettings>("SoundWarnings", "Errors", &DebugSettings::getSoundWarnings,
                                                 &DebugSettings::setSoundWarnings, PropertyFlags::Standard);
    propStackTracing =
        &property<DebugSettings>("stackTracingEnabled", "Scripts", &DebugSettings::getStackTracingEnabled,
                                 &DebugSettings::setStackTracingEnabled, PropertyFlags::Standard);
    // Saved, but not shown.
    propIoEnabled = &property<DebugSettings>("ioEnabled", "Scripts", &DebugSettings::getIoEnabled,
                                             &DebugSettings::setIoEnabled, PropertyFlags::Streamed);
    propScriptMemoryLimit =
        &property<DebugSettings>("scriptMemoryLimit", "Scripts", &DebugSettings::getScriptMemoryLimit,
                                 &DebugSettings::setScriptMemoryLimit, PropertyFlags::Standard);
    propScriptTimeout = &property<DebugSettings>("scriptTimeout", "Scripts", &DebugSettings::getScriptTimeout,
                                                 &DebugSettings::setScriptTimeout, PropertyFlags::Standard);
    // The getter is static and takes no item, so a lambda with an ignored item parameter gives it
    // the shape that property expects. The setter stays a member function, because the change must
    // be raised on an item even though the value is process-wide.
    propShowAnchors = &property<DebugSettings>(
        "ShowAnchors", "Display", [](const DebugSettings*) { return DebugSettings::showAnchors(); },
        &DebugSettings::setShowAnchors, PropertyFlags::Standard);
    propShowPartCoords = &property<DebugSettings>(
        "ShowPartCoords", "Display", [](const DebugSettings*) { return DebugSettings::showPartCoords(); },
        &DebugSettings::setShowPartCoords, PropertyFlags::Standard);
    propShowUnalignedParts = &property<DebugSettings>(
        "ShowUnalignedParts", "Display", [](const DebugSettings*) { return DebugSettings::showUnalignedParts(); },
        &DebugSettings::setShowUnalignedParts, PropertyFlags::Standard);
    propShowModelCoords = &property<DebugSettings>(
        "ShowModelCoords", "Display", [](const DebugSettings*) { return DebugSettings::showModelCoords(); },
        &DebugSettings::setShowModelCoords, PropertyFlags::Standard);
    propShowWorldCoords = &property<DebugSettings>(
        "ShowWorldCoords", "Display", [](const DebugSettings*) { return DebugSettings::showWorldCoords(); },
        &DebugSettings::setShowWorldCoords, PropertyFlags::Standard);
    // The mode itself is kept by PhysicsThrottle, so the getter asks there and this file holds no
    // copy that could fall out of step.
    propPhysicsThrottle = &property<DebugSettings>(
        "PhysicsEnviromentalThrottle", "Throttle", [](const DebugSettings*) { return PhysicsThrottle::getMode(); },
        &DebugSettings::setPhysicsThrottle, PropertyFlags::Standard);
    propFpsThrottle = &property<DebugSettings>(
        "30FpsThrottle", "Throttle", [](const DebugSettings*) { return DebugSettings::fpsThrottle(); },
        &DebugSettings::setFpsThrottle, PropertyFlags::Standard);
    propDistributedPhysics = &property<DebugSettings>(
        "DistributedPhysics", "Throttle", [](const DebugSettings*) { return DebugSettings::distributedPhysics(); },
        &DebugSettings::setDistributedPhysics, PropertyFlags::Standard);
    // The profiler durations keep at least 1 ms and announce nothing.
    property<DebugSettings>(
        "ProfilerWindow", "Profiling", [](const DebugSettings*) { return Profiling::getProfilerWindow(); },
        [](DebugSettings*, const double& seconds) { Profiling::setProfilerWindow(seconds); }, PropertyFlags::Standard);
    property<DebugSettings>(
        "ProfilerBucketTimeSpan", "Profiling", [](const DebugSettings*) { return Profiling::getBucketTimeSpan(); },
        [](DebugSettings*, const double& seconds) { Profiling::setBucketTimeSpan(seconds); }, PropertyFlags::Standard);
    propValidatingDebug = &property<DebugSettings>(
        "ValidatingDebug", "Errors", [](const DebugSettings*) { return DebugSettings::validatingDebug(); },
        &DebugSettings::setValidatingDebug, PropertyFlags::Standard);
    propAssertAction = &property<DebugSettings>(
        "AssertAction", "Errors", [](const DebugSettings*) { return DebugSettings::assertAction(); },
        &DebugSettings::setAssertAction, PropertyFlags::Standard);
    propErrorReporting = &property<DebugSettings>("errorReporting", "Errors", &DebugSettings::getErrorReporting,
                                                  &DebugSettings::setErrorReporting, PropertyFlags::Standard);
    propVideoMemoryOverride = &property<DebugSettings>(
        "VideoMemoryOverride", "Graphics Overrides",
        [](const DebugSettings*) { return DebugSettings::getVideoMemoryOverride(); },
        &DebugSettings::setVideoMemoryOverride, PropertyFlags::Standard);
    propGfxCardOverride = &property<DebugSettings>(
        "GfxCardOverride", "Graphics Overrides",
        [](const DebugSettings*) { return DebugSettings::getGfxCardOverride(); }, &DebugSettings::setGfxCardOverride,
        PropertyFlags::Standard);
}

// The base constructor has already run and named the item "DebugSettings"; this replaces the
// item's name while the class name stays. A second instance never gets this far, since the base
// constructor throws.
DebugSettings::DebugSettings() { setName("Diagnostics"); }

// Relaxed loads are enough for this and the other switches: each is a lone value that publishes no
// other data. A reader on another thread may act on the old value for a moment after a change.
bool DebugSettings::fpsThrottle() { return fpsThrottleSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::distributedPhysics() { return distributedPhysicsSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::showAnchors() { return showAnchorsSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::showPartCoords() { return showPartCoordsSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::showUnalignedParts() { return showUnalignedPartsSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::showModelCoords() { return showModelCoordsSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::showWorldCoords() { return showWorldCoordsSwitch.load(std::memory_order_relaxed); }
bool DebugSettings::validatingDebug() { return validatingDebugSwitch.load(std::memory_order_relaxed); }
Debugable::AssertAction DebugSettings::assertAction() {
    return static_cast<Debugable::AssertAction>(assertActionSwitch.load(std::memory_order_relaxed));
}

void DebugSettings::setFpsThrottle(bool value) { setSwitch(this, propFpsThrottle, fpsThrottleSwitch, value); }
void DebugSettings::setDistributedPhysics(bool value) {
    setSwitch(this, propDistributedPhysics, distributedPhysicsSwitch, value);
}
void DebugSettings::setShowAnchors(bool value) { setSwitch(this, propShowAnchors, showAnchorsSwitch, value); }
void DebugSettings::setShowPartCoords(bool value) { setSwitch(this, propShowPartCoords, showPartCoordsSwitch, value); }
void DebugSettings::setShowUnalignedParts(bool value) {
    setSwitch(this, propShowUnalignedParts, showUnalignedPartsSwitch, value);
}
void DebugSettings::setShowModelCoords(bool value) {
    setSwitch(this, propShowModelCoords, showModelCoordsSwitch, value);
}
void DebugSettings::setShowWorldCoords(bool value) {
    setSwitch(this, propShowWorldCoords, showWorldCoordsSwitch, value);
}
void DebugSettings::setValidatingDebug(bool value) {
    setSwitch(this, propValidatingDebug, validatingDebugSwitch, value);
}
// Calls change directly because setSwitch accepts only atomic<bool>, while this switch is an
// atomic int.
void DebugSettings::setAssertAction(Debugable::AssertAction value) {
    change(this, propAssertAction, assertAction(), value,
           [](Debugable::AssertAction v) { assertActionSwitch.store(v); });
}
void DebugSettings::setPhysicsThrottle(PhysicsThrottle::Mode value) {
    // PhysicsThrottle::setMode is itself the store step, so the comparison and the write both go
    // to the same holder.
    change(this, propPhysicsThrottle, PhysicsThrottle::getMode(), value, PhysicsThrottle::setMode);
}

// This and the other stored options are plain members of the item, not atomics, so unlike the
// switches they carry no guarantee for reads from another thread during a write.
void DebugSettings::setStackTracingEnabled(bool value) {
    change(this, propStackTracing, stackTracingEnabled, value, [this](bool v) { stackTracingEnabled = v; });
}
void DebugSettings::setIoEnabled(bool value) {
    change(this, propIoEnabled, ioEnabled, value, [this](bool v) { ioEnabled = v; });
}
void DebugSettings::setScriptMemoryLimit(int megabytes) {
    // Negative input is clamped before the comparison and so means no limit. From 1024, writing -5
    // stores 0 and raises one change; writing -5 again compares 0 with 0 and raises nothing.
    if (megabytes < 0)
        megabytes = 0;
    change(this, propScriptMemoryLimit, scriptMemoryLimit, megabytes, [this](int v) { scriptMemoryLimit = v; });
}
void DebugSettings::setScriptTimeout(int seconds) {
    // The clamp turns a negative timeout into 0, which stands for none, so -1 switches the timeout
    // off.
    if (seconds < 0)
        seconds = 0;
    change(this, propScriptTimeout, scriptTimeout, seconds, [this](int v) { scriptTimeout = v; });
}
void DebugSettings::setSoundWarnings(bool value) {
    change(this, propSoundWarnings, soundWarnings, value, [this](bool v) { soundWarnings = v; });
}
void DebugSettings::setErrorReporting(ErrorReporting value) {
    change(this, propErrorReporting, errorReporting, value, [this](ErrorReporting v) { errorReporting = v; });
}

// The override is held in 64 bits but this property is an int, so larger values are capped:
// 3221225472 bytes (3 GiB) reads as 2147483647. The -1 that stands for no override passes through
// unchanged.
int DebugSettings::getVideoMemoryOverride() {
    const std::int64_t bytes = GraphicsOverrides::videoMemory();
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}
void DebugSettings::setVideoMemoryOverride(int bytes) {
    // Every negative input becomes -1 before the comparison, so writing -7 while no override is
    // set raises nothing. Zero is kept as a real override of no memory.
    change(this, propVideoMemoryOverride, getVideoMemoryOverride(), bytes < 0 ? -1 : bytes,
           [](int v) { GraphicsOverrides::setVideoMemory(v); });
}
std::string DebugSettings::getGfxCardOverride() { return GraphicsOverrides::cardName(); }
// An empty name removes the override, and getGfxCard then reports the machine's own card again.
// The change is raised for GfxCardOverride alone; GfxCard shows the new name at its next read.
void DebugSettings::setGfxCardOverride(const std::string& name) {
    change(this, propGfxCardOverride, getGfxCardOverride(), name,
           [](const std::string& v) { GraphicsOverrides::setCardName(v); });
}

float DebugSettings::getShaderModel() const { return MachineProfile::probe().shaderModel; }
int DebugSettings::getVideoMemory() const {
    // Reads the 64-bit value directly instead of through getVideoMemoryOverride, so the cap at
    // INT_MAX does not distort the result.
    const std::int64_t bytes = GraphicsOverrides::videoMemory();
    // The shift turns override bytes into whole MiB, rounding down: 536870912 gives 512 and
    // 1000000 gives 0. A negative value means no override, and the probed figure is returned as it
    // is.
    return bytes >= 0 ? static_cast<int>(bytes >> 20) : MachineProfile::probe().videoMemory;
}
int DebugSettings::getCpuSpeed() const { return MachineProfile::probe().cpuSpeed; }
int DebugSettings::getCpuCount() const { return MachineProfile::probe().cpuCount; }
int DebugSettings::getOsPlatformId() const { return MachineProfile::osPlatformId(); }
std::string DebugSettings::getOsVer() const { return MachineProfile::osVersion(); }
std::string DebugSettings::getSystemProductName() const { return MachineProfile::systemProductName(); }
std::string DebugSettings::getGlVendor() const { return MachineProfile::probe().glVendor; }
std::string DebugSettings::getGfxCard() const {
    // The name is taken once into a local, so the emptiness test and the returned text come from
    // the same read even if the override changes in between.
    std::string card = GraphicsOverrides::cardName();
    return card.empty() ? MachineProfile::graphicsCard() : card;
}
std::string DebugSettings::getCpu() const { return MachineProfile::probe().cpu; }
int DebugSettings::getRam() const { return MachineProfile::probe().ram; }
std::string DebugSettings::getResolution() const { return MachineProfile::probe().resolution; }

}  // namespace VNT
