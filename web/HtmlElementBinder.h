// The HTML element binder: keeps an input element of an HTML window's page
// and properties of instances in step, both ways. A change of the element
// (its change event) writes its text into every bound property; a change
// of a bound property queues, on the user-interface thread, a refresh of
// the element with the properties' common text (nothing when they
// disagree). One binder per element, each with one or more property
// bindings; "Unbind" removes every binder of the view at once.
//
// The page is reached through HtmlInputHooks, whose answers come later
// (the page runs in another process); the binders' own work runs on the
// user-interface thread, and every touch of a bound instance is made under
// its data model's lock.
#pragma once

#include "core/reflection/Connection.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class DataModel;
class Instance;
namespace Reflection {
class PropertyDescriptor;
}

// The DOM calls of the binders, answered in the order they were made.
class HtmlInputHooks {
public:
    using Hooked = std::function<void(int hook, const std::string& error)>;
    virtual ~HtmlInputHooks() = default;
    // Hooks the change event of the input element whose name or id is `id`
    // under the number `fresh` (an element hooked before answers its own
    // number). done gets the number, or one of the binder's error texts:
    // "The HtmlDocument is not loaded", "ID not found", "ID is not an input
    // element", "attachEvent failed".
    virtual void hook(const std::string& id, int fresh, Hooked done) = 0;
    virtual void unhook(int hook) = 0;
    virtual void setValue(int hook, const std::string& text) = 0;
};

class HtmlElementBinders {
public:
    class Binder;

    // The view's data model (for its lock) and its page.
    HtmlElementBinders(std::shared_ptr<DataModel> dataModel, std::weak_ptr<HtmlInputHooks> page);
    ~HtmlElementBinders();
    HtmlElementBinders(const HtmlElementBinders&) = delete;
    HtmlElementBinders& operator=(const HtmlElementBinders&) = delete;

    // Binds the element to the property: a new binder for an element not
    // bound yet, another binding of its binder otherwise; the element then
    // shows the current text. Failures are printed as errors.
    void bind(std::shared_ptr<Instance> instance, const Reflection::PropertyDescriptor* property,
              const std::string& elementId);
    // Removes every binder; one with an update still queued goes after it.
    void unbindAll();
    // The element hooked as `hook` changed to `value` (the page's change
    // event): the text goes into each binding in order; the first that
    // cannot take it stops the rest and is printed as a warning.
    void elementChanged(int hook, const std::string& value);

    std::size_t binderCount() const { return binders_.size(); }
    // The bindings of the element's binder; 0 when it has none.
    std::size_t bindingCount(int hook) const;

private:
    std::shared_ptr<Binder> find(int hook) const;

    std::shared_ptr<DataModel> dataModel_;
    std::weak_ptr<HtmlInputHooks> page_;
    std::vector<std::shared_ptr<Binder>> binders_;
    int nextHook_ = 1;
    // Bumped by unbindAll: a hook answered afterwards belongs to nothing.
    unsigned generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A property binding's text conversions, under security identity 2. The
// text goes in through the property's text form; a text it cannot parse,
// and a property that cannot be written, throw std::runtime_error.
std::string boundPropertyText(Instance* instance, const Reflection::PropertyDescriptor* property);
void setBoundPropertyText(Instance* instance, const Reflection::PropertyDescriptor* property, const std::string& text);

}  // namespace VNT
