/*
 * Applies a tree of registry keys under a root, or takes it away again, by walking the tree
 * recursively with each key opened under its parent's handle. RegistrarRun sends every top key to
 * registerKey or unregisterKey; both expand names through replace and leave ForceRemove keys to
 * removeTree. Registering stops at the first failure, while unregistering skips what it cannot
 * expand or open and reports success.
 */
#include "platform/com/Registrar.h"

namespace win {

namespace {

// With NAME set to "X", "a%%b%NAME%" becomes "a%bX". A lone percent sign or an unknown name fails,
// and out then holds only the part done so far.
bool replace(const std::string& text, const RegistrarReplacements& replacements, std::string* out) {
    out->clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find('%', at);
        if (open == std::string::npos) {
            out->append(text, at, std::string::npos);
            break;
        }
        out->append(text, at, open - at);
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos)
            return false;
        if (close == open + 1) {
            out->push_back('%');  // "%%" is a percent sign
        } else {
            const auto found = replacements.find(text.substr(open + 1, close - open - 1));
            if (found == replacements.end())
                return false;
            out->append(found->second);
        }
        at = close + 1;
    }
    return true;
}

bool setString(HKEY key, const char* name, const std::string& value) {
    // A null name addresses the key's default value. The size counts the closing zero, which
    // REG_SZ data includes.
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// Removes the key and every key of the script below it, deepest first.
void removeTree(HKEY parent, const std::string& name, const RegistryScriptKey& key,
                const RegistrarReplacements& replacements) {
    HKEY opened = nullptr;
    if (RegOpenKeyEx(parent, name.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
        return;
    // The children's own removal flags are not looked at here: below a ForceRemove key even a
    // NoRemove child is removed.
    for (const RegistryScriptKey& child : key.children) {
        std::string childName;
        if (replace(child.name, replacements, &childName))
            removeTree(opened, childName, child, replacements);
    }
    RegCloseKey(opened);
    RegDeleteKey(parent, name.c_str());
}

bool registerKey(HKEY parent, const RegistryScriptKey& key, const RegistrarReplacements& replacements,
                 std::string* failedKey) {
    std::string name;
    if (!replace(key.name, replacements, &name)) {
        if (failedKey)
            *failedKey = key.name;
        return false;
    }
    // Clearing first gets rid of old values that the script no longer names, which creating the
    // key over an existing one would keep.
    if (key.removal == RegistryScriptKey::ForceRemove)
        removeTree(parent, name, key, replacements);
    HKEY opened = nullptr;
    bool ok = RegCreateKeyEx(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &opened, nullptr) == ERROR_SUCCESS;
    std::string value;
    if (ok && key.hasDefault)
        ok = replace(key.defaultValue, replacements, &value) && setString(opened, nullptr, value);
    // From here on ok works as a brake: after the first failure no further value or child is
    // written, but the handle is still closed below.
    for (std::size_t i = 0; ok && i < key.values.size(); ++i)
        ok = replace(key.values[i].second, replacements, &value) &&
             setString(opened, key.values[i].first.c_str(), value);
    for (std::size_t i = 0; ok && i < key.children.size(); ++i)
        ok = registerKey(opened, key.children[i], replacements, failedKey);
    if (opened)
        RegCloseKey(opened);
    // A failing child has already put its name here, so the parents on the way back leave it alone
    // and the innermost failing key is reported.
    if (!ok && failedKey && failedKey->empty())
        *failedKey = name;
    return ok;
}

void unregisterKey(HKEY parent, const RegistryScriptKey& key, const RegistrarReplacements& replacements) {
    std::string name;
    if (!replace(key.name, replacements, &name))
        return;
    if (key.removal == RegistryScriptKey::ForceRemove) {
        removeTree(parent, name, key, replacements);
        return;
    }
    HKEY opened = nullptr;
    if (RegOpenKeyEx(parent, name.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
        return;
    // Children go first, since a key that still has keys below it is not deleted.
    for (const RegistryScriptKey& child : key.children)
        unregisterKey(opened, child, replacements);
    RegCloseKey(opened);
    if (key.removal == RegistryScriptKey::Remove)
        RegDeleteKey(parent, name.c_str());  // stays while other keys are below it
}

}  // namespace

HRESULT RegistrarRun(HKEY root, const RegistryScript& script, const RegistrarReplacements& replacements,
                     bool doRegister, std::string* failedKey) {
    // registerKey fills in a name only where none is set, so a leftover from an earlier run would
    // hide the real one.
    if (failedKey)
        failedKey->clear();
    for (const RegistryScriptKey& key : script) {
        if (!doRegister) {
            unregisterKey(root, key, replacements);
            continue;
        }
        // Keys written before the failure stay in place; nothing is rolled back.
        if (!registerKey(root, key, replacements, failedKey))
            return E_FAIL;
    }
    return S_OK;
}

}  // namespace win
