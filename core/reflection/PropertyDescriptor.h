// Reflected properties: name, category, value type, the public (shown by
// the property grid) and streaming (written to files and replicated) bits,
// and how to read and write the property on an object.
#pragma once

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/Described.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/Value.h"
#include "core/xml/IReferenceBinder.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>

namespace VNT {

class Instance;
class XmlElement;

namespace Reflection {

class PropertyDescriptor : public MemberDescriptor {
public:
    enum Flags { PUBLIC = 1, STREAMING = 4 };

    // Keeps bit 0 (public) and bit 2 (streaming) of the flag word and
    // enters the property in the owner's property list.
    PropertyDescriptor(const ClassDescriptor& owner, const Type& type, const char* name, const char* category,
                       int flags);

    bool isPublic() const { return isPublicFlag; }
    bool isStreaming() const { return isStreamingFlag; }
    const Type& getType() const { return type; }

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

    const Type& type;

private:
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

template <class C>
C* castObject(DescribedBase* object) {
    C* typed = dynamic_cast<C*>(object);
    if (!typed)
        throw BadCast();
    return typed;
}
template <class C>
const C* castObject(const DescribedBase* object) {
    const C* typed = dynamic_cast<const C*>(object);
    if (!typed)
        throw BadCast();
    return typed;
}

template <class T>
class TypedPropertyDescriptor : public PropertyDescriptor {
public:
    class GetSet {
    public:
        virtual ~GetSet() = default;
        virtual bool isReadOnly() const = 0;
        virtual bool isWriteOnly() const = 0;
        virtual T get(const DescribedBase* object) const = 0;
        virtual void set(DescribedBase* object, const T& value) const = 0;
    };

    TypedPropertyDescriptor(const ClassDescriptor& owner, const char* name, const char* category,
                            std::unique_ptr<GetSet> accessor, int flags);

    using PropertyDescriptor::getValue;
    using PropertyDescriptor::setValue;
    T getValue(const DescribedBase* object) const { return accessor->get(object); }
    void setValue(DescribedBase* object, const T& value) const { accessor->set(object, value); }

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

protected:
    // Set once by derived constructors that build their accessor late.
    std::unique_ptr<GetSet> accessor;
};

// An accessor over a getter and a setter; a missing getter makes the
// property write-only ("can't get value"), a missing setter read-only
// ("can't set value").
template <class C, class T>
class FunctionGetSet : public TypedPropertyDescriptor<T>::GetSet {
public:
    typedef std::function<T(const C*)> Getter;
    typedef std::function<void(C*, const T&)> Setter;

    FunctionGetSet(Getter getter, Setter setter) : getter(std::move(getter)), setter(std::move(setter)) {}

    bool isReadOnly() const override { return !setter; }
    bool isWriteOnly() const override { return !getter; }
    T get(const DescribedBase* object) const override {
        if (!getter)
            throw std::runtime_error("can't get value");
        return getter(castObject<C>(object));
    }
    void set(DescribedBase* object, const T& value) const override {
        if (!setter)
            throw std::runtime_error("can't set value");
        setter(castObject<C>(object), value);
    }

private:
    Getter getter;
    Setter setter;
};

// A property of C over member functions; the setter raises the change when
// it stores a new value.
template <class C, class T>
class PropDescriptor : public TypedPropertyDescriptor<T> {
public:
    PropDescriptor(const char* name, const char* category, typename FunctionGetSet<C, T>::Getter getter,
                   typename FunctionGetSet<C, T>::Setter setter, int flags)
        : TypedPropertyDescriptor<T>(C::classDescriptor(), name, category,
                                     std::make_unique<FunctionGetSet<C, T>>(std::move(getter), std::move(setter)),
                                     flags) {}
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
        this->accessor = std::make_unique<Access>(*this, member, changed);
    }

private:
    class Access : public TypedPropertyDescriptor<T>::GetSet {
    public:
        Access(const BoundProp& descriptor, T C::*member, Changed changed)
            : descriptor(descriptor), member(member), changed(changed) {}
        bool isReadOnly() const override { return false; }
        bool isWriteOnly() const override { return false; }
        T get(const DescribedBase* object) const override { return castObject<C>(object)->*member; }
        void set(DescribedBase* object, const T& value) const override {
            C* typed = castObject<C>(object);
            if (typed->*member == value)
                return;
            typed->*member = value;
            if (changed)
                (typed->*changed)(descriptor);
            raisePropertyChanged(object, descriptor);
        }

    private:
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
};

// A reference to an R (an instance class) held by C.
template <class C, class R>
class RefPropDescriptor : public RefPropertyDescriptor, public IIDREF {
public:
    typedef std::function<R*(const C*)> Getter;
    typedef std::function<void(C*, R*)> Setter;

    RefPropDescriptor(const char* name, const char* category, Getter getter, Setter setter, int flags)
        : RefPropertyDescriptor(C::classDescriptor(), name, category, flags),
          getter(std::move(getter)),
          setter(std::move(setter)) {}

    bool isReadOnly() const override { return !setter; }
    bool isWriteOnly() const override { return !getter; }
    DescribedBase* getRefValue(const DescribedBase* object) const override {
        if (!getter)
            throw std::runtime_error("can't get value");
        return getter(castObject<C>(object));
    }
    void setRefValue(DescribedBase* object, DescribedBase* value) const override {
        if (!setter)
            throw std::runtime_error("can't set value");
        setter(castObject<C>(object), dynamic_cast<R*>(value));
    }
    void assignReference(Instance* owner, const std::shared_ptr<Instance>& target) const override {
        setRefValue(owner, target.get());
    }

private:
    Getter getter;
    Setter setter;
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

    const EnumDescriptor& enumDescriptor;

protected:
    virtual void setRawValue(DescribedBase* object, int value) const = 0;
};

template <class C, class E>
class EnumPropDescriptor : public EnumPropertyDescriptor {
public:
    typedef std::function<E(const C*)> Getter;
    typedef std::function<void(C*, E)> Setter;

    EnumPropDescriptor(const char* name, const char* category, Getter getter, Setter setter, int flags)
        : EnumPropertyDescriptor(C::classDescriptor(), EnumDesc<E>::singleton(), name, category, flags),
          getter(std::move(getter)),
          setter(std::move(setter)) {}

    bool isReadOnly() const override { return !setter; }
    bool isWriteOnly() const override { return !getter; }
    int getEnumValue(const DescribedBase* object) const override {
        if (!getter)
            throw std::runtime_error("can't get value");
        return static_cast<int>(getter(castObject<C>(object)));
    }

protected:
    void setRawValue(DescribedBase* object, int value) const override {
        if (!setter)
            throw std::runtime_error("can't set value");
        setter(castObject<C>(object), static_cast<E>(value));
    }

private:
    Getter getter;
    Setter setter;
};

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
