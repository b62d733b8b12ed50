// The reflected classes and members of the world, pinned: their names,
// types, categories, flags and security levels are what scripts, files, the
// property grid and peers see.
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/model/DataModel.h"
#include "world/model/GameSettings.h"
#include "world/model/RootInstance.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/model/WorkspaceStatsItem.h"
#include "world/model/WorldEnums.h"
#include "world/model/WorldNames.h"
#include "world/parts/Decal.h"
#include "world/parts/FaceInstance.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartMesh.h"
#include "world/parts/PVInstance.h"
#include "world/parts/Texture.h"
#include "world/registerWorld.h"
#include "world/services/PhysicsService.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// The flags are a sum of bits: 5 is shown and streamed, 4 streamed but hidden, 1 shown but not
// streamed, and 0 neither.
struct PropertyRow {
    std::string name;
    std::string type;
    std::string category;
    int flags;  // 1 shown, 4 streamed
};

struct MemberRow {
    std::string name;
    int security;  // functions; -1 for signals
};

// Classes become known by registration, so the tests that look one up by name call registerWorld()
// first. They also check the result, which is null for an unknown class.
const ClassDescriptor* classNamed(const char* name) { return ClassDescriptor::findClass(Name::lookup(name)); }

// Compares the properties a class declares itself with the expected rows. Both lists are sorted by
// name first, so a table may be written in any order, and a property that is added, dropped or
// renamed fails either the count or a name.
void expectProperties(const ClassDescriptor& cls, std::vector<PropertyRow> rows) {
    std::vector<PropertyRow> own;
    // The walk over the properties includes inherited ones. Keeping those whose owner is this very
    // class spares each table the rows of its bases, and pins the class a property is declared on.
    for (const PropertyDescriptor* p : cls.properties)
        if (&p->owner == &cls)
            own.push_back({p->name.toString(), p->getType().name.toString(), p->category.toString(),
                           (p->isPublic() ? 1 : 0) | (p->isStreaming() ? 4 : 0)});
    // Strings compare by character code, so "Shape" and "shape" are two names with a fixed order
    // between them.
    auto byName = [](const PropertyRow& a, const PropertyRow& b) { return a.name < b.name; };
    std::sort(rows.begin(), rows.end(), byName);
    std::sort(own.begin(), own.end(), byName);
    // A failed ASSERT leaves this helper but not the test that called it. It keeps the loop from
    // reading past the shorter list, and the caller goes on with its next check.
    ASSERT_EQ(rows.size(), own.size()) << cls.name.toString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // One wrong name can shift the sorted lists against each other, so rows after it may fail
        // as well; the first failure tells the most.
        const std::string where = cls.name.toString() + "." + rows[i].name;
        EXPECT_EQ(rows[i].name, own[i].name) << where;
        EXPECT_EQ(rows[i].type, own[i].type) << where;
        EXPECT_EQ(rows[i].category, own[i].category) << where;
        EXPECT_EQ(rows[i].flags, own[i].flags) << where;
    }
}

// Works like expectProperties, with the security level in place of type, category and flags.
// Arguments and results are not compared here; tests pin those through functionSignature.
void expectFunctions(const ClassDescriptor& cls, std::vector<MemberRow> rows) {
    std::vector<MemberRow> own;
    for (const FunctionDescriptor* f : cls.functions)
        if (&f->owner == &cls)
            own.push_back({f->name.toString(), f->security});
    auto byName = [](const MemberRow& a, const MemberRow& b) { return a.name < b.name; };
    std::sort(rows.begin(), rows.end(), byName);
    std::sort(own.begin(), own.end(), byName);
    // As above, this guards the loop against lists of different length and ends just the helper.
    ASSERT_EQ(rows.size(), own.size()) << cls.name.toString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, own[i].name) << cls.name.toString();
        EXPECT_EQ(rows[i].security, own[i].security) << cls.name.toString() << "." << rows[i].name;
    }
}

