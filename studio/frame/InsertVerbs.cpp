/*
 * Inserts decals, textures, objects and services into the data model on the user's command. Each
 * doIt asks through InsertPrompts, returns quietly when the user cancels, and reports a failure by
 * throwing, so callers must be ready for exceptions. Decals and textures share one doIt and differ
 * in what createObject makes. Objects look for a fitting parent from the selection upwards, while
 * services are found or created by class name. The class chosen last is kept in the application
 * profile, separately for objects and services.
 */
#include "studio/frame/InsertVerbs.h"

#include "studio/frame/StringResources.h"
#include "core/Creatable.h"
#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "core/content/ContentProvider.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWinApp.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/Decal.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartMesh.h"
#include "world/parts/Texture.h"

#include "V3D/GImage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace VNT {

namespace {

const char kObjectSection[] = "InsertObject";
const char kServiceSection[] = "InsertService";
const char kClassNameEntry[] = "ClassName";
const char kImageFilter[] =
    "Images (*.jpg;*.jpeg;*.tga;*.bmp;*.ico;*.png)|*.jpg; *.jpeg; *.tga; *.bmp; *.ico; *.png|All Files (*.*)|*.*||";

// Without an application object the result is empty, the same as when no class has been stored
// yet.
std::string profileClassName(const char* section) {
    win::CWinApp* app = win::AfxGetApp();
    return app ? std::string(static_cast<const char*>(app->GetProfileString(section, kClassNameEntry, ""))) : "";
}

void storeProfileClassName(const char* section, const std::string& name) {
    if (win::CWinApp* app = win::AfxGetApp())
        app->WriteProfileString(section, kClassNameEntry, name.c_str());
}

// OK with no class chosen in the list: string 133 with the class the
// dialog kept (the one chosen last time, when the list offers it), and why.
std::runtime_error insertFailure(const std::string& className) {
    const char reason[] = "No class is chosen in the list.";
    if (className.empty())
        return std::runtime_error(std::string("Nothing was inserted. ") + reason);
    return std::runtime_error(formatStringResource(133, "Failed to insert object of type \"%s\".", className) + " " +
                              reason);
}

Selection* selectionServiceOf(DataModel* dataModel) {
    return dataModel ? ServiceProvider::create<Selection>(dataModel) : nullptr;
}

}  // namespace

// Refuses a missing instance, a move that would make the child its own ancestor, and a parent the
// child already has. After that the consent of either side is enough: the parent's to the child,
// or the child's to the parent.
bool acceptsChild(const Instance* parent, const Instance* child) {
    if (!parent || !child)
        return false;
    if (child->isSelfOrAncestorOf(parent) || child->getParent() == parent)
        return false;
    return parent->askAddChild(child) || child->askSetParent(parent);
}

// A null parent, meaning no parent at all, is always allowed.
bool canBeChildOf(const Instance* instance, const Instance* parent) {
    return !parent || acceptsChild(parent, instance);
}

Instance* insertionParent(Instance* target, const Instance* child) {
    // The walk goes up from the target and takes the first instance that accepts the child. It
    // stops before an instance without a parent, so the root of the tree is never the answer, nor
    // is a target that has no parent itself.
    for (Instance* at = target; at && at->getParent(); at = at->getParent())
        if (acceptsChild(at, child))
            return at;
    return nullptr;
}

// Has to walk exactly as insertionParent does, so that a yes here means that function finds a
// parent.
bool insertableUnder(const Instance* target, const Instance* child) {
    for (const Instance* at = target; at && at->getParent(); at = at->getParent())
        if (acceptsChild(at, child))
            return true;
    return false;
}

std::string imageMimeType(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/c" has its dot at 1 and its slash at
    // 3, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string kind = path.substr(dot + 1);
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    if (kind == "jpg" || kind == "jpeg")
        return "image/jpeg";
    if (kind == "bmp")
        return "image/bmp";
    if (kind == "ico")
        return "image/vnd.microsoft.icon";
    if (kind == "png")
        return "image/png";
    return "";
}

// Decals and textures.

InsertDecal::InsertDecal(DataModel* dataModel, InsertPrompts& prompts)
    : InsertDecal("InsertDecal", dataModel, prompts) {}

InsertDecal::InsertDecal(const std::string& name, DataModel* dataModel, InsertPrompts& prompts)
    : EditSelectionVerb(name, dataModel), prompts(prompts) {}

// The target is the single selected instance, when it is a part or a SpecialShape. No selection,
// several items or another class give null, which also disables the verb.
Instance* InsertDecal::getTargetPart() const {
    Selection* s = getSelection();
    if (!s)
        return nullptr;
    const std::shared_ptr<const Instances> items = s->getItems();
    if (items->size() != 1)
        return nullptr;
    Instance* only = items->front().get();
    return dynamic_cast<PartInstance*>(only) || dynamic_cast<SpecialShape*>(only) ? only : nullptr;
}

bool InsertDecal::isEnabled() const { return EditSelectionVerb::isEnabled() && getTargetPart() != nullptr; }

std::shared_ptr<Instance> InsertDecal::createObject() const { return Creatable<Instance>::createInstance<Decal>(); }

