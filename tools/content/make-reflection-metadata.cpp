// Writes the studio's reflection metadata file from the classes the program
// registers: one entry per described class, with its explorer order, its
// icon in the class image strip and a one-line summary. A class that the
// table below does not name takes the order and icon of its nearest named
// base (none: order -1, so the explorer hides it).
//   make-reflection-metadata OUTPUT_FILE
#include "studio/frame/registerStudio.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/HelpAndVersion.h"
#include "studio/panes/ReflectionMetadata.h"
#include "studio/panes/registerStudioPanes.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: make-reflection-metadata OUTPUT_FILE\n"
                      "       make-reflection-metadata --help | --version\n"
                      "Writes the reflection metadata of every registered class to OUTPUT_FILE.\n";

// One hand-written row of the table below. The strings are literals, so a pointer to a row and its
// texts stays good for the whole run.
struct Entry {
    const char* className;
    int order;  // -1: hidden in the explorer
    int image;  // position in the class image strip
    const char* summary;
};

// The icons of the strip, by position (the art generator draws them in this
// order): 0 generic, 1 part, 2 model, 3 workspace, 4 lighting, 5 players,
// 6 player, 7 script, 8 local script, 9 camera, 10 tool, 11 hopper bin,
// 12 humanoid, 13 sound, 14 sound service, 15 value, 16 decal, 17 texture,
// 18 mesh, 19 joint, 20 motor, 21 body mover, 22 sky, 23 team, 24 teams,
// 25 starter pack, 26 hint, 27 message, 28 explosion, 29 force field,
// 30 sparkles, 31 click detector, 32 shirt, 33 pants, 34 hat, 35 body
// colours, 36 seat, 37 spawn location, 38 flag, 39 flag stand, 40 debris,
// 41 backpack, 42 timer, 43 surface feature, 44 service.
const Entry kEntries[] = {
    {"Instance", -1, 0, "The base of every object of the game tree."},
    {"Workspace", 0, 3, "The 3D world: every part, model and camera that is simulated and drawn."},
    {"Players", 1, 5, "The players connected to the game."},
    {"Lighting", 2, 4, "The light of the world: time of day, ambient and sky."},
    {"StarterPack", 3, 25, "The tools every player receives when the character spawns."},
    {"Teams", 4, 24, "The teams players belong to."},
    {"SoundService", 5, 14, "The sounds of the game and their settings."},
    {"Debris", 6, 40, "Removes objects after a set time."},
    {"Camera", 5, 9, "The point of view of the 3D view."},
    {"PVInstance", 10, 1, "An object with a position in the world."},
    {"Model", 10, 2, "A group of parts and other objects moved as one."},
    {"Part", 10, 1, "A solid block, ball or cylinder of the world."},
    {"Seat", 10, 36, "A part a character sits on when touching it."},
    {"SpawnLocation", 10, 37, "A part where characters appear."},
    {"Flag", 10, 38, "A flag players carry to their team's stand."},
    {"FlagStand", 10, 39, "The place where a team's flag stands."},
    {"Player", 10, 6, "One connected player."},
    {"Team", 10, 23, "A team of players with its colour."},
    {"Humanoid", 12, 12, "The life, walking and jumping of a character."},
    {"Tool", 14, 10, "An object a character holds and uses."},
    {"HopperBin", 14, 11, "A tool of the backpack that acts on clicks."},
    {"Backpack", 14, 41, "The tools a player carries."},
    {"Accoutrement", 14, 34, "Something a character wears."},
    {"Hat", 14, 34, "A hat a character wears."},
    {"Script", 20, 7, "Lua code run by the game."},
    {"LocalScript", 20, 8, "Lua code run on one player's computer."},
    {"Sound", 22, 13, "A sound played by the game."},
    {"Decal", 22, 16, "A picture on one face of a part."},
    {"Texture", 22, 17, "A picture repeated over one face of a part."},
    {"SpecialMesh", 22, 18, "A shape that replaces the look of its part."},
    {"JointInstance", 22, 19, "A joint holding two parts together."},
    {"Motor", 22, 20, "A joint that turns one part against another."},
    {"VelocityMotor", 22, 20, "A joint that turns at a set speed."},
    {"BodyAngularVelocity", 22, 21, "Keeps a part turning at a set speed."},
    {"BodyForce", 22, 21, "Pushes a part with a constant force."},
    {"BodyGyro", 22, 21, "Keeps a part facing a set direction."},
    {"BodyPosition", 22, 21, "Pulls a part towards a point."},
    {"BodyThrust", 22, 21, "Pushes a part along one of its own axes."},
    {"BodyVelocity", 22, 21, "Keeps a part moving at a set velocity."},
    {"RocketPropulsion", 22, 21, "Flies a part towards a target."},
    {"Sky", 22, 22, "The pictures of the sky box."},
    {"Hint", 22, 26, "A line of text at the top of the screen."},
    {"Message", 22, 27, "A text shown across the screen."},
    {"Explosion", 22, 28, "A blast that pushes and breaks parts."},
    {"ForceField", 22, 29, "Protects a character from harm."},
    {"Sparkles", 22, 30, "Sparks around a part."},
    {"ClickDetector", 22, 31, "Lets a part react to mouse clicks."},
    {"Shirt", 22, 32, "The shirt of a character."},
    {"Pants", 22, 33, "The pants of a character."},
    {"ShirtGraphic", 22, 32, "A picture on the front of a character."},
    {"BodyColors", 22, 35, "The colours of a character's body."},
    {"CharacterAppearance", 22, 35, "Something that changes how a character looks."},
    {"Feature", 22, 43, "A surface feature of a part."},
    {"BoolValue", 24, 15, "Holds a true or false value."},
    {"BrickColorValue", 24, 15, "Holds a brick colour."},
    {"CFrameValue", 24, 15, "Holds a position and orientation."},
    {"Color3Value", 24, 15, "Holds a colour."},
    {"IntValue", 24, 15, "Holds a whole number."},
    {"NumberValue", 24, 15, "Holds a number."},
    {"ObjectValue", 24, 15, "Holds a reference to an object."},
    {"StringValue", 24, 15, "Holds a text."},
    {"Vector3Value", 24, 15, "Holds a 3D vector."},
    {"Timer", 24, 42, "Counts time for scripts."},
};