// Sets drop order and repeats, so this pins which signals the class itself declares and nothing
// else about them. Their arguments are pinned through signalSignature.
void expectSignals(const ClassDescriptor& cls, std::set<std::string> names) {
    std::set<std::string> own;
    for (const SignalDescriptor* s : cls.signals)
        if (&s->owner == &cls)
            own.insert(s->name.toString());
    EXPECT_EQ(names, own) << cls.name.toString();
}

// Writes a signature as one line, such as "(url: string, synchronous: bool = false) -> string", so
// that a single comparison covers argument names, types, defaults and the result.
std::string signature(const Signature& s) {
    std::string text = "(";
    for (std::size_t i = 0; i < s.arguments.size(); ++i) {
        if (i)
            text += ", ";
        text += s.arguments[i].name->toString() + ": " + s.arguments[i].type->name.toString();
        // A void default means that the argument has none. Other defaults are read as text, so a
        // bool appears as "false".
        if (!s.arguments[i].defaultValue.isVoid())
            text += " = " + s.arguments[i].defaultValue.read<std::string>();
    }
    return text + ") -> " + s.resultType->name.toString();
}

// An unknown name gives "missing", which fails the comparison with a readable message where
// dereferencing the end would not.
std::string functionSignature(const ClassDescriptor& cls, const char* name) {
    auto it = cls.functions.findDescriptor(name);
    return it == cls.functions.end() ? "missing" : signature((*it)->signature);
}

// The lookup is not limited to signals the class declares itself; it finds those of its bases too.
std::string signalSignature(const ClassDescriptor& cls, const char* name) {
    auto it = cls.signals.findDescriptor(name);
    return it == cls.signals.end() ? "missing" : signature((*it)->signature);
}

TEST(WorldClasses, RegisteredWithTheirBases) {
    registerWorld();
    // The last column tells whether the class can be made by name. It is false for bases such as
    // PVInstance, and also for Workspace and DataModel.
    const struct {
        const char* name;
        const char* base;
        bool creatable;
    } rows[] = {
        {"PVInstance", "Instance", false},
        {"Model", "PVInstance", true},
        {"RootInstance", "Model", false},
        {"Workspace", "RootInstance", false},
        {"Part", "PVInstance", true},
        {"DataModel", "ServiceProvider", false},
        {"RunService", "Instance", true},
        {"Team", "Instance", true},
        {"Teams", "Instance", true},
        {"FaceInstance", "Instance", false},
        {"Decal", "FaceInstance", true},
        {"Texture", "Decal", true},
        {"SpecialMesh", "Instance", true},
        {"GameSettings", "Instance", true},
        {"WorkspaceStatsItem", "StatsItem", false},
        {"PhysicsService", "Instance", false},
    };
    for (const auto& row : rows) {
        const ClassDescriptor* cls = classNamed(row.name);
        // Ends the test at the first class that is not registered, because the lines below
        // dereference it.
        ASSERT_NE(nullptr, cls) << row.name;
        ASSERT_NE(nullptr, cls->getBase()) << row.name;
        EXPECT_EQ(row.base, cls->getBase()->name.toString()) << row.name;
        bool made;
        try {
            // A class that cannot be made gives an empty result. The object of one that can is
            // dropped again at the end of this statement.
            made = static_cast<bool>(Creatable<Instance>::create(&Name::lookup(row.name)));
        } catch (const std::runtime_error&) {
            made = true;  // a settings item that exists already refuses a second one
        }
        EXPECT_EQ(row.creatable, made) << row.name;
    }
}

TEST(WorldMembers, PositionedInstance) {
    expectProperties(PVInstance::classDescriptor(), {
                                                        {"CoordinateFrame", "CoordinateFrame", "Data", 0},
                                                        {"ControllerFlagShown", "bool", "Appearance", 5},
                                                        {"Controller", "ControllerType", "Behavior", 5},
                                                    });
    expectFunctions(PVInstance::classDescriptor(), {});
    expectSignals(PVInstance::classDescriptor(), {});
    // A write-only property takes values but throws when read, as the test of bound functions
    // shows on a model. That fits its flags of 0: it is neither shown nor streamed.
    const PropertyDescriptor* frame = *PVInstance::classDescriptor().properties.findDescriptor("CoordinateFrame");
    EXPECT_TRUE(frame->isWriteOnly());
}

