// Reflected functions: operations that scripts, web pages and the studio
// call by name, with arguments from a generic source and the result as a
// value.
#pragma once

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/Described.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/Signature.h"

#include <cstddef>
#include <memory>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace VNT {
namespace Reflection {

class FunctionDescriptor : public MemberDescriptor {
public:
    // Where a call's arguments come from, and where its result goes.
    class Arguments {
    public:
        virtual ~Arguments() = default;
        // When the caller supplied argument index (from 1), replaces the
        // value by it and answers true; otherwise leaves it and answers false.
        virtual bool getArgument(int index, Value& value) = 0;

        // A result that is a number (int, float, double), a truth value or
        // text may be taken as it is, without boxing it in `result`: a
        // caller that takes it answers true and `result` stays void. By
        // default nothing is taken.
        virtual bool takeNumber(double) { return false; }
        virtual bool takeBool(bool) { return false; }
        virtual bool takeText(const std::string&) { return false; }

        Value result;
    };

    // security: the permission level a caller's identity must allow; 0 lets
    // every caller in.
    FunctionDescriptor(const ClassDescriptor& owner, const char* name, int security);

    // Refuses a caller whose identity does not allow the level, then calls.
    void call(DescribedBase* object, Arguments& arguments) const;
    virtual void execute(DescribedBase* object, Arguments& arguments) const = 0;

    // What a function that takes no arguments gives back when its result is
    // a number (int, float, double) or a truth value; None for every other
    // function. Such a function can be called by callDirect, which answers
    // the result unboxed (a truth value as 1 or 0) with no argument source
    // and no result value: the commonest calls from scripts.
    enum class DirectResult : unsigned char { None, Number, Truth };
    DirectResult direct() const { return directResult; }
    // Calls a function whose direct() is not None on an object whose class
    // descriptor is the owner's or derives from it; the caller has checked
    // both, and the identity's permission, as call does. Any other function
    // answers 0.
    virtual double callDirect(DescribedBase* object) const;

    const int security;
    Signature signature;

protected:
    DirectResult directResult = DirectResult::None;
};

// One argument of a registration: its name and default ("void": none).
struct ArgumentSpec {
    const char* name;
    Value defaultValue = Value();
};

template <class C>
class FuncDesc : public FunctionDescriptor {
public:
    FuncDesc(const char* name, int security) : FunctionDescriptor(C::classDescriptor(), name, security) {}

protected:
    // BadCast for an object that is not a C; the walk up the object's
    // class descriptors spares the run-time type search where it can.
    static C* cast(DescribedBase* object) { return castObject<C>(object); }
};

// A function of C over a member function of C taking A..., or over a plain
// function taking (C*, A...) (a lambda without captures is turned into
// one). Each argument is read as its own type, after the caller's value (or
// the default) is taken.
template <class C, class Sig>
class BoundFuncDesc;

template <class C, class R, class... A>
class BoundFuncDesc<C, R(A...)> : public FuncDesc<C> {
public:
    typedef R (*Function)(C*, A...);
    typedef R (C::*Method)(A...);
    typedef R (C::*ConstMethod)(A...) const;

    BoundFuncDesc(Function function, const char* name, std::initializer_list<ArgumentSpec> arguments, int security = 0)
        : FuncDesc<C>(name, security), function(function) {
        describe(arguments);
    }
    BoundFuncDesc(Method method, const char* name, std::initializer_list<ArgumentSpec> arguments, int security = 0)
        : FuncDesc<C>(name, security), method(method) {
        describe(arguments);
    }
    BoundFuncDesc(ConstMethod method, const char* name, std::initializer_list<ArgumentSpec> arguments, int security = 0)
        : FuncDesc<C>(name, security), constMethod(method) {
        describe(arguments);
    }

    void execute(DescribedBase* object, FunctionDescriptor::Arguments& arguments) const override {
        executeWith(object, arguments, std::index_sequence_for<A...>());
    }

