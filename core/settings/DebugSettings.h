// The settings item shown as "Diagnostics": the profile of the machine
// (read-only, never saved), process-wide switches read by other subsystems
// (the run thread's pacing, physics on clients, the environmental physics
// throttle, display overlays, profiler windows) and a few stored options
// (error reporting, script stack traces and file input and output, sound
// warnings, the assertion action).
#pragma once

#include "core/Debugable.h"
#include "core/settings/GlobalSettingsItem.h"
#include "core/settings/PhysicsThrottle.h"

#include <string>

namespace VNT {

extern const char sDebugSettings[];

class DebugSettings : public GlobalSettingsItem<DebugSettings, sDebugSettings> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    enum ErrorReporting { DontReport = 0, Prompt = 1, Report = 2 };

    // Named "Diagnostics".
    DebugSettings();

    // The process-wide switches, readable without the item.
    static bool fpsThrottle();  // "30FpsThrottle", true at start
    static bool distributedPhysics();
    static bool showAnchors();
    static bool showPartCoords();
    static bool showUnalignedParts();
    static bool showModelCoords();
    static bool showWorldCoords();
    static bool validatingDebug();
    static Debugable::AssertAction assertAction();

    // Setters of the switches and of the stored options: a different value
    // is stored and its change raised on this item; an equal one changes
    // nothing.
    void setFpsThrottle(bool value);
    void setDistributedPhysics(bool value);
    void setShowAnchors(bool value);
    void setShowPartCoords(bool value);
    void setShowUnalignedParts(bool value);
    void setShowModelCoords(bool value);
    void setShowWorldCoords(bool value);
    void setValidatingDebug(bool value);
    void setAssertAction(Debugable::AssertAction value);
    void setPhysicsThrottle(PhysicsThrottle::Mode value);

    bool getStackTracingEnabled() const { return stackTracingEnabled; }
    void setStackTracingEnabled(bool value);
    bool getIoEnabled() const { return ioEnabled; }
    void setIoEnabled(bool value);
    // The memory the scripts of one data model may hold, in MiB (0: no
    // limit); a script context takes it when it opens its state.
    int getScriptMemoryLimit() const { return scriptMemoryLimit; }
    void setScriptMemoryLimit(int megabytes);
    // The script timeout the studio gives each game's scripts, in seconds
    // (0: none): a game script that runs this long without the game
    // stepping is stopped.
    int getScriptTimeout() const { return scriptTimeout; }
    void setScriptTimeout(int seconds);
    bool getSoundWarnings() const { return soundWarnings; }
    void setSoundWarnings(bool value);
    ErrorReporting getErrorReporting() const { return errorReporting; }
    void setErrorReporting(ErrorReporting value);

    // Stand-ins for the graphics card's video memory (bytes; -1 for none)
    // and description (empty for none); see GraphicsOverrides. Process-wide.
    static int getVideoMemoryOverride();
    void setVideoMemoryOverride(int bytes);
    static std::string getGfxCardOverride();
    void setGfxCardOverride(const std::string& name);

    // The machine profile, computed at each read; the video memory and the
    // card follow their overrides while those are set.
    float getShaderModel() const;
    int getVideoMemory() const;
    int getCpuSpeed() const;
    int getCpuCount() const;
    int getOsPlatformId() const;
    std::string getOsVer() const;
    std::string getSystemProductName() const;
    std::string getGlVendor() const;
    std::string getGfxCard() const;
    std::string getCpu() const;
    int getRam() const;
    std::string getResolution() const;

private:
    bool stackTracingEnabled = true;
    bool ioEnabled = false;
    int scriptMemoryLimit = 1024;
    int scriptTimeout = 10;
    bool soundWarnings = false;
    ErrorReporting errorReporting = Prompt;
};

}  // namespace VNT
