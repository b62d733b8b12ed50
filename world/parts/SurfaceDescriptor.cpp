/*
 * Lets parts from older files load their faces, each stored as one element with named children.
 * registerPartProperties creates one descriptor per face; when such an element is read, readValue
 * finds the part's Surface for that face and readLegacyXml applies the children through its
 * setters. Loaded values therefore raise the same notifications as any other change to a face.
 * Reading XML is the sole way in, since getValue and setValue throw.
 */
#include "world/parts/SurfaceDescriptor.h"

#include "core/reflection/EnumDescriptor.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"
#include "world/parts/PartInstance.h"

#include <stdexcept>
#include <string>

namespace VNT {

namespace {

// Built on first call, so it is ready whenever the first descriptor's constructor asks for it, and
// shared by all six.
const Reflection::Type& surfaceType() {
    static const Reflection::Type type("Surface", nullptr, "Complex");
    return type;
}

// Reads one face element of an older file; later children override
// earlier ones.
void readLegacyXml(Surface& surface, XmlElement& element) {
    // Declared once and kept as references; the comparisons below match names by address, not by
    // text.
    static const Name& typeName = Name::declare("Type");
    static const Name& inputName = Name::declare("SurfaceInput");
    static const Name& paramAName = Name::declare("ParamA");
    static const Name& paramBName = Name::declare("ParamB");
    static const Name& constraintName = Name::declare("Constraint");
    const auto& surfaceTypes = Reflection::EnumDesc<SurfaceType>::singleton();
    const auto& inputTypes = Reflection::EnumDesc<Controller::InputType>::singleton();
    for (XmlElement* child = element.getFirstChild(); child; child = child->getNextSibling()) {
        // A nil child, or one without a usable name, leaves the face as it is.
        if (child->isXsiNil())
            continue;
        XmlAttribute* nameAttribute = child->findAttribute(XmlNames::get().name);
        const Name* name = nullptr;
        if (!nameAttribute || !nameAttribute->value.getValue(name) || !name)
            continue;
        std::string text;
        if (name == &typeName) {
            if (!child->value.getString(text))
                continue;
            SurfaceType type;
            // Text that is no known type resets the face to SMOOTH, whereas an unknown input
            // further down changes nothing.
            surface.setSurfaceType(surfaceTypes.convertToValue(Name::lookup(text), type) ? type : SMOOTH);
        } else if (name == &inputName) {
            Controller::InputType input;
            if (child->value.getString(text) && inputTypes.convertToValue(Name::lookup(text), input))
                surface.setSurfaceInput(input);
        } else if (name == &paramAName || name == &paramBName) {
            float value;
            if (child->value.getValue(value))
                (name == &paramAName) ? surface.setParamA(value) : surface.setParamB(value);
        } else if (name == &constraintName) {
            SurfaceType type;
            // SMOOTH is ignored here so that it cannot wipe out a type read earlier. After a Type
            // of STUDS, a Constraint of HINGE gives HINGE, but a Constraint of SMOOTH leaves
            // STUDS.
            if (child->value.getString(text) && surfaceTypes.convertToValue(Name::lookup(text), type) && type != SMOOTH)
                surface.setSurfaceType(type);
        }
    }
}

}  // namespace

SurfaceDescriptor::SurfaceDescriptor(const char* name, NormalId face)
    : PropertyDescriptor(PartInstance::classDescriptor(), surfaceType(), name, "Data", 0), face(face) {}

void SurfaceDescriptor::registerPartProperties() {
    using Reflection::keepForRun;
    keepForRun(new SurfaceDescriptor("Top", FaceTop));
    keepForRun(new SurfaceDescriptor("Bottom", FaceBottom));
    keepForRun(new SurfaceDescriptor("Back", FaceBack));
    keepForRun(new SurfaceDescriptor("Front", FaceFront));
    keepForRun(new SurfaceDescriptor("Right", FaceRight));
    keepForRun(new SurfaceDescriptor("Left", FaceLeft));
}

void SurfaceDescriptor::getValue(const Reflection::DescribedBase*, Reflection::Value&) const {
    throw std::runtime_error("SurfaceDescriptor::get not implemented");
}

// Throws although isReadOnly returns false, so code that copies properties generically has to
// leave these descriptors out.
void SurfaceDescriptor::setValue(Reflection::DescribedBase*, const Reflection::Value&) const {
    throw std::runtime_error("SurfaceDescriptor::set not implemented");
}

// An object that is null or not a PartInstance is passed over silently. The binder goes unused, as
// a face holds no references to other objects.
void SurfaceDescriptor::readValue(Reflection::DescribedBase* object, XmlElement& element, IReferenceBinder&) const {
    if (auto* part = dynamic_cast<PartInstance*>(object))
        readLegacyXml(part->getSurface(face), element);
}

}  // namespace VNT