TEST(WorldMembers, Model) {
    const ClassDescriptor& model = ModelInstance::classDescriptor();
    expectProperties(model, {
                                {"ModelInPrimary", "CoordinateFrame", "Data", 4},
                                {"PrimaryPart", "Object", "Data", 5},
                            });
    expectFunctions(model, {{"BreakJoints", 0}, {"MakeJoints", 0}, {"move", 0}, {"MoveTo", 0}});
    expectSignals(model, {});
    EXPECT_EQ("(location: Vector3) -> void", functionSignature(model, "MoveTo"));
    // A second name with the same signature as MoveTo. Each is pinned for itself, so dropping one
    // of them fails.
    EXPECT_EQ("(location: Vector3) -> void", functionSignature(model, "move"));
}

TEST(WorldMembers, Joints) {
    registerWorld();
    const ClassDescriptor* joint = classNamed("JointInstance");
    ASSERT_TRUE(joint);
    // These four belong to the common base, so the joint classes below do not repeat them in their
    // own tables.
    expectProperties(*joint, {{"Part0", "Object", "Data", 5},
                              {"Part1", "Object", "Data", 5},
                              {"C1", "CoordinateFrame", "Data", 5},
                              {"C0", "CoordinateFrame", "Data", 5}});
    for (const char* name : {"Snap", "Weld", "Glue", "Rotate", "RotateP", "RotateV", "Motor"}) {
        const ClassDescriptor* cls = classNamed(name);
        ASSERT_TRUE(cls) << name;
        // Pointers are compared, so the base has to be the very descriptor found above and not
        // merely one of the same name. A class put in between would fail too.
        EXPECT_EQ(joint, cls->getBase()) << name;
    }
    // Dereferenced at once, because the loop above has already asserted that this class exists.
    expectProperties(*classNamed("Motor"), {{"MaxVelocity", "float", "Data", 5},
                                            {"DesiredAngle", "float", "Data", 5},
                                            {"CurrentAngle", "float", "Data", 5}});
}

TEST(WorldMembers, Part) {
    const ClassDescriptor& part = PartInstance::classDescriptor();
    // Three pairs differ just in the case of a letter. For Shape and Size the capital name is
    // shown (1) and the small one streamed (4); for formFactor it is the other way round. Swapping
    // the flags would change which name is streamed. In the same way CFrame is streamed, while
    // Position is only shown.
    std::vector<PropertyRow> rows = {
        {"CFrame", "CoordinateFrame", "Data", 5},
        {"Position", "Vector3", "Data", 1},
        {"Velocity", "Vector3", "Data", 5},
        {"RotVelocity", "Vector3", "Data", 5},
        {"shape", "PartType", "Part", 4},
        {"Shape", "PartType", "Part", 1},
        {"Color", "Color3", "Appearance", 0},
        {"BrickColor", "BrickColor", "Appearance", 5},
        {"Transparency", "float", "Appearance", 5},
        {"Reflectance", "float", "Appearance", 5},
        {"Locked", "bool", "Behavior", 5},
        {"Anchored", "bool", "Behavior", 5},
        {"CanCollide", "bool", "Behavior", 5},
        {"RenderImportance", "float", "Behavior", 0},
        {"Size", "Vector3", "Part", 1},
        {"size", "Vector3", "Part", 4},
        {"formFactor", "FormFactor", "Part", 1},
        {"FormFactor", "FormFactor", "Part", 4},
        {"Elasticity", "float", "Part", 5},
        {"Friction", "float", "Part", 5},
        {"DraggingV1", "bool", "Behavior", 4},
    };
    // Each of the six faces adds five rows, so 30 join the 21 above and the class has 51
    // properties of its own. A new property per face needs one more line in this loop.
    for (const char* face : {"Top", "Bottom", "Left", "Right", "Front", "Back"}) {
        // For "Top" this and the next three lines give TopSurface, TopSurfaceInput, TopParamA and
        // TopParamB.
        rows.push_back({std::string(face) + "Surface", "SurfaceType", "Surface", 5});
        rows.push_back({std::string(face) + "SurfaceInput", "InputType", "Surface Inputs", 5});
        rows.push_back({std::string(face) + "ParamA", "float", "Surface Inputs", 5});
        rows.push_back({std::string(face) + "ParamB", "float", "Surface Inputs", 5});
        // The face elements of older files: read only from files.
        rows.push_back({face, "Surface", "Data", 0});
    }
    expectProperties(part, rows);
    expectFunctions(part, {{"BreakJoints", 0}, {"MakeJoints", 0}, {"GetMass", 0}});
    expectSignals(part, {"Touched", "OutfitChanged"});
    EXPECT_EQ("() -> float", functionSignature(part, "GetMass"));
    EXPECT_EQ("(part: Instance) -> void", signalSignature(part, "Touched"));
}

