/*
 * Owns one game's data model and offers loading, inserting, saving and script execution on it. The
 * stream and content methods throw on failure; the HRESULT methods for files, URLs, text and
 * scripts wrap them, catch std::exception and keep its text in the error member. Inserts meet in
 * insertStream, and script calls in doExecScript. The data model is both the state they share and
 * the sign that the game is open: closeGame empties it, and later calls find the game closed.
 */
#include "documentgame/CWorkspace.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/http/Http.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriterWithEmbeddedContent.h"
#include "core/xml/XmlElement.h"
#include "editing/Selection.h"
#include "platform/win/AtomicFile.h"
#include "script/ScriptContext.h"
#include "script/ValueConversion.h"
#include "world/model/DataModel.h"
#include "world/model/RootInstance.h"
#include "world/model/RunService.h"

#include <istream>
#include <sstream>
#include <stdexcept>

namespace VNT {

namespace {

// The largest script a URL may hand to ExecScript.
constexpr std::size_t kMaxFetchedScript = 16u << 20;

// Reads the stream to its end in blocks of up to 4096 bytes. The limit is tested before a block is
// appended, so the text never grows past it; a text of exactly the limit passes.
std::string readBounded(std::istream& in, std::size_t limit) {
    std::string text;
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last block is usually short and puts the stream into a failed state, but gcount
        // still tells its bytes, so they are appended before the loop ends.
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        if (text.size() + static_cast<std::size_t>(got) > limit)
            throw std::runtime_error("The script is too large");
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Looks only at the direct children of the data model and goes by their class name.
bool isNetworkClient(const DataModel& dataModel) {
    if (auto children = dataModel.getChildren())
        for (const auto& child : *children)
            if (child->getClassName().toString() == "NetworkClient")
                return true;
    return false;
}

}  // namespace

// The new game is set up under its lock. The workspace listens to the world and the selection so
// that a change in either requests a frame; closeGame has to undo both registrations.
CWorkspace::CWorkspace(bool runThread) : dataModel(DataModel::create(runThread)) {
    DataModel::Lock lock(dataModel);
    runService = dataModel->ServiceProvider::create<RunService>();
    world = dataModel->getWorkspace();
    if (world)
        world->Notifier<Workspace, DrawChanged>::addListener(this);
    selection = ISelection::create(dataModel.get());
    if (selection)
        selection->Notifier<ISelection, SelectionChanged>::addListener(this);
}

CWorkspace::~CWorkspace() { closeGame(); }

Workspace* CWorkspace::getWorkspaceInstance() const { return dataModel ? dataModel->getWorkspace() : nullptr; }

void CWorkspace::onEvent(ISelection*, const SelectionChanged&) {
    if (runService)
        runService->requestFrame();
}

void CWorkspace::onEvent(Workspace*, const DrawChanged&) {
    if (runService)
        runService->requestFrame();
}

// Both Close and the destructor come here, so a second call must do nothing: the empty data model
// ends it at once.
void CWorkspace::closeGame() {
    if (!dataModel)
        return;
    {
        // The lock covers only the removal of the listeners; its block ends before the game is
        // closed below.
        DataModel::Lock lock(dataModel);
        // The stored pointer is compared with what the game holds now before it is used, as is the
        // world's below: an object the game no longer holds is not touched.
        if (selection && ISelection::find(dataModel.get()) == selection)
            selection->Notifier<ISelection, SelectionChanged>::removeListener(this);
        if (world && dataModel->getWorkspace() == world)
            world->Notifier<Workspace, DrawChanged>::removeListener(this);
    }
    selection = nullptr;
    world = nullptr;
    runService = nullptr;
    // The member is emptied before the game closes, so a call that comes back to this workspace
    // during the closing finds no game, while the local pointer keeps the model alive until close
    // returns.
    const std::shared_ptr<DataModel> closing = std::move(dataModel);
    dataModel.reset();
    DataModel::close(closing, true);
}

void CWorkspace::loadFromStream(std::istream& stream) {
    if (!dataModel)
        throw std::runtime_error("The game is closed");
    DataModel::Lock lock(dataModel);
    dataModel->load(stream);
}

void CWorkspace::insertFromStream(std::istream& stream, bool intoSelection) {
    insertStream(stream, intoSelection, intoSelection ? RootInstance::INSERT_LIFTED : RootInstance::INSERT_INTERACTIVE);
}

// The range check guards the later cast to InsertKind, since the number comes from the caller as a
// plain int. Items never go into the selection by this way.
void CWorkspace::insertPlaced(std::istream& stream, int placement) {
    if (placement < RootInstance::INSERT_IN_PLACE || placement > RootInstance::INSERT_INTERACTIVE)
        throw std::runtime_error("No such placement");
    insertStream(stream, false, placement);
}

// Parses the stream into an element tree, makes instances from it and puts them under the target:
// the world, or the one selected item if the caller asked for that.
void CWorkspace::insertStream(std::istream& stream, bool intoSelection, int placement) {
    if (!dataModel)
        throw std::runtime_error("The game is closed");
    // A game with a NetworkClient takes no insert, and the caller gets no error: Insert answers
    // S_OK in that case.
    if (isNetworkClient(*dataModel))
        return;
    DataModel::Lock lock(dataModel);
    Instance* target = dataModel->getWorkspace();
    auto* chosen = dynamic_cast<Selection*>(ISelection::find(dataModel.get()));
    if (intoSelection && chosen) {
        // Only a selection of exactly one item becomes the target; with none, or with two or more,
        // the items go into the world.
        const auto items = chosen->getItems();
        if (items && items->size() == 1)
            target = items->front().get();
    }
    if (!target)
        throw std::runtime_error("The game has no world to insert into");
    // Declared outside the try block so that the handler can reach the instances made before a
    // failure.
    Instances loaded;
    try {
        TextXmlParser parser(stream.rdbuf());
        std::unique_ptr<XmlElement> root = parser.parse();
        if (root)
            SerializerV2::loadInstances(*root, loaded);
        // The instances are built by now, so the element tree is freed before the insertion rather
        // than held through it.
        root.reset();
        RootInstance* rootInstance = dataModel->getWorkspace();
        if (rootInstance)
            rootInstance->insertInstances(loaded, target, static_cast<RootInstance::InsertKind>(placement),
                                          intoSelection);
        // The inserted items replace the selection only while the game is stopped; in a running
        // game the selection stays as it was.
        if (runService && runService->getRunState() == RS_STOPPED && chosen)
            chosen->setSelection(loaded);
    } catch (const std::exception&) {
        // An insertion may fail halfway, so the loaded instances are taken out of the tree again
        // before the exception goes on to the caller.
        for (const auto& instance : loaded)
            instance->setParent(nullptr);
        throw;
    }
}

void CWorkspace::insertContent(const ContentId& id, bool intoSelection) {
    if (!dataModel)
        throw std::runtime_error("The game is closed");
    ContentProvider* provider = dataModel->ServiceProvider::create<ContentProvider>();
    std::unique_ptr<std::istream> stream = provider->getContent(id);
    if (!stream)
        throw std::runtime_error("Unable to load " + id.toString());
    insertFromStream(*stream, intoSelection);
}

// Writes the children of the data model, not the model itself. The lock is held until the writer
// is done, so the game cannot be changed by another holder of the lock midway.
void CWorkspace::writeGame(std::ostream& out) {
    if (!dataModel)
        throw std::runtime_error("The game is closed");
    DataModel::Lock lock(dataModel);
    ContentProvider* provider = dataModel->ServiceProvider::create<ContentProvider>();
    TextXmlWriterWithEmbeddedContent writer(*provider, out);
    SerializerV2::writeChildren(*dataModel, writer);
}

void CWorkspace::writeSelection(std::ostream& out) {
    if (!dataModel)
        throw std::runtime_error("The game is closed");
    DataModel::Lock lock(dataModel);
    // Stays empty when there is no selection, and the writer is then given an empty list instead
    // of an error being raised.
    Instances items;
    if (auto* chosen = dynamic_cast<Selection*>(ISelection::find(dataModel.get())))
        if (auto selected = chosen->getItems())
            items = *selected;
    ContentProvider* provider = dataModel->ServiceProvider::create<ContentProvider>();
    TextXmlWriterWithEmbeddedContent writer(*provider, out);
    SerializerV2::writeInstances(items, writer);
}

void CWorkspace::writeTree(std::ostream& out, bool selectionOnly) {
    if (selectionOnly)
        writeSelection(out);
    else
        writeGame(out);
}

// Keeps the text and hands the code back, so that a method can record and return a failure in one
// statement.
CWorkspace::HRESULT CWorkspace::fail(HRESULT code, const std::string& text) {
    error = text;
    return code;
}

// The whole document is built in memory first, so an exception while writing the tree comes before
// the file is touched. A failed write answers E_FAIL with the reason, an exception
// DISP_E_EXCEPTION.
CWorkspace::HRESULT CWorkspace::saveTo(const std::string& path, bool selectionOnly) {
    try {
        std::ostringstream text;
        writeTree(text, selectionOnly);
        std::string why;
        // The file is replaced whole, so a failed save keeps the old one.
        if (!text || !win::WriteFileAtomically(path, text.str(), &why))
            return fail(E_FAIL, "Unable to save " + path + " (" + why + ")");
        return S_OK;
    } catch (const std::exception& e) {
        return fail(DISP_E_EXCEPTION, e.what());
    }
}

CWorkspace::HRESULT CWorkspace::SaveToFile(const std::string& path) { return saveTo(path, false); }

CWorkspace::HRESULT CWorkspace::SaveSelectionToFile(const std::string& path) { return saveTo(path, true); }

CWorkspace::HRESULT CWorkspace::Insert(const std::string& url) {
    // This test comes before the content is requested, so a refused URL is never fetched.
    if (!Http::isTrusted(url.c_str()))
        return fail(E_FAIL, "Untrusted Url: " + url);
    try {
        insertContent(ContentId(url), false);
        return S_OK;
    } catch (const std::exception& e) {
        return fail(DISP_E_EXCEPTION, e.what());
    }
}

// The caller's string is assigned only after the tree has been written whole; on failure it keeps
// its old value.
CWorkspace::HRESULT CWorkspace::writeText(std::string* result, bool selectionOnly) {
    if (!result)
        return fail(E_POINTER, "No result");
    try {
        std::ostringstream text;
        writeTree(text, selectionOnly);
        *result = text.str();
        return S_OK;
    } catch (const std::exception& e) {
        return fail(DISP_E_EXCEPTION, e.what());
    }
}

CWorkspace::HRESULT CWorkspace::Write(std::string* result) { return writeText(result, false); }

CWorkspace::HRESULT CWorkspace::WriteSelection(std::string* result) { return writeText(result, true); }

CWorkspace::HRESULT CWorkspace::ExecScript(const std::string& script, const std::vector<Reflection::Value>& arguments,
                                           std::vector<Reflection::Value>* results) {
    // The maker refers to the caller's vector without copying it, which holds because the call
    // runs to its end before this method returns.
    return ExecScriptWith(
        script, [&arguments] { return arguments; }, results);
}

CWorkspace::HRESULT CWorkspace::ExecScriptWith(const std::string& script, const ArgumentMaker& arguments,
                                               std::vector<Reflection::Value>* results) {
    // The script argument may itself be an HTTP URL; then the text found there is run in its
    // place.
    if (ContentId::isHttpUrl(script))
        return ExecUrlScript(script, arguments, results);
    return doExecScript(script, arguments, results);
}

CWorkspace::HRESULT CWorkspace::ExecUrlScript(const std::string& url, const ArgumentMaker& arguments,
                                              std::vector<Reflection::Value>* results) {
    std::string text;
    try {
        if (!dataModel)
            throw std::runtime_error("The game is closed");
        ContentProvider* provider = dataModel->ServiceProvider::create<ContentProvider>();
        std::unique_ptr<std::istream> stream = provider->getContent(ContentId(url));
        if (!stream)
            throw std::runtime_error("Unable to load " + url);
        // The limit is 16 shifted left by 20, which is 16777216 bytes; a longer text throws and
        // nothing of it is run.
        text = readBounded(*stream, kMaxFetchedScript);
    } catch (const std::exception& e) {
        return fail(DISP_E_EXCEPTION, std::string("Failed to get URL, ") + e.what());
    }
    // Runs outside the try block above, so an error of the script is reported by doExecScript and
    // not as a failed fetch.
    return doExecScript(text, arguments, results);
}

CWorkspace::HRESULT CWorkspace::doExecScript(const std::string& script, const ArgumentMaker& arguments,
                                             std::vector<Reflection::Value>* results) {
    try {
        // A copy of its own keeps the game alive to the end of the call, even if the argument
        // maker or the script closes this workspace and empties the member.
        const std::shared_ptr<DataModel> game = dataModel;
        if (!game)
            throw std::runtime_error("The game is closed");
        // Arguments are made before the lock is taken.
        const std::vector<Reflection::Value> values = arguments ? arguments() : std::vector<Reflection::Value>();
        DataModel::Lock lock(game);
        ScriptContext* context = game->ServiceProvider::create<ScriptContext>();
        // Another program waits for the answer: a chunk that never returns is
        // stopped by the script timeout, and its results are read within
        // the bounds an answer can carry.
        ScriptContext::TimedCommand timed(*context);
        const Lua::ValueBounds bounds;
        // The results land in a local vector first, so the caller's vector changes only when the
        // script has succeeded. With a null results pointer the script still runs and its values
        // are dropped.
        std::vector<Reflection::Value> returned = context->executeForResults(4, script, nullptr, values, &bounds);
        if (results)
            *results = std::move(returned);
        return S_OK;
    } catch (const std::exception& e) {
        // The message ends with at most the first 64 characters of the script, enough to recognise
        // it without repeating a long text.
        return fail(DISP_E_EXCEPTION,
                    std::string("DoExecScript failed because ") + e.what() + ".  " + script.substr(0, 64));
    }
}

CWorkspace::HRESULT CWorkspace::Close() {
    closeGame();
    return S_OK;
}

}  // namespace VNT
