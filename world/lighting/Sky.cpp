/*
 * Describes a sky box as six face images plus a star count and a switch for celestial bodies, all
 * exposed as reflected properties. The properties bind directly to the data members, so this class
 * has no setters that could check or adjust a value.
 */
#include "world/lighting/Sky.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sSky[] = "Sky";

void Sky::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // The returned descriptors are not kept, since no code here raises a change by hand.
    property<Sky>("SkyboxUp", "Appearance", &Sky::skyboxUp, PropertyFlags::Standard);
    property<Sky>("SkyboxLf", "Appearance", &Sky::skyboxLf, PropertyFlags::Standard);
    property<Sky>("SkyboxRt", "Appearance", &Sky::skyboxRt, PropertyFlags::Standard);
    property<Sky>("SkyboxBk", "Appearance", &Sky::skyboxBk, PropertyFlags::Standard);
    property<Sky>("SkyboxFt", "Appearance", &Sky::skyboxFt, PropertyFlags::Standard);
    property<Sky>("SkyboxDn", "Appearance", &Sky::skyboxDn, PropertyFlags::Standard);
    property<Sky>("StarCount", "Appearance", &Sky::starCount, PropertyFlags::Standard);
    property<Sky>("CelestialBodiesShown", "Appearance", &Sky::celestialBodiesShown, PropertyFlags::Standard);
}

// Each face starts with its own bundled image, so a new Sky has a complete box before any property
// is set.
Sky::Sky()
    : skyboxUp(ContentId::fromAssets("Sky\\null_plainsky512_up.jpg")),
      skyboxLf(ContentId::fromAssets("Sky\\null_plainsky512_lf.jpg")),
      skyboxRt(ContentId::fromAssets("Sky\\null_plainsky512_rt.jpg")),
      skyboxBk(ContentId::fromAssets("Sky\\null_plainsky512_bk.jpg")),
      skyboxFt(ContentId::fromAssets("Sky\\null_plainsky512_ft.jpg")),
      skyboxDn(ContentId::fromAssets("Sky\\null_plainsky512_dn.jpg")) {
    setName("Sky");
}

}  // namespace VNT
