#include "core/settings/GlobalSettings.h"

#include "core/FileSystem.h"
#include "core/StandardOut.h"
#include "core/xml/MergeBinder.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/RegularFile.h"

#include <cstdio>
#include <exception>
#include <set>
#include <sstream>

namespace VNT {

const char sGlobalSettings[] = "GlobalSettings";

bool GlobalSettings::Item::askAddChild(const Instance* child) const {
    return dynamic_cast<const Item*>(child) != nullptr;
}

GlobalSettings::GlobalSettings() { setName("Global Settings"); }

std::recursive_mutex& GlobalSettings::mutex() {
    // Never destroyed: items may be made and released during exit.
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

std::shared_ptr<GlobalSettings> GlobalSettings::singleton() {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // Kept until the process ends, never destroyed: the items' descriptors
    // and names are static objects that may be gone by then.
    static std::shared_ptr<GlobalSettings>* root =
        new std::shared_ptr<GlobalSettings>(Creatable<Instance>::createInstance<GlobalSettings>());
    return *root;
}

namespace {

std::set<const Name*>& itemClasses() {
    static std::set<const Name*>* classes = new std::set<const Name*>;  // kept for creators destroyed at exit
    return *classes;
}

}  // namespace

bool GlobalSettings::isItemClass(const Name& className) {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return itemClasses().count(&className) != 0;
}

void GlobalSettings::addItemClass(const Name& className) {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    itemClasses().insert(&className);
}

void GlobalSettings::removeItemClass(const Name& className) {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    itemClasses().erase(&className);
}

std::string GlobalSettings::settingsFilePath() {
    const std::string folder = FileSystem::getUserDirectory(true);
    if (folder.empty())
        return std::string();
    return folder + "GlobalSettings7.xml";
}

void GlobalSettings::loadState() {
    const std::string path = settingsFilePath();
    if (path.empty())
        return;
    // Anything but a regular file in the settings file's place is not read
    // (a FIFO is never waited on); a missing file parses as empty text.
    std::string text;
    const win::RegularFileRead read = win::ReadRegularFile(path, maximumFileBytes, &text);
    if (read == win::RegularFileRead::NotRegular)
        return;
    if (read == win::RegularFileRead::TooLarge) {
        StandardOut::singleton()->print(MessageType::Warning, "%s is larger than %zu bytes: not read", path.c_str(),
                                        maximumFileBytes);
        return;
    }
    try {
        std::istringstream file(text);
        TextXmlParser parser(file.rdbuf());
        std::unique_ptr<XmlElement> root = parser.parse();
        std::lock_guard<std::recursive_mutex> lock(mutex());
        MergeBinder binder;
        readChildren(*root, binder);
        binder.resolveReferences();
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Info, "Exception thrown in loadState %s", e.what());
    }
}

bool GlobalSettings::saveState() {
    const std::string path = settingsFilePath();
    if (path.empty())
        return false;
    // One save at a time: the items are read and the file replaced as one
    // step, so two threads saving at once both succeed, the later last.
    std::lock_guard<std::recursive_mutex> lock(mutex());
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    writeChildren(*root);
    std::ostringstream text;
    TextXmlWriter writer(text);
    writer.serialize(*root);
    if (!text || !win::WriteFileAtomically(path, text.str())) {
        StandardOut::singleton()->print(MessageType::Error, "Unable to save the settings to %s", path.c_str());
        return false;
    }
    return true;
}

void GlobalSettings::removeSettingsFile() {
    const std::string path = settingsFilePath();
    if (!path.empty())
        std::remove(path.c_str());
}

}  // namespace VNT