TEST(WorldMembers, DataModelAndRunService) {
    const ClassDescriptor& dataModel = DataModel::classDescriptor();
    // The empty table is a check as well: a property declared on the data model itself would fail
    // here.
    expectProperties(dataModel, {});
    // The number is the security level of the function: 4 for Save, HttpGet and HttpPost, 1 for
    // the other eight. Changing one changes who may call it, so such a change has to be made here
    // on purpose.
    expectFunctions(dataModel, {{"ClearContent", 1},
                                {"Close", 1},
                                {"SetMessage", 1},
                                {"ClearMessage", 1},
                                {"SetMessageBrickCount", 1},
                                {"Load", 1},
                                {"Save", 4},
                                {"GetObjects", 1},
                                {"get", 1},
                                {"HttpGet", 4},
                                {"HttpPost", 4}});
    expectSignals(dataModel, {"Close"});
    EXPECT_EQ("(message: string) -> void", functionSignature(dataModel, "SetMessage"));
    // Load, Save and GetObjects take their address as Content, while HttpGet and HttpPost below
    // take a plain string.
    EXPECT_EQ("(url: Content) -> void", functionSignature(dataModel, "Load"));
    EXPECT_EQ("(url: Content) -> void", functionSignature(dataModel, "Save"));
    EXPECT_EQ("(url: Content) -> Objects", functionSignature(dataModel, "GetObjects"));
    EXPECT_EQ("(url: Content) -> Objects", functionSignature(dataModel, "get"));
    // The default is part of what callers rely on: one that leaves out the last argument gets
    // false.
    EXPECT_EQ("(url: string, synchronous: bool = false) -> string", functionSignature(dataModel, "HttpGet"));
    EXPECT_EQ("(url: string, data: string, synchronous: bool = false) -> string",
              functionSignature(dataModel, "HttpPost"));
    // This signal is not among the data model's own, which are just "Close" above, so it is found
    // through a base class.
    EXPECT_EQ("(object: Instance, descriptor: Property) -> void", signalSignature(dataModel, "ItemChanged"));

    const ClassDescriptor& run = RunService::classDescriptor();
    expectProperties(run, {});
    expectFunctions(run, {{"Run", 1}, {"Pause", 1}, {"Reset", 1}});
    expectSignals(run, {"Stepped", "Heartbeat"});
    EXPECT_EQ("(time: float, step: float) -> void", signalSignature(run, "Stepped"));
    EXPECT_EQ("(interval: float) -> void", signalSignature(run, "Heartbeat"));
}

