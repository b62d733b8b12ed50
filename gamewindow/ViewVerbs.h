// The five verbs of a view that shows a game (the studio view, the windowed
// game's frame), reachable by name from the in-game GUI and scripts while
// the view shows a data model: "ToggleToolbox", "Help", "ToggleFullScreen",
// "TogglePlayMode" and "LockPlayMode". Each posts a command to the view or
// to the main frame. "ToggleToolbox" and
// "TogglePlayMode" stay disabled for the first 10 seconds after they are
// made.
#pragma once

#include "world/model/Verb.h"

#include <memory>
#include <vector>

namespace VNT {

class DataModel;

// What the verbs read of and do to their view and its main frame.
class ViewVerbHost {
public:
    virtual bool toolboxShown() const = 0;
    // Whether there is a toolbox to show: the studio's comes from its web
    // service, and without one it would be a blank pane.
    virtual bool toolboxOffered() const { return true; }
    virtual bool fullScreen() const = 0;
    // The play layout is shown.
    virtual bool gameLayout() const = 0;
    virtual bool playModeLocked() const = 0;
    virtual void postToView(unsigned command) = 0;
    virtual void postToMainFrame(unsigned command) = 0;

protected:
    ~ViewVerbHost() = default;
};

// The commands the verbs post.
constexpr unsigned kCommandToggleToolbox = 33022;
// Insert > Tool: the toolbox shown on its category 9.
constexpr unsigned kCommandInsertTool = 32780;
constexpr unsigned kCommandHelp = 33021;
// Copy the game window's picture to the clipboard (the game's keyboard
// posts it for PrintScreen).
constexpr unsigned kCommandCopyWindowImage = 33020;
constexpr unsigned kCommandFullScreen = 33012;
constexpr unsigned kCommandGameLayout = 33013;
constexpr unsigned kCommandLockPlayMode = 33023;

// Seconds after construction during which the guarded verbs are disabled.
constexpr double kVerbGuardSeconds = 10.0;

class GuardedViewVerb : public Verb {
public:
    // Whether the guard has passed at that system tick.
    bool guardPassedAt(double tick) const { return tick - created >= kVerbGuardSeconds; }

protected:
    GuardedViewVerb(VerbContainer* container, const char* name, ViewVerbHost& host);
    bool guardPassed() const;
    ViewVerbHost& host;
    double created;
};

class InsertModelFromVantorVerb : public GuardedViewVerb {
public:
    InsertModelFromVantorVerb(DataModel* dataModel, ViewVerbHost& host);
    bool isEnabled() const override;
    bool enabledAt(double tick) const;
    bool isChecked() const override { return host.toolboxShown(); }
    void doIt(IDataState*) override { host.postToView(kCommandToggleToolbox); }

private:
    DataModel* dataModel;
};

class ToggleIDEModeVerb : public GuardedViewVerb {
public:
    ToggleIDEModeVerb(DataModel* dataModel, ViewVerbHost& host);
    bool isEnabled() const override;
    bool enabledAt(double tick) const;
    bool isChecked() const override { return !host.gameLayout(); }
    void doIt(IDataState*) override;
};

class ToggleFullscreenVerb : public Verb {
public:
    ToggleFullscreenVerb(DataModel* dataModel, ViewVerbHost& host);
    bool isChecked() const override { return host.fullScreen(); }
    void doIt(IDataState*) override { host.postToMainFrame(kCommandFullScreen); }

private:
    ViewVerbHost& host;
};

class LockPlayModeVerb : public Verb {
public:
    LockPlayModeVerb(DataModel* dataModel, ViewVerbHost& host);
    void doIt(IDataState*) override { host.postToMainFrame(kCommandLockPlayMode); }

private:
    ViewVerbHost& host;
};

class HelpCommand : public Verb {
public:
    HelpCommand(DataModel* dataModel, ViewVerbHost& host);
    void doIt(IDataState*) override { host.postToView(kCommandHelp); }

private:
    ViewVerbHost& host;
};

// The five verbs in their order of creation.
std::vector<std::unique_ptr<Verb>> makeViewVerbs(DataModel* dataModel, ViewVerbHost& host);

}  // namespace VNT
