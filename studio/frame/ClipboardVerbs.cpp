/*
 * Carries the selected instances to and from the system clipboard as instance XML in one
 * registered format. A copy serializes the selection and hands a global memory block to the
 * clipboard; a cut goes through the container's "Copy" verb before it deletes; a paste reads the
 * block back, parses it and inserts the result into the world, then selects it and asks for a
 * history waypoint. The clipboard is a resource shared by all processes, so it is opened late and
 * closed by a scope guard, even when parsing throws.
 */
#include "studio/frame/ClipboardVerbs.h"

#include "core/IDataState.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "world/model/DataModel.h"
#include "world/model/RootInstance.h"
#include "world/model/Workspace.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace VNT {

namespace {

// The window the clipboard is opened for: the application's main window,
// or the calling thread when there is none.
win::HWND clipboardOwner() {
    win::CWinApp* app = win::AfxGetApp();
    win::CWnd* main = app ? app->GetMainWnd() : nullptr;
    return main ? main->m_hWnd : nullptr;
}

// Closes the clipboard on every path once it is open.
class OpenClipboard {
public:
    // Opening fails while another window holds the clipboard, so a caller must test isOpen before
    // it touches the data.
    OpenClipboard() : open(win::OpenClipboard(clipboardOwner()) != win::FALSE) {}
    ~OpenClipboard() {
        if (open)
            win::CloseClipboard();
    }
    // A copied guard would close the clipboard twice.
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    bool isOpen() const { return open; }

private:
    bool open;
};

// Gives null without a data model, without a selection service, or when the service found is of
// another type.
Selection* selectionOf(DataModel* dataModel) {
    return dataModel ? dynamic_cast<Selection*>(ISelection::find(dataModel)) : nullptr;
}

std::size_t selectedCount(DataModel* dataModel) {
    Selection* selection = selectionOf(dataModel);
    const auto items = selection ? selection->getItems() : nullptr;
    return items ? items->size() : 0;
}

// The clipboard's payload of the studio's format, read with its bound: the
// text up to its first zero byte or the end of the block.
bool readClipboardText(std::string& text) {
    // The clipboard keeps ownership of this block: it is locked and unlocked here but must not be
    // freed.
    win::HANDLE block = win::GetClipboardData(ClipboardFormat::id());
    if (!block)
        return false;
    // GlobalSize may report more than was asked for, so the zero byte marks the real end: a
    // five-character text stored in six bytes gives length 5 even if the block is larger.
    const std::size_t size = win::GlobalSize(block);
    const char* data = static_cast<const char*>(win::GlobalLock(block));
    if (!data)
        return false;
    const void* zero = std::memchr(data, 0, size);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : size;
    if (length > ClipboardFormat::kLargestPayload) {
        // The lock has no guard object, so it is released by hand before the throw.
        win::GlobalUnlock(block);
        throw std::runtime_error("The clipboard holds more than the studio can paste");
    }
    text.assign(data, length);
    win::GlobalUnlock(block);
    return true;
}

}  // namespace

