/*
 * Stores a script's text and moves the script between owners and script contexts as its place in
 * the tree changes. An ancestor change looks for an accepting owner, detaches the script from the
 * old one and asks the new one to run it; a provider change takes it out of the old context. The
 * text comes from the property or, when a link is set, from the content provider at each getSource
 * call.
 */
#include "script/Script.h"

#include "core/content/ContentProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "script/ScriptContext.h"
#include "world/interfaces/IScriptOwner.h"

#include <istream>

namespace VNT {

const char sScript[] = "Script";

namespace {

// Set by registerClass; the setters raise their changes through these, so registration has to come
// first.
const Reflection::PropertyDescriptor* propSource = nullptr;
const Reflection::PropertyDescriptor* propLinkedSource = nullptr;
const Reflection::PropertyDescriptor* propDisabled = nullptr;

// Largest linked source read from content.
const std::size_t MAX_SOURCE_BYTES = 16u << 20;

const std::shared_ptr<const std::string>& defaultSource() {
    static const std::shared_ptr<const std::string> text =
        std::make_shared<const std::string>("print(\"Hello world!\")\r\n");
    return text;
}

ScriptContext* findContext(ServiceProvider* provider) { return provider ? provider->find<ScriptContext>() : nullptr; }

}  // namespace

void Script::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    const int flags = PropertyFlags::Standard;
    propSource = &property<Script>("Source", "Data", &Script::getSourceText, &Script::setSource, flags);
    propLinkedSource =
        &property<Script>("LinkedSource", "Data", &Script::getLinkedSource, &Script::setLinkedSource, flags);
    propDisabled = &property<Script>("Disabled", "Behavior", &Script::getDisabled, &Script::setDisabled, flags);
}

Script::Script() : source(defaultSource()) { setName("Script"); }

// Swaps the pointer instead of editing the text, so other scripts on the default text, and holders
// of an earlier getSource result, keep what they had.
void Script::setSource(const std::string& text) {
    if (text == *source)
        return;
    source = std::make_shared<const std::string>(text);
    raisePropertyChanged(propSource);
}

void Script::setLinkedSource(const ContentId& id) {
    // Only the address counts: another mime type alone is no change.
    if (id.toString() == linkedSource.toString())
        return;
    linkedSource = id;
    // Called only for the fetch, after the id is stored because getSource reads it. A null result
    // does not stop the change from being raised.
    getSource();
    raisePropertyChanged(propLinkedSource);
}

void Script::setDisabled(bool value) {
    if (value == disabled)
        return;
    disabled = value;
    raisePropertyChanged(propDisabled);
}

// Null means the linked text could not be had; an empty text is a valid result.
std::shared_ptr<const std::string> Script::getSource() const {
    if (linkedSource.isNull())
        return source;
    // The data model's content provider, made when absent (it is not
    // creatable by name); none outside a data model.
    ContentProvider* content = ServiceProvider::create<ContentProvider>(this);
    if (!content)
        return nullptr;
    try {
        std::unique_ptr<std::istream> stream = content->getContent(linkedSource);
        if (!stream)
            return nullptr;
        std::string text;
        char buffer[4096];
        while (*stream) {
            stream->read(buffer, sizeof(buffer));
            // The last read usually falls short and fails the stream, but gcount still tells how
            // many bytes arrived, so they are kept before the loop ends.
            text.append(buffer, static_cast<std::size_t>(stream->gcount()));
            if (text.size() > MAX_SOURCE_BYTES)
                return nullptr;
        }
        return std::make_shared<const std::string>(std::move(text));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void Script::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    IScriptOwner* newOwner = nullptr;
    // An ancestor may decline by returning null, and the search then goes on upwards.
    for (Instance* a = getParent(); a && !newOwner; a = a->getParent())
        if (auto* candidate = dynamic_cast<IScriptOwner*>(a))
            newOwner = candidate->owns(this);
    // A move that keeps the same owner leaves the script's registration alone.
    if (newOwner == owner)
        return;
    if (owner)
        owner->removeScript(this);
    owner = newOwner;
    ScriptContext* context = findContext(ServiceProvider::findServiceProvider(this));
    if (!context)
        return;
    // Taken out of the context before the new owner is asked to run it, so it does not stay
    // registered from its old place.
    context->removeScript(this);
    if (owner)
        owner->runScript(this, context);
}

void Script::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    if (ScriptContext* context = findContext(oldProvider))
        context->removeScript(this);
    // Fetches linked content on entering a data model; the result is dropped.
    if (newProvider)
        getSource();
}

}  // namespace VNT
