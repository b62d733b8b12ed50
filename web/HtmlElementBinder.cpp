/*
 * Keeps input elements of a page and properties of instances in step, in both directions. bind
 * asks the page to hook an element and, once the answer comes, adds the property to the binder for
 * that hook number. A property change then goes through scheduleUpdate and the UI marshaller to
 * updateElement, which writes the element, while elementChanged carries a value from the page back
 * into the bound properties.
 */
#include "web/HtmlElementBinder.h"

#include "core/Instance.h"
#include "core/InstanceSignals.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "web/Marshaller.h"
#include "world/model/DataModel.h"

#include <stdexcept>

namespace VNT {

namespace {

// Identity 2 for every text read or written for a page.
constexpr int kBinderIdentity = 2;

// The data-model lock when the view has a data model.
struct OptionalLock {
    // Without a data model the pointer stays null and the caller's scope runs unlocked.
    explicit OptionalLock(const std::shared_ptr<DataModel>& dataModel) {
        if (dataModel)
            lock = std::make_unique<DataModel::Lock>(dataModel);
    }
    std::unique_ptr<DataModel::Lock> lock;
};

}  // namespace

std::string boundPropertyText(Instance* instance, const Reflection::PropertyDescriptor* property) {
    Security::Impersonator scope(kBinderIdentity);
    return property->toString(instance);
}

void setBoundPropertyText(Instance* instance, const Reflection::PropertyDescriptor* property, const std::string& text) {
    Security::Impersonator scope(kBinderIdentity);
    // A page never writes what a script could not.
    if (property->isReadOnly())
        throw std::runtime_error(std::string(property->name.c_str()) + " is read-only");
    // A text the property cannot take is reported by exception, which elementChanged turns into a
    // printed warning.
    if (!property->fromString(instance, text))
        throw std::runtime_error("Unable to set " + std::string(property->name.c_str()) + " from \"" + text + "\"");
}

class HtmlElementBinders::Binder : public std::enable_shared_from_this<Binder> {
public:
    Binder(int hook, std::shared_ptr<DataModel> dataModel, std::weak_ptr<HtmlInputHooks> page)
        : hook(hook), dataModel(std::move(dataModel)), page(std::move(page)) {}

    ~Binder() {
        // The page forgets the element's hook first, so a change still on
        // its way finds no binder.
        if (auto hooks = page.lock())
            hooks->unhook(hook);
        // Clearing the bindings disconnects their signals, so it is done under the lock.
        OptionalLock lock(dataModel);
        bindings.clear();
    }

    void addBinding(std::shared_ptr<Instance> instance, const Reflection::PropertyDescriptor* property) {
        {
            OptionalLock lock(dataModel);
            auto binding = std::make_unique<PropBinding>();
            binding->instance = std::move(instance);
            binding->property = property;
            // The connection is stored inside this binder, so a strong pointer in its handler
            // would keep the binder alive for good. shared_from_this also requires the binder to
            // be owned by a shared_ptr already, which is why bind uses make_shared.
            std::weak_ptr<Binder> self = shared_from_this();
            binding->connection = InstanceSignals::changed().connect(
                binding->instance.get(), [self, property](const Reflection::PropertyDescriptor* changed) {
                    // The signal reports changes of the instance's other properties too; those are
                    // skipped.
                    if (changed != property)
                        return;
                    if (auto binder = self.lock())
                        binder->scheduleUpdate();
                });
            bindings.push_back(std::move(binding));
        }
        // Shows the new binding at once, after the lock above is released. A value that differs
        // from the earlier bindings blanks the element.
        updateElement();
    }

    // Any thread: one update queued at a time; it reads the newest values.
    void scheduleUpdate() {
        if (updatePending.exchange(true))
            return;
        Marshaller* ui = uiMarshaller();
        // With no marshaller nothing is queued, so the flag is taken back; left set, it would
        // block later updates.
        if (!ui) {
            updatePending = false;
            return;
        }
        // The queued call holds the binder, which therefore outlives an unbindAll until the call
        // has run.
        ui->post([self = shared_from_this()] { self->updateElement(); });
    }

