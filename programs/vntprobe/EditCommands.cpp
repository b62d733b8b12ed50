/*
 * Runs one scripted editing session on a place or a new document and prints what came of it. The
 * command line is parsed into options whose actions keep their order; edit then sets up the
 * document, camera, history and selection, plays the actions, and reports. Mouse and key actions
 * pass through one session that carries the pointer and held keys from action to action, while
 * verbs and tools act on the document directly and share one changed flag. Bad input anywhere is
 * thrown as an exception and ends the run with the usage text.
 */
#include "EditCommands.h"
#include "ProbeArgs.h"
#include "ProbeDocument.h"
#include "ProbeInputEvent.h"

#include "core/IDataState.h"
#include "core/Security.h"
#include "core/reflection/PropertyDescriptor.h"
#include "editing/ChangeHistoryService.h"
#include "editing/registerEditing.h"
#include "editing/Selection.h"
#include "editing/verbs/StudioVerbs.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/GCamera.h"
#include "V3D/Rect2D.h"
#include "world/camera/Camera.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>

namespace VNT::Probe {

namespace {

const char kUsage[] =
    "edit (PLACE | --new-document) [--camera X,Y,Z:TX,TY,TZ] [--size WxH] [--select A,B] [--list-verbs] "
    "[--tool NAME | --mouse 'SCRIPT' | --key K | --verb NAME]... [--waypoints] [--undo] [--state] "
    "[--print NAME.PROP]...";

// What the document is given, in the order of the command line.
struct Action {
    // The kind decides how text is read: a script of steps separated by ';', a key name, a verb
    // name or a tool name. Nothing is checked while parsing, so a bad text shows up only when its
    // action is reached, after the earlier ones have taken effect.
    enum Kind { Mouse, Key, Verb, Tool } kind;
    std::string text;
};

struct Options {
    std::string place;
    bool newDocument = false;
    // The default view looks down at the origin from 20 up and 24 along Z. It applies to a loaded
    // place as well, so what a pixel hits depends on these options and not on a camera stored in
    // the place.
    V3D::Vector3 eye{0.0f, 20.0f, 24.0f};
    V3D::Vector3 focus{0.0f, 0.0f, 0.0f};
    int width = 800;
    int height = 600;
    std::vector<Action> actions;
    std::vector<std::string> select;
    bool listVerbs = false;
    bool waypoints = false;
    bool undo = false;
    bool state = false;
    std::vector<std::string> prints;
};

// The keys held while the script runs.
class ProbeInput : public IInputSource {
public:
    // There is no real pointer to capture, so the request is dropped.
    void captureMouse(bool) override {}
    bool isKeyDown(std::int32_t key) const override { return held.count(key) != 0; }
    // Filled by the "shift" and "ctrl" steps. No step takes a key out again, so it counts as held
    // for the rest of the session, later scripts included.
    std::set<std::int32_t> held;
};

// std::stof stops at the first character it cannot use, so the count of used characters is
// compared with the length: "12px" uses 2 of 4 and is refused. Text with no number at all, or one
// out of range, makes stof itself throw.
float number(const std::string& text) {
    std::size_t used = 0;
    const float value = std::stof(text, &used);
    if (used != text.size())
        throw std::invalid_argument("not a number: '" + text + "'");
    return value;
}

V3D::Vector3 vector(const std::string& text) {
    const std::vector<std::string> parts = splitTrimmed(text, ',');
    if (parts.size() != 3)
        throw std::invalid_argument("not a point X,Y,Z: '" + text + "'");
    return V3D::Vector3(number(parts[0]), number(parts[1]), number(parts[2]));
}

// Options may come in any order. Repeating --camera, --size or --select replaces the earlier
// value, while the action options and --print add to their lists.
Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Called only by options that take a value. It captures i by reference, so optionValue is
        // handed the loop's own index.
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--camera") {
            const std::vector<std::string> ends = splitTrimmed(value(), ':');
            if (ends.size() != 2)
                throw std::invalid_argument("--camera takes X,Y,Z:TX,TY,TZ");
            o.eye = vector(ends[0]);
            o.focus = vector(ends[1]);
        } else if (a == "--size") {
            // The sizes go through a float and are cut to whole pixels, so 800.5 becomes 800.
            parseSize(
                value(), [](const std::string& text, const std::string&) { return static_cast<int>(number(text)); },
                o.width, o.height);
        } else if (a == "--mouse") {
            o.actions.push_back({Action::Mouse, value()});
        } else if (a == "--key") {
            o.actions.push_back({Action::Key, value()});
        } else if (a == "--verb") {
            o.actions.push_back({Action::Verb, value()});
        } else if (a == "--tool") {
            o.actions.push_back({Action::Tool, value()});
        } else if (a == "--new-document") {
            o.newDocument = true;
        } else if (a == "--list-verbs") {
            o.listVerbs = true;
        } else if (a == "--state") {
            o.state = true;
        } else if (a == "--select") {
            o.select = splitTrimmed(value(), ',');
        } else if (a == "--waypoints") {
            o.waypoints = true;
        } else if (a == "--undo") {
            o.undo = true;
        } else if (a == "--print") {
            o.prints.push_back(value());
        } else {
            takePlace(a, o.place);
        }
    }
    // Exactly one source of the document must be named, since edit loads the place whenever
    // newDocument is false.
    if (o.place.empty() && !o.newDocument)
        throw std::invalid_argument("no place given (or --new-document)");
    if (!o.place.empty() && o.newDocument)
        throw std::invalid_argument("a place and --new-document exclude each other");
    return o;
}