TEST(WorldMembers, Workspace) {
    const ClassDescriptor& ws = Workspace::classDescriptor();
    expectProperties(ws, {{"CurrentCamera", "Object", "Data", 5}});
    // MakeJoints and BreakJoints stand here with level 1, although the base Model has functions of
    // the same names with level 0. The helper goes by owner, so the two pairs are pinned apart.
    expectFunctions(ws, {{"InsertContent", 1},
                         {"MakeJoints", 1},
                         {"BreakJoints", 1},
                         {"SetPhysicsThrottleEnabled", 1},
                         {"ZoomToExtents", 1}});
    expectSignals(ws, {});
    EXPECT_EQ("(url: Content) -> Objects", functionSignature(ws, "InsertContent"));
    // Takes the objects to work on as an argument.
    EXPECT_EQ("(objects: Objects) -> void", functionSignature(ws, "MakeJoints"));
    EXPECT_EQ("(value: bool) -> void", functionSignature(ws, "SetPhysicsThrottleEnabled"));
}

TEST(WorldMembers, Teams) {
    expectProperties(Team::classDescriptor(), {
                                                  {"Score", "int", "Data", 5},
                                                  {"TeamColor", "BrickColor", "Data", 5},
                                                  {"AutoAssignable", "bool", "Data", 5},
                                                  {"AutoColorCharacters", "bool", "Data", 5},
                                              });
    // Just the functions of this class are pinned here; its properties and signals are left open.
    expectFunctions(Teams::classDescriptor(), {{"RebalanceTeams", 0}, {"GetTeams", 0}});
    EXPECT_EQ("() -> Objects", functionSignature(Teams::classDescriptor(), "GetTeams"));
}

TEST(WorldMembers, FaceInstancesAndMeshes) {
    // Each property is expected on the class that declares it: Face must not turn up among the
    // rows of Decal, nor Specular among those of Texture.
    expectProperties(FaceInstance::classDescriptor(), {{"Face", "NormalId", "Data", 5}});
    expectProperties(Decal::classDescriptor(), {
                                                   {"Texture", "Content", "Appearance", 5},
                                                   {"Specular", "float", "Appearance", 5},
                                                   {"Shiny", "float", "Appearance", 5},
                                               });
    expectProperties(Texture::classDescriptor(), {
                                                     {"StudsPerTileU", "float", "Appearance", 5},
                                                     {"StudsPerTileV", "float", "Appearance", 5},
                                                 });
    expectProperties(SpecialShape::classDescriptor(), {
                                                          {"MeshType", "MeshType", "Data", 5},
                                                          {"Scale", "Vector3", "Data", 5},
                                                          {"MeshId", "Content", "Data", 5},
                                                          {"TextureId", "Content", "Data", 5},
                                                          {"VertexColor", "Vector3", "Data", 5},
                                                      });
    // None of the four declares a function or signal of its own, so what can be called or heard on
    // them is inherited.
    for (const ClassDescriptor* cls : {&FaceInstance::classDescriptor(), &Decal::classDescriptor(),
                                       &Texture::classDescriptor(), &SpecialShape::classDescriptor()}) {
        expectFunctions(*cls, {});
        expectSignals(*cls, {});
    }
}

TEST(WorldMembers, GameSettings) {
    expectProperties(GameSettings::classDescriptor(), {
                                                          {"FunnyPhysics", "bool", "Debug", 5},
                                                          {"ChatHistory", "int", "Online", 5},
                                                          {"ChatScrollLength", "int", "Online", 5},
                                                          {"SoundEnabled", "bool", "Sound", 5},
                                                          {"SoftwareSound", "bool", "Sound", 5},
                                                      });
}

