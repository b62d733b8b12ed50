// The face properties of older place files: each face was saved as one
// element ("Top", "Bottom", ...) holding its type, input and parameters.
// They are only read; they are never written, read or set otherwise.
#pragma once

#include "core/reflection/PropertyDescriptor.h"
#include "V3D/NormalId.h"

namespace VNT {

class SurfaceDescriptor : public Reflection::PropertyDescriptor {
public:
    SurfaceDescriptor(const char* name, NormalId face);

    // Declares "Top", "Bottom", "Back", "Front", "Right" and "Left" on the
    // part class.
    static void registerPartProperties();

    bool isReadOnly() const override { return false; }
    bool isWriteOnly() const override { return true; }
    bool equalValues(const Reflection::DescribedBase*, const Reflection::DescribedBase*) const override {
        return false;
    }
    void getValue(const Reflection::DescribedBase* object, Reflection::Value& value) const override;
    void setValue(Reflection::DescribedBase* object, const Reflection::Value& value) const override;
    bool hasStringValue() const override { return false; }
    std::string toString(const Reflection::DescribedBase*) const override { return std::string(); }
    bool fromString(Reflection::DescribedBase*, const std::string&) const override { return false; }
    void writeValue(const Reflection::DescribedBase*, XmlElement&) const override {}
    void readValue(Reflection::DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const override;

    const NormalId face;
};

}  // namespace VNT
