// The registrar: applies a registration script (a tree of keys with default
// values, named string values and removal flags) under a root key of the
// file registry, with %NAME% replacements in every name and value.
//
// Registering creates every key and writes its values; a ForceRemove key is
// first removed whole. Unregistering walks the same tree: a NoRemove key
// stays (only its children are visited), a ForceRemove key is removed with
// every key of the script below it, and any other key is removed once its
// children are gone (a key something else still has children under stays).
// Keys that are already missing are skipped.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/win/Registry.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace win {

struct RegistryScriptKey {
    enum Removal { Remove, NoRemove, ForceRemove };

    std::string name;
    Removal removal = Remove;
    bool hasDefault = false;
    std::string defaultValue;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<RegistryScriptKey> children;
};

using RegistryScript = std::vector<RegistryScriptKey>;
using RegistrarReplacements = std::map<std::string, std::string>;

// S_OK, or E_FAIL (with the first failing key's name in *failedKey when
// asked) when a key cannot be written or a replacement is unknown.
HRESULT RegistrarRun(HKEY root, const RegistryScript& script, const RegistrarReplacements& replacements,
                     bool doRegister, std::string* failedKey = nullptr);

}  // namespace win
