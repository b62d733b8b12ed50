/*
 * Checks a scene node that takes its own transform as the derived one, ignoring its parent, and
 * reports a fixed world box. It also checks two lookup tables reached through nodes: transforms
 * set on a node under a pointer key, and sub-mesh spheres kept in one table shared between nodes.
 * Because that second table outlives a node, its test has to empty it again. No engine is started
 * here, so the nodes are built with a null first argument.
 */
#include "Rendering/scenegraph/VntSceneNode.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Ogre;

TEST(VntSceneNode, UpdateTakesTheOwnTransformAndKeepsTheFixedBox) {
    VntSceneNode parent(nullptr, "parent");
    parent.setPosition(100, 0, 0);
    VntSceneNode node(nullptr, "vntroot");
    parent.addChild(&node);
    node.setPosition(1, 2, 3);
    node.setScale(2, 2, 2);
    node.setOrientation(Quaternion(Degree(30), Vector3::UNIT_Z));
    // The second pass shows that updating again gives the same result and does not apply the
    // transform twice.
    for (int i = 0; i < 2; ++i) {
        node._update(true, true);
        EXPECT_EQ(node._getDerivedPosition(), Vector3(1, 2, 3));
        EXPECT_EQ(node._getDerivedScale(), Vector3(2, 2, 2));
        EXPECT_EQ(node._getDerivedOrientation(), node.getOrientation());
        EXPECT_EQ(node._getWorldAABB().getMinimum(), Vector3(-10000));
        EXPECT_EQ(node._getWorldAABB().getMaximum(), Vector3(10000));
    }
    // Unlinked while both are alive, since node is declared last and so destroyed first.
    parent.removeChild(&node);
}

TEST(VntSceneNode, TransformTable) {
    VntSceneNode node(nullptr, "n");
    node.setPosition(5, 0, 0);
    node._update(true, false);
    int key = 0;
    EXPECT_FALSE(node.hasTransform(&key));
    EXPECT_THROW(node.getTransform(&key), std::runtime_error);
    Matrix4 two = Matrix4::IDENTITY, three = Matrix4::IDENTITY;
    two.setScale(Vector3(2));
    three.setScale(Vector3(3));
    node.setTransform(&key, two);
    node.setTransform(&key, three);
    EXPECT_EQ(node.getTransform(&key), three);
    EXPECT_EQ(node.getTransform(nullptr), Matrix4(node._getFullTransform()));
    EXPECT_EQ(node.getTransform(nullptr).getTrans(), Vector3(5, 0, 0));
}

TEST(VntSceneNode, SubMeshSphereTable) {
    VntSceneNode node(nullptr, "n");
    // A made-up address that serves as a key and must not be dereferenced.
    const auto* unknown = reinterpret_cast<const SubMesh*>(0x40);
    EXPECT_FALSE(eraseSubMeshSphere(unknown));
    EXPECT_FALSE(node.hasSubMeshSphere(unknown));
    EXPECT_THROW(node.getSubMeshSphere(unknown), std::runtime_error);

    const auto* key = reinterpret_cast<const SubMesh*>(0x80);
    node.setSubMeshSphere(key, Sphere(Vector3(1, 0, 0), 2));
    node.setSubMeshSphere(key, Sphere(Vector3(0, 1, 0), 3));
    // Null is an ordinary key here, so with the replaced entry above the count is 2, not 3.
    node.setSubMeshSphere(nullptr, Sphere(Vector3::ZERO, 1));
    size_t count = 0;
    ASSERT_TRUE(subMeshSphereCount(&count));
    EXPECT_EQ(count, 2u);
    // Every node reaches the same table.
    VntSceneNode other(nullptr, "o");
    EXPECT_EQ(other.getSubMeshSphere(key).getRadius(), 3);
    EXPECT_TRUE(other.hasSubMeshSphere(nullptr));
    EXPECT_FALSE(eraseSubMeshSphere(unknown));
    EXPECT_TRUE(eraseSubMeshSphere(key));
    EXPECT_TRUE(eraseSubMeshSphere(nullptr));
    EXPECT_FALSE(node.hasSubMeshSphere(key));
    ASSERT_TRUE(subMeshSphereCount(&count));
    EXPECT_EQ(count, 0u);
}

}  // namespace