TEST(WorldEnums, ItemsInRegistrationOrder) {
    // Items stand in order of registration and not of value: NormalId begins with Top, 1, and ends
    // with Left, 3. They are compared by index, so moving an item fails even when its value is
    // right. SurfaceType and InputType have no item with the value 5, and closing that gap would
    // change the meaning of stored numbers.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, int>> items;
    } rows[] = {
        {"NormalId", {{"Top", 1}, {"Bottom", 4}, {"Back", 2}, {"Front", 5}, {"Right", 0}, {"Left", 3}}},
        {"PartType", {{"Ball", 0}, {"Block", 1}, {"Cylinder", 2}}},
        {"SurfaceType",
         {{"Smooth", 0},
          {"Glue", 1},
          {"Weld", 2},
          {"Studs", 3},
          {"Inlet", 4},
          {"Hinge", 6},
          {"Motor", 7},
          {"SteppingMotor", 8}}},
        {"InputType",
         {{"NoInput", 0},
          {"LeftTread", 1},
          {"RightTread", 2},
          {"Steer", 3},
          {"Throtle", 4},
          {"UpDown", 6},
          {"Action1", 7},
          {"Action2", 8},
          {"Action3", 9},
          {"Action4", 10},
          {"Action5", 11},
          {"Constant", 12},
          {"Sin", 13}}},
        {"ControllerType",
         {{"Player", 7},
          {"KeyboardRight", 1},
          {"KeyboardLeft", 2},
          {"Joypad1", 3},
          {"Joypad2", 4},
          {"Chase", 5},
          {"Flee", 6},
          {"None", 0}}},
        {"FormFactor", {{"Symmetric", 0}, {"Brick", 1}, {"Plate", 2}}},
        {"MeshType",
         {{"Head", 0}, {"Torso", 1}, {"Wedge", 2}, {"Brick", 6}, {"Sphere", 3}, {"Cylinder", 4}, {"FileMesh", 5}}},
    };
    // Built on first use.
    EnumDesc<NormalId>::singleton();
    EnumDesc<Part::PartType>::singleton();
    EnumDesc<SurfaceType>::singleton();
    EnumDesc<Controller::InputType>::singleton();
    EnumDesc<Controller::ControllerType>::singleton();
    for (const auto& row : rows) {
        // The lookup goes by name and finds just enums that are already built, which is why the
        // calls above come first.
        const EnumDescriptor* e = EnumDescriptor::findEnum(row.name);
        ASSERT_NE(nullptr, e) << row.name;
        // Asserted before the loop, so that it cannot index past the registered items.
        ASSERT_EQ(row.items.size(), e->getItems().size()) << row.name;
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            EXPECT_EQ(row.items[i].first, e->getItems()[i]->name.toString()) << row.name;
            EXPECT_EQ(row.items[i].second, e->getItems()[i]->value) << row.name;
        }
    }
    // No item of this enum is -1, so the first conversion cannot pass by leaving the variable
    // untouched.
    int value = -1;
    const EnumDescriptor* surface = EnumDescriptor::findEnum("SurfaceType");
    // Names outside the item list can still be converted: "Spawn" gives 0, the value of Smooth,
    // and "Bumps" gives 1, the value of Glue. The way back knows just the listed name, so 1 turns
    // into "Glue".
    EXPECT_TRUE(surface->convertToValue(Name::declare("Spawn"), value));
    EXPECT_EQ(0, value);
    EXPECT_TRUE(surface->convertToValue(Name::declare("Bumps"), value));
    EXPECT_EQ(1, value);
    EXPECT_EQ("Glue", surface->nameOfValue(1));
    // Likewise "Block" is no item of this enum, yet it gives 1, the value of Brick.
    EXPECT_TRUE(EnumDescriptor::findEnum("FormFactor")->convertToValue(Name::declare("Block"), value));
    EXPECT_EQ(1, value);
}

}  // namespace

namespace {

TEST(WorldNames, FixedDictionaryIndices) {
    registerWorld();
    // Every name of the table carries its index once the world is registered.
    for (const WorldName* n = worldNamesBegin(); n != worldNamesEnd(); ++n)
        EXPECT_EQ(n->index, Name::lookup(n->text).getDictionaryIndex()) << n->text;
    // The table itself, pinned at its ends and gaps: peers and files see the indices.
    EXPECT_EQ(33, worldNamesEnd() - worldNamesBegin());
    // The loop above compares the table with the dictionary, so an entry changed in the table
    // would still agree with itself. These written-out numbers catch that for a sample of names.
    const struct {
        const char* text;
        int index;
    } pinned[] = {{"null", 1}, {"referent", 7}, {"vantor", 9},      {"Refs", 21},   {"X", 23},
                  {"B", 37},   {"Part", 1000},  {"Position", 1002}, {"Model", 2000}};
    for (const auto& row : pinned)
        EXPECT_EQ(row.index, Name::lookup(row.text).getDictionaryIndex()) << row.text;
}

}  // namespace

