/*
 * Turns an LDraw file into Lua text and runs it in the place, one batch per call of step(). The
 * constructor opens the stream and builds the line reader over it; step() pulls commands from that
 * reader, collects their text and passes it to run(). The model made at the first command is kept
 * and handed to the later chunks as their argument, so all batches fill the same model. An import
 * that completes or fails ends through finish(), a cancelled one through cancel(); both change
 * state_, after which step() only returns false.
 */
#include "studio/frame/LDrawImport.h"

#include "studio/frame/LDraw2Lua.h"
#include "core/reflection/Value.h"
#include "core/Security.h"
#include "editing/ChangeHistoryService.h"
#include "script/ScriptContext.h"
#include "world/model/DataModel.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace VNT {

const char* const kLDrawFileFilter = "LDraw (*.ldr;*.dat;*.mpd;*.txt)|*.ldr; *.dat; *.mpd; *.txt|All Files (*.*)|*.*||";

const char* const LDrawImport::kWaypointName = "Import LDraw";

LDrawImport::LDrawImport(std::shared_ptr<DataModel> dataModel, std::string path)
    : dataModel(std::move(dataModel)), path(std::move(path)) {
    // The parameters were moved from in the initializer list, so the body reads the members
    // through this->.
    parser = std::make_unique<LDraw2Lua::LDrawParser>(this->path);
    size = LDraw2Lua::LDrawParser::open(this->path, file);
    if (!this->dataModel)
        throw std::runtime_error("There is no place to import into");
    if (parser->getMap())
        lines = std::make_unique<LDraw2Lua::LDrawLines>(file, parser->getMap().get());
}

LDrawImport::~LDrawImport() = default;

std::shared_ptr<Instance> LDrawImport::run(const std::string& text) {
    Security::Impersonator as(1);
    ScriptContext* context = dataModel->ServiceProvider::create<ScriptContext>();
    if (!context)
        throw std::runtime_error("The place has no script context");
    std::vector<Reflection::Value> arguments;
    // The chunk that makes the model runs without an argument; the brick chunks get the model as
    // the "..." that their first line stores in m.
    if (model)
        arguments.emplace_back(model);
    std::vector<Reflection::Value> results = context->executeForResults(1, text, "LDraw", arguments);
    return results.empty() ? nullptr : results.front().read<std::shared_ptr<Instance>>();
}

bool LDrawImport::step(std::size_t bricks) {
    if (state_ != State::Running)
        return false;
    DataModel::Lock lock(dataModel);
    if (!lines) {
        // Without a map nothing is converted; the conversion says why.
        std::ostringstream header;
        parser->convert(file, header);
        finish(State::Finished);
        return false;
    }
    try {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "local m = ...\n";
        std::size_t read = 0;
        LDraw2Lua::LDrawCommand command(parser->getMap().get());
        while (read < bricks && lines->next(command)) {
            // Made only once a command has been read, so a file that yields none leaves no model
            // and finish() requests no waypoint.
            if (!model) {
                std::ostringstream start;
                start.imbue(std::locale::classic());
                LDraw2Lua::writeModel(start);
                start << "return m\n";
                model = run(start.str());
                if (!model)
                    throw std::runtime_error("The LDraw model was not made");
            }
            // A command for which write() returns false is not counted, so a batch can consume
            // more commands than bricks.
            if (command.write(text, "m"))
                ++read;
        }
        if (read > 0)
            run(text.str());
        // Reached only after the chunk ran without throwing, so the bricks of a failed batch are
        // not in the count.
        placed += read;
        // A short batch means the reader has run out. With 500 bricks and steps of 250, the third
        // step reads none and finishes.
        if (read < bricks)
            finish(State::Finished);
    } catch (const std::exception& e) {
        error_ = e.what();
        finish(State::Failed);
    }
    return state_ == State::Running;
}

// Does not go through finish(), so a cancelled import requests no waypoint and reports no
// warnings.
void LDrawImport::cancel() {
    if (state_ != State::Running)
        return;
    DataModel::Lock lock(dataModel);
    if (model)
        model->setParent(nullptr);
    model.reset();
    placed = 0;
    state_ = State::Cancelled;
}

void LDrawImport::finish(State state) {
    state_ = state;
    if (lines)
        LDraw2Lua::reportWarnings(path, lines->warnings());
    if (model)
        ChangeHistoryService::requestWaypoint(kWaypointName, dataModel.get());
}

int LDrawImport::percentRead() const {
    // The test for zero also keeps the division below from dividing by zero. For 500 of 2000 bytes
    // the result is 25.
    if (state_ == State::Finished || size == 0)
        return 100;
    const std::uint64_t read = lines ? lines->bytesRead() : 0;
    return static_cast<int>(std::min<std::uint64_t>(100, read * 100 / size));
}

std::string LDrawImport::progressText() const {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return "Importing " + name + ": " + std::to_string(percentRead()) + "% read, " + std::to_string(placed) +
           " bricks placed (Esc cancels)";
}

bool importLDrawFile(const std::shared_ptr<DataModel>& dataModel, const std::string& path, std::string* error) {
    try {
        LDrawImport import(dataModel, path);
        while (import.step())
            continue;
        if (import.state() == LDrawImport::State::Finished)
            return true;
        if (error)
            *error = import.error();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return false;
}

}  // namespace VNT