// Used for the --key option, for "key" steps and for held modifiers, so all three accept the same
// names. The modifiers stand for the left-hand keys.
std::int32_t keyCode(const std::string& key) {
    if (key == "shift")
        return UserInputEvent::KEY_LEFT_SHIFT;
    if (key == "ctrl")
        return UserInputEvent::KEY_LEFT_CTRL;
    if (const auto code = characterKey(key))
        return *code;
    throw std::invalid_argument("unknown key '" + key + "'");
}

// Enough significant digits to read the same float back.
constexpr int kExactDigits = 9;

// The pointer and the held keys live here, so one session must serve all actions of a run. It
// keeps a reference to the options and a plain pointer to the game, and both must outlive it.
class Session {
public:
    Session(const Options& options, DataModel* game) : options(options), game(game) {}

    // The pointer stays where a script left it for the next script.
    void mouse(const std::string& script) {
        Workspace* workspace = game->getWorkspace();
        for (const std::string& step : splitTrimmed(script, ';'))
            if (!step.empty())
                play(workspace, step);
    }

    // Sends a key press with no matching release, at the place where the pointer was last left.
    void key(const std::string& name) { send(game->getWorkspace(), UserInputEvent::KEY_DOWN, keyCode(name)); }

private:
    // Each event carries the current pointer position and the view size, even a key event. Its
    // source is the session's input, through which a receiver can ask which keys are held.
    void send(Workspace* workspace, std::int32_t type, std::int32_t key = 0) {
        UserInputEvent event = pointerEvent(type, x, y, options.width, options.height);
        event.key = key;
        event.source = &input;
        workspace->processInput(event);
    }