    double callDirect(DescribedBase* object) const override {
        if constexpr (sizeof...(A) == 0 && isNumber<R>())
            return static_cast<double>(invoke(castMemberOwner<C>(object)));
        else if constexpr (sizeof...(A) == 0 && std::is_same<std::decay_t<R>, bool>::value)
            return invoke(castMemberOwner<C>(object)) ? 1.0 : 0.0;
        else
            return FunctionDescriptor::callDirect(object);
    }

private:
    void describe(std::initializer_list<ArgumentSpec> arguments) {
        const Type* types[] = {&Type::singleton<std::decay_t<A>>()..., nullptr};
        std::size_t i = 0;
        for (const ArgumentSpec& argument : arguments)
            if (i < sizeof...(A))
                this->signature.addArgument(Name::declare(argument.name), *types[i++], argument.defaultValue);
        // Every parameter needs an entry: one left out of the list is an
        // unnamed argument without a default.
        while (i < sizeof...(A))
            this->signature.addArgument(Name::declare(""), *types[i++]);
        this->signature.resultType = &Type::singleton<R>();
        if constexpr (sizeof...(A) == 0 && isNumber<R>())
            this->directResult = FunctionDescriptor::DirectResult::Number;
        else if constexpr (sizeof...(A) == 0 && std::is_same<std::decay_t<R>, bool>::value)
            this->directResult = FunctionDescriptor::DirectResult::Truth;
    }

    // The result types taken as numbers.
    template <class T>
    static constexpr bool isNumber() {
        typedef std::decay_t<T> D;
        return std::is_same<D, float>::value || std::is_same<D, double>::value || std::is_same<D, int>::value;
    }

    template <class... V>
    R invoke(C* typed, V&&... values) const {
        if (function)
            return function(typed, std::forward<V>(values)...);
        if (method)
            return (typed->*method)(std::forward<V>(values)...);
        return (typed->*constMethod)(std::forward<V>(values)...);
    }

    // Hands the result to the caller: taken as it is where the caller can,
    // else boxed.
    template <class T>
    static void deliver(FunctionDescriptor::Arguments& arguments, const T& r) {
        typedef std::decay_t<T> D;
        if constexpr (isNumber<D>()) {
            if (arguments.takeNumber(static_cast<double>(r)))
                return;
        } else if constexpr (std::is_same<D, bool>::value) {
            if (arguments.takeBool(r))
                return;
        } else if constexpr (std::is_same<D, std::string>::value) {
            if (arguments.takeText(r))
                return;
        }
        arguments.result = Value(r);
    }

    template <std::size_t... I>
    void executeWith(DescribedBase* object, FunctionDescriptor::Arguments& arguments, std::index_sequence<I...>) const {
        if constexpr (sizeof...(A) == 0) {
            // Nothing to read: no argument values are made.
            C* typed = FuncDesc<C>::cast(object);
            if constexpr (std::is_void<R>::value)
                invoke(typed);
            else
                deliver(arguments, invoke(typed));
        } else {
            Value values[sizeof...(A)];
            for (std::size_t i = 0; i < sizeof...(A); ++i) {
                values[i] = this->signature.arguments[i].defaultValue;
                arguments.getArgument(static_cast<int>(i + 1), values[i]);
            }
            C* typed = FuncDesc<C>::cast(object);
            if constexpr (std::is_void<R>::value)
                invoke(typed, values[I].template read<std::decay_t<A>>()...);
            else
                deliver(arguments, invoke(typed, values[I].template read<std::decay_t<A>>()...));
        }
    }

    Function function = nullptr;
    Method method = nullptr;
    ConstMethod constMethod = nullptr;
};

// Declares function Sig of C over a member function of C or a plain
// function taking (C*, ...); the descriptor is kept for the rest of the run.
template <class C, class Sig, class F>
const FunctionDescriptor& function(F callable, const char* name, std::initializer_list<ArgumentSpec> arguments,
                                   int security = 0) {
    return keepForRun(new BoundFuncDesc<C, Sig>(callable, name, arguments, security));
}

}  // namespace Reflection
}  // namespace VNT