#include "core/Security.h"

namespace {

// Answers false for each index, meaning that no argument was given. That is enough for functions
// without parameters, such as GetMass.
struct NoArguments : FunctionDescriptor::Arguments {
    bool getArgument(int, Value&) override { return false; }
};

TEST(WorldMembers, BoundFunctionsCheckTheirObjectAndTheCallersIdentity) {
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    NoArguments none;
    // Sets the identity of the caller for the calls that follow, until the second impersonator
    // below replaces it with 2. The two are destroyed in reverse order at the end of the test.
    Security::Impersonator studio(1);
    // A model is not a part, so the call has to end in an exception and must not run part code on
    // the wrong object.
    EXPECT_THROW((*PartInstance::classDescriptor().functions.findDescriptor("GetMass"))->call(model.get(), none),
                 std::bad_cast);
    Value value;
    // The property is declared on PVInstance and found here through the descriptor of the model.
    // It is write only, so reading it throws even though the object is of a fitting class.
    EXPECT_THROW(
        (*ModelInstance::classDescriptor().properties.findDescriptor("CoordinateFrame"))->getValue(model.get(), value),
        std::runtime_error);

    auto run = Creatable<Instance>::createInstance<RunService>();
    (*RunService::classDescriptor().functions.findDescriptor("Run"))->call(run.get(), none);
    // Run has level 1 and the caller has identity 1, so the call goes through.
    EXPECT_EQ(RS_RUNNING, run->getRunState());
    // Identity 2 is refused a function of level 1 that identity 1 may call. A higher number is
    // therefore not simply a stronger right.
    Security::Impersonator gameScript(2);
    try {
        (*RunService::classDescriptor().functions.findDescriptor("Pause"))->call(run.get(), none);
        FAIL() << "a game script paused the game";
    } catch (const std::runtime_error& e) {
        // A position of 0 means that the message begins with these words; what follows them is
        // left open.
        EXPECT_EQ(0, std::string(e.what()).find("The current security context cannot"));
    }
    // The refusal has to come before the function does its work, so the state is still the one set
    // by Run.
    EXPECT_EQ(RS_RUNNING, run->getRunState());
}

}  // namespace

namespace {

TEST(WorldMembers, PhysicsService) {
    const Reflection::ClassDescriptor& cls = PhysicsService::classDescriptor();
    expectProperties(cls, {});
    expectFunctions(cls, {});
    // The service declares nothing but these two signals. Both pass the part typed as Instance, so
    // a listener takes an Instance and has to cast if it needs a part.
    expectSignals(cls, {"AssemblyAdded", "AssemblyRemoved"});
    EXPECT_EQ("(part: Instance) -> void", signalSignature(cls, "AssemblyAdded"));
    EXPECT_EQ("(part: Instance) -> void", signalSignature(cls, "AssemblyRemoved"));
}

}  // namespace