    void play(Workspace* workspace, const std::string& step) {
        // rfind with position 0 tests only the start of the step. "down@NAME" presses on a part
        // and "down X,Y" on a pixel; neither sends a move event before the press.
        if (step.rfind("down@", 0) == 0) {
            pointAt(workspace, step.substr(5));
            send(workspace, UserInputEvent::LEFT_BUTTON_DOWN);
        } else if (step.rfind("down ", 0) == 0) {
            // Always an absolute point: the sign that makes a move relative has no such meaning
            // here.
            moveTo(step.substr(5), false);
            send(workspace, UserInputEvent::LEFT_BUTTON_DOWN);
        } else if (step.rfind("move ", 0) == 0) {
            const std::string where = splitTrimmed(step.substr(5), ';')[0];
            // Only the first character decides. "-5,10" shifts the pointer 5 left and 10 down,
            // while "5,-10" is the absolute point 5,-10.
            const bool relative = !where.empty() && (where[0] == '+' || where[0] == '-');
            moveTo(where, relative);
            send(workspace, UserInputEvent::MOUSE_MOVE);
        } else if (step == "up") {
            send(workspace, UserInputEvent::LEFT_BUTTON_UP);
        } else if (step == "shift" || step == "ctrl") {
            // No event is sent; the key only shows as held to whoever asks the source of later
            // events.
            input.held.insert(keyCode(step));
        } else if (step.rfind("key ", 0) == 0) {
            send(workspace, UserInputEvent::KEY_DOWN, keyCode(splitTrimmed(step.substr(4), ' ')[0]));
        } else {
            throw std::invalid_argument("unknown mouse step '" + step + "'");
        }
    }

    // With the pointer at 100,50, a relative "+10,-5" leads to 110,45, and an absolute "10,5"
    // leads to 10,5. Fractions are cut toward zero before the shift is added.
    void moveTo(const std::string& where, bool relative) {
        std::string text = where;
        if (!text.empty() && text[0] == '+')
            text = text.substr(1);
        const std::vector<std::string> parts = splitTrimmed(text, ',');
        if (parts.size() != 2)
            throw std::invalid_argument("a point is X,Y or +DX,DY: '" + where + "'");
        const int px = static_cast<int>(number(parts[0]));
        const int py = static_cast<int>(number(parts[1]));
        x = relative ? x + px : px;
        y = relative ? y + py : py;
        // The bounds are those of a signed 16-bit number. The check follows the sum, so a series
        // of small relative moves cannot pass them either.
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
            throw std::invalid_argument("the pointer left the view's coordinates");
    }

    // The pointer goes to the pixel where the part's centre appears.
    void pointAt(Workspace* workspace, const std::string& name) {
        std::shared_ptr<Instance> found = workspace->findFirstChild(name, true);
        // dynamic_cast of a null pointer gives null, so an unknown name, an instance that is not a
        // part and a missing camera all end in the same message.
        auto* part = dynamic_cast<PartInstance*>(found.get());
        auto* camera = dynamic_cast<Camera*>(workspace->getCamera());
        if (!part || !camera)
            throw std::invalid_argument("no part named '" + name + "' in the workspace");
        const V3D::Vector3 p = camera->getRenderCamera().project(
            part->getPosition(),
            V3D::Rect2D(0.0f, 0.0f, static_cast<float>(options.width), static_cast<float>(options.height)));
        // Written as a negated "inside" test so that a NaN coordinate, for which every comparison
        // is false, is refused too. The upper bounds are exclusive: in a view 800 wide the last
        // column is 799.
        if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < options.width && p.y < options.height))
            throw std::invalid_argument("part '" + name + "' is not in view");
        x = static_cast<int>(p.x);
        y = static_cast<int>(p.y);
    }

    const Options& options;
    DataModel* game;
    ProbeInput input;
    int x = 0;
    int y = 0;
};

// Parent and a part's CFrame are formatted here before the reflected properties are searched. Any
// other name, or CFrame on something that is not a part, must have a descriptor with a string
// value.
std::string valueOf(Instance* instance, const std::string& property) {
    // The parent by its name, to see where an edit put an instance.
    if (property == "Parent")
        return instance->getParent() ? instance->getParent()->getName() : "nil";
    if (auto* part = dynamic_cast<PartInstance*>(instance))
        if (property == "CFrame") {
            const V3D::CoordinateFrame f = part->getCoordinateFrame();
            std::string text = formatFloat(f.translation.x, kExactDigits) + ", " +
                               formatFloat(f.translation.y, kExactDigits) + ", " +
                               formatFloat(f.translation.z, kExactDigits);
            // The rotation follows the position row by row, twelve numbers in all: the fourth is
            // rotation[0][0] and the last rotation[2][2].
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    text += ", " + formatFloat(f.rotation[r][c], kExactDigits);
            return text;
        }
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(property.c_str());
    // The end check must come first, because the second test dereferences the iterator.
    if (it == properties.end() || !(*it)->hasStringValue())
        throw std::invalid_argument("no printable property " + property + " on " + instance->getName());
    return (*it)->toString(instance);
}

