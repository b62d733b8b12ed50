/*
 * Starts the rendering library once for the process and gives each engine its own window, scene
 * manager, camera, viewport and 2D overlay. The root, the scene manager factory, the log manager
 * and the name counters are shared, so a second engine reuses the running root. init goes from the
 * root to the window, then to the device probe and last to the scene objects, and each step relies
 * on the ones before. The destructor takes down only this engine's objects, purges resources that
 * nothing else holds and logs what is left. Library errors leave init as std::runtime_error.
 */
#include "Rendering/scenegraph/VisualEngine.h"

#include "GLV3D/VideoMemory.h"
#include "Rendering/scenegraph/DeviceDecisions.h"
#include "Rendering/scenegraph/EngineLogFile.h"
#include "Rendering/scenegraph/SubMeshRegistry.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreCamera.h>
#include <OgreConfigOptionMap.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreString.h>
#include <OgreSubMesh.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Ogre {
namespace {

// Shared by every engine of the process.
Root* root = nullptr;
// The root keeps only a plain pointer to the factory, so it has to outlive each root it was added
// to. It is made once and added again when a new root is built.
std::unique_ptr<VntSceneManagerFactory> factory;
// The counters only go up, so names such as win0 and win1 are not used twice, even after an engine
// has shut down.
std::int32_t windowCounter = 0;
std::int32_t sceneManagerCounter = 0;
// Render windows are only detached at an engine's shut-down; they stay
// reachable here, as the root and the log manager do, until the process
// ends (deleting the root unloads plug-ins that leave allocations behind).
std::vector<RenderTarget*> detachedWindows;
LogManager* logManager = nullptr;

const char* const pluginDir = VNT_OGRE_PLUGIN_DIR;

void log(const String& text) { LogManager::getSingleton().logMessage(text, LML_NORMAL); }

const char* boolText(bool b) { return b ? "true" : "false"; }

// The render system's option, or null.
const ConfigOption* option(RenderSystem* rs, const String& name) {
    const ConfigOptionMap& options = rs->getConfigOptions();
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

// Loads a plug-in from the library's plug-in folder; on failure the root
// goes (so that a later start builds a new one) and `thrown` is raised.
void loadPluginOrFail(const String& file, const String& logged, const String& thrown, bool withDetail) {
    try {
        root->loadPlugin(String(pluginDir) + "/" + file);
    } catch (const Exception& e) {
        // The message is written before the root goes. Clearing the pointer afterwards matters,
        // because init builds a root only when it is null.
        log(logged);
        delete root;
        root = nullptr;
        throw std::runtime_error(withDetail ? thrown + e.what() : thrown);
    }
}

// Removes the resources only the resource system still holds, except those
// whose name matches a keep pattern.
void purge(ResourceManager& manager, const String& label, const std::vector<String>& keep = {}) {
    // The extra one is the local pointer taken from the iterator. If the library itself holds 3
    // references, a resource nobody uses shows 4 here.
    const long onlySystem = ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS + 1;
    // Names are gathered first and removed afterwards, because removing from the manager during
    // the walk would upset the iterator.
    std::vector<String> doomed;
    {
        ResourceManager::ResourceMapIterator it = manager.getResourceIterator();
        while (it.hasMoreElements()) {
            ResourcePtr resource = it.getNext();
            const long count = resource.use_count();
            const String& name = resource->getName();
            const bool kept = std::any_of(keep.begin(), keep.end(),
                                          [&name](const String& pattern) { return StringUtil::match(name, pattern); });
            // Resources of the internal group are the library's own, such as its default
            // materials, and must stay even when they look unused.
            if (count == onlySystem && resource->getGroup() != ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME &&
                !kept)
                doomed.push_back(name);
            else if (count <= ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS)
                log("Strange rc: " + std::to_string(count) + "for " + resource->getName());
        }
    }
    for (const String& name : doomed) {
        // Looked up afresh, as only the name was kept; one that has gone in the meantime is
        // skipped.
        ResourcePtr resource = manager.getResourceByName(name, ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (!resource)
            continue;
        manager.remove(resource);
        // After the removal the local pointer should be the last one, so a count of 1 means the
        // resource is freed at the end of this pass. A higher count means that someone still holds
        // it.
        if (resource.use_count() == 1)
            log("delete: " + label + " " + name);
        else
            log("Wrong ref count " + std::to_string(resource.use_count()) + " for " + label + " " + name);
    }
}

// Logs each resource the manager still has. The printed count includes the local pointer, so it is
// one higher than what the others hold.
void listLeft(ResourceManager& manager, const String& prefix) {
    int n = 0;
    ResourceManager::ResourceMapIterator it = manager.getResourceIterator();
    while (it.hasMoreElements()) {
        ResourcePtr resource = it.getNext();
        log(prefix + std::to_string(n++) + "(rc=" + std::to_string(resource.use_count()) + ") " + resource->getName() +
            " grp=" + resource->getGroup());
    }
}

}  // namespace

VisualEngine::VisualEngine() = default;

void VisualEngine::purgeUnusedTextures(const std::vector<std::string>& keepPatterns) {
    // The pointer is null while there is no texture manager, so the call does nothing before the
    // library has started.
    if (TextureManager* textures = TextureManager::getSingletonPtr())
        purge(*textures, "Texture", keepPatterns);
}

std::uint32_t VisualEngine::queryVideoMemory() {
    // Fits the size into 32 bits: 8 GiB becomes 0xFFFFFFFF. Zero stands for an unknown size, and
    // init then leaves the texture memory budget alone.
    const std::int64_t bytes = VNT::queryVideoMemory();
    if (bytes <= 0)
        return 0;
    return bytes > 0xFFFFFFFFll ? 0xFFFFFFFFu : std::uint32_t(bytes);
}

void VisualEngine::initRoot(const Settings& settings) {
    // The log goes to its file only (the root's own would echo to the
    // console), each line whole from any thread; the root uses the log
    // manager that exists.
    if (!logManager)
        logManager = openEngineLog(settings.logFileName);
    root = new Root("", "", settings.logFileName);
    if (!factory)
        factory = std::make_unique<VntSceneManagerFactory>();
    // Must be registered before init asks the root for a scene manager of this type name.
    root->addSceneManagerFactory(factory.get());
    ResourceGroupManager& groups = ResourceGroupManager::getSingleton();
    groups.initialiseResourceGroup(ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    groups.addResourceLocation(".", "FileSystem", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, false);
    // The library's programs that extrude stencil shadow volumes.
    groups.addResourceLocation(VNT_OGRE_SHADOW_VOLUME_DIR, "FileSystem",
                               ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME, false);

    // There is one render system here: both choices load the GL one.
    if (settings.renderSystem == 0)
        loadPluginOrFail("RenderSystem_GL.so", "Error loading DX9 render system.\n",
                         "Cannot initialize graphics; installation error likely. Error: ", true);
    else if (settings.renderSystem == 1)
        loadPluginOrFail("RenderSystem_GL.so", "Error loading OGL render system.\n",
                         "Cannot initialize graphics; installation error likely.", false);
    loadPluginOrFail("Plugin_ParticleFX.so", "Error loading particle system.\n",
                     "Cannot initialize gfx component; installation error likely.", false);
    // Image files (the sky's JPEG and PNG textures) are decoded by a codec
    // plug-in in this library version.
    loadPluginOrFail("Codec_FreeImage.so", "Error loading image codec.\n",
                     "Cannot initialize gfx component; installation error likely.", false);

    const RenderSystemList& renderers = root->getAvailableRenderers();
    if (renderers.empty()) {
        // No render system was asked for (a choice other than 0 or 1): the
        // root goes, so that a later start with a valid choice loads one.
        delete root;
        root = nullptr;
        throw std::runtime_error("Cannot initialize graphics; no render system.");
    }
    root->setRenderSystem(renderers.front());
    RenderSystem* rs = root->getRenderSystem();
    // Only render systems that offer this option are touched. The consistent mode keeps them from
    // lowering the floating-point precision for the rest of the program.
    const ConfigOption* fp = option(rs, "Floating-point mode");
    if (fp && fp->currentValue != "Consistent") {
        rs->setConfigOption("Floating-point mode", "Consistent");
        log("NOTE forcing Floating-point mode to be Consistent");
    }
    // False stops the root from opening a window of its own; init creates one with its own
    // parameters. The render system has to be initialised before that.
    root->initialise(false, "OGRE Render Window");
}

void VisualEngine::init(Settings settings) {
    // Only the library's exceptions are translated below. The std::runtime_error thrown by the
    // steps inside is not one of them and passes through with its text.
    try {
        if (!root)
            initRoot(settings);
        RenderSystem* rs = root->getRenderSystem();

        vidMemSize = queryVideoMemory();
        const String windowName = "win" + std::to_string(windowCounter++);
        NameValuePairList params;
        // Our window's child, so that it follows our window's size.
        params["parentWindowHandle"] = std::to_string(settings.windowHandle);

        // One mode naming 32-bit is enough. A render system without the option counts as having
        // none, so the window then asks for 16-bit colour.
        bool has32 = false;
        if (const ConfigOption* modes = option(rs, "Video Mode"))
            for (const String& mode : modes->possibleValues)
                has32 = has32 || StringUtil::match(mode, "*32-bit*", false);
        if (!has32) {
            params["colourDepth"] = "16";
            log("VNT warning 16-bit color");
        }

        // Requests 0 and 1 are treated alike: anti-aliasing is used if the device offers it. The
        // result is 1 for on and 2 for off, and a request outside 0 to 2 leaves the field as it
        // was.
        if (settings.antiAliasingRequest == 0 || settings.antiAliasingRequest == 1) {
            const ConfigOption* aa = option(rs, "Anti aliasing");
            int level = -1;
            if (aa)
                for (int n = 1; n <= 4; ++n)
                    for (const String& value : aa->possibleValues)
                        if (value == "NonMaskable " + std::to_string(n))
                            level = n;
            if (level >= 4) {
                params["FSAA"] = "1";
                params["FSAAQuality"] = "0";
                log("VNT antiliasing is on\n");
                antiAliasing = 1;
            } else {
                log("VNT antiliasing is off\n");
                antiAliasing = 2;
            }
        } else if (settings.antiAliasingRequest == 2) {
            antiAliasing = 2;
        }

        try {
            renderWindow = root->createRenderWindow(windowName, unsigned(settings.width), unsigned(settings.height),
                                                    false, &params);
        } catch (const Exception&) {
            log("Error createRenderWindow.\n");
            throw std::runtime_error("Cannot open window.");
        }
        // Reads vidMemSize, so the memory query above has to come first.
        probeDevice(settings);

        // The cast relies on the registered factory making this class for the type name.
        sceneManager = static_cast<VntSceneManager*>(
            root->createSceneManager(VntSceneManager::typeName, "sm" + std::to_string(sceneManagerCounter)));
        ++sceneManagerCounter;
        camera = sceneManager->createCamera("Camera");
        camera->setAutoAspectRatio(true);
        camera->setNearClipDistance(5.0f);
        viewport = renderWindow->addViewport(camera, 0, 0, 0, 1, 1);
        viewport->setBackgroundColour(ColourValue(0, 0, 0, 1));
        camera->setAspectRatio(float(settings.width) / float(settings.height));
        // Done only now, because loading resources can need the graphics context that comes with
        // the window.
        ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
        if (vidMemSize > 0)
            TextureManager::getSingleton().setMemoryBudget(vidMemSize);
        twoDManager = new TwoDManager();
        // Group 100 is the library's overlay queue; drawing when it ends puts the 2D items on top
        // of the scene.
        twoDManager->init(sceneManager, renderWindow, 100, true, false);
    } catch (const Exception& e) {
        throw std::runtime_error(e.getDescription());
    }
}

void VisualEngine::probeDevice(const Settings& settings) {
    // No Direct3D device here: the depth bits are not probed and the
    // device flags keep their defaults; the maximum vertex index is
    // unlimited.
    zbufferBits = -1;
    log("VNT zbuffer bits " + std::to_string(zbufferBits));
    DeviceFacts facts;
    facts.maxVertexIndex = 0xFFFFFFFFu;
    softwareVertexProcessing = false;
    textureSquareOnly = false;
    supportDepthBias = true;

    RenderSystem* rs = root->getRenderSystem();
    const ConfigOption* device = option(rs, "Rendering Device");
    facts.deviceName = device ? device->currentValue : "Unknown";
    facts.vidMemSize = vidMemSize;
    facts.textureSquareOnly = textureSquareOnly;
    log("VNT device=" + facts.deviceName);
    log("VNT vidMemSize=" + std::to_string(vidMemSize));
    // The decision works on the facts gathered above together with the override, and its results
    // replace the defaults set earlier, including textureSquareOnly.
    const DeviceDecision d = decideDevice(facts, largeVertexBufferOverride);
    log(String("VNT useLargeVertexBuffer=") + boolText(d.largeVertexBufferAllowed));
    use32BitIndices_ = d.useLargeVertexBuffer;
    useLargeVertexBuffer = d.useLargeVertexBuffer;
    if (d.squareOnlyForced)
        log("VNT Savage lies");
    textureSquareOnly = d.textureSquareOnly;
}

VisualEngine::~VisualEngine() {
    // Without a root nothing was built, and the managers used below would not exist.
    if (!root)
        return;
    // Goes before the overlay, which is registered with it as a listener, so no queue callback can
    // reach a deleted overlay. It also lets go of the resources its objects use, which the purges
    // below depend on.
    if (sceneManager)
        root->destroySceneManager(sceneManager);
    if (renderWindow) {
        root->detachRenderTarget(renderWindow);
        detachedWindows.push_back(renderWindow);
    }
    delete twoDManager;

    // Materials go first because they hold references to their textures; only after that do those
    // textures count as unused.
    purge(MaterialManager::getSingleton(), "Material");
    purge(TextureManager::getSingleton(), "Texture");
    purge(MeshManager::getSingleton(), "Mesh");
    listLeft(MaterialManager::getSingleton(), "matl");
    listLeft(TextureManager::getSingleton(), "tex");
    listLeft(MeshManager::getSingleton(), "mesh");

    // Reports sub-meshes that are still registered; a count other than 0 is followed by their
    // names, which helps to find who kept them.
    const SubMeshRegistry& registry = SubMeshRegistry::instance();
    log("VNT sms c=" + std::to_string(registry.count()));
    if (registry.count() != 0) {
        String names = "VNT sms remaining: ";
        for (const std::string& name : registry.names())
            names += " " + name;
        log(names);
    }
    MeshPtr vb = MeshManager::getSingleton().getByName("vntvb", ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (vb) {
        // Counts only the sub-meshes that have indices to draw; empty ones are passed over.
        int withIndices = 0;
        for (SubMesh* sub : vb->getSubMeshes())
            if (sub->indexData && sub->indexData->indexCount > 0)
                ++withIndices;
        log("VNT sm c=" + std::to_string(withIndices));
    }
    size_t spheres = 0;
    if (subMeshSphereCount(&spheres))
        log("VNT sm2sph c=" + std::to_string(spheres));
}

}  // namespace Ogre