namespace {

// Every reflected member a script can reach on the service provider, the
// data model and the workspace, asked of the class registry by class name,
// member name and kind: a member that is missing, of another kind or not
// listed here fails. ("Close" of the data model is both a signal and a
// function.)
TEST(WorldMembers, ProviderDataModelAndWorkspaceByNameAndKind) {
    registerWorld();
    // The kind is part of each compared entry, so one name used for two kinds gives two entries
    // and both must be there.
    enum Kind { Property, Function, Signal };
    struct Member {
        const char* name;
        Kind kind;
    };
    // The members each of the three classes inherits from Instance, written once and joined with
    // the other tables below.
    const std::vector<Member> instance = {
        {"Name", Property},           {"className", Property},      {"Parent", Property},
        {"archivable", Property},     {"FindFirstChild", Function}, {"Clone", Function},
        {"Remove", Function},         {"GetChildren", Function},    {"children", Function},
        {"IsDescendantOf", Function}, {"IsAncestorOf", Function},   {"ChildAdded", Signal},
        {"ChildRemoved", Signal},     {"DescendantAdded", Signal},  {"DescendantRemoving", Signal},
        {"AncestryChanged", Signal},  {"Changed", Signal},          {"ItemChanged", Signal},
    };
    const std::vector<Member> provider = {{"GetService", Function}, {"service", Function}};
    const std::vector<Member> dataModel = {
        {"Close", Signal},        {"ClearContent", Function}, {"Close", Function},
        {"SetMessage", Function}, {"ClearMessage", Function}, {"SetMessageBrickCount", Function},
        {"Load", Function},       {"Save", Function},         {"GetObjects", Function},
        {"get", Function},        {"HttpGet", Function},      {"HttpPost", Function},
    };
    const std::vector<Member> pvInstance = {
        {"CoordinateFrame", Property}, {"ControllerFlagShown", Property}, {"Controller", Property}};
    const std::vector<Member> model = {{"ModelInPrimary", Property}, {"PrimaryPart", Property},
                                       {"BreakJoints", Function},    {"MakeJoints", Function},
                                       {"move", Function},           {"MoveTo", Function}};
    const std::vector<Member> workspace = {{"CurrentCamera", Property},
                                           {"InsertContent", Function},
                                           {"MakeJoints", Function},
                                           {"BreakJoints", Function},
                                           {"SetPhysicsThrottleEnabled", Function},
                                           {"ZoomToExtents", Function}};
    // A class is the sum of the tables along its chain of bases. RootInstance stands between Model
    // and Workspace but has no table, since it brings no name of its own; one added there would
    // fail as unlisted.
    const struct {
        const char* className;
        std::vector<std::vector<Member>> tables;
    } classes[] = {
        {"ServiceProvider", {instance, provider}},
        {"DataModel", {instance, provider, dataModel}},
        {"Workspace", {instance, pvInstance, model, workspace}},
    };
    for (const auto& c : classes) {
        const ClassDescriptor* cls = classNamed(c.className);
        ASSERT_NE(nullptr, cls) << c.className;
        // A set, because the tables overlap: for Workspace 18, 3, 6 and 6 rows make 33, but
        // MakeJoints and BreakJoints stand in two tables, which leaves 31 entries. The registered
        // side is collected in a set too and merges them alike.
        std::set<std::pair<std::string, int>> expected;
        for (const auto& table : c.tables)
            for (const Member& m : table) {
                expected.insert({m.name, m.kind});
                const std::string where = std::string(c.className) + "." + m.name;
                // Each kind is searched in its own collection, so a function registered as a
                // signal is not found. The set comparison below would notice as well, but this
                // check names the single member that is missing.
                const bool found = m.kind == Property ? cls->properties.findDescriptor(m.name) != cls->properties.end()
                                   : m.kind == Function ? cls->functions.findDescriptor(m.name) != cls->functions.end()
                                                        : cls->signals.findDescriptor(m.name) != cls->signals.end();
                EXPECT_TRUE(found) << where;
            }
        // The walks below include inherited descriptors, which is why the expected set needs the
        // tables of the bases.
        std::set<std::pair<std::string, int>> registered;
        for (const PropertyDescriptor* p : cls->properties)
            registered.insert({p->name.toString(), Property});
        for (const FunctionDescriptor* f : cls->functions)
            registered.insert({f->name.toString(), Function});
        for (const SignalDescriptor* s : cls->signals)
            registered.insert({s->name.toString(), Signal});
        // Equality works in both directions: a listed member that is not registered fails, and so
        // does a registered one that is not listed. A new member therefore has to be added to its
        // table above.
        EXPECT_EQ(expected, registered) << c.className;
    }
}

}  // namespace
