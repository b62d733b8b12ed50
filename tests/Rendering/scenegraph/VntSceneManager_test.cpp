/*
 * Checks the count of sub-entities in a scene against small node trees built by hand. Each case
 * gets a fresh scene that owns its nodes and objects, hangs them below a root node and compares
 * the count for that root. The Ogre managers have to be alive before the first mesh or entity is
 * made, and must outlive the scenes.
 */
#include "Rendering/scenegraph/VntSceneManager.h"

#include "Rendering/scenegraph/VntEntity.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Ogre;

// A plain object of the library: it has no sub-entities of the program.
class PlainObject : public MovableObject {
public:
    // The overrides below are there because the base class leaves them pure; their results play no
    // part in the count.
    explicit PlainObject(const String& name) : MovableObject(name) {}
    const String& getMovableType() const override { return type; }
    const AxisAlignedBox& getBoundingBox() const override { return box; }
    Real getBoundingRadius() const override { return 0; }
    void _updateRenderQueue(RenderQueue*) override {}
    void visitRenderables(Renderable::Visitor*, bool) override {}

private:
    String type = "Plain";
    AxisAlignedBox box;
};

// The library's managers without a render system: meshes and sub-entities
// read them when they are made.
class Managers {
public:
    Managers() {
        // The last argument suppresses the log file, so the test leaves none behind.
        log.createLog("scene-counts", true, false, true);
        root = std::make_unique<Root>("", "", "");
        MaterialManager::getSingleton().initialise();
    }
    // Root goes first, while the log manager it writes to still exists.
    ~Managers() { root.reset(); }

private:
    // Declared before root so that it is built first; Root makes a log manager of its own only
    // when there is none.
    LogManager log;
    std::unique_ptr<Root> root;
};

// Objects attached to one node need names of their own.
class NamedEntity : public VntEntity {
public:
    NamedEntity(const MeshPtr& mesh, const String& name) : VntEntity(mesh) { mName = name; }
};

struct Scene {
    // Declared first and so destroyed last, after the entities made from it.
    MeshPtr mesh = std::make_shared<Mesh>(nullptr, "counted", 0, "General");
    VntSceneNode root{nullptr, "root"};
    std::vector<std::unique_ptr<VntSceneNode>> vntNodes;
    std::vector<std::unique_ptr<SceneNode>> plainNodes;
    std::vector<std::unique_ptr<VntEntity>> entities;
    std::vector<std::unique_ptr<PlainObject>> plain;

    // Links are cut before the members go. Objects are destroyed ahead of the nodes, and nodes
    // ahead of the root, so without this a node could be left pointing at something already
    // deleted.
    ~Scene() {
        for (auto& n : vntNodes)
            n->detachAllObjects();
        for (auto& n : plainNodes)
            n->detachAllObjects();
        root.removeAllChildren();
    }
    // The vector holds pointers, so a returned reference stays good when later calls make it grow.
    // The size before the push numbers the names: e0, e1 and so on.
    VntEntity& entity(int subEntities) {
        entities.push_back(std::make_unique<NamedEntity>(mesh, "e" + std::to_string(entities.size())));
        for (int i = 0; i < subEntities; ++i)
            entities.back()->createSubEntity(nullptr, 0);
        return *entities.back();
    }
    VntSceneNode& vntNode(SceneNode& parent) {
        vntNodes.push_back(std::make_unique<VntSceneNode>(nullptr, "n" + std::to_string(vntNodes.size())));
        // The parent only links to the child; the vector keeps ownership.
        parent.addChild(vntNodes.back().get());
        return *vntNodes.back();
    }
    SceneNode& plainNode() {
        plainNodes.push_back(std::make_unique<SceneNode>(nullptr, "p" + std::to_string(plainNodes.size())));
        root.addChild(plainNodes.back().get());
        return *plainNodes.back();
    }
    PlainObject& plainObject() {
        plain.push_back(std::make_unique<PlainObject>("o" + std::to_string(plain.size())));
        return *plain.back();
    }
};

// The count looks at the root's direct children that are program nodes and takes the first
// attached object of each, adding its sub-entities if it is a program entity. Anything else adds
// 0, including a program node one level deeper.
TEST(VntSceneManager, SceneSubEntitiesCountTheFirstEntityOfEachProgramNode) {
    struct Case {
        const char* name;
        void (*build)(Scene&);
        std::size_t expected;
    };
    const Case cases[] = {
        {"empty scene", [](Scene&) {}, 0},
        {"world entity", [](Scene& s) { s.vntNode(s.root).attachObject(&s.entity(3)); }, 3},
        {"world and adornment entities",
         [](Scene& s) {
             s.vntNode(s.root).attachObject(&s.entity(3));
             // Each call makes a new node, so both entities are first on their own and 3 + 2 = 5.
             s.vntNode(s.root).attachObject(&s.entity(2));
         },
         5},
        {"an entity with none", [](Scene& s) { s.vntNode(s.root).attachObject(&s.entity(0)); }, 0},
        {"only the first object of a node",
         [](Scene& s) {
             VntSceneNode& node = s.vntNode(s.root);
             node.attachObject(&s.entity(3));
             node.attachObject(&s.entity(4));
         },
         3},
        {"first object not an entity of the program",
         [](Scene& s) {
             VntSceneNode& node = s.vntNode(s.root);
             node.attachObject(&s.plainObject());
             // First means first attached: by name, e0 would come before o0 and the result would
             // be 4.
             node.attachObject(&s.entity(4));
         },
         0},
        {"a library node holding the entity", [](Scene& s) { s.plainNode().attachObject(&s.entity(4)); }, 0},
        {"a program node below a library node", [](Scene& s) { s.vntNode(s.plainNode()).attachObject(&s.entity(4)); },
         0},
        {"a program node with nothing attached", [](Scene& s) { s.vntNode(s.root); }, 0},
    };
    // Made once for all cases and declared ahead of the loop, so every scene is gone before the
    // managers are.
    Managers managers;
    for (const Case& c : cases) {
        Scene scene;
        c.build(scene);
        EXPECT_EQ(countSceneSubEntities(scene.root), c.expected) << c.name;
    }
}

TEST(VntSceneManager, SceneSubEntitiesFollowTheEntitysList) {
    Managers managers;
    Scene scene;
    VntEntity& world = scene.entity(2);
    scene.vntNode(scene.root).attachObject(&world);
    VntSubEntity* added = world.createSubEntity(nullptr, 0);
    EXPECT_EQ(countSceneSubEntities(scene.root), 3u);
    world.destroySubEntity(added);
    EXPECT_EQ(countSceneSubEntities(scene.root), 2u);
    // Released sub-entities (their owner keeps them) no longer count.
    std::vector<VntSubEntity*> kept{world.subEntity(0), world.subEntity(1)};
    world.releaseSubEntities();
    EXPECT_EQ(countSceneSubEntities(scene.root), 0u);
    for (VntSubEntity* sub : kept)
        delete sub;
}

}  // namespace
