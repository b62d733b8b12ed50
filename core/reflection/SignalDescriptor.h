// Reflected signals: events that native code and scripts connect to by
// name. Native code fires a signal through its descriptor; each source
// object gets its own signal object on the first connection.
#pragma once

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/Connection.h"
#include "core/reflection/SignalSource.h"
#include "core/reflection/Signature.h"
#include "core/reflection/SlotList.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace VNT {
namespace Reflection {

// A handler that takes a signal's arguments as a list of values.
class GenericSlotWrapper {
public:
    virtual ~GenericSlotWrapper() = default;
    virtual void execute(const std::vector<Value>& arguments) = 0;
};

template <class F>
class TGenericSlotWrapper : public GenericSlotWrapper {
public:
    explicit TGenericSlotWrapper(F function) : function(std::move(function)) {}
    void execute(const std::vector<Value>& arguments) override { function(arguments); }

private:
    F function;
};

class SignalDescriptor;

// A handler that takes a signal's arguments as a list of values and is
// itself the slot that the signal's handler list owns: one block per
// connection.
class ValueSlot : public Slot {
public:
    void call(void* const* arguments) override;
    virtual void execute(const std::vector<Value>& arguments) = 0;

private:
    friend class SignalDescriptor;
    // The signal it is connected to, which reads the arguments.
    const SignalDescriptor* signal = nullptr;
};

class SignalDescriptor : public MemberDescriptor {
public:
    // Enters the signal in the owner's signal list.
    SignalDescriptor(const ClassDescriptor& owner, const char* name);

    // The source's signal object, or null when nothing ever connected to
    // this signal on it; creates nothing.
    SignalInstance* findSignalInstance(const SignalSource* source) const;
    // The same, made when absent.
    SignalInstance& findSignal(SignalSource* source) const;
    // Some handler is connected to this signal of the source.
    bool hasHandlers(const SignalSource* source) const;

    // Connects a handler that receives the arguments as values, in
    // declaration order; a null source gives an empty connection.
    virtual void connectGeneric(SignalSource* source, std::shared_ptr<GenericSlotWrapper> handler,
                                Connection& connection) const = 0;
    // The same for a slot of its own, which the handler list takes over.
    Connection connectValues(SignalSource* source, std::unique_ptr<ValueSlot> slot) const;
    // The arguments of a firing as values, in declaration order.
    virtual std::vector<Value> argumentValues(void* const* arguments) const = 0;

    Signature signature;

protected:
    // Adds the handler after the source's others; makes the signal object
    // when absent.
    Connection connectSlot(SignalSource& source, std::unique_ptr<Slot> slot) const;
    // Calls the source's handlers with pointers to the arguments, if the
    // source has ever had any.
    void fire(const SignalSource* source, void* const* arguments) const;
};

// A signal whose handlers take Args.
template <class... Args>
class TSignalDesc : public SignalDescriptor {
public:
    TSignalDesc(const ClassDescriptor& owner, const char* name, std::initializer_list<const char*> argumentNames)
        : SignalDescriptor(owner, name) {
        const Type* types[] = {&Type::singleton<std::decay_t<Args>>()..., nullptr};
        std::size_t i = 0;
        for (const char* argument : argumentNames)
            if (i < sizeof...(Args))
                signature.addArgument(Name::declare(argument), *types[i++]);
    }

    // Connects a handler callable with Args, after the source's others; a
    // null source gives an empty connection.
    template <class F>
    Connection connect(SignalSource* source, F handler) const {
        if (!source)
            return Connection();
        return connectSlot(*source, std::unique_ptr<Slot>(new Handler<F>(std::move(handler))));
    }

    // Calls the handlers, if the source has ever had any.
    void raise(const SignalSource* source, Args... args) const {
        void* arguments[] = {const_cast<void*>(static_cast<const void*>(&args))..., nullptr};
        fire(source, arguments);
    }

    void connectGeneric(SignalSource* source, std::shared_ptr<GenericSlotWrapper> handler,
                        Connection& connection) const override {
        connection = connect(source, [handler = std::move(handler)](Args... args) {
            const std::vector<Value> values{Value(args)...};
            handler->execute(values);
        });
    }

    std::vector<Value> argumentValues(void* const* arguments) const override {
        return valuesOf(arguments, std::index_sequence_for<Args...>());
    }

private:
    template <std::size_t... I>
    static std::vector<Value> valuesOf(void* const* arguments, std::index_sequence<I...>) {
        return std::vector<Value>{Value(*static_cast<std::remove_reference_t<Args>*>(arguments[I]))...};
    }

    template <class F>
    class Handler : public Slot {
    public:
        explicit Handler(F function) : function(std::move(function)) {}
        void call(void* const* arguments) override { callWith(arguments, std::index_sequence_for<Args...>()); }

    private:
        template <std::size_t... I>
        void callWith(void* const* arguments, std::index_sequence<I...>) {
            function(*static_cast<std::remove_reference_t<Args>*>(arguments[I])...);
        }

        F function;
    };
};

// The signal of class C; the argument names follow the name.
template <class C, class Sig>
class SignalDesc;

template <class C, class... Args>
class SignalDesc<C, void(Args...)> : public TSignalDesc<Args...> {
public:
    SignalDesc(const char* name, std::initializer_list<const char*> argumentNames = {})
        : TSignalDesc<Args...>(C::classDescriptor(), name, argumentNames) {}
};

// Declares signal Sig of C; the descriptor is kept for the rest of the run.
template <class C, class Sig>
const SignalDesc<C, Sig>& signal(const char* name, std::initializer_list<const char*> argumentNames = {}) {
    return keepForRun(new SignalDesc<C, Sig>(name, argumentNames));
}

}  // namespace Reflection
}  // namespace VNT