    void updateElement() {
        // Cleared before the values are read: a change that arrives during the reading queues
        // another update instead of being lost.
        updatePending = false;
        std::string text;
        {
            OptionalLock lock(dataModel);
            // The element shows a value only when the bindings agree: "5" and "5" give "5", while
            // "5" and "7" give an empty text. No bindings also give an empty text.
            for (std::size_t i = 0; i < bindings.size(); ++i) {
                const std::string own = boundPropertyText(bindings[i]->instance.get(), bindings[i]->property);
                if (i == 0) {
                    text = own;
                } else if (own != text) {
                    text.clear();
                    break;
                }
            }
        }
        if (auto hooks = page.lock())
            hooks->setValue(hook, text);
    }

    void onChange(const std::string& value) {
        OptionalLock lock(dataModel);
        // The first property that refuses the value ends the loop by exception; those before it
        // keep the new value and those after it keep their old one.
        for (const auto& binding : bindings)
            setBoundPropertyText(binding->instance.get(), binding->property, value);
    }

    struct PropBinding {
        ~PropBinding() { connection.disconnect(); }
        std::shared_ptr<Instance> instance;
        const Reflection::PropertyDescriptor* property = nullptr;
        Reflection::Connection connection;
    };

    const int hook;
    std::shared_ptr<DataModel> dataModel;
    std::weak_ptr<HtmlInputHooks> page;
    std::vector<std::unique_ptr<PropBinding>> bindings;
    // Atomic because scheduleUpdate may be entered from several threads; exchange lets one of them
    // queue the update.
    std::atomic<bool> updatePending{false};
};

HtmlElementBinders::HtmlElementBinders(std::shared_ptr<DataModel> dataModel, std::weak_ptr<HtmlInputHooks> page)
    : dataModel_(std::move(dataModel)), page_(std::move(page)) {}

HtmlElementBinders::~HtmlElementBinders() {
    *alive_ = false;
    unbindAll();
}

std::shared_ptr<HtmlElementBinders::Binder> HtmlElementBinders::find(int hook) const {
    for (const auto& binder : binders_)
        if (binder->hook == hook)
            return binder;
    return nullptr;
}

std::size_t HtmlElementBinders::bindingCount(int hook) const {
    const auto binder = find(hook);
    return binder ? binder->bindings.size() : 0;
}

void HtmlElementBinders::bind(std::shared_ptr<Instance> instance, const Reflection::PropertyDescriptor* property,
                              const std::string& elementId) {
    // The page is held weakly, so it may be gone by now; that is printed as an error and nothing
    // is bound.
    auto hooks = page_.lock();
    if (!hooks) {
        StandardOut::singleton()->print(MessageType::Error, "The HtmlDocument is not loaded");
        return;
    }
    const int fresh = nextHook_++;
    // The answer may come after this object is destroyed or its bindings dropped. The lambda
    // therefore holds its own share of the alive flag, tested before any member is touched, and
    // the generation at the time of the call: bound at generation 3, an answer arriving after
    // unbindAll has made it 4 binds nothing.
    hooks->hook(elementId, fresh,
                [this, alive = alive_, generation = generation_, instance = std::move(instance),
                 property](int hook, const std::string& error) {
                    if (!*alive)
                        return;
                    if (!error.empty()) {
                        StandardOut::singleton()->print(MessageType::Error, "%s", error.c_str());
                        return;
                    }
                    // Looked up by the number in the answer, not by the one requested: if that
                    // number already has a binder, the property joins it.
                    std::shared_ptr<Binder> binder = find(hook);
                    if (generation != generation_) {
                        // Unbound while the page answered: the element's
                        // new hook is taken back.
                        if (!binder)
                            if (auto page = page_.lock())
                                page->unhook(hook);
                        return;
                    }
                    if (!binder) {
                        OptionalLock lock(dataModel_);
                        binder = std::make_shared<Binder>(hook, dataModel_, page_);
                        binders_.push_back(binder);
                    }
                    try {
                        binder->addBinding(instance, property);
                    } catch (const std::exception& e) {
                        StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
                    }
                });
}

void HtmlElementBinders::unbindAll() {
    // Raised first, so hook answers still outstanding are recognised as stale.
    ++generation_;
    std::vector<std::shared_ptr<Binder>> gone;
    {
        OptionalLock lock(dataModel_);
        gone.swap(binders_);
        // A binder whose last holder this is goes here, under the lock.
        gone.clear();
    }
}

void HtmlElementBinders::elementChanged(int hook, const std::string& value) {
    // This copy keeps the binder alive through onChange even if setting a property leads to
    // unbindAll.
    const std::shared_ptr<Binder> binder = find(hook);
    if (!binder)
        return;
    try {
        binder->onChange(value);
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Warning, "%s", e.what());
    }
}

}  // namespace VNT
