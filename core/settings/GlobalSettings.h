// The root of everything the user configures outside a place: a service
// provider holding each settings item as a service, saved together to
// "GlobalSettings7.xml" in the per-user product folder. The file is an
// ordinary instance document, so an item persists every property that it
// declares as streamed, with no code of its own.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/ServiceProvider.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

extern const char sGlobalSettings[];

class GlobalSettings : public DescribedNonCreatable<GlobalSettings, ServiceProvider, sGlobalSettings> {
public:
    // Base of every settings item; not made by the factory by itself.
    class Item : public Instance {
    public:
        // Only settings items are welcome below an item.
        bool askAddChild(const Instance* child) const override;

    protected:
        Item() = default;
    };

    GlobalSettings();

    // The one settings root of the process, made on first use under the
    // settings mutex and kept until the process ends.
    static std::shared_ptr<GlobalSettings> singleton();

    // Guards the creation of the root and of every item, and the merging of
    // the settings file into the items.
    static std::recursive_mutex& mutex();

    // The class names of the settings items whose creators are registered:
    // documents other than the settings file may not make these items.
    static bool isItemClass(const Name& className);
    static void addItemClass(const Name& className);
    static void removeItemClass(const Name& className);

    // "GlobalSettings7.xml" in the per-user product folder, which is made
    // when missing; empty when the folder is not available.
    static std::string settingsFilePath();

    // Merges the settings file into the items: an item of a class that has
    // none yet is made and parented here, an item of a class that no
    // creator answers is skipped. Any failure (a missing or malformed file
    // among them) is printed as the info "Exception thrown in loadState %s";
    // what was merged before it stays. A file larger than maximumFileBytes
    // is not read (a warning says so), nor is anything but a regular file
    // in its place.
    void loadState();
    static constexpr std::size_t maximumFileBytes = 16u << 20;

    // Writes every item to the settings file. The file is replaced whole
    // (a temporary file beside it, then renamed over it), so a failed save
    // leaves the previous file whole; the failure is printed as an error.
    // Saves are serialised under the settings mutex, so threads saving at
    // once each succeed. False when nothing was written (also without a
    // per-user folder).
    bool saveState();

    // Deletes the settings file; the items keep their values and the next
    // start runs on defaults.
    void removeSettingsFile();
};

}  // namespace VNT
