// The settings item "Authoring": whether the studio's browsing panes list
// the classes and members their metadata calls deprecated or preliminary.
// One instance per process, made through singleton(); saved with the other
// settings. "ShowDepricatedObjects" keeps the spelling that the settings
// file and scripts know.
#pragma once

#include "core/settings/GlobalSettingsItem.h"

namespace VNT {

extern const char sAuthoring[];

class AuthoringSettings : public GlobalSettingsItem<AuthoringSettings, sAuthoring> {
public:
    // Declares the class, its two properties and its creator.
    static void registerClass();

    AuthoringSettings() = default;

    bool showDeprecated = false;
    bool showPreliminary = true;

    // The listing rule of the browsing panes for an entry with metadata.
    bool lists(bool browsable, bool deprecated, bool preliminary) const {
        return browsable && (!deprecated || showDeprecated) && (!preliminary || showPreliminary);
    }
};

}  // namespace VNT
