/*
 * Builds the verbs and decides when the guarded ones may be used; what a verb sets off is a
 * command number posted through ViewVerbHost and handled elsewhere. For the guarded verbs,
 * isEnabled passes the current tick to enabledAt, which combines the time guard with the host's
 * state at that moment.
 */
#include "gamewindow/ViewVerbs.h"

#include "network/players/Players.h"
#include "world/model/DataModel.h"

#include "V3D/System.h"

namespace VNT {

// The guard counts from construction: a verb made at tick 100 is still disabled at 109.9 and
// passes the guard from 110 on.
GuardedViewVerb::GuardedViewVerb(VerbContainer* container, const char* name, ViewVerbHost& host)
    : Verb(container, name), host(host), created(V3D::System::getTick()) {}

bool GuardedViewVerb::guardPassed() const { return guardPassedAt(V3D::System::getTick()); }

InsertModelFromVantorVerb::InsertModelFromVantorVerb(DataModel* dataModel, ViewVerbHost& host)
    : GuardedViewVerb(dataModel, "ToggleToolbox", host), dataModel(dataModel) {}

bool InsertModelFromVantorVerb::enabledAt(double tick) const {
    // While the data model has a network client the toolbox stays disabled, even when the host
    // offers one.
    return guardPassedAt(tick) && host.toolboxOffered() && !Network::Players::clientIsPresent(dataModel);
}

bool InsertModelFromVantorVerb::isEnabled() const { return enabledAt(V3D::System::getTick()); }

ToggleIDEModeVerb::ToggleIDEModeVerb(DataModel* dataModel, ViewVerbHost& host)
    : GuardedViewVerb(dataModel, "TogglePlayMode", host) {}

bool ToggleIDEModeVerb::enabledAt(double tick) const { return guardPassedAt(tick) && !host.playModeLocked(); }

bool ToggleIDEModeVerb::isEnabled() const { return enabledAt(V3D::System::getTick()); }

void ToggleIDEModeVerb::doIt(IDataState*) {
    // Checked again here, so a call made without asking isEnabled first posts nothing during the
    // guard or while play mode is locked.
    if (isEnabled())
        host.postToMainFrame(kCommandGameLayout);
}

ToggleFullscreenVerb::ToggleFullscreenVerb(DataModel* dataModel, ViewVerbHost& host)
    : Verb(dataModel, "ToggleFullScreen"), host(host) {}

LockPlayModeVerb::LockPlayModeVerb(DataModel* dataModel, ViewVerbHost& host)
    : Verb(dataModel, "LockPlayMode"), host(host) {}

HelpCommand::HelpCommand(DataModel* dataModel, ViewVerbHost& host) : Verb(dataModel, "Help"), host(host) {}

// The verbs keep references to host, and the toolbox verb keeps dataModel as well, so both must
// outlive the returned verbs.
std::vector<std::unique_ptr<Verb>> makeViewVerbs(DataModel* dataModel, ViewVerbHost& host) {
    std::vector<std::unique_ptr<Verb>> verbs;
    verbs.push_back(std::make_unique<InsertModelFromVantorVerb>(dataModel, host));
    verbs.push_back(std::make_unique<HelpCommand>(dataModel, host));
    verbs.push_back(std::make_unique<ToggleFullscreenVerb>(dataModel, host));
    verbs.push_back(std::make_unique<ToggleIDEModeVerb>(dataModel, host));
    verbs.push_back(std::make_unique<LockPlayModeVerb>(dataModel, host));
    return verbs;
}

}  // namespace VNT
