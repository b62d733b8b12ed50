/*
 * Keeps a caption window's text in step with the selection of the active document. Selection and
 * Name events go no further than postUpdate, which posts a window message; WindowProc receives it
 * on the window's own thread and calls UpdateText, which reads the selection, renews the Name
 * listeners and sets the caption. The posted flag, guarded by postMutex, merges a burst of events
 * into one message. A document change needs no message: it detaches from the old selection,
 * attaches to the new one and updates directly.
 */
#include "studio/panes/SelectionCaption.h"

#include "core/Instance.h"
#include "core/ServiceProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "editing/Selection.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "world/model/DataModel.h"

#include <vector>

namespace VNT {

namespace {

// The string resource's text with its "%s" and "%d" taken in order from
// the arguments; the text is never used as a printf format.
std::string captionFormat(unsigned id, const char* fallback, const std::vector<std::string>& args) {
    win::CString pattern;
    const std::string text = pattern.LoadString(id) ? pattern.str() : std::string(fallback);
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both placeholders insert the next argument as text, so a count is passed as a string. A
        // lone percent sign or another pair is copied unchanged. "%s - %d items" with {"Part",
        // "3"} gives "Part - 3 items".
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            // A placeholder with no argument left is dropped from the output.
            if (next < args.size())
                out += args[next++];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

CSelectionCaption::~CSelectionCaption() { detach(); }

void CSelectionCaption::detach() {
    // The selection pointer doubles as the attached flag, so a second call does nothing.
    if (!selection)
        return;
    std::shared_ptr<DataModel> old = model.lock();
    DataModel::Lock lock(old);
    // An empty list removes every Name listener and lets go of the instances.
    watch({});
    selection->Notifier<ISelection, SelectionChanged>::removeListener(this);
    selection.reset();
}

void CSelectionCaption::watch(const std::vector<Instance*>& selected) {
    for (const std::shared_ptr<Instance>& instance : watched)
        instance->Notifier<Instance, PropertyChanged>::removeListener(this);
    watched.clear();
    for (Instance* instance : selected)
        if (instance) {
            // The shared pointer keeps the instance alive until its listener has been removed.
            watched.push_back(shared_from(instance));
            instance->Notifier<Instance, PropertyChanged>::addListener(this);
        }
}

void CSelectionCaption::onActiveDocChanged(const std::shared_ptr<DataModel>& current,
                                           const std::shared_ptr<DataModel>&) {
    // This must come before model changes, because detach locks the document that model still
    // refers to.
    detach();
    model = current;
    if (current) {
        DataModel::Lock lock(current);
        Selection* found = ServiceProvider::create<Selection>(current.get());
        selection = std::static_pointer_cast<Selection>(shared_from(found));
        selection->Notifier<ISelection, SelectionChanged>::addListener(this);
    }
    // The new document's selection shows at once.
    UpdateText();
}

void CSelectionCaption::onEvent(ISelection*, const SelectionChanged&) { postUpdate(); }

void CSelectionCaption::onEvent(Instance*, const PropertyChanged& event) {
    if (event.descriptor == Instance::nameDescriptor)
        postUpdate();
}

void CSelectionCaption::postUpdate() {
    std::lock_guard<std::mutex> lock(postMutex);
    // One message on its way is enough, since its handler reads the whole selection afresh.
    if (posted || !GetSafeHwnd())
        return;
    // A failed post leaves the flag false, so the next change tries again.
    posted = win::PostMessage(GetSafeHwnd(), kUpdateMessage, 0, 0) != win::FALSE;
}

win::LRESULT CSelectionCaption::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == kUpdateMessage) {
        // Changes are raised under the data-model lock: once it is held, the
        // burst that posted this message is over, and a change after it
        // posts again.
        std::shared_ptr<DataModel> current = model.lock();
        DataModel::Lock lock(current);
        {
            std::lock_guard<std::mutex> guard(postMutex);
            posted = false;
        }
        UpdateText();
        return 0;
    }
    if (message == win::WM_CREATE) {
        // The base class handles creation first; -1 means that it failed, and then notifyCurrent
        // is not called.
        const win::LRESULT made = CSTCaption::WindowProc(message, wParam, lParam);
        if (made != -1)
            notifyCurrent();
        return made;
    }
    return CSTCaption::WindowProc(message, wParam, lParam);
}

std::string CSelectionCaption::captionFor(const std::vector<Instance*>& selected) {
    if (selected.empty() || !selected.front())
        return std::string();
    const Name* commonClass = &selected.front()->getClassName();
    std::string commonName = selected.front()->getName();
    bool sameClass = true, sameName = true;
    // Classes are compared by the address of their Name object, instance names by their text. The
    // loop ends early once both differ.
    for (std::size_t i = 1; i < selected.size() && (sameClass || sameName); ++i) {
        if (!selected[i])
            continue;
        if (sameName && selected[i]->getName() != commonName)
            sameName = false;
        if (sameClass && &selected[i]->getClassName() != commonClass)
            sameClass = false;
    }
    // The count is that of the whole list, including null entries the loop skipped.
    const std::string count = std::to_string(selected.size());
    const std::string& className = commonClass->toString();
    // Differing classes outweigh a shared name: a Part and a Model both named "Brick" give "2
    // items".
    if (!sameClass)
        return captionFormat(183, "%d items", {count});
    // Three Parts named "A", "A" and "B" end here as "Part - 3 items".
    if (!sameName || commonName.empty())
        return captionFormat(182, "%s - %d items", {className, count});
    if (selected.size() == 1)
        return captionFormat(180, "%s \"%s\"", {className, commonName});
    return captionFormat(181, "%s \"%s\" - %d items", {className, commonName, count});
}

void CSelectionCaption::UpdateText() {
    if (!GetSafeHwnd())
        return;
    ++updates;
    std::string text;
    if (selection) {
        std::shared_ptr<DataModel> current = model.lock();
        DataModel::Lock lock(current);
        const std::vector<Instance*> selected = selection->getSelected();
        // Renewed at each update, so the Name listeners match the selection the text is made from.
        watch(selected);
        text = captionFor(selected);
    }
    UpdateCaption(text.c_str(), nullptr);
}

}  // namespace VNT
