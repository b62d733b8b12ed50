/*
 * Builds, dresses and places a player's character on the back end, points the local camera at it
 * on the front end, and runs the idle check and the simulated region for a player. Character
 * changes go through setCharacter(), which announces removal and arrival and arms a watch for a
 * humanoid that comes later. LoadCharacter() hands it a freshly read model and then calls the
 * appearance loader, whose asynchronous results come back through RunService::post. The descriptor
 * pointers at the top are shared by all players and filled by registerClass(), which has to run
 * before the setters have anything to announce a change with.
 */
#include "network/players/Player.h"

#include "network/players/IdleTimer.h"
#include "network/players/Players.h"
#include "network/players/SpawnClearance.h"

#include "characters/accoutrement/Accoutrement.h"
#include "characters/appearance/CharacterAppearance.h"
#include "characters/backpack/Backpack.h"
#include "characters/backpack/StarterPackService.h"
#include "characters/humanoid/Humanoid.h"
#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "physics/StepRegions.h"
#include "world/camera/Camera.h"
#include "world/gameplay/SpawnerService.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include "V3D/System.h"
#include "V3D/Vector2.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace VNT {
namespace Network {

const char sPlayer[] = "Player";

namespace {

using namespace Reflection;

const PropertyDescriptor* propCharacter = nullptr;
const PropertyDescriptor* propCharacterAppearance = nullptr;
const PropertyDescriptor* propUserId = nullptr;
const PropertyDescriptor* propTeamColor = nullptr;
const PropertyDescriptor* propNeutral = nullptr;
const TypedPropertyDescriptor<bool>* propUnder13 = nullptr;
const TypedPropertyDescriptor<bool>* propSuperSafeChat = nullptr;
const TypedPropertyDescriptor<V3D::Vector2int16>* propClientSimulateLow = nullptr;
const TypedPropertyDescriptor<V3D::Vector2int16>* propClientSimulateHigh = nullptr;
const SignalDesc<Player, void(float)>* eventIdled = nullptr;
const SignalDesc<Player, void(std::string, std::shared_ptr<Instance>)>* eventChatted = nullptr;

// Shared by all players of the process. While it is empty, checkIdle() falls back to the player's
// own IdleTimer.
Player::IdleScheduler idleScheduler;

const char* const humanoidFiles[] = {"fonts\\humanoidSound.vntm", "fonts\\humanoidHealth.vntm",
                                     "fonts\\humanoidAnimate.vntm"};

// The appearance text split at every ";"; empty pieces count.
std::vector<std::string> splitAppearance(const std::string& text) {
    // "a;;b" gives "a", "" and "b", "a;" gives "a" and "", and an empty text gives a single empty
    // piece, so the result has one piece more than the text has semicolons.
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(';', start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

// Only appearance objects and accoutrements may be put on a character by
// the appearance loader.
void addToCharacter(ModelInstance* character, const std::shared_ptr<Instance>& instance) {
    // Both casts give null for a null instance, so that throws as well. Objects added before the
    // refused one stay on the character.
    if (!dynamic_cast<CharacterAppearance*>(instance.get()) && !dynamic_cast<Accoutrement*>(instance.get()))
        throw std::runtime_error("Attempt to add a non-CharacterAppearance/Accoutrement object to a character");
    instance->setParent(character);
}

// The largest half size that keeps both corners of a region centred at c
// inside the 16-bit range after rounding.
float maxHalfSize(float c) {
    // The extra 1 leaves room for rounding: at c = 32760 the half size is at most 6, which puts
    // the far corner at 32766. A centre 32766 or more away from zero gives 0 instead of a negative
    // size.
    const float limit = 32767.0f - std::fabs(c) - 1.0f;
    return limit > 0.0f ? limit : 0.0f;
}

// The corners of a unit box around the origin, rounded by floor(v + 0.5).
const V3D::Vector2int16 unitLow(0, 0);
// The box runs from -0.5 to 0.5: floor(-0.5 + 0.5) is 0 and floor(0.5 + 0.5) is 1, hence the
// corners (0, 0) and (1, 1).
const V3D::Vector2int16 unitHigh(1, 1);

}  // namespace

const Reflection::SignalDesc<Player, void(std::string, std::shared_ptr<Instance>)>& Player::chattedSignal() {
    return Reflection::registeredSignal(eventChatted, "Chatted");
}

const Reflection::SignalDesc<Player, void(float)>& Player::idledSignal() {
    return Reflection::registeredSignal(eventIdled, "Idled");
}

void Player::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propCharacter =
        &property<Player>("Character", "Data", &Player::getCharacter, &Player::setCharacter, PropertyFlags::Standard);
    propCharacterAppearance = &property<Player>("CharacterAppearance", "Data", &Player::getCharacterAppearance,
                                                &Player::setCharacterAppearance, PropertyFlags::Standard);
    propUserId = &property<Player>("userId", "Data", &Player::getUserId, &Player::setUserId, PropertyFlags::Standard);
    // Under13, SuperSafeChat and the region corners are bound straight to public fields, without a
    // setter. The code here that changes them goes through the descriptor's setValue() and does
    // not assign the field.
    propUnder13 = &property<Player>("Under13", "Data", &Player::under13, PropertyFlags::Streamed);
    propSuperSafeChat = &property<Player>("SuperSafeChat", "Data", &Player::superSafeChat, PropertyFlags::Streamed);
    property<Player>("ServerRequestLow", "DPHYS", &Player::serverRequestLow, PropertyFlags::Streamed);
    property<Player>("ServerRequestHigh", "DPHYS", &Player::serverRequestHigh, PropertyFlags::Streamed);
    property<Player>("ServerDemandLow", "DPHYS", &Player::serverDemandLow, PropertyFlags::Streamed);
    property<Player>("ServerDemandHigh", "DPHYS", &Player::serverDemandHigh, PropertyFlags::Streamed);
    propClientSimulateLow =
        &property<Player>("ClientSimulateLow", "DPHYS", &Player::clientSimulateLow, PropertyFlags::Streamed);
    propClientSimulateHigh =
        &property<Player>("ClientSimulateHigh", "DPHYS", &Player::clientSimulateHigh, PropertyFlags::Streamed);
    propTeamColor =
        &property<Player>("TeamColor", "Team", &Player::getTeamColor, &Player::setTeamColor, PropertyFlags::Standard);
    propNeutral =
        &property<Player>("Neutral", "Team", &Player::getNeutral, &Player::setNeutral, PropertyFlags::Standard);
    function<Player, void(bool)>([](Player* p, bool inGame) { p->LoadCharacter(inGame); }, "LoadCharacter",
                                 {{"inGame", Value(true)}}, 1);
    function<Player, void()>([](Player* p) { p->RemoveCharacter(); }, "RemoveCharacter", {}, 1);
    function<Player, void(bool)>([](Player* p, bool value) { propUnder13->setValue(p, value); }, "SetUnder13",
                                 {{"value"}}, 1);
    function<Player, void(bool)>([](Player* p, bool value) { propSuperSafeChat->setValue(p, value); },
                                 "SetSuperSafeChat", {{"value"}}, 1);
    eventChatted = &signal<Player, void(std::string, std::shared_ptr<Instance>)>("Chatted", {"message", "recipient"});
    eventIdled = &signal<Player, void(float)>("Idled", {"time"});
}

// The permission check is the left side of a comma expression in the first listed initializer, so
// a refused caller gets the exception before the body runs, and ~Player() does not run for that
// object. The right side, unitLow, is the value stored.
Player::Player()
    : serverRequestLow((Security::Context::requirePermission(3, "create a Player"), unitLow)),
      serverRequestHigh(unitHigh),
      serverDemandLow(unitLow),
      serverDemandHigh(unitHigh),
      clientSimulateLow(unitLow),
      clientSimulateHigh(unitHigh),
      teamColor(1) {
    Security::Context::requirePermission(3, "set a Player's name");
    // Goes to the base directly, because the override would ask for permission 0 on top of the
    // check just made.
    Instance::setName(defaultName);
}

void Player::setName(const std::string& name) {
    Security::Context::requirePermission(0, "set a Player's name");
    Instance::setName(name);
}

void Player::setCharacter(ModelInstance* model) {
    // Setting the same model again announces nothing. This also makes RemoveCharacter() harmless
    // for a player that has no character.
    if (model == character.get())
        return;
    // The local copy keeps the model alive through the notification and the removal. Listeners of
    // CharacterRemoving run while getCharacter() still returns the old model and before a back end
    // takes it out of the world.
    if (std::shared_ptr<ModelInstance> old = character) {
        Notifier<Player, CharacterRemoving>::notify(CharacterRemoving{old});
        // A front end leaves the old model alone: its removal arrives by
        // replication.
        if (Players::backendProcessing(this))
            old->setParent(nullptr);
        character.reset();
    }
    // Ends the watch on the previous model first; otherwise a humanoid added to a discarded model
    // would still move the camera.
    watchForHumanoid(nullptr);
    if (model) {
        character = std::dynamic_pointer_cast<ModelInstance>(shared_from(model));
        Notifier<Player, CharacterAdded>::notify(CharacterAdded{character});
        if (Players::frontendProcessing(this)) {
            updateLocalCamera();
            if (!Humanoid::modelIsCharacter(model))
                watchForHumanoid(character);
        }
    }
    // Raised last and also for a null model, so listeners find the new character in place and its
    // arrival already announced.
    raisePropertyChanged(propCharacter);
}

// At most one model is watched at a time, and null just ends the watch. The model holds a plain
// pointer to the embedded listener, so the listener has to be taken off before the watch lets go
// of the model or the player dies.
void Player::watchForHumanoid(const std::shared_ptr<ModelInstance>& model) {
    if (humanoidWatch.model)
        humanoidWatch.model->Notifier<Instance, ChildAdded>::removeListener(&humanoidWatch);
    humanoidWatch.owner = this;
    humanoidWatch.model = model;
    if (model)
        model->Notifier<Instance, ChildAdded>::addListener(&humanoidWatch);
}

// Runs for any child added to the model and returns until the humanoid can be found. The watch
// then ends before the camera moves, so later children cause no further camera resets.
void Player::HumanoidWatch::onEvent(Instance*, const ChildAdded&) {
    if (!model || !Humanoid::modelIsCharacter(model.get()))
        return;
    Player* player = owner;
    player->watchForHumanoid(nullptr);
    player->updateLocalCamera();
}

void Player::setCharacterAppearance(const std::string& value) {
    if (value == characterAppearance)
        return;
    characterAppearance = value;
    // Reloads without waiting. A front end, or a player outside a game, just stores the text;
    // LoadCharacter() applies it when it builds a character.
    if (Players::backendProcessing(this))
        LoadCharacterAppearance(false);
    raisePropertyChanged(propCharacterAppearance);
}

void Player::RemoveCharacter() {
    if (!Players::backendProcessing(this))
        throw std::runtime_error("RemoveCharacter can only be called by the backend server");
    setCharacter(nullptr);
}

void Player::updateLocalCamera() {
    Players* players = Players::find(this);
    // The objects of other players stop here, as does a server, which has no local player unless
    // one was created there.
    if (!players || players->getLocalPlayerObject() != this)
        return;
    Workspace* workspace = ServiceProvider::find<Workspace>(this);
    if (!workspace)
        return;
    auto* camera = dynamic_cast<Camera*>(workspace->getCamera());
    if (!camera)
        return;
    if (character) {
        // The subject is null while the humanoid has not arrived. HumanoidWatch calls this method
        // again once it has.
        camera->setCameraSubject(Humanoid::modelIsCharacter(character.get()));
        camera->setCameraType(Camera::Custom);
        camera->setDistance(13.0f);
        camera->zoom(-1.0f);
        workspace->resetMouseCommand();
    } else {
        camera->setCameraType(Camera::Fixed);
        camera->setDistance(0.0f);
        camera->zoom(-1.0f);
    }
}

// Reading and checking happen on a loose model before setCharacter() is called, so a missing model
// or humanoid in the character file throws while the old character is still in place.
void Player::LoadCharacter(bool inGame) {
    Workspace* workspace = ServiceProvider::find<Workspace>(this);
    if (!workspace)
        throw std::runtime_error("LoadCharacter can only be called when Player is in the world");
    if (!Players::backendProcessing(this))
        throw std::runtime_error("LoadCharacter can only be called by the backend server");
    ContentProvider* content = ServiceProvider::create<ContentProvider>(this);

    Instances loaded;
    content->loadInstances(ContentId::fromAssets("fonts\\character.vntm"), loaded);
    std::shared_ptr<ModelInstance> model =
        loaded.size() == 1 ? std::dynamic_pointer_cast<ModelInstance>(loaded.front()) : nullptr;
    if (!model)
        throw std::runtime_error("character.vntm should contain a Character model");
    Humanoid* humanoid = Humanoid::modelIsCharacter(model.get());
    if (!humanoid)
        throw std::runtime_error("character.vntm should contain a humanoid");
    for (const char* file : humanoidFiles) {
        Instances extra;
        content->loadInstances(ContentId::fromAssets(file), extra);
        for (const auto& instance : extra)
            instance->setParent(model.get());
    }
    model->setName(getName());
    if (inGame)
        humanoid->buildJoints();
    model->setArchivable(false);

    // The character is announced before it enters the Workspace, so CharacterAdded listeners see a
    // model without a parent. Players rebuilds the Backpack from that same notification.
    setCharacter(model.get());
    model->setParent(workspace);
    // In a game the appearance is not waited for, so its parts can arrive after the character has
    // been placed. With inGame false they are on the character before the placement below.
    LoadCharacterAppearance(!inGame);
    if (SpawnerService* spawner = ServiceProvider::find<SpawnerService>(this))
        spawner->SpawnPlayer(model, this);
    else
        workspace->moveModelTo(model.get(), V3D::Vector3(0, 20, 25));
    // Dropped onto another character, it would push that one through the
    // floor.
    standClearOfCharacters(*workspace, *model);
}

// The old appearance comes off before the text is looked at, so an empty text leaves the character
// bare instead of keeping the former look.
void Player::LoadCharacterAppearance(bool blocking) {
    if (!Players::backendProcessing(this))
        throw std::runtime_error("LoadCharacterAppearance can only be called by the backend server");
    RemoveCharacterAppearance();
    if (!character || characterAppearance.empty())
        return;
    const std::vector<std::string> addresses = splitAppearance(characterAppearance);
    ContentProvider* content = ServiceProvider::create<ContentProvider>(this);
    // The documents are all read before the first object is added, so a load that throws leaves
    // none of the new parts on the character.
    if (blocking) {
        Instances all;
        for (const std::string& address : addresses)
            content->loadInstances(ContentId(address), all);
        for (const auto& instance : all)
            addToCharacter(character.get(), instance);
        return;
    }
    RunService* run = ServiceProvider::create<RunService>(this);
    if (!run)
        return;
    // The callbacks own the RunService and the model, so both outlive the request. The model is
    // the one worn at the time of the call: if the character is replaced meanwhile, late parts go
    // to the old model and not to the new one.
    std::shared_ptr<RunService> runRef = std::dynamic_pointer_cast<RunService>(shared_from(run));
    std::shared_ptr<ModelInstance> model = character;
    for (const std::string& address : addresses)
        content->loadInstances(ContentId(address), [runRef, model](ContentProvider::RequestResult result,
                                                                   std::shared_ptr<const Instances> list) {
            // A document that fails to load is skipped quietly; the others are still applied, as
            // they have callbacks of their own.
            if (result != ContentProvider::Succeeded || !list)
                return;
            // The character is changed in the posted job and not in the loader's callback. The job
            // holds the model and the list until it has run.
            runRef->post([model, list] {
                for (const auto& instance : *list)
                    addToCharacter(model.get(), instance);
            });
        });
}

void Player::RemoveCharacterAppearance() {
    if (!Players::backendProcessing(this))
        throw std::runtime_error("RemoveCharacterAppearance can only be called by the backend server");
    if (!character)
        return;
    if (std::shared_ptr<const Instances> children = character->getChildren())
        for (const auto& child : *children)
            if (dynamic_cast<CharacterAppearance*>(child.get()))
                child->setParent(nullptr);
}

// Players calls this when a player joins and again for a new character, so whatever the old
// Backpack held is replaced by fresh copies.
void Player::rebuildBackpack() {
    if (!Players::backendProcessing(this))
        throw std::runtime_error("rebuildBackpack can only be called by the backend server");
    // Loops because there may be several; after this the player has exactly the one created below,
    // which stays empty without a StarterPackService.
    while (Backpack* old = findFirstChildOfType<Backpack>())
        old->setParent(nullptr);
    std::shared_ptr<Backpack> backpack = Creatable<Instance>::createInstance<Backpack>();
    backpack->setParent(this);
    StarterPackService* starterPack = ServiceProvider::find<StarterPackService>(this);
    if (!starterPack)
        return;
    // The list is fetched anew and the index checked on each round, so a pack that shrinks while
    // copies are made ends the loop instead of being read past its end.
    for (std::size_t i = 0; i < starterPack->numChildren(); ++i) {
        std::shared_ptr<const Instances> items = starterPack->getChildren();
        if (!items || i >= items->size())
            break;
        const std::shared_ptr<Instance>& item = (*items)[i];
        std::shared_ptr<Instance> copy = item->clone();
        // An item that cannot be written gives no copy: it is left out.
        if (!copy) {
            StandardOut::singleton()->print(MessageType::Warning, "%s could not be copied into the Backpack",
                                            item->getName().c_str());
            continue;
        }
        copy->setParent(backpack.get());
    }
}

void Player::setIdleScheduler(IdleScheduler scheduler) { idleScheduler = std::move(scheduler); }

// Tolerates a null data model, a game without players and one without a local player.
// Players::noteUserInput() calls it to restart the idle count.
void Player::resetLocalPlayerIdleTime(ServiceProvider* dataModel) {
    Players* players = dataModel ? dataModel->find<Players>() : nullptr;
    Player* local = players ? players->getLocalPlayerObject() : nullptr;
    if (local && ServiceProvider::findServiceProvider(local))
        local->lastInputTime = V3D::System::getLocalTime();
}

void Player::raiseChatted(const std::string& message) { eventChatted->raise(this, message, nullptr); }

void Player::checkIdle() { checkIdle(V3D::System::getLocalTime()); }

// A pass arranges the next one 30 s later, so the chain carries itself. With the last input at
// 1000, passes at 1030, 1060 and 1090 measure 30, 60 and 90 s. One at exactly 1120 is not over the
// limit, but one at 1120.5 raises "Idled" with 120.5, and later passes raise it again until the
// time is reset.
void Player::checkIdle(double now) {
    // Outside a game the chain stops, as no new pass is arranged. Entering one starts it again in
    // onServiceProviderChanged().
    if (!ServiceProvider::findServiceProvider(this))
        return;
    // Zero stands for no recorded input: nothing is raised, but the passes go on.
    if (lastInputTime != 0) {
        const double t = now - lastInputTime;
        Players* players = Players::find(this);
        if (t > 120.0 && players && players->getLocalPlayerObject() && Players::clientIsPresent(this))
            eventIdled->raise(this, float(t));
    }
    // A weak reference, so a waiting pass neither keeps the player alive nor touches it after its
    // destruction, however long a scheduler holds on to it.
    std::weak_ptr<Instance> weak = shared_from(this);
    std::function<void()> pass = [weak] {
        if (std::shared_ptr<Instance> self = weak.lock())
            static_cast<Player*>(self.get())->checkIdle();
    };
    if (idleScheduler) {
        idleScheduler(this, 30.0, std::move(pass));
        return;
    }
    if (RunService* run = ServiceProvider::create<RunService>(this)) {
        if (!idleTimer)
            idleTimer.reset(new IdleTimer);
        idleTimer->schedule(run, now + 30.0, std::move(pass));
    }
}

void Player::computeClientSimulateRegion(StepRegions& regions) {
    RunService* run = ServiceProvider::create<RunService>(this);
    if (!run)
        return;
    const double step = run->getFixedStep();
    // The load is the share of the fixed step that the last step took: 0.01 s out of 0.02 s is
    // 0.5. Without a fixed step it counts as 0, which lets the region grow.
    computeClientSimulateRegion(regions, step > 0 ? run->getStepTime() / step : 0.0);
}

void Player::computeClientSimulateRegion(StepRegions& regions, double load) {
    if (!ServiceProvider::findServiceProvider(this) || !character)
        return;
    PartInstance* head = Humanoid::findHead(character.get());
    if (!head)
        return;
    // The corners lie in the horizontal plane, so their y holds the world's z. The old corners
    // supply just the size; the position comes from the head.
    const float x0 = clientSimulateLow.x, z0 = clientSimulateLow.y;
    const float x1 = clientSimulateHigh.x, z1 = clientSimulateHigh.y;
    const float w = x1 - x0, d = z1 - z0;
    float hw, hd;
    // For a width of 40, a load of 0.5 gives a half size of 10 and so halves the region, 0.25
    // gives 20 and keeps it, and 0.1 gives 21, which widens it by 2. A load of exactly 0.3 still
    // keeps the size.
    if (load > 0.3) {
        hw = w / 4;
        hd = d / 4;
    } else if (load >= 0.2) {
        hw = w / 2;
        hd = d / 2;
    } else {
        hw = (w + 2) / 2;
        hd = (d + 2) / 2;
    }
    const V3D::Vector3 at = head->getPosition();
    const float hx = at.x, hz = at.z;
    // The region stops growing before a corner leaves the 16-bit range, so
    // a stored corner never wraps around into an inverted rectangle.
    hw = std::fmin(hw, maxHalfSize(hx));
    hd = std::fmin(hd, maxHalfSize(hz));
    // The stored corners are rounded to whole numbers, and the next call measures its size from
    // them. The rectangle appended below keeps the unrounded values.
    propClientSimulateLow->setValue(this, V3D::Vector2int16(V3D::Vector2(hx - hw, hz - hd)));
    propClientSimulateHigh->setValue(this, V3D::Vector2int16(V3D::Vector2(hx + hw, hz + hd)));
    regions.rects.push_back(StepRegions::Rect{hx - hw, hz - hd, hx + hw, hz + hd});
}

// Players compares ids when a player is added and not when the id changes, so an id that should
// replace an older player has to be set before the parent.
void Player::setUserId(int value) {
    if (value == userId)
        return;
    userId = value;
    raisePropertyChanged(propUserId);
}

void Player::setTeamColor(BrickColor value) {
    if (value == teamColor)
        return;
    teamColor = value;
    raisePropertyChanged(propTeamColor);
}

void Player::setNeutral(bool value) {
    if (value == neutral)
        return;
    neutral = value;
    raisePropertyChanged(propNeutral);
}

void Player::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    // A player leaving a server or a solo game loses its character, which
    // leaves the world with it.
    if (oldProvider && Players::backendProcessing(dynamic_cast<Instance*>(oldProvider)))
        setCharacter(nullptr);
    auto* newGame = dynamic_cast<Instance*>(newProvider);
    if (newGame && Players::frontendProcessing(newGame))
        updateLocalCamera();
    // Runs on entry from outside a game; a direct move between two providers does not start a
    // second chain of passes. The input time is set first, so this first pass measures about 0 s
    // and merely arranges the next.
    if (!oldProvider && newGame && Players::frontendProcessing(newGame)) {
        lastInputTime = V3D::System::getLocalTime();
        checkIdle();
    }
}

// The watch goes first, because the model may outlive the player and would keep a pointer to the
// embedded listener. Listeners still hear of the character's removal, but the model is not taken
// out of the world here and no property change is raised.
Player::~Player() {
    watchForHumanoid(nullptr);
    idleTimer.reset();
    if (character) {
        std::shared_ptr<ModelInstance> old = character;
        Notifier<Player, CharacterRemoving>::notify(CharacterRemoving{old});
        character.reset();
    }
}

}  // namespace Network
}  // namespace VNT
