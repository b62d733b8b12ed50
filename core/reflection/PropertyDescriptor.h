// Reflected properties: name, category, value type and kind, the public
// (shown by the property grid) and streaming (written to files and
// replicated) bits, and how to read and write the property on an object.
#pragma once

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/Described.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/Value.h"
#include "core/reflection/ValueKind.h"
#include "core/xml/IReferenceBinder.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace VNT {

class Instance;
class TextXmlWriter;
class XmlElement;

namespace Reflection {

template <class T>
class TypedPropertyDescriptor;

class PropertyDescriptor : public MemberDescriptor {
public:
    enum Flags { PUBLIC = 1, STREAMING = 4 };

    // Keeps bit 0 (public) and bit 2 (streaming) of the flag word and
    // enters the property in the owner's property list. A property of a
    // value type of its own has the kind Other.
    PropertyDescriptor(const ClassDescriptor& owner, const Type& type, const char* name, const char* category,
                       int flags);

    bool isPublic() const { return isPublicFlag; }
    bool isStreaming() const { return isStreamingFlag; }
    const Type& getType() const { return type; }
    ValueKind getKind() const { return kind; }

    // The typed descriptor of a property whose kind is T's (the caller
    // switched on the kind).
    template <class T>
    const TypedPropertyDescriptor<T>& typed() const {
        assert(kind == KindOf<T>::value);
        return static_cast<const TypedPropertyDescriptor<T>&>(*this);
    }

    virtual bool isReadOnly() const = 0;
    virtual bool isWriteOnly() const = 0;
    virtual bool equalValues(const DescribedBase* a, const DescribedBase* b) const = 0;
    virtual void getValue(const DescribedBase* object, Value& value) const = 0;
    // Reads the value as the property's type (on a copy) and sets it.
    virtual void setValue(DescribedBase* object, const Value& value) const = 0;
    virtual bool hasStringValue() const = 0;
    // Empty for a property without a text form.
    virtual std::string toString(const DescribedBase* object) const = 0;
    // False, changing nothing, for unparsable text.
    virtual bool fromString(DescribedBase* object, const std::string& text) const = 0;

