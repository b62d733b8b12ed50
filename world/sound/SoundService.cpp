/*
 * Runs the library's sound system for one data model. onServiceProviderChanged tears down what
 * belongs to the old data model and then starts the system, the stock sounds and the statistics
 * item for the new one. From then on onEvent places the listener, sweeps the caches from time to
 * time and updates the library. The system pointer is the shared switch: it is null while sound is
 * off, and updateListener relies on onEvent having tested it. Cached sounds are shared with the
 * instances playing them, so teardown must detach them from the system before releasing it.
 */
#include "world/sound/SoundService.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "platform/sound/ReverbPresets.h"
#include "platform/sound/System.h"
#include "platform/win/CRuntime.h"
#include "V3D/System.h"
#include "world/interfaces/ICamera.h"
#include "world/interfaces/IPrimaryPart.h"
#include "world/model/GameSettings.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PVInstance.h"
#include "world/sound/FmodCheck.h"
#include "world/sound/Sound.h"
#include "world/sound/SoundServiceStatsItem.h"
#include "world/sound/StockSound.h"

#include <exception>
#include <stdexcept>

namespace VNT {
namespace Soundscape {

const char sSoundService[] = "SoundService";

namespace {

using namespace Reflection;

const PropertyDescriptor* propDopplerScale = nullptr;
const PropertyDescriptor* propDistanceFactor = nullptr;
const PropertyDescriptor* propRolloffScale = nullptr;
const PropertyDescriptor* propAmbientReverb = nullptr;

struct StockFile {
    int id;
    const char* file;
};

// The id is the key in stockSounds and also gives the child its name, so it must be a SoundType
// value and appear once; a second row would take over the first one's entry.
const StockFile stockFiles[] = {
    {Boing, "Sounds\\bass.wav"},       {Bomb, "Sounds\\collide.wav"},
    {Break, "Sounds\\glassbreak.wav"}, {Click, "Sounds\\switch.wav"},
    {Clock, "Sounds\\clickfast.wav"},  {Slingshot, "Sounds\\Rubber band sling shot.wav"},
    {Page, "Sounds\\pageturn.wav"},    {Ping, "Sounds\\electronicpingshort.wav"},
    {Snap, "Sounds\\snap.wav"},        {Splat, "Sounds\\splat.wav"},
    {Step, "Sounds\\SWITCH3.wav"},     {StepOn, "Sounds\\flashbulb.wav"},
    {Swoosh, "Sounds\\swoosh.wav"},    {Victory, "Sounds\\victory.wav"},
};

// The text goes through "%s" so that a percent sign in it is not read as a format directive.
void warning(const char* text) { StandardOut::singleton()->print(MessageType::Warning, "%s", text); }

// The subject's velocity when it is a positioned instance with a primary
// part; zero otherwise.
V3D::Vector3 subjectVelocity(Instance* camera) {
    // The subject is found by property name through reflection, so no particular camera class is
    // needed. A property that is not a reference, or a subject of another class, fails its cast
    // and ends as a null primary part.
    const auto& properties = camera->getDescriptor().properties;
    auto it = properties.findDescriptor("CameraSubject");
    if (it == properties.end())
        return V3D::Vector3(0, 0, 0);
    const auto* reference = dynamic_cast<const RefPropertyDescriptor*>(*it);
    auto* subject = reference ? dynamic_cast<PVInstance*>(reference->getRefValue(camera)) : nullptr;
    PartInstance* primary = subject ? subject->getPrimaryPart() : nullptr;
    return primary ? primary->getVelocity() : V3D::Vector3(0, 0, 0);
}

}  // namespace

void SoundService::registerClass() {
    classDescriptor();
    creator();
    propDopplerScale = &property<SoundService>("DopplerScale", "Data", &SoundService::getDopplerScale,
                                               &SoundService::setDopplerScale, PropertyFlags::Standard);
    propDistanceFactor = &property<SoundService>("DistanceFactor", "Data", &SoundService::getDistanceFactor,
                                                 &SoundService::setDistanceFactor, PropertyFlags::Standard);
    propRolloffScale = &property<SoundService>("RolloffScale", "Data", &SoundService::getRolloffScale,
                                               &SoundService::setRolloffScale, PropertyFlags::Standard);
    propAmbientReverb = &property<SoundService>("AmbientReverb", "Data", &SoundService::getAmbientReverb,
                                                &SoundService::setAmbientReverb, PropertyFlags::Standard);
}

// The sweep is due at once, so the first Heartbeat with a running system performs it.
SoundService::SoundService() : nextSweep(V3D::System::getTick()) { setName("Soundscape"); }

SoundService::~SoundService() {
    unregister();
    // The children go with the instance; only the library's objects are
    // released here.
    stockSounds.clear();
    // Playing instances may still share these sounds. With the library sound released and system
    // cleared, a later load returns null and the sound's own destructor finds nothing to release,
    // so neither reaches into a system that is gone.
    for (Cache* cache : {&sounds2D, &sounds3D})
        for (auto& entry : *cache) {
            entry.second->releaseLibrarySound();
            entry.second->system = nullptr;
        }
    if (system)
        warnFmod(system->release());
}

std::shared_ptr<Sound> SoundService::getSound(const SoundId& id, bool positional) {
    Cache& cache = positional ? sounds3D : sounds2D;
    // Indexing inserts an empty entry for a new address, and the reference lets the code below
    // fill it in place. An address played both flat and from a part gets two sounds, one in each
    // cache, because the mode is fixed when the library sound is created.
    std::shared_ptr<Sound>& entry = cache[id.toString()];
    if (!entry)
        entry = std::make_shared<Sound>(system, id, positional);
    return entry;
}

void SoundService::playStockSound(int id) {
    if (StockSound* sound = getStockSound(id))
        sound->play();
}

StockSound* SoundService::getStockSound(int id) const {
    auto it = stockSounds.find(id);
    return it == stockSounds.end() ? nullptr : it->second.get();
}

void SoundService::setDopplerScale(float value) {
    if (value == dopplerScale)
        return;
    dopplerScale = value;
    apply3DSettings();
    raisePropertyChanged(propDopplerScale);
}

void SoundService::setDistanceFactor(float value) {
    if (value == distanceFactor)
        return;
    distanceFactor = value;
    apply3DSettings();
    raisePropertyChanged(propDistanceFactor);
}

void SoundService::setRolloffScale(float value) {
    if (value == rolloffScale)
        return;
    rolloffScale = value;
    apply3DSettings();
    raisePropertyChanged(propRolloffScale);
}

void SoundService::setAmbientReverb(ReverbType value) {
    if (value == ambientReverb)
        return;
    ambientReverb = value;
    raisePropertyChanged(propAmbientReverb);
    applyReverb();
}

// The library takes the three values in one call, so each setter sends all of them. Without a
// system they are only stored, and startSoundSystem applies them later.
void SoundService::apply3DSettings() {
    if (system)
        warnFmod(system->set3DSettings(dopplerScale, distanceFactor, rolloffScale));
}

void SoundService::applyReverb() {
    // The range test keeps a value outside the enumeration from becoming a preset number.
    if (!system || ambientReverb < NoReverb || ambientReverb > UnderWater)
        return;
    // Presets are numbered one lower than the reverb types: a type with value 5 takes preset 4.
    const FMOD_REVERB_PROPERTIES properties = FMOD::reverbPreset(static_cast<int>(ambientReverb) - 1);
    warnFmod(system->setReverbProperties(&properties));
}

void SoundService::startSoundSystem() {
    if (!GameSettings::singleton()->soundEnabled)
        return;
    // Every hard check in this block throws into the one handler at the end, which releases a
    // half-started system and leaves the pointer null. Soft checks and warnings let the start go
    // on.
    try {
        checkFmod(FMOD_System_Create(&system));
        unsigned int v = 0;
        checkFmod(system->getVersion(&v));
        version = v;
        // FMOD_VERSION is the version of the headers this program is built with; the library
        // loaded at run time has to be at least that new.
        if (version < FMOD_VERSION)
            throw std::runtime_error("The sound library is older than this program needs");
        int driver = -1;
        warnFmod(system->getDriver(&driver));
        if (driver < 0)
            warning("No active sound driver detected");
        FMOD_CAPS caps = 0;
        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO;
        // The speaker mode and the buffer size have to be set before init, as the library does not
        // accept them afterwards.
        checkFmod(system->getDriverCaps(0, &caps, &mode));
        checkFmod(system->setSpeakerMode(mode));
        if (caps & FMOD_CAPS_HARDWARE_EMULATED) {
            warning("The acceleration slider in the Sound Control Panel set to 'off'");
            // Emulated hardware needs more buffering to avoid stutter. Ten buffers of 1024 samples
            // hold 10240, about 213 ms at 48000 Hz, so sounds start later in exchange.
            checkFmod(system->setDSPBufferSize(1024, 10));
        }
        // Up to 100 channels can play at once. Only a failure to create the output buffer is tried
        // again, in stereo; a second failure ends the start.
        const FMOD_RESULT first = system->init(100, FMOD_INIT_NORMAL, nullptr);
        if (first == FMOD_ERR_OUTPUT_CREATEBUFFER) {
            warning("The speaker mode selected isn't supported by this soundcard.  Using Stereo");
            checkFmod(system->setSpeakerMode(FMOD_SPEAKERMODE_STEREO));
            checkFmod(system->init(100, FMOD_INIT_NORMAL, nullptr));
        } else {
            // Any other failure leaves the system unusable: sound is off.
            checkFmod(first);
        }
        // The properties may have been set while there was no system, when their setters could not
        // reach the library.
        apply3DSettings();
        if (ambientReverb != NoReverb)
            applyReverb();
    } catch (const std::exception&) {
        // The pointer is still null when the creation itself failed.
        if (system)
            warnFmod(system->release());
        system = nullptr;
        StandardOut::singleton()->print(MessageType::Warning, "Sound is off: the sound system did not start");
    }
}

void SoundService::stopSoundSystem() {
    // Whatever was made from the system goes first, since the library's sounds are not valid once
    // their system is released.
    stockSounds.clear();
    removeAllChildren();
    for (Cache* cache : {&sounds2D, &sounds3D})
        for (auto& entry : *cache) {
            entry.second->releaseLibrarySound();
            entry.second->system = nullptr;
        }
    // These entries have lost their system and could never load again; emptying the caches makes
    // getSound build new ones after the next start.
    sounds2D.clear();
    sounds3D.clear();
    if (system)
        warnFmod(system->release());
    system = nullptr;
}

// Also runs while sound is off, so the stock sounds exist either way. It removes every child of
// the service, not just earlier stock sounds.
void SoundService::loadStockSounds() {
    stockSounds.clear();
    removeAllChildren();
    for (const StockFile& stock : stockFiles)
        addStockSound(stock.id, stock.file);
}

void SoundService::addStockSound(int id, const char* file) {
    std::shared_ptr<StockSound> sound = Creatable<Instance>::createInstance<StockSound>();
    sound->setName(EnumDesc<SoundType>::singleton().nameOfValue(id));
    sound->setSoundId(ContentId::fromAssets(file));
    sound->setParent(this);
    stockSounds[id] = sound;
}

void SoundService::unregister() {
    if (std::shared_ptr<Instance> source = heartbeatSource.lock())
        static_cast<RunService*>(source.get())->removeListener(this);
    heartbeatSource.reset();
}

// A move from one data model straight to another runs both halves, teardown first. Listening ends
// before the system stops, and the system is started before the stock sounds are made.
void SoundService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    if (oldProvider)
        unregister();
    if (statsItem) {
        statsItem->setParent(nullptr);
        statsItem.reset();
    }
    if (oldProvider)
        stopSoundSystem();
    if (!newProvider)
        return;
    // The run service is looked up, not created. Without one no Heartbeat arrives, so the listener
    // is not placed and the caches are not swept.
    if (RunService* run = newProvider->find<RunService>()) {
        run->addListener(this);
        heartbeatSource = shared_from(run);
    }
    startSoundSystem();
    loadStockSounds();
    if (Stats::StatsService* stats = newProvider->create<Stats::StatsService>()) {
        statsItem = Creatable<Instance>::createInstance<SoundServiceStatsItem>(this);
        statsItem->setParent(stats);
    }
}

void SoundService::updateListener() {
    Workspace* workspace = ServiceProvider::find<Workspace>(this);
    Instance* camera = workspace ? workspace->getCamera() : nullptr;
    auto* view = dynamic_cast<ICamera*>(camera);
    if (!view)
        return;
    const V3D::CoordinateFrame frame = view->getCameraFrame();
    FMOD_VECTOR position, velocity, forward, up;
    // The conversions are chained so that a single non-finite value leaves the listener where it
    // was, and vectors that are only partly filled never reach the library.
    if (toFmodVector(frame.translation, position) && toFmodVector(subjectVelocity(camera), velocity) &&
        toFmodVector(frame.rotation.getColumn(2), forward) && toFmodVector(frame.rotation.getColumn(1), up))
        warnFmod(system->set3DListenerAttributes(0, &position, &velocity, &forward, &up));
}

void SoundService::onEvent(RunService*, const Heartbeat&) {
    if (!system)
        return;
    updateListener();
    const double now = V3D::System::getTick();
    if (now >= nextSweep) {
        sweepCaches();
        // Counted from now and not from the missed time: a sweep due at 10 that runs at 22 sets
        // the next for 27, so a long pause causes one sweep and not several in a row.
        nextSweep = now + 5.0;
    }
    // The library does its regular work in this call, including the end callbacks that reach
    // SoundChannel::onChannelEnd. It comes last so that the new listener position counts in the
    // same Heartbeat.
    warnFmod(system->update());
}

void SoundService::sweepCaches() {
    sweep(sounds2D);
    sweep(sounds3D);
}

void SoundService::sweep(Cache& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
        // The factor maps a draw of 0 to 32767 onto 0 to 1, so draws from 22937 up, about 30
        // percent, release the sound. An unused sound thus lasts a little over three sweeps on
        // average. Sounds in use are skipped before a number is drawn.
        if (it->second->useCount == 0 && static_cast<float>(win::crt_rand()) * (1.0f / 32767.0f) >= 0.7f) {
            it->second->releaseLibrarySound();
            // erase returns the next entry, which is why the iterator is advanced only in the
            // other branch.
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Soundscape
}  // namespace VNT
