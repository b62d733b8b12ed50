#include "script/InstanceBridge.h"

#include "core/Creatable.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "script/LuaApi.h"
#include "script/ValueTypes.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartMesh.h"
#include "world/sound/SoundChannel.h"

#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace VNT;

namespace {

class InstanceBridgeTest : public ScriptTest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        model = Creatable<Instance>::createInstance<ModelInstance>();
        model->setName("M");
        part = Creatable<Instance>::createInstance<PartInstance>();
        part->setName("P");
        part->setParent(model.get());
        context->openState();
        lua_State* L = context->getState();
        ScriptContext::pushInstance(L, model);
        lua_setglobal(L, "model");
    }

    std::shared_ptr<ModelInstance> model;
    std::shared_ptr<PartInstance> part;
};

}  // namespace

TEST_F(InstanceBridgeTest, NameResolution) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        // One object, one userdata: two reads compare raw-equal.
        {"print(rawequal(model.P, model.P), model.P.Name)", "true P"},
        // A key that is not a declared name retries with its first letter
        // upper-cased.
        {"print(model.P.anchored == model.P.Anchored)", "true"},
        {"print(model:findFirstChild('P') == model.P)", "true"},
        {"print(#model:GetChildren(), model:GetChildren()[1] == model.P)", "1 true"},
        {"print(select('#', model.P:BreakJoints()))", "0"},
        {"print(tostring(model.P), model.P.Parent == model)", "P true"},
        {"print(model.P.Shape)", "Enum.PartType.Block"},
        {"print(model.P.Touched == model.P.Touched)", "true"},
        // One method on objects of different classes in turn.
        {"print(model:FindFirstChild('P') == model.P, model.P:FindFirstChild('P'), "
         "model:FindFirstChild('P') == model.P)",
         "true nil true"},
        // Method results of each kind: a number, a boolean, no instance, an
        // instance (the same userdata as member access gives).
        {"print(model.P:GetMass() > 0, model:IsAncestorOf(model.P), model:FindFirstChild('none'), "
         "rawequal(model:FindFirstChild('P'), model.P))",
         "true true nil true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(c.source), c.expected) << c.source;
}

// Each value type read from a property comes back as that type's userdata,
// with its metamethods.
TEST_F(InstanceBridgeTest, ReadsOfEachValueType) {
    run("local p = model.P p.Position = Vector3.new(1, 2, 3) "
        "p.BrickColor = BrickColor.new(21) p.Transparency = 0.25 p.Anchored = true");
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"print(model.P.Position == Vector3.new(1, 2, 3), (model.P.Position + Vector3.new(1, 1, 1)).z)", "true 4"},
        {"print(model.P.CFrame.p == Vector3.new(1, 2, 3), (model.P.CFrame * CFrame.new(0, 0, 1)).z)", "true 4"},
        {"print(model.P.Color == BrickColor.Red().Color, model.P.Color.r > 0.7)", "true true"},
        {"print(model.P.BrickColor == BrickColor.Red(), model.P.BrickColor.Number)", "true 21"},
        {"print(model.P.Transparency, model.P.Anchored, model.P.Name, model.P.Shape == Enum.PartType.Block)",
         "0.25 true P true"},
        {"print(rawequal(model.P.Position, model.P.Position))", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(c.source), c.expected) << c.source;
}

TEST_F(InstanceBridgeTest, ChildIsShadowedByMember) {
    auto child = Creatable<Instance>::createInstance<PartInstance>();
    child->setName("Name");
    child->setParent(model.get());
    EXPECT_EQ(line("print(model.Name, model:FindFirstChild('Name').className)"), "M Part");
}