    // Reads the property from its element of an instance document. Every
    // property named in a document is read, whatever its bits.
    virtual void readXml(DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const {
        readValue(object, element, binder);
    }
    // Stores the value into an element in the form of its type.
    virtual void writeValue(const DescribedBase* object, XmlElement& element) const = 0;
    // Sets the property from an element. An element that says "xsi:nil", or
    // whose value does not read as the property's type, changes nothing.
    virtual void readValue(DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const = 0;

    // The property's element for an instance document: the type's tag, the
    // attribute "name" and the value. Nothing, unless forced, for a
    // read-only property or one that is not streamed.
    std::unique_ptr<XmlElement> writeXml(const DescribedBase* object, bool force) const;
    // The same element (not forced) written straight to the writer as a
    // child at the depth; false when there is none. Here through a built
    // element; the types with a plain text form write it directly. The
    // object's class is the property's owner or derives from it (the
    // descriptor was found in the object's own class list), so the object
    // is not checked.
    virtual bool writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const;

    const Type& type;

    // The start tag of the property's element, "<tag name=\"...\">" with the
    // name escaped, and its end tag: the same for every object, made once.
    const std::string& getXmlStartTag() const { return xmlStartTag; }
    const std::string& getXmlEndTag() const { return xmlEndTag; }

protected:
    PropertyDescriptor(const ClassDescriptor& owner, const Type& type, ValueKind kind, const char* name,
                       const char* category, int flags);

private:
    std::string xmlStartTag;
    std::string xmlEndTag;
    const ValueKind kind;
    const bool isPublicFlag;
    const bool isStreamingFlag;
};

// The flag sets that member declarations use, defined once: shown by the
// property grid, written to files and replicated, or both.
namespace PropertyFlags {
constexpr int Shown = PropertyDescriptor::PUBLIC;
constexpr int Streamed = PropertyDescriptor::STREAMING;
constexpr int Standard = PropertyDescriptor::PUBLIC | PropertyDescriptor::STREAMING;
}  // namespace PropertyFlags

// Announces a change made through a descriptor: for an instance, its
// PropertyChanged listeners, its reflected "Changed", then the ancestors.
void raisePropertyChanged(DescribedBase* object, const PropertyDescriptor& descriptor);

// True when C declares its own descriptor (derives from Described<C, ...>):
// then every object whose class descriptor is C's or one derived from it
// is a C, and the cast needs no run-time check.
namespace Accessors {
template <class C, const char* N, class B>
std::true_type ownsDescriptor(const Described<C, N, B>*);
template <class C>
std::false_type ownsDescriptor(const void*);

// Whether the object's class descriptor is C's own or one derived from it.
template <class C>
bool describedAs(const DescribedBase* object) {
    const ClassDescriptor* wanted = &C::classDescriptor();
    for (const ClassDescriptor* d = &object->getDescriptor(); d; d = d->getBase())
        if (d == wanted)
            return true;
    return false;
}
}  // namespace Accessors

// The object as a C, or BadCast. Where C declares its own descriptor, an
// object described as a C (or a class derived from it) needs no run-time
// type search: the walk up its descriptors is much cheaper.
template <class C>
C* castObject(DescribedBase* object) {
    if constexpr (decltype(Accessors::ownsDescriptor<C>(static_cast<C*>(nullptr)))::value)
        if (object && Accessors::describedAs<C>(object))
            return static_cast<C*>(object);
    C* typed = dynamic_cast<C*>(object);
    if (!typed)
        throw BadCast();
    return typed;
}
template <class C>
const C* castObject(const DescribedBase* object) {
    if constexpr (decltype(Accessors::ownsDescriptor<C>(static_cast<const C*>(nullptr)))::value)
        if (object && Accessors::describedAs<C>(object))
            return static_cast<const C*>(object);
    const C* typed = dynamic_cast<const C*>(object);
    if (!typed)
        throw BadCast();
    return typed;
}

// castObject for an object whose class descriptor is known to be C's or
// derived from it (the caller found the member in the object's own class
// list): a static cast where C declares its own descriptor, else the
// checked cast.
template <class C>
C* castMemberOwner(DescribedBase* object) {
    if constexpr (decltype(Accessors::ownsDescriptor<C>(static_cast<C*>(nullptr)))::value)
        return static_cast<C*>(object);
    else
        return castObject<C>(object);
}
template <class C>
const C* castMemberOwner(const DescribedBase* object) {
    if constexpr (decltype(Accessors::ownsDescriptor<C>(static_cast<const C*>(nullptr)))::value)
        return static_cast<const C*>(object);
    else
        return castObject<C>(object);
}

// The errors of a missing getter ("can't get value") and setter ("can't set
// value"), thrown from one place rather than built in every accessor.
[[noreturn]] void throwCannotGet();
[[noreturn]] void throwCannotSet();

// Reads and writes a member's value of type T on an object.
template <class T>
class ValueAccessor {
public:
    virtual ~ValueAccessor() = default;
    virtual bool isReadOnly() const = 0;
    virtual bool isWriteOnly() const = 0;
    virtual T get(const DescribedBase* object) const = 0;
    virtual void set(DescribedBase* object, const T& value) const = 0;
    // As get and set, for an object whose class descriptor is the member's
    // owner or derived from it: the accessors of a class's own members skip
    // the checked cast.
    virtual T getOwned(const DescribedBase* object) const { return get(object); }
    virtual void setOwned(DescribedBase* object, const T& value) const { set(object, value); }
};

template <class T>
class TypedPropertyDescriptor : public PropertyDescriptor {
public:
    typedef ValueAccessor<T> GetSet;

    TypedPropertyDescriptor(const ClassDescriptor& owner, const char* name, const char* category,
                            std::unique_ptr<GetSet> accessor, int flags);

    using PropertyDescriptor::getValue;
    using PropertyDescriptor::setValue;
    T getValue(const DescribedBase* object) const { return accessor->get(object); }
    void setValue(DescribedBase* object, const T& value) const { accessor->set(object, value); }
    // For an object whose class descriptor is the owner or derived from it,
    // as when the descriptor was found in the object's own class list.
    T getOwnedValue(const DescribedBase* object) const { return accessor->getOwned(object); }
    void setOwnedValue(DescribedBase* object, const T& value) const { accessor->setOwned(object, value); }

    bool isReadOnly() const override { return accessor->isReadOnly(); }
    bool isWriteOnly() const override { return accessor->isWriteOnly(); }
    bool equalValues(const DescribedBase* a, const DescribedBase* b) const override;
    void getValue(const DescribedBase* object, Value& value) const override;
    void setValue(DescribedBase* object, const Value& value) const override;
    bool hasStringValue() const override;
    std::string toString(const DescribedBase* object) const override;
    bool fromString(DescribedBase* object, const std::string& text) const override;
    void writeValue(const DescribedBase* object, XmlElement& element) const override;
    void readValue(DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const override;
    using PropertyDescriptor::writeXml;
    bool writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const override;

protected:
    // Set once by derived constructors that build their accessor late.
    std::unique_ptr<GetSet> accessor;
};

// Getters and setters of reflected members: member functions of C, or plain
// functions taking the object first (a lambda without captures is turned
// into one). A getter may be a non-const member function; it is called on
// the object all the same. nullptr stands for a missing accessor.
namespace Accessors {

template <class F>
auto normalize(F function) {
    if constexpr (std::is_class<F>::value)
        return +function;
    else
        return function;
}

template <class F>
bool isMissing(F function) {
    if constexpr (std::is_null_pointer<F>::value)
        return true;
    else
        return function == nullptr;
}

template <class C, class G>
decltype(auto) get(G getter, const C* object) {
    if constexpr (!std::is_member_function_pointer<G>::value)
        return getter(object);
    else if constexpr (std::is_invocable<G, const C*>::value)
        return (object->*getter)();
    else
        return (const_cast<C*>(object)->*getter)();
}

template <class C, class S, class V>
void set(S setter, C* object, V&& value) {
    if constexpr (std::is_member_function_pointer<S>::value)
        (object->*setter)(std::forward<V>(value));
    else
        setter(object, std::forward<V>(value));
}

// The value type a setter takes.
template <class S>
struct SetterArgument;
template <class C, class R, class A>
struct SetterArgument<R (C::*)(A)> {
    typedef std::decay_t<A> type;
};
template <class X, class R, class A>
struct SetterArgument<R (*)(X*, A)> {
    typedef std::decay_t<A> type;
};

// The value type of a property: what the getter returns, or without a
// getter what the setter takes.
template <class C, class G, class S>
struct ValueOf {
    typedef std::decay_t<decltype(get<C>(std::declval<G>(), std::declval<const C*>()))> type;
};
template <class C, class S>
struct ValueOf<C, std::nullptr_t, S> {
    typedef typename SetterArgument<S>::type type;
};

}  // namespace Accessors

// An accessor over a getter and a setter; a missing getter makes the
// property write-only ("can't get value"), a missing setter read-only
// ("can't set value").
template <class C, class T, class G, class S>
class MemberGetSet : public ValueAccessor<T> {
public:
    MemberGetSet(G getter, S setter) : getter(getter), setter(setter) {}

    bool isReadOnly() const override { return Accessors::isMissing(setter); }
    bool isWriteOnly() const override { return Accessors::isMissing(getter); }
    T get(const DescribedBase* object) const override { return getFrom(castObject<C>(object)); }
    void set(DescribedBase* object, const T& value) const override { setOn(castObject<C>(object), value); }
    T getOwned(const DescribedBase* object) const override { return getFrom(castMemberOwner<C>(object)); }
    void setOwned(DescribedBase* object, const T& value) const override { setOn(castMemberOwner<C>(object), value); }

private:
    T getFrom(const C* object) const {
        if constexpr (std::is_null_pointer<G>::value) {
            throwCannotGet();
        } else {
            if (!getter)
                throwCannotGet();
            return Accessors::get<C>(getter, object);
        }
    }
    void setOn(C* object, const T& value) const {
        if constexpr (std::is_null_pointer<S>::value) {
            throwCannotSet();
        } else {
            if (!setter)
                throwCannotSet();
            Accessors::set<C>(setter, object, value);
        }
    }

    G getter;
    S setter;
};

// A property of C over member functions (or plain functions); the setter
// raises the change when it stores a new value.
template <class C, class T>
class PropDescriptor : public TypedPropertyDescriptor<T> {
public:
    template <class G, class S>
    PropDescriptor(const char* name, const char* category, G getter, S setter, int flags)
        : TypedPropertyDescriptor<T>(C::classDescriptor(), name, category, makeAccessor(getter, setter), flags) {}

private:
    template <class G, class S>
    static std::unique_ptr<ValueAccessor<T>> makeAccessor(G getter, S setter) {
        auto get = Accessors::normalize(getter);
        auto set = Accessors::normalize(setter);
        return std::unique_ptr<ValueAccessor<T>>(new MemberGetSet<C, T, decltype(get), decltype(set)>(get, set));
    }
};

// A property over a data member of C. Setting an equal value does nothing;
// otherwise the value is stored, the changed callback (if any) runs, and the
// change is raised.
template <class C, class T>
class BoundProp : public TypedPropertyDescriptor<T> {
public:
    typedef void (C::*Changed)(const PropertyDescriptor& descriptor);

    BoundProp(const char* name, const char* category, T C::*member, int flags, Changed changed = nullptr)
        : TypedPropertyDescriptor<T>(C::classDescriptor(), name, category, nullptr, flags) {
        this->accessor.reset(new Access(*this, member, changed));
    }

private:
    class Access : public TypedPropertyDescriptor<T>::GetSet {
    public:
        Access(const BoundProp& descriptor, T C::*member, Changed changed)
            : descriptor(descriptor), member(member), changed(changed) {}
        bool isReadOnly() const override { return false; }
        bool isWriteOnly() const override { return false; }
        T get(const DescribedBase* object) const override { return castObject<C>(object)->*member; }
        void set(DescribedBase* object, const T& value) const override { store(castObject<C>(object), value); }
        T getOwned(const DescribedBase* object) const override { return castMemberOwner<C>(object)->*member; }
        void setOwned(DescribedBase* object, const T& value) const override {
            store(castMemberOwner<C>(object), value);
        }

    private:
        void store(C* typed, const T& value) const {
            if (typed->*member == value)
                return;
            typed->*member = value;
            if (changed)
                (typed->*changed)(descriptor);
            raisePropertyChanged(typed, descriptor);
        }

        const BoundProp& descriptor;
        T C::*member;
        Changed changed;
    };
};

// A property holding a reference to an instance; its type is the
// reference type "Object" (written as "Ref").
class RefPropertyDescriptor : public PropertyDescriptor {
public:
    RefPropertyDescriptor(const ClassDescriptor& owner, const char* name, const char* category, int flags);

    virtual DescribedBase* getRefValue(const DescribedBase* object) const = 0;
    // A null object or one of another class sets null.
    virtual void setRefValue(DescribedBase* object, DescribedBase* value) const = 0;

    bool equalValues(const DescribedBase* a, const DescribedBase* b) const override;
    // An "Object" value holding a shared reference (null for none).
    void getValue(const DescribedBase* object, Value& value) const override;
    void setValue(DescribedBase* object, const Value& value) const override;
    bool hasStringValue() const override { return false; }
    std::string toString(const DescribedBase* object) const override { return std::string(); }
    bool fromString(DescribedBase* object, const std::string& text) const override { return false; }
    // An instance reference; in a file, the referent of the instance.
    void writeValue(const DescribedBase* object, XmlElement& element) const override;
    // Hands the value to the binder, which assigns it once the referent is
    // known.
    void readValue(DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const override;
    using PropertyDescriptor::writeXml;
    bool writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const override;
};

// A reference to an R (an instance class) held by C.
template <class C, class R>
class RefPropDescriptor : public RefPropertyDescriptor, public IIDREF {
public:
    template <class G, class S>
    RefPropDescriptor(const char* name, const char* category, G getter, S setter, int flags)
        : RefPropertyDescriptor(C::classDescriptor(), name, category, flags), accessor(makeAccessor(getter, setter)) {}

    bool isReadOnly() const override { return accessor->isReadOnly(); }
    bool isWriteOnly() const override { return accessor->isWriteOnly(); }
    DescribedBase* getRefValue(const DescribedBase* object) const override { return accessor->get(object); }
    void setRefValue(DescribedBase* object, DescribedBase* value) const override {
        accessor->set(object, dynamic_cast<R*>(value));
    }
    // A document's referent of the wrong class reads as null, also where the
    // property's own setter refuses such a value.
    void assignReference(Instance* owner, const std::shared_ptr<Instance>& target) const override {
        try {
            setRefValue(owner, target.get());
        } catch (const std::bad_cast&) {
            setRefValue(owner, nullptr);
        }
    }

private:
    template <class G, class S>
    static std::unique_ptr<ValueAccessor<R*>> makeAccessor(G getter, S setter) {
        auto get = Accessors::normalize(getter);
        auto set = Accessors::normalize(setter);
        return std::unique_ptr<ValueAccessor<R*>>(new MemberGetSet<C, R*, decltype(get), decltype(set)>(get, set));
    }

    std::unique_ptr<ValueAccessor<R*>> accessor;
};

// A property holding an enum value.
class EnumPropertyDescriptor : public PropertyDescriptor {
public:
    EnumPropertyDescriptor(const ClassDescriptor& owner, const EnumDescriptor& enumDescriptor, const char* name,
                           const char* category, int flags);

    // -1 when the value is no item's.
    int getIndex(const DescribedBase* object) const;
    bool setIndex(DescribedBase* object, unsigned index) const;
    virtual int getEnumValue(const DescribedBase* object) const = 0;
    // False, changing nothing, for a value that is no item's.
    bool setEnumValue(DescribedBase* object, int value) const;
    const EnumDescriptor::Item* getEnumItem(const DescribedBase* object) const;
    bool setEnumValueByName(DescribedBase* object, const std::string& name) const;

    // Reads the text of a "token" element: an item name sets that item, an
    // empty text the first item, an integer that item's value. Any other
    // text, and an integer that is no item's value, changes nothing.
    bool readToken(DescribedBase* object, const std::string& text) const;

    bool equalValues(const DescribedBase* a, const DescribedBase* b) const override;
    // An "int" value.
    void getValue(const DescribedBase* object, Value& value) const override;
    void setValue(DescribedBase* object, const Value& value) const override;
    bool hasStringValue() const override { return true; }
    std::string toString(const DescribedBase* object) const override;
    bool fromString(DescribedBase* object, const std::string& text) const override;
    // The value as an integer.
    void writeValue(const DescribedBase* object, XmlElement& element) const override;
    // A text by the "token" rules (readToken); an integer value is set when
    // it is an item's value.
    void readValue(DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const override;
    using PropertyDescriptor::writeXml;
    bool writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const override;

    const EnumDescriptor& enumDescriptor;

protected:
    virtual void setRawValue(DescribedBase* object, int value) const = 0;
};

template <class C, class E>
class EnumPropDescriptor : public EnumPropertyDescriptor {
public:
    template <class G, class S>
    EnumPropDescriptor(const char* name, const char* category, G getter, S setter, int flags)
        : EnumPropertyDescriptor(C::classDescriptor(), EnumDesc<E>::singleton(), name, category, flags),
          accessor(makeAccessor(getter, setter)) {}

    bool isReadOnly() const override { return accessor->isReadOnly(); }
    bool isWriteOnly() const override { return accessor->isWriteOnly(); }
    int getEnumValue(const DescribedBase* object) const override { return static_cast<int>(accessor->get(object)); }

protected:
    void setRawValue(DescribedBase* object, int value) const override { accessor->set(object, static_cast<E>(value)); }

private:
    template <class G, class S>
    static std::unique_ptr<ValueAccessor<E>> makeAccessor(G getter, S setter) {
        auto get = Accessors::normalize(getter);
        auto set = Accessors::normalize(setter);
        return std::unique_ptr<ValueAccessor<E>>(new MemberGetSet<C, E, decltype(get), decltype(set)>(get, set));
    }

    std::unique_ptr<ValueAccessor<E>> accessor;
};

// Declares a property of C, taking the value type from the getter (or,
// without one, from the setter): an enum gives an enum property, a pointer
// to an instance class a reference property. The descriptor is kept for the
// rest of the run.
template <class C, class G, class S>
const auto& property(const char* name, const char* category, G getter, S setter, int flags) {
    typedef decltype(Accessors::normalize(getter)) Getter;
    typedef decltype(Accessors::normalize(setter)) Setter;
    typedef typename Accessors::ValueOf<C, Getter, Setter>::type T;
    if constexpr (std::is_enum<T>::value)
        return keepForRun(new EnumPropDescriptor<C, T>(name, category, getter, setter, flags));
    else if constexpr (std::is_pointer<T>::value)
        return keepForRun(new RefPropDescriptor<C, std::remove_pointer_t<T>>(name, category, getter, setter, flags));
    else
        return keepForRun(new PropDescriptor<C, T>(name, category, getter, setter, flags));
}

// Declares a property of C over its data member.
template <class C, class T>
const BoundProp<C, T>& property(const char* name, const char* category, T C::*member, int flags,
                                typename BoundProp<C, T>::Changed changed = nullptr) {
    return keepForRun(new BoundProp<C, T>(name, category, member, flags, changed));
}

}  // namespace Reflection
}  // namespace VNT

namespace VNT {
namespace Reflection {
extern template class TypedPropertyDescriptor<bool>;
extern template class TypedPropertyDescriptor<int>;
extern template class TypedPropertyDescriptor<float>;
extern template class TypedPropertyDescriptor<double>;
extern template class TypedPropertyDescriptor<std::string>;
extern template class TypedPropertyDescriptor<V3D::Vector3>;
extern template class TypedPropertyDescriptor<V3D::Vector2int16>;
extern template class TypedPropertyDescriptor<V3D::Color3>;
extern template class TypedPropertyDescriptor<V3D::CoordinateFrame>;
extern template class TypedPropertyDescriptor<BrickColor>;
extern template class TypedPropertyDescriptor<ContentId>;
extern template class TypedPropertyDescriptor<MeshId>;
extern template class TypedPropertyDescriptor<TextureId>;
extern template class TypedPropertyDescriptor<Soundscape::SoundId>;
}  // namespace Reflection
}  // namespace VNT
