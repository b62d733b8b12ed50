/*
 * Ties the view's command ids to verb names and routes commands through that table. The table
 * holds pointers to names, not verbs, so each routed command looks its verb up afresh. A camera
 * verb missing at binding time gets the null name and routes as NotBound, while any other missing
 * verb is found out only at routing and swallowed as Handled.
 */
#include "studio/frame/ViewCommandBinding.h"

#include "core/Name.h"
#include "platform/mfc/base/CCmdUI.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"

namespace VNT {

namespace {

struct ViewBinding {
    unsigned id;
    const char* verb;
    bool camera;
};

const ViewBinding kViewBindings[] = {
    {32807, "CameraPanLeft", true},  {32808, "CameraPanRight", true},    {32809, "CameraTiltUp", true},
    {32810, "CameraTiltDown", true}, {32811, "CameraZoomIn", true},      {32812, "CameraZoomOut", true},
    {32934, "CameraCenter", true},   {32813, "CameraZoomExtents", true}, {32983, "CameraModelView", true},
    {32815, "FixedCamera", false},   {32816, "AttachCamera", false},     {32931, "TrackCamera", false},
    {32818, "FollowCamera", false},  {32930, "WatchCamera", false},      {32835, "SelectionRotate", false},
    {32836, "SelectionTilt", false},
};

}  // namespace

CommandBindings bindViewCommands(const VerbContainer* workspaceVerbs) {
    CommandBindings bindings;
    for (const ViewBinding& b : kViewBindings) {
        const Name& name = Name::lookup(b.verb);
        // A null container binds every camera command to the null name.
        if (b.camera)
            bindings[b.id] =
                (!name.isNull() && workspaceVerbs && workspaceVerbs->getVerb(name)) ? &name : &Name::getNullName();
        else
            bindings[b.id] = &name;
    }
    return bindings;
}

CommandRoute routeCommand(const CommandBindings& bindings, const VerbContainer* verbs, IDataState* dataState,
                          unsigned id, int code, win::CCmdUI* ui, std::string* failed) {
    // Other notification codes of a bound id go back to the framework.
    if (code != win::CN_COMMAND && code != win::CN_UPDATE_COMMAND_UI)
        return CommandRoute::NotBound;
    const auto it = bindings.find(id);
    if (it == bindings.end() || !it->second || it->second->isNull())
        return CommandRoute::NotBound;
    Verb* verb = verbs ? verbs->getVerb(*it->second) : nullptr;
    // The menu item and `failed` are left untouched here.
    if (!verb)
        return CommandRoute::Handled;
    // Covers the state queries as well as doIt. `failed` is written only on an exception, so the
    // caller must clear it beforehand.
    try {
        if (code == win::CN_UPDATE_COMMAND_UI) {
            if (ui) {
                ui->Enable(verb->isEnabled() ? win::TRUE : win::FALSE);
                ui->SetCheck(verb->isChecked() ? 1 : 0);
            }
        } else {
            verb->doIt(dataState);
        }
    } catch (const std::exception& e) {
        if (failed)
            *failed = e.what();
    }
    return CommandRoute::Handled;
}

}  // namespace VNT