namespace ClipboardFormat {

unsigned id() {
    // Registering the same name gives the same number in every process of the session, which lets
    // two running studios exchange instances.
    static const unsigned format = win::RegisterClipboardFormat("Vantor");
    return format;
}

Instances readPayload(std::string_view text) {
    // Repeats the bound of readClipboardText because this function can also be called with text
    // from elsewhere.
    if (text.size() > kLargestPayload)
        throw std::runtime_error("The clipboard holds more than the studio can paste");
    std::istringstream in{std::string(text)};
    TextXmlParser parser(in.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse();
    Instances made;
    // Without a root element the list stays empty.
    if (root)
        SerializerV2::loadInstances(*root, made);
    return made;
}

}  // namespace ClipboardFormat

CopyVerb::CopyVerb(DataModel* dataModel) : EditSelectionVerb("Copy", dataModel) {}

bool CopyVerb::copy() {
    Selection* selection = getSelection();
    const auto items = selection ? selection->getItems() : nullptr;
    std::ostringstream text;
    {
        // The writer's scope ends before the stream is read, so the payload includes whatever it
        // writes up to its destruction.
        TextXmlWriter writer(text);
        SerializerV2::writeInstances(items ? *items : Instances{}, writer);
    }
    const std::string payload = text.str();
    OpenClipboard clipboard;
    if (!clipboard.isOpen())
        return false;
    // SetClipboardData requires movable memory. The extra byte holds the terminator that
    // readClipboardText looks for.
    win::HANDLE block = win::GlobalAlloc(win::GMEM_MOVEABLE, payload.size() + 1);
    if (!block)
        return false;
    char* data = static_cast<char*>(win::GlobalLock(block));
    if (!data) {
        win::GlobalFree(block);
        return false;
    }
    std::memcpy(data, payload.c_str(), payload.size() + 1);
    win::GlobalUnlock(block);
    // Emptying waits until the block is filled, so a failed allocation or lock leaves the earlier
    // contents in place.
    win::EmptyClipboard();
    // On success the system owns the block; only a refused block is still ours to free.
    if (!win::SetClipboardData(ClipboardFormat::id(), block)) {
        win::GlobalFree(block);
        return false;
    }
    return true;
}

void CopyVerb::doIt(IDataState*) { copy(); }

CutVerb::CutVerb(DataModel* dataModel) : DeleteBase("Cut", dataModel) {}

void CutVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    VerbContainer* container = getContainer();
    // Without a "Copy" verb in the container nothing is deleted.
    Verb* copy = container ? container->getVerb(std::string("Copy")) : nullptr;
    if (!copy)
        return;
    // Only a copy known to have reached the clipboard lets the selection go.
    if (auto* own = dynamic_cast<CopyVerb*>(copy)) {
        if (!own->copy())
            return;
    } else {
        copy->doIt(dataState);
    }
    DeleteBase::doIt(dataState);
}

PasteVerb::PasteVerb(DataModel* dataModel, bool into)
    : Verb(dataModel, into ? "PasteInto" : "Paste"), dataModel(dataModel), into(into) {}

bool PasteVerb::isEnabled() const {
    if (!win::IsClipboardFormatAvailable(ClipboardFormat::id()))
        return false;
    // Plain "Paste" needs only the format; "PasteInto" also needs exactly one selected instance,
    // so with none or two it is disabled.
    return !into || selectedCount(dataModel) == 1;
}

void PasteVerb::doIt(IDataState* dataState) {
    if (!dataModel || dataModel->findFirstChildByName("NetworkClient"))
        return;
    // Declared outside the guard's scope so that the instances outlive it and the clipboard is
    // already closed during the insertion.
    Instances made;
    {
        OpenClipboard clipboard;
        if (!clipboard.isOpen())
            return;
        std::string text;
        if (!readClipboardText(text))
            return;
        made = ClipboardFormat::readPayload(text);
    }
    Workspace* world = dataModel->getWorkspace();
    if (!world)
        throw std::runtime_error("The game has no world to paste into");
    Selection* selection = selectionOf(dataModel);
    // The world is the fallback target, also for "PasteInto" when the selection does not hold
    // exactly one item by now.
    Instance* target = world;
    if (into && selection) {
        const auto items = selection->getItems();
        if (items && items->size() == 1)
            target = items->front().get();
    }
    try {
        world->insertInstances(made, target, into ? RootInstance::INSERT_LIFTED : RootInstance::INSERT_INTERACTIVE,
                               true);
    } catch (const std::exception&) {
        // A failed insertion leaves nothing of the paste in the place.
        for (const auto& instance : made)
            instance->setParent(nullptr);
        throw;
    }
    if (auto* chosen = dynamic_cast<Selection*>(ISelection::create(dataModel)))
        chosen->setSelection(made);
    // Reached only after a successful insertion: a failed paste rethrows above, asks for no
    // waypoint and leaves the dirty flag alone.
    ChangeHistoryService::requestWaypoint(getName().c_str(), dataModel);
    if (dataState)
        dataState->setDirty(true);
}

}  // namespace VNT