// Names are joined by commas in the order the selection gives them. With nothing selected the line
// still appears, with no names after the word.
void printSelection(DataModel* game, std::ostream& out) {
    out << "selection ";
    const auto items = ServiceProvider::create<Selection>(game)->getItems();
    bool first = true;
    if (items)
        for (const auto& item : *items) {
            out << (first ? "" : ",") << item->getName();
            first = false;
        }
    out << "\n";
}

// The verbs of the document: its studio verbs in their order, then the
// camera verbs of its workspace.
struct DocumentVerbs {
    explicit DocumentVerbs(DataModel* game) : studio(game), camera(game->getWorkspace()) {}
    std::vector<Verb*> all() {
        std::vector<Verb*> verbs = studio.all();
        const std::vector<Verb*> cameraVerbs = camera.all();
        verbs.insert(verbs.end(), cameraVerbs.begin(), cameraVerbs.end());
        return verbs;
    }
    StudioVerbs studio;
    StudioCameraVerbs camera;
};

// The document's changed flag as the verbs set it. (The data model's own
// flag also rises when a service is made on first use, so it tells
// nothing about the verbs.)
class DocumentState : public IDataState {
public:
    // The last call wins, so a verb can also set the document back to unchanged.
    void setDirty(bool value) override { dirty = value; }
    bool isDirty() const override { return dirty; }

private:
    bool dirty = false;
};

// Runs a verb found by name as the shell would: only when it is enabled.
// Answers false when the verb failed.
bool runVerb(Workspace* workspace, IDataState* document, const std::string& name, std::ostream& out) {
    // An unknown name throws and ends the whole run, whereas a verb that throws while running is
    // reported in the output and lets the next actions go on.
    Verb* verb = workspace->getVerb(name);
    if (!verb)
        throw std::invalid_argument("no verb named '" + name + "'");
    if (!verb->isEnabled()) {
        out << "verb " << name << " disabled\n";
        // A disabled verb counts as success, so it does not change the exit code.
        return true;
    }
    try {
        verb->doIt(document);
    } catch (const std::exception& e) {
        out << "verb " << name << " failed: " << e.what() << "\n";
        return false;
    }
    return true;
}

// Makes the tool of a tool verb current, named after the verb ("GlueTool")
// or after the tool ("Glue").
void useTool(StudioVerbs& verbs, IDataState* document, const std::string& name) {
    // Accepts "Glue" for a verb named "GlueTool" by adding the suffix. Unlike runVerb it does not
    // ask whether the verb is enabled, and an exception from doIt ends the run.
    for (Verb* verb : verbs.tools())
        if (verb->getName().toString() == name || verb->getName().toString() == name + "Tool") {
            // The verb toggles: running it while its tool is current would
            // leave no tool.
            if (!verb->isChecked())
                verb->doIt(document);
            return;
        }
    throw std::invalid_argument("no tool named '" + name + "'");
}

