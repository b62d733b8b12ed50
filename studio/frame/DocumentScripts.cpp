/*
 * Loads script text from a file, an address or the command box and runs it in a document's game.
 * Loading and running are separate steps: the data-model lock is held to find the content provider
 * and again to run, but not during the fetch or file read. Load errors are printed here, whereas
 * errors of a running script are swallowed because the script context reports them itself.
 */
#include "studio/frame/DocumentScripts.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "network/players/Players.h"
#include "script/ScriptContext.h"
#include "world/model/DataModel.h"

#include <cstdio>
#include <istream>
#include <stdexcept>

namespace VNT {

namespace {

// Reads until a read yields no bytes, going by gcount because the last, short read already sets
// the stream's fail state. A text of 5000 bytes arrives as 4096, then 904, then 0.
std::string readStream(std::istream& in, std::size_t limit, const std::string& what) {
    std::string text;
    char buffer[4096];
    for (;;) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        // Checked before appending, so the text never grows past the limit; exactly the limit is
        // still accepted.
        if (text.size() + static_cast<std::size_t>(got) > limit)
            throw std::runtime_error("Unable to load " + what + " (larger than the script limit)");
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Needs a non-null data model, which the callers check. The lock ends on return, so a slow
// download does not block the game.
ContentProvider* contentProviderOf(const std::shared_ptr<DataModel>& dataModel) {
    DataModel::Lock lock(dataModel);
    return dataModel->ServiceProvider::create<ContentProvider>();
}

}  // namespace

std::string readScriptFile(const std::string& path, std::size_t limit) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("Unable to load " + path);
    std::string text;
    char buffer[4096];
    for (;;) {
        // One byte less than the buffer holds, leaving room for the terminator written below. The
        // append goes by length, so zero bytes inside the file are kept.
        const std::size_t got = std::fread(buffer, 1, 4095, file);
        if (got == 0)
            break;
        if (text.size() + got > limit) {
            std::fclose(file);
            throw std::runtime_error("Unable to load " + path + " (larger than the script limit)");
        }
        buffer[got] = '\0';
        text.append(buffer, got);
    }
    // A read of zero bytes means either the end or an error, and ferror tells which. It has to be
    // asked before fclose, after which the handle is invalid.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw std::runtime_error("Unable to load " + path);
    return text;
}

bool runDocumentScript(const std::shared_ptr<DataModel>& dataModel, const std::string& text) {
    return runDocumentScript(dataModel, text, 1, {});
}

bool runDocumentScript(const std::shared_ptr<DataModel>& dataModel, const std::string& text, int identity,
                       const std::vector<Reflection::Value>& arguments) {
    if (!dataModel)
        return false;
    try {
        // These objects end in reverse order: the timeout first, then the lock, then the identity.
        // The script therefore runs wholly inside all three, also when it throws.
        Security::Impersonator as(identity);
        DataModel::Lock lock(dataModel);
        // Every game has its players service, a solo game included: the
        // scripts find it, and scripts cannot make it.
        dataModel->ServiceProvider::create<Network::Players>();
        ScriptContext* context = dataModel->ServiceProvider::create<ScriptContext>();
        // Run on the window's thread: a script that never ends is stopped
        // by the script timeout instead of holding the studio for good.
        ScriptContext::TimedCommand timed(*context);
        context->executeForResults(identity, text, "Doc script", arguments);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool runDocumentScriptFile(const std::shared_ptr<DataModel>& dataModel, const std::string& pathOrUrl) {
    if (!dataModel)
        return false;
    std::string text;
    try {
        // The address test decides the route; any other text is taken as a file path.
        if (ContentId::isHttpUrl(pathOrUrl)) {
            std::unique_ptr<std::istream> stream = contentProviderOf(dataModel)->getContent(ContentId(pathOrUrl));
            if (!stream)
                throw std::runtime_error("Unable to load " + pathOrUrl);
            text = readStream(*stream, kMaxScriptBytes, pathOrUrl);
        } else {
            text = readScriptFile(pathOrUrl);
        }
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
        return false;
    }
    return runDocumentScript(dataModel, text);
}

void executeCommandLine(const std::shared_ptr<DataModel>& dataModel, const std::string& text) {
    // Echoed before the null check, so the typed line shows even when no game is there to run it.
    StandardOut::singleton()->print(MessageType::Output, "> %s", text.c_str());
    if (!dataModel)
        return;
    // Plain text runs as typed; for an address, the fetched script replaces it below.
    std::string source = text;
    if (ContentId::isHttpUrl(text)) {
        try {
            std::unique_ptr<std::istream> stream = contentProviderOf(dataModel)->getContent(ContentId(text));
            if (!stream)
                throw std::runtime_error("Unable to load " + text);
            source = readStream(*stream, kMaxScriptBytes, text);
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
            return;
        }
    }
    try {
        DataModel::Lock lock(dataModel);
        ScriptContext* context = dataModel->ServiceProvider::create<ScriptContext>();
        ScriptContext::TimedCommand timed(*context);
        // The lock and the timer live until the try block ends, so both cover the whole call.
        context->execute(3, source, "Cmd");
    } catch (const std::exception&) {
        // The script context has written its own report to the output.
    }
}

}  // namespace VNT