// Looks a class up by its exact name, going through the rows in order, and gives nullptr when no
// row has it. If a name stood in the table twice, the first row would win. main calls it for the
// class itself and then for its bases, so a null result is a normal answer that means "try the
// next base".
const Entry* tableEntry(const std::string& name) {
    for (const Entry& entry : kEntries)
        if (name == entry.className)
            return &entry;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // A result of 0 or more is the exit status of an answered --help or --version; a negative one
    // means that the normal work goes on.
    const int answered = win::answerHelpOrVersion(argc, argv, "make-reflection-metadata", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    // A leading dash is refused, so that a mistyped option does not become the name of the output
    // file. Wrong usage exits with 2, a failure while working with 1.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        // Both registrations come before the class list is read below; a class registered after
        // that would be missing from the file.
        VNT::registerStudio();
        VNT::registerStudioPanes();
        using namespace VNT::Reflection::Metadata;
        // The pointers are copied into a vector so that they can be sorted here without touching
        // the registry's own sequence. The descriptors themselves stay where they are.
        std::vector<const VNT::Reflection::ClassDescriptor*> described(
            VNT::Reflection::ClassDescriptor::allClassesBegin(), VNT::Reflection::ClassDescriptor::allClassesEnd());
        // Sorting by name makes the file independent of the order of registration, so adding a
        // class changes the output at one place instead of shuffling it.
        std::sort(described.begin(), described.end(),
                  [](const auto* a, const auto* b) { return a->getName().toString() < b->getName().toString(); });
        // The root that every entry is parented to. It is the one instance handed to the writer at
        // the end, so an entry left without this parent would not be written.
        const auto classes = VNT::Creatable<VNT::Instance>::createInstance<Classes>();
        classes->setName("Classes");
        for (const VNT::Reflection::ClassDescriptor* descriptor : described) {
            const std::string name = descriptor->getName().toString();
            // A descriptor without a name is left out, since its entry could not be matched to a
            // class.
            if (name.empty())
                continue;
            const auto entry = VNT::Creatable<VNT::Instance>::createInstance<Class>();
            entry->setName(name);
            const Entry* own = tableEntry(name);
            // own and nearest are kept apart because they serve different fields: order and icon
            // may come from a base, while the summary text may come only from the class's own row.
            const Entry* nearest = own;
            // Climbs from the direct base towards the root and stops at the first one in the
            // table; with an own row the loop does not run at all. A class without a row whose
            // base is Part takes order 10 and image 1. One that finds no row before Instance takes
            // -1 and 0, and so is hidden.
            for (const auto* base = descriptor->getBase(); !nearest && base; base = base->getBase())
                nearest = tableEntry(base->getName().toString());
            // Without a named class on the whole chain, the two fields keep the values the new
            // Class object started with.
            if (nearest) {
                entry->explorerOrder = nearest->order;
                entry->explorerImageIndex = nearest->image;
            }
            // A base's summary is not inherited, because it would describe the wrong class; a
            // sentence is made up instead.
            if (own) {
                entry->summary = own->summary;
            } else {
                const auto* base = descriptor->getBase();
                // The base is named only if it has a name and a base of its own. A class right
                // under the root therefore gets the general sentence, while an unlisted class
                // derived from Part gets "A kind of Part.".
                entry->summary = base && !base->getName().toString().empty() && base->getBase()
                                     ? "A kind of " + base->getName().toString() + "."
                                     : "An object of the game tree.";
            }
            // Entries are attached in the sorted order of the loop, after their fields are filled.
            entry->setParent(classes.get());
        }
        // The whole XML text is built in memory first, so an exception while serializing leaves an
        // existing output file as it was.
        std::ostringstream text;
        VNT::TextXmlWriter writer(text);
        VNT::SerializerV2::writeInstances(VNT::Instances{classes}, writer);
        // The stream is tested first: if building the text failed, the right side is not evaluated
        // and the output file is not touched.
        if (!text || !win::WriteFileAtomically(argv[1], text.str())) {
            std::fprintf(stderr, "make-reflection-metadata: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-reflection-metadata: %s\n", e.what());
        return 1;
    }
    return 0;
}
