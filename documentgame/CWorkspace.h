// The workspace object: one open game. It makes and owns a data model with
// its run service and selection, and is the only handle through which a
// document holds that data model. Every selection change and every
// draw-relevant world change asks the game's views for a new frame.
//
// Its document-side operations load a place, write the game or the
// selection, insert models, run scripts and close the game. After Close the
// object has no data model: every other operation then fails cleanly with
// E_FAIL (or, for the plain accessors, answers nothing).
#pragma once

#include "core/Notifier.h"
#include "core/reflection/Value.h"
#include "world/interfaces/ISelection.h"
#include "world/model/Workspace.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class ContentId;
class DataModel;
class RunService;

class CWorkspace : public Listener<ISelection, SelectionChanged>, public Listener<Workspace, DrawChanged> {
public:
    using HRESULT = std::int32_t;
    static constexpr HRESULT S_OK = 0;
    static constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
    static constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
    static constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);

    // A new data model (without a run thread of its own when `runThread` is
    // false, for tests), its run service and selection, the listeners
    // attached.
    explicit CWorkspace(bool runThread = true);
    virtual ~CWorkspace();
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    // Empty after Close.
    std::shared_ptr<DataModel> getDataModel() const { return dataModel; }
    // The data model's world root; null without a data model.
    Workspace* getWorkspaceInstance() const;

    // Reads a place file into the data model under its lock. Throws
    // std::runtime_error (also without a data model).
    void loadFromStream(std::istream& stream);
    // Inserts the items of an instance document: into the one selected
    // instance when `intoSelection` is set and exactly one is selected,
    // else into the world. Nothing happens in a network client. While the
    // game is stopped the inserted instances become the selection. A
    // failure takes out every instance loaded so far and throws.
    void insertFromStream(std::istream& stream, bool intoSelection);
    // The same into the world with the given placement (RootInstance's
    // InsertKind: 0 where the file has it, 2 dropped as a user's insert).
    void insertPlaced(std::istream& stream, int placement);
    // The same for content fetched through the data model's content
    // provider; throws "Unable to load %s" when it cannot be fetched.
    void insertContent(const ContentId& id, bool intoSelection);
    // The whole game, or the selection in selection order, as an instance
    // document with the content it refers to embedded.
    void writeGame(std::ostream& out);
    void writeSelection(std::ostream& out);
    // Detaches the listeners, stops the run thread and closes the data
    // model; nothing when already closed.
    void closeGame();

    // The operations pages and the shell reach. Failures are kept as the
    // last error text.
    HRESULT SaveToFile(const std::string& path);
    HRESULT SaveSelectionToFile(const std::string& path);
    // Inserts the model at a URL into the world; E_FAIL for an untrusted
    // URL ("Untrusted Url: %s").
    HRESULT Insert(const std::string& url);
    // The game (the selection) as text, in `result`.
    HRESULT Write(std::string* result);
    HRESULT WriteSelection(std::string* result);
    // Runs a chunk in the game's script context under identity 4 with the
    // arguments, storing its results in `results` when not null. A text
    // that is an HTTP or HTTPS address is fetched first and run.
    HRESULT ExecScript(const std::string& script, const std::vector<Reflection::Value>& arguments,
                       std::vector<Reflection::Value>* results);
    // The same with arguments made by a function that may throw (an
    // argument conversion): its failure is reported as the chunk's would be.
    using ArgumentMaker = std::function<std::vector<Reflection::Value>()>;
    HRESULT ExecScriptWith(const std::string& script, const ArgumentMaker& arguments,
                           std::vector<Reflection::Value>* results);
    // Fetches the chunk at the URL ("Failed to get URL, %s" when it cannot
    // be fetched), then runs it as ExecScript does.
    HRESULT ExecUrlScript(const std::string& url, const ArgumentMaker& arguments,
                          std::vector<Reflection::Value>* results);
    HRESULT Close();

    const std::string& lastError() const { return error; }

private:
    void onEvent(ISelection* source, const SelectionChanged& event) override;
    void onEvent(Workspace* source, const DrawChanged& event) override;
    HRESULT fail(HRESULT code, const std::string& text);
    void writeTree(std::ostream& out, bool selectionOnly);
    HRESULT saveTo(const std::string& path, bool selectionOnly);
    void insertStream(std::istream& stream, bool intoSelection, int placement);
    HRESULT writeText(std::string* result, bool selectionOnly);
    HRESULT doExecScript(const std::string& script, const ArgumentMaker& arguments,
                         std::vector<Reflection::Value>* results);

    std::shared_ptr<DataModel> dataModel;
    RunService* runService = nullptr;
    ISelection* selection = nullptr;
    Workspace* world = nullptr;
    std::string error;
};

}  // namespace VNT
