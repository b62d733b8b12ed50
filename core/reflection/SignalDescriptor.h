// Reflected signals: events that native code and scripts connect to by
// name. Native code fires a signal through its descriptor; each source
// object gets its own signal object on the first connection.
#pragma once

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/SignalSource.h"
#include "core/reflection/Signature.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <initializer_list>
#include <memory>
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

class SignalDescriptor : public MemberDescriptor {
public:
    // Enters the signal in the owner's signal list.
    SignalDescriptor(const ClassDescriptor& owner, const char* name);

    // The source's signal object, or null when nothing ever connected to
    // this signal on it; creates nothing.
    SignalInstance* findSignalInstance(const SignalSource* source) const;
    // The same, made when absent.
    SignalInstance& findSignal(SignalSource* source) const;

    // Connects a handler that receives the arguments as values, in
    // declaration order; a null source gives an empty connection.
    virtual void connectGeneric(SignalSource* source, std::shared_ptr<GenericSlotWrapper> handler,
                                boost::signals2::connection& connection) const = 0;
    virtual std::shared_ptr<SignalInstance> newSignalInstance(SignalSource& source) const = 0;

    Signature signature;
};

// A signal whose handlers take Args.
template <class... Args>
class TSignalDesc : public SignalDescriptor {
public:
    typedef boost::signals2::signal<void(Args...)> Signal;

    class TypedSignalInstance : public SignalInstance {
    public:
        using SignalInstance::SignalInstance;
        Signal signal;
    };

    TSignalDesc(const ClassDescriptor& owner, const char* name, std::initializer_list<const char*> argumentNames)
        : SignalDescriptor(owner, name) {
        const Type* types[] = {&Type::singleton<std::decay_t<Args>>()..., nullptr};
        std::size_t i = 0;
        for (const char* argument : argumentNames)
            if (i < sizeof...(Args))
                signature.addArgument(Name::declare(argument), *types[i++]);
    }

    boost::signals2::connection connect(SignalSource* source, const typename Signal::slot_type& handler,
                                        boost::signals2::connect_position at = boost::signals2::at_back) const {
        if (!source)
            return boost::signals2::connection();
        return static_cast<TypedSignalInstance&>(findSignal(source)).signal.connect(handler, at);
    }

    // Calls the handlers, if the source has ever had any.
    void raise(const SignalSource* source, Args... args) const {
        if (SignalInstance* instance = findSignalInstance(source))
            static_cast<TypedSignalInstance*>(instance)->signal(args...);
    }

    void connectGeneric(SignalSource* source, std::shared_ptr<GenericSlotWrapper> handler,
                        boost::signals2::connection& connection) const override {
        connection = connect(source, [handler](Args... args) {
            const std::vector<Value> values{Value(args)...};
            handler->execute(values);
        });
    }

    std::shared_ptr<SignalInstance> newSignalInstance(SignalSource& source) const override {
        return std::make_shared<TypedSignalInstance>(source, *this);
    }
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

}  // namespace Reflection
}  // namespace VNT
