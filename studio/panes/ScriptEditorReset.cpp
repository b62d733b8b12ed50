/*
 * Keeps script editors attached to their scripts while a game's tree is emptied and rebuilt.
 * followScriptEditorsThroughReset has to be called twice: first with reloaded false, while the old
 * tree still stands, so that each editor records the path to its script, then with reloaded true,
 * so that each walks that path in the new tree. The path and the heldThroughReset flag carry the
 * state between the two calls. An editor whose path no longer leads to a script is asked to close.
 */
#include "studio/panes/ScriptEditorReset.h"

#include "core/Instance.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "script/Script.h"
#include "studio/panes/ScriptEditor.h"
#include "world/model/DataModel.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {

namespace {

// Calls `each` with every script editor and its document.
template <typename Each>
void forEachScriptEditor(Each each) {
    win::CMultiDocTemplate* scripts = scriptDocTemplate();
    for (win::POSITION d = scripts->GetFirstDocPosition(); d;) {
        auto* document = dynamic_cast<CScriptDoc*>(scripts->GetNextDoc(d));
        if (!document)
            continue;
        for (win::POSITION v = document->GetFirstViewPosition(); v;)
            if (auto* editor = dynamic_cast<CScriptEditor*>(document->GetNextView(v)))
                each(*editor, *document);
    }
}

// The root of the instance's tree.
const Instance* rootOf(const Instance* instance) {
    while (instance && instance->getParent())
        instance = instance->getParent();
    return instance;
}

}  // namespace

// Records the way from the root down to the script as steps of name, class and ordinal. An earlier
// record is dropped first, so an editor without a script is left not held and is ignored
// afterwards.
void CScriptEditor::holdThroughReset() {
    resetPlace.clear();
    heldThroughReset = false;
    if (!script)
        return;
    std::vector<Step> steps;
    // The walk ends at the instance without a parent, so the root itself is not a step.
    for (const Instance* at = script.get(); at->getParent(); at = at->getParent()) {
        Step step{at->getName(), at->getClassName().toString(), 0};
        // The ordinal counts the earlier siblings of the same name, whatever their class. With
        // children "Script", "Part", "Script", the last one gets ordinal 1.
        for (const auto& sibling : *at->getParent()->getChildren()) {
            if (sibling.get() == at)
                break;
            if (sibling->getName() == step.name)
                ++step.ordinal;
        }
        // The walk goes upwards, so inserting at the front leaves the steps in order from the root
        // down.
        steps.insert(steps.begin(), step);
    }
    resetPlace = std::move(steps);
    heldThroughReset = true;
}

void CScriptEditor::followAfterReset(DataModel& dataModel) {
    if (!heldThroughReset)
        return;
    heldThroughReset = false;
    std::shared_ptr<Instance> at = dataModel.shared_from_this();
    for (const Step& step : resetPlace) {
        std::shared_ptr<Instance> next;
        int ordinal = step.ordinal;
        // The ordinal drops only on a name match. With ordinal 1 and children "Script", "Part",
        // "Script", the first match lowers it to 0 and the last child is taken.
        if (at)
            for (const auto& child : *at->getChildren())
                if (child->getName() == step.name && ordinal-- == 0) {
                    next = child;
                    break;
                }
        // A missing child or a different class makes `at` null, and it stays null through the
        // remaining steps.
        at = next && next->getClassName().toString() == step.className ? next : nullptr;
    }
    resetPlace.clear();
    const std::shared_ptr<Script> copy = std::dynamic_pointer_cast<Script>(at);
    if (!copy) {
        // The close is posted, not sent, so it is not handled in the middle of the caller's walk
        // over the documents and views.
        if (frame && frame->GetSafeHwnd())
            win::PostMessage(frame->GetSafeHwnd(), win::WM_CLOSE, 0, 0);
        return;
    }
    if (auto* document = dynamic_cast<CScriptDoc*>(GetDocument()))
        document->script = copy;
    setScript(copy);
    // The game is stopped now: the stop the editor was told of while it
    // followed no script never comes.
    running = runService && runService->getRunState() != RS_STOPPED;
    applyReadOnly();
}

void followScriptEditorsThroughReset(DataModel& dataModel, bool reloaded) {
    forEachScriptEditor([&](CScriptEditor& editor, CScriptDoc&) {
        // After the reload the editors are not filtered by tree, because their scripts belonged to
        // the old one. followAfterReset returns at once for editors that were not held.
        if (reloaded) {
            editor.followAfterReset(dataModel);
            return;
        }
        const std::shared_ptr<Script>& script = editor.attachedScript();
        if (script && rootOf(script.get()) == &dataModel)
            editor.holdThroughReset();
    });
}

}  // namespace VNT
