// Game commands of the studio: emptying the starter pack and the local
// backpack, the first-person indicator, the statistics displays, and two
// commands that only anchor menu entries.
#pragma once

#include "world/model/Verb.h"

namespace VNT {

class DataModel;

class GameCommand : public Verb {
public:
    GameCommand(const char* name, DataModel* dataModel);

protected:
    DataModel* dataModel;
};

// Enabled while the game's starter pack (never made by asking) holds
// something; removes all of it.
class ClearStarterpack : public GameCommand {
public:
    explicit ClearStarterpack(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

// Enabled while the local player's backpack holds something; removes all
// of it.
class ClearBackpack : public GameCommand {
public:
    explicit ClearBackpack(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

// Enabled while the current camera looks through a character's eyes; does
// nothing.
class FirstPersonCommand : public GameCommand {
public:
    explicit FirstPersonCommand(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState*) override {}
};

// Shows or hides the statistics displays "StatsHud1" and "StatsHud2", the
// GUI root's children of those names, through their bool "Visible".
class StatsCommand : public GameCommand {
public:
    explicit StatsCommand(DataModel* dataModel);
    bool isEnabled() const override;
    bool isChecked() const override;
    void doIt(IDataState* dataState) override;
};

class EngineStatsCommand : public GameCommand {
public:
    explicit EngineStatsCommand(DataModel* dataModel);
    void doIt(IDataState*) override {}
};

class ForceAssertionCommand : public GameCommand {
public:
    explicit ForceAssertionCommand(DataModel* dataModel);
    void doIt(IDataState*) override {}
};

}  // namespace VNT