TEST_F(InstanceBridgeTest, Errors) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"local x = model.NoSuchThing", "NoSuchThing is not a valid member of Model"},
        // "shape" is a declared name, so no retry as "Shape" on a Model.
        {"local x = model.shape", "shape is not a valid member of Model"},
        {"model.NoSuchThing = 1", "NoSuchThing is not a valid member of Model"},
        {"model.FindFirstChild = 1", "FindFirstChild is not a valid member of Model"},
        {"local x = model.FindFirstChild('P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        // Only an object userdata is an object: another kind of userdata is
        // refused in the same words.
        {"local x = model.FindFirstChild(Vector3.new(), 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        {"local x = model.FindFirstChild(model.ChildAdded, 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        {"local x = model.FindFirstChild(model.ChildAdded:connect(function() end), 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        {"local x = model.FindFirstChild(Enum.PartType.Block, 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        {"local x = model.FindFirstChild(12345, 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        {"local x = model.FindFirstChild(string.rep('x', 24), 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        {"local x = model.FindFirstChild(nil, 'P')",
         "Did you forget a semicolon?  The first argument of member function FindFirstChild must be an Object"},
        // A function that ran on one class is still refused on another.
        {"model.P:BreakJoints() local x = model.P.BreakJoints(model)",
         "The function BreakJoints is not a member of \"Model\""},
        {"local x = model.P.BreakJoints(model)", "The function BreakJoints is not a member of \"Model\""},
        {"model.P.Shape = 99", "Invalid value 99 for enum PartType"},
        {"model.P.Shape = 'Round'", "Invalid value \"Round\" for enum PartType"},
        {"model.P.Shape = true", "Invalid value for enum PartType"},
        {"model.P.Position = 5", "bad argument #3 to '?' (Vector3 expected, got number)"},
        {"model.P.Name = {}", "String expected"},
        {"model.Parent = Vector3.new()", "bad argument #3 to '?' (Object expected, got userdata)"},
        {"model.Parent = model.ChildAdded", "bad argument #3 to '?' (Object expected, got userdata)"},
        {"model.Parent = CFrame.new()", "bad argument #3 to '?' (Object expected, got userdata)"},
        {"model.Parent = 'Workspace'", "bad argument #3 to '?' (Object expected, got string)"},
        // Keys: a number is read as its text, anything else is refused.
        {"local x = model[1]", "1 is not a valid member of Model"},
        {"local x = model[true]", "bad argument #2 to '?' (string expected, got boolean)"},
        {"model[{}] = 1", "bad argument #2 to '?' (string expected, got table)"},
        // The engine's metatables cannot be read or replaced, nor can the
        // sandbox's or the strings'.
        {"error(getmetatable(model), 0)", "The metatable is locked"},
        {"error(getmetatable(Vector3.new()), 0)", "The metatable is locked"},
        {"error(getmetatable(''), 0)", "The metatable is locked"},
        {"setmetatable(model, {})", "bad argument #1 to 'setmetatable' (table expected, got userdata)"},
        {"setmetatable(getfenv(0), {})", "cannot change a protected metatable"},
        {"model.P.CFrame = Vector3.new()", "bad argument #3 to '?' (CFrame expected, got userdata)"},
        {"model.P.Color = BrickColor.Red()", "bad argument #3 to '?' (Color3 expected, got userdata)"},
        {"model.P.BrickColor = Color3.new()", "bad argument #3 to '?' (BrickColor expected, got userdata)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(c.source), c.expected) << c.source;
    EXPECT_EQ(part->getShape(), Part::BLOCK);
}

// A key with a zero byte inside names no member and no child, however it
// begins; names passed as arguments are compared whole.
TEST_F(InstanceBridgeTest, KeysWithAZeroByte) {
    struct Case {
        const char* source;
        const char* expected;
    } errors[] = {
        {"local x = model.P['Name\\0x']", "Name\\0x is not a valid member of Part"},
        {"local x = model.P['Name\\0']", "Name\\0 is not a valid member of Part"},
        {"model.P['Name\\0x'] = 'y'", "Name\\0x is not a valid member of Part"},
        {"model.P['Parent\\0'] = nil", "Parent\\0 is not a valid member of Part"},
        {"local x = model['P\\0junk']", "P\\0junk is not a valid member of Model"},
        {"local x = model.P['Clone\\0']", "Clone\\0 is not a valid member of Part"},
        {"local x = model.P['Touched\\0x']", "Touched\\0x is not a valid member of Part"},
        // The upper-case retry does not rescue it either.
        {"local x = model.P['anchored\\0']", "anchored\\0 is not a valid member of Part"},
        {"local x = model.P['\\0']", "\\0 is not a valid member of Part"},
    };
    for (const Case& c : errors)
        EXPECT_EQ(error(c.source), c.expected) << c.source;
    EXPECT_EQ(part->getName(), "P");
    EXPECT_EQ(part->getParent(), model.get());
    const Case results[] = {
        // The same key read twice: the second read is answered by the cache.
        {"local a = pcall(function() return model.P['Name\\0'] end) "
         "local b = pcall(function() return model.P['Name\\0'] end) print(a, b, model.P.Name)",
         "false false P"},
        {"print(model:FindFirstChild('P\\0junk'), model:FindFirstChild('P'))", "nil P"},
        {"print(Instance.new('Part\\0junk'), Instance.new('Part\\0'))", "nil nil"},
        // A name with a zero byte inside is kept whole; as a key it still
        // names nothing.
        {"local p = model.P p.Name = 'a\\0b' print(#p.Name, model:FindFirstChild('a\\0b') == p, "
         "model:FindFirstChild('a') == nil, (pcall(function() return model['a\\0b'] end)))",
         "3 true true false"},
    };
    for (const Case& c : results)
        EXPECT_EQ(line(c.source), c.expected) << c.source;
    EXPECT_EQ(part->getName(), std::string("a\0b", 3));
}

TEST_F(InstanceBridgeTest, Assignment) {
    run("local p = model.P p.Name = 12 p.Transparency = 1e300 "
        "p.Shape = Enum.PartType.Ball p.Anchored = nil p.BrickColor = BrickColor.Red() "
        "p.Position = Vector3.new(1, 2, 3) p.Reflectance = math.huge");
    EXPECT_EQ(part->getName(), "12");
    EXPECT_EQ(part->getTransparency(), 3.4028235e38f);
    EXPECT_EQ(part->getReflectance(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(part->getShape(), Part::BALL);
    EXPECT_FALSE(part->getAnchored());
    EXPECT_EQ(part->getBrickColor().number(), 21);
    EXPECT_EQ(part->getPosition(), V3D::Vector3(1, 2, 3));
    part->setName("P");
    run("model.P.Shape = 'Block'");
    EXPECT_EQ(part->getShape(), Part::BLOCK);
    run("model.P.Shape = 0");
    EXPECT_EQ(part->getShape(), Part::BALL);
}

// Content addresses read as their text; scripts set sound and texture
// addresses, never mesh addresses, and a property without a Lua form is
// refused both ways.
TEST_F(InstanceBridgeTest, ContentAndPropertiesWithoutALuaForm) {
    auto mesh = Creatable<Instance>::createInstance<SpecialShape>();
    mesh->setName("Mesh");
    mesh->setParent(model.get());
    auto sound = Creatable<Instance>::createInstance<Soundscape::SoundChannel>();
    sound->setName("S");
    sound->setParent(model.get());
    run("model.Mesh.TextureId = 'vntasset://t.png' model.S.SoundId = 'vntasset://s.wav'");
    EXPECT_EQ(mesh->getTextureId().toString(), "vntasset://t.png");
    EXPECT_EQ(sound->getSoundId().toString(), "vntasset://s.wav");
    mesh->setMeshId(MeshId(ContentId("vntasset://m.mesh")));
    EXPECT_EQ(line("print(model.Mesh.MeshId, model.Mesh.TextureId, model.S.SoundId)"),
              "vntasset://m.mesh vntasset://t.png vntasset://s.wav");
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"model.Mesh.MeshId = 'vntasset://n.mesh'", "Unable to set property MeshId, type Content"},
        {"model.Mesh.TextureId = {}", "String expected"},
        {"model.P.Top = 1", "Unable to set property Top, type Surface"},
        {"local x = model.P.Top", "SurfaceDescriptor::get not implemented"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(c.source), c.expected) << c.source;
    EXPECT_EQ(mesh->getMeshId().toString(), "vntasset://m.mesh");
}

// The bridge's own entry points (checked accessors, metatables from the
// registry) read and write as member access does.
TEST_F(InstanceBridgeTest, EntryPointsAgreeWithMemberAccess) {
    run("local p = model.P p.Position = Vector3.new(1, 2, 3) p.Transparency = 0.5 p.Shape = 'Ball'");
    lua_State* L = context->getState();
    for (const char* name :
         {"Position", "Transparency", "Name", "Shape", "Parent", "CFrame", "BrickColor", "Anchored", "Color"}) {
        const Reflection::PropertyDescriptor* property =
            *part->getDescriptor().properties.findDescriptor(Name::lookup(name));
        Lua::InstanceBridge::pushPropertyValue(*property, part.get(), L);
        lua_setglobal(L, "read");
        EXPECT_EQ(line(std::string("print(read == model.P.") + name + ")"), "true") << name;
    }
    const Reflection::PropertyDescriptor* position =
        *part->getDescriptor().properties.findDescriptor(Name::lookup("Position"));
    Lua::ValueTypes::push(L, V3D::Vector3(4, 5, 6));
    Lua::InstanceBridge::assignPropertyValue(*position, part.get(), L, lua_gettop(L));
    lua_pop(L, 1);
    EXPECT_EQ(part->getPosition(), V3D::Vector3(4, 5, 6));
}

TEST_F(InstanceBridgeTest, Parent) {
    ScriptTest::Capture capture;
    EXPECT_EQ(line("local n = 0 model.ChildAdded:connect(function() n = n + 1 end) "
                   "model.P.Parent = model print(n)"),
              "0");
    EXPECT_EQ(capture.texts(MessageType::Warning).size(), 0u);
    // A part does not welcome a part; the move happens with a warning.
    auto other = Creatable<Instance>::createInstance<PartInstance>();
    other->setName("Q");
    other->setParent(model.get());
    lua_State* L = context->getState();
    ScriptContext::pushInstance(L, other);
    lua_setglobal(L, "other");
    run("other.Parent = model.P");
    EXPECT_EQ(other->getParent(), part.get());
    EXPECT_EQ(capture.texts(MessageType::Warning), std::vector<std::string>{"Q should not be a child of P"});
    run("other.Parent = nil");
    EXPECT_EQ(other->getParent(), nullptr);
}

TEST_F(InstanceBridgeTest, InstanceNew) {
    EXPECT_EQ(line("print(Instance.new('NoSuchClass'), Instance.new('NoSuchClass', model))"), "nil nil");
    EXPECT_EQ(line("local p = Instance.new('Part', model) print(p.Parent == model, p.className)"), "true Part");
    EXPECT_EQ(model->numChildren(), 2u);
    EXPECT_EQ(error("Instance.new({})"), "String expected");
}

TEST_F(InstanceBridgeTest, FunctionSecurity) {
    lua_State* L = context->getState();
    ScriptContext::pushInstance(L, context);
    lua_setglobal(L, "sc");
    EXPECT_EQ(error("sc:SetTimeout(1)"), "The current security context cannot SetTimeout");
}

namespace {

const char sCounter[] = "TestCounter";

// An instance whose functions take no arguments and give numbers and truth
// values: the calls that go straight onto the stack.
class TestCounter : public DescribedCreatable<TestCounter, Instance, sCounter> {
public:
    static void registerMembers() {
        static const TestCounter::Creator creator;
        static auto& count =
            Reflection::function<TestCounter, int()>([](TestCounter* c) { return ++c->calls; }, "Count", {});
        static auto& half = Reflection::function<TestCounter, double()>([](TestCounter*) { return 0.5; }, "Half", {});
        static auto& tiny = Reflection::function<TestCounter, float()>([](TestCounter*) { return 0.1f; }, "Tiny", {});
        static auto& ready = Reflection::function<TestCounter, bool()>([](TestCounter*) { return true; }, "Ready", {});
        static auto& quiet = Reflection::function<TestCounter, bool()>([](TestCounter*) { return false; }, "Quiet", {});
        static auto& secret = Reflection::function<TestCounter, int()>([](TestCounter*) { return 7; }, "Secret", {}, 5);
        static auto& boom = Reflection::function<TestCounter, int()>(
            [](TestCounter*) -> int { throw std::runtime_error("counter broke"); }, "Boom", {});
        (void)count, (void)half, (void)tiny, (void)ready, (void)quiet, (void)secret, (void)boom;
    }
    int calls = 0;
};

}  // namespace

// Functions without arguments that give a number or a truth value: the
// values keep their Lua types and exact values (a float as the float it
// is), arguments a script adds are ignored, and every check of the general
// path still applies (object, class, identity, errors).
TEST_F(InstanceBridgeTest, DirectResultsAndTheirChecks) {
    TestCounter::registerMembers();
    auto counter = Creatable<Instance>::createInstance<TestCounter>();
    counter->setParent(model.get());
    counter->setName("C");
    EXPECT_EQ(line("local c = model.C "
                   "print(type(c:Count()), c:Count(), c:Count(1, 'x'), c:Half(), c:Tiny() == 0.1, "
                   "      c:Tiny() * 2^27 == 13421773, c:Ready(), c:Quiet(), type(c:Quiet()))"),
              "number 2 3 0.5 false true true false boolean");
    EXPECT_EQ(counter->calls, 3);
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"local x = model.C.Count()",
         "Did you forget a semicolon?  The first argument of member function Count must be an Object"},
        {"local x = model.C.Count(Vector3.new())",
         "Did you forget a semicolon?  The first argument of member function Count must be an Object"},
        // The closure remembers the last class it saw: a call on another
        // class after a good one is still refused, and the good one still
        // works after that.
        {"local c = model.C c:Ready() local x = c.Ready(model)", "The function Ready is not a member of \"Model\""},
        {"local c = model.C local x = c.Half(model) ", "The function Half is not a member of \"Model\""},
        {"local x = model.C:Secret()", "The current security context cannot Secret"},
        {"local x = model.C:Boom()", "counter broke"},
        {"local c = model.C pcall(c.Ready, model) if c:Ready() ~= true then error('wrong') end error('ok')", "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error(c.source, 2), c.expected) << c.source;
    EXPECT_EQ(line("print(model.C:Secret())", 5), "7");
}

// A data model with a GUI root (and GUI hooks root) and an open script
// state; errorOf runs a game script (identity 2) and answers its error.
struct GameWithGuiRoot {
    std::shared_ptr<DataModel> game;
    ScriptContext* scripts = nullptr;

    GameWithGuiRoot() {
        DataModel::guiHooks().newGuiRoot = [] { return Creatable<Instance>::createInstance<ModelInstance>(); };
        game = DataModel::create(false);
        DataModel::guiHooks().newGuiRoot = nullptr;
    }
    ~GameWithGuiRoot() { DataModel::close(game, false); }

    // Under the data model's lock.
    void open() {
        scripts = game->ServiceProvider::create<ScriptContext>();
        scripts->openState();
    }
    void setGlobal(const char* name, Instance* instance) {
        ScriptContext::pushInstance(scripts->getState(), shared_from(instance));
        lua_setglobal(scripts->getState(), name);
    }
    std::string errorOf(const std::string& source) {
        ScriptTest::Capture capture;
        try {
            scripts->execute(2, source, "t");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// A service name with a zero byte inside names no service, however it
// begins.
TEST(InstanceBridgeNames, ServiceNameWithAZeroByte) {
    GameWithGuiRoot fixture;
    DataModel::Lock lock(fixture.game);
    fixture.open();
    fixture.setGlobal("game", fixture.game.get());
    EXPECT_EQ(fixture.errorOf("local w = game:GetService('Workspace') assert(w == workspace)"), "(no error)");
    // The unknown name's error (its text ends at the zero byte: the
    // message is C text).
    for (const char* source :
         {"local w = game:GetService('Workspace\\0')", "local w = game:GetService('Workspace\\0junk')"})
        EXPECT_EQ(fixture.errorOf(source).rfind("'Workspace", 0), 0u) << source;
}

// Game scripts may read the GUI root and the GUI hooks root but not change
// them or anything below them, nor place new objects there.
TEST(InstanceBridgeSecurity, GuiRootIsGuarded) {
    GameWithGuiRoot fixture;
    std::shared_ptr<DataModel>& game = fixture.game;
    {
        DataModel::Lock lock(game);
        fixture.open();
        ScriptContext* scripts = fixture.scripts;
        Instance* gui = game->getGuiRoot();
        ASSERT_NE(gui, nullptr);
        gui->setName("Gui");
        auto inside = Creatable<Instance>::createInstance<PartInstance>();
        inside->setName("Inside");
        inside->setParent(gui);
        fixture.setGlobal("gui", gui);
        auto errorOf = [&](const std::string& source) { return fixture.errorOf(source); };
        EXPECT_EQ(errorOf("local n = gui.Inside.Name"), "(no error)");
        EXPECT_EQ(errorOf("gui.Inside.Name = 'x'"), "The current security context cannot GuiRoot");
        EXPECT_EQ(errorOf("gui.Inside:BreakJoints()"), "The current security context cannot GuiRoot");
        EXPECT_EQ(errorOf("Instance.new('Part', gui)"), "The current security context cannot GuiRoot");
        // Assigning the parent is placing the object there too.
        EXPECT_EQ(errorOf("Instance.new('Message').Parent = gui"), "The current security context cannot GuiRoot");
        EXPECT_EQ(errorOf("local m = Instance.new('Model', workspace) m.Parent = gui.Inside"),
                  "The current security context cannot GuiRoot");
        EXPECT_EQ(gui->numChildren(), 1u);
        EXPECT_EQ(inside->numChildren(), 0u);
        scripts->execute(4, "gui.Inside.Name = 'y'", "t");
        EXPECT_EQ(inside->getName(), "y");

        // The GUI hooks root is guarded the same way, under its own name.
        Instance* hooks = game->getGuiRootOverlay();
        ASSERT_NE(hooks, nullptr);
        auto hooked = Creatable<Instance>::createInstance<PartInstance>();
        hooked->setName("Hooked");
        hooked->setParent(hooks);
        fixture.setGlobal("hooks", hooks);
        EXPECT_EQ(errorOf("local n = hooks.Hooked.Name"), "(no error)");
        EXPECT_EQ(errorOf("hooks.Hooked.Name = 'x'"), "The current security context cannot GuiHooks");
        EXPECT_EQ(errorOf("hooks.Name = 'x'"), "The current security context cannot GuiHooks");
        EXPECT_EQ(errorOf("hooks.Hooked:BreakJoints()"), "The current security context cannot GuiHooks");
        EXPECT_EQ(errorOf("Instance.new('Part', hooks)"), "The current security context cannot GuiHooks");
        EXPECT_EQ(errorOf("Instance.new('Model').Parent = hooks"), "The current security context cannot GuiHooks");
        EXPECT_EQ(hooks->numChildren(), 1u);
        EXPECT_EQ(hooked->getName(), "Hooked");
    }
}

// What a game script may modify follows the object's ancestry at once: an
// object it changed freely (so its answer is remembered) that the engine
// then moves under the GUI root, itself or through an ancestor, is refused,
// and is free again once moved back out.
TEST(InstanceBridgeSecurity, ModifyChecksFollowAncestryChanges) {
    GameWithGuiRoot fixture;
    std::shared_ptr<DataModel>& game = fixture.game;
    {
        DataModel::Lock lock(game);
        fixture.open();
        Instance* gui = game->getGuiRoot();
        ASSERT_NE(gui, nullptr);
        auto model = Creatable<Instance>::createInstance<ModelInstance>();
        model->setParent(game->getWorkspace());
        auto part = Creatable<Instance>::createInstance<PartInstance>();
        part->setParent(model.get());
        fixture.setGlobal("part", part.get());
        auto errorOf = [&](const std::string& source) { return fixture.errorOf(source); };
        const char* const refused = "The current security context cannot GuiRoot";
        const struct {
            const char* moved;
            Instance* mover;
            const char* source;
        } cases[] = {
            {"the part", part.get(), "part.Name = 'x'"},
            {"the part", part.get(), "part:BreakJoints()"},
            {"its model", model.get(), "part.Name = 'x'"},
            {"its model", model.get(), "part:BreakJoints()"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.moved) + ": " + c.source);
            Instance* home = c.mover->getParent();
            // Twice, so that the second runs on the remembered answer.
            EXPECT_EQ(errorOf(c.source), "(no error)");
            EXPECT_EQ(errorOf(c.source), "(no error)");
            c.mover->setParent(gui);
            EXPECT_EQ(errorOf(c.source), refused);
            EXPECT_EQ(errorOf(c.source), refused);
            c.mover->setParent(home);
            EXPECT_EQ(errorOf(c.source), "(no error)");
        }
        // Trusted identities are let through under the root as before.
        model->setParent(gui);
        EXPECT_NO_THROW(fixture.scripts->execute(4, "part.Name = 'y'", "t"));
        EXPECT_EQ(part->getName(), "y");
        model->setParent(game->getWorkspace());
    }
}

// A reflected call that takes an instance list reads a table whose every
// entry is an instance (or an empty table) as that list, in order; any
// other table is refused with the cast error.
TEST(InstanceLists, ATableOfInstancesIsAnInstanceList) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        auto* scripts = game->ServiceProvider::create<ScriptContext>();
        ASSERT_NE(scripts, nullptr);
        Workspace* workspace = game->getWorkspace();
        std::vector<std::string> asked;
        workspace->getWorld()->setJointMaker([&](Primitive* a, Primitive*) {
            asked.push_back(dynamic_cast<PartInstance*>(a->getOwner())->getName());
            return nullptr;
        });
        for (const auto& [name, y] : {std::pair<const char*, float>{"A", 0.6f}, {"B", 1.8f}}) {
            auto part = Creatable<Instance>::createInstance<PartInstance>();
            part->setName(name);
            part->setSize(V3D::Vector3(4.0f, 1.2f, 2.0f));
            part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, y, 0)));
            part->setParent(workspace);
        }
        const struct {
            const char* source;
            std::vector<std::string> asked;
            const char* error;
        } cases[] = {
            {"workspace:MakeJoints({workspace.B, workspace.A})", {"B", "A"}, nullptr},
            {"workspace:MakeJoints({workspace.A})", {"A"}, nullptr},
            {"workspace:MakeJoints({})", {}, nullptr},
            {"workspace:MakeJoints({workspace.A, 5})", {}, "Unable to cast Table to Objects"},
            {"workspace:MakeJoints({workspace.A, {}})", {}, "Unable to cast Table to Objects"},
            {"workspace:MakeJoints({workspace.A, Vector3.new()})", {}, "Unable to cast Table to Objects"},
        };
        for (const auto& c : cases) {
            asked.clear();
            std::string error;
            try {
                scripts->execute(4, c.source, "test");
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            if (c.error)
                EXPECT_NE(error.find(c.error), std::string::npos) << c.source << ": " << error;
            else
                EXPECT_EQ(error, "") << c.source;
            EXPECT_EQ(asked, c.asked) << c.source;
        }
    }
    DataModel::close(game, false);
}