// The order of the reports matters: selection and waypoints show the document before --undo,
// states and printed properties show it afterwards. Returns 1 if a verb failed, otherwise 0.
int edit(const Options& options, std::ostream& out) {
    registerEditing();
    ProbeDocument probe;
    const std::shared_ptr<DataModel>& game = probe.game();
    DataModel::Lock lock(game);
    Workspace* workspace = game->getWorkspace();
    if (!options.newDocument) {
        probe.load(options.place);
        workspace->joinAllPrimitives();
    }
    if (auto* camera = dynamic_cast<Camera*>(workspace->getCamera())) {
        V3D::CoordinateFrame frame(options.eye);
        frame.lookAtUpY(options.focus);
        camera->setCoordinateFrame(frame);
    }
    // Destroyed before the lock is released and the game closes.
    DocumentVerbs verbs(game.get());
    // Listing does not end the run; the actions and reports still follow.
    if (options.listVerbs)
        for (Verb* verb : verbs.all())
            out << verb->getName().toString() << "\n";

    ChangeHistoryService* history = ServiceProvider::create<ChangeHistoryService>(game.get());
    {
        // The braces end the impersonator's life right after history is enabled, so the actions do
        // not run under it. The undo further down makes its own.
        Security::Impersonator trusted(4);
        history->setEnabled(true);
    }
    // Remembers how many waypoints existed before the selection and the actions. With 2 now and 5
    // later, --waypoints prints those at indexes 2, 3 and 4.
    const std::size_t before = history->getWaypointNames().size();
    // Done before the actions so that they start with this selection. A missing name throws before
    // any action has run.
    if (!options.select.empty()) {
        Selection* selection = ServiceProvider::create<Selection>(game.get());
        selection->clearSelection();
        for (const std::string& name : options.select) {
            std::shared_ptr<Instance> found = workspace->findFirstChild(name, true);
            if (!found)
                throw std::invalid_argument("no instance named '" + name + "' in the workspace");
            selection->addToSelection(found.get());
        }
    }
    Session session(options, game.get());
    DocumentState document;
    bool failed = false;
    for (const Action& action : options.actions) {
        switch (action.kind) {
        case Action::Mouse: session.mouse(action.text); break;
        case Action::Key: session.key(action.text); break;
        // runVerb stands to the left of ||, so it is called even after an earlier failure. With
        // the operands swapped, the first failure would keep all later verbs from running.
        case Action::Verb: failed = !runVerb(workspace, &document, action.text, out) || failed; break;
        case Action::Tool: useTool(verbs.studio, &document, action.text); break;
        }
    }
    if (!options.actions.empty() || !options.select.empty())
        printSelection(game.get(), out);
    if (options.waypoints) {
        const std::vector<std::string> names = history->getWaypointNames();
        for (std::size_t i = before; i < names.size(); ++i)
            out << "waypoint " << names[i] << "\n";
    }
    if (options.undo) {
        Security::Impersonator trusted(4);
        history->undo();
    }
    if (options.state) {
        // This flag is not handed to the undo above, so it tells what the verbs set and not
        // whether the document is back to its start.
        out << "document " << (document.isDirty() ? "changed" : "unchanged") << "\n";
        for (Verb* verb : verbs.all())
            out << "state " << verb->getName().toString() << (verb->isEnabled() ? " enabled" : " disabled")
                << (verb->isChecked() ? " ticked" : "") << "\n";
    }
    for (const std::string& print : options.prints) {
        // Splits at the last dot, so an instance name may itself contain dots: "Door.Left.Size"
        // asks for Size of "Door.Left".
        const auto dot = print.rfind('.');
        if (dot == std::string::npos)
            throw std::invalid_argument("--print takes NAME.PROP: '" + print + "'");
        const std::string name = print.substr(0, dot);
        std::shared_ptr<Instance> found =
            name == "Workspace" ? shared_from(workspace) : workspace->findFirstChild(name, true);
        if (!found)
            throw std::invalid_argument("no instance named '" + name + "' in the workspace");
        const std::string value = valueOf(found.get(), print.substr(dot + 1));
        out << print << " = " << value << "\n";
    }
    return failed ? 1 : 0;
}

}  // namespace

// Exit code 2 covers bad arguments and every other standard exception of the run, which keeps it
// apart from the 1 of a failed verb. Lines already written to standard output stay there.
int runEdit(const std::vector<std::string>& args) {
    try {
        return edit(parse(args), std::cout);
    } catch (const std::exception& e) {
        std::cerr << "vntprobe edit: " << e.what() << "\n";
        std::cerr << "usage: vntprobe " << kUsage << "\n";
        return 2;
    }
}

}  // namespace VNT::Probe