void InsertDecal::doIt(IDataState*) {
    std::string path;
    std::string title;
    if (!prompts.chooseFile(formatStringResource(kImageFilterString, kImageFilter, ""), path, title))
        return;
    // The target is taken before anything is stored: a selection that
    // changed while the dialog was open makes no stray file or instance.
    Instance* target = getTargetPart();
    if (!target)
        return;
    // Binary mode matters, as the bytes of this stream are what gets stored further down.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Unable to open " + path);
    // Only a file the image decoder reads is stored: anything else would
    // become content that no part can show.
    try {
        // The decoded image is thrown away; it is built from the path, apart from the stream that
        // is stored next.
        V3D::GImage image(path);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + " is not an image: " + e.what());
    }
    // Reached only once the target, the file and the image have passed their checks, so a failed
    // insertion stores no content.
    const ContentId texture = ContentProvider::storeHashedContent(file, Name::declare(imageMimeType(path).c_str()));
    std::shared_ptr<Instance> made = createObject();
    // doIt relies on createObject returning a Decal or a class derived from it; anything else ends
    // the command here without a message.
    auto* image = dynamic_cast<Decal*>(made.get());
    if (!image)
        return;
    // Texture and name are set before the parent, so the instance is complete when it enters the
    // tree.
    image->setTexture(TextureId(texture));
    image->setName(title);
    image->setParent(target);
    if (Selection* s = getSelection())
        s->setSelection(image);
    ChangeHistoryService::requestWaypoint(getName().c_str(), dataModel);
}

InsertTexture::InsertTexture(DataModel* dataModel, InsertPrompts& prompts)
    : InsertDecal("InsertTexture", dataModel, prompts) {}

std::shared_ptr<Instance> InsertTexture::createObject() const { return Creatable<Instance>::createInstance<Texture>(); }

// Objects.

InsertObject::InsertObject(DataModel* dataModel, InsertPrompts& prompts)
    : RunStateVerb("Insert Object", dataModel), prompts(prompts) {}

// With nothing selected the workspace is the target, and with one item that item is. Several items
// give null, since no single place is meant, and isEnabled is then false.
std::shared_ptr<Instance> InsertObject::getTarget() const {
    Selection* s = selectionServiceOf(dataModel);
    if (!s)
        return nullptr;
    const std::shared_ptr<const Instances> items = s->getItems();
    if (items->empty())
        return dataModel->getWorkspace() ? shared_from(dataModel->getWorkspace()) : nullptr;
    return items->size() == 1 ? items->front() : nullptr;
}

bool InsertObject::isEnabled() const { return getTarget() != nullptr; }

void InsertObject::doIt(IDataState*) {
    // The shared pointer keeps the target alive while the dialog is open, even if it is removed
    // from the tree meanwhile.
    const std::shared_ptr<Instance> target = getTarget();
    if (!target)
        throw std::runtime_error("InsertObject: Target Instance is NULL");
    const InsertPrompts::ClassChoice choice =
        prompts.chooseClass(kInsertObjectDialog, target, profileClassName(kObjectSection));
    if (!choice.confirmed)
        return;
    // Stored before the checks below, so the dialog is offered this class again next time even
    // when the insertion fails.
    storeProfileClassName(kObjectSection, choice.className);
    if (!choice.instance)
        throw insertFailure(choice.className);
    // The parent may be an ancestor of the target, when the target itself does not accept the new
    // instance.
    Instance* parent = insertionParent(target.get(), choice.instance.get());
    if (!parent)
        throw std::runtime_error(choice.instance->getClassName().toString() + " cannot be a child of " +
                                 target->getName());
    // In the world a new part drops onto what lies below the insertion
    // point, never into another part, and the camera follows it; anywhere
    // else (a service, the lighting) the instance is only parented.
    Workspace* workspace = dataModel->getWorkspace();
    // The test includes the workspace itself, so a parent equal to it also takes the dropping
    // path.
    if (workspace && workspace->isSelfOrAncestorOf(parent))
        workspace->dropInto({choice.instance}, parent);
    else
        choice.instance->setParent(parent);
    if (Selection* s = selectionServiceOf(dataModel))
        s->setSelection(choice.instance.get());
    // Requested last, after parenting and selection, and only on success: each failure above has
    // thrown before this point.
    ChangeHistoryService::requestWaypoint(getName().c_str(), dataModel);
}

// Services.

InsertService::InsertService(DataModel* dataModel, InsertPrompts& prompts)
    : RunStateVerb("Insert Service", dataModel), prompts(prompts) {}

// Services have no target: the dialog gets a null one, and nothing is parented or selected here.
void InsertService::doIt(IDataState*) {
    const InsertPrompts::ClassChoice choice =
        prompts.chooseClass(kInsertServiceDialog, nullptr, profileClassName(kServiceSection));
    if (!choice.confirmed)
        return;
    storeProfileClassName(kServiceSection, choice.className);
    if (!choice.instance)
        throw insertFailure(choice.className);
    // The chosen instance only supplies its class name. A service of that class that already
    // exists satisfies the call, so choosing it again makes no second one.
    if (!ServiceProvider::findOrCreateService(dataModel, choice.instance->getClassName()))
        throw std::runtime_error(
            formatStringResource(137, "Failed to create Service object of type \"%s\"", choice.className));
}

}  // namespace VNT
