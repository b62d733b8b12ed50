/*
 * Registers the authoring settings class with reflection and exposes its two listing flags as
 * properties under "Browsing".
 */
#include "studio/frame/AuthoringSettings.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sAuthoring[] = "Authoring";

void AuthoringSettings::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Static, so the property is built on the first call only and outlives it.
    static const BoundProp<AuthoringSettings, bool> deprecated(
        "ShowDepricatedObjects", "Browsing", &AuthoringSettings::showDeprecated, PropertyFlags::Standard);
    static const BoundProp<AuthoringSettings, bool> preliminary(
        "ShowPreliminaryObjects", "Browsing", &AuthoringSettings::showPreliminary, PropertyFlags::Standard);
}

}  // namespace VNT
