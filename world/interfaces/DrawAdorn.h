// The program's standard adornments, composed of the adornment interface's
// primitives: selection boxes, surface highlights, hinge and motor
// indicators and drag handles. Also the ray test against a part's shape and
// the loading of a texture from a content address, which work on the same
// part record. None keeps state except the shared selection colour.
#pragma once

#include "V3D/AABox.h"
#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/GCamera.h"
#include "V3D/NormalId.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"
#include "world/interfaces/Adorn.h"

namespace VNT {

class AdornBoxBatch;
class ContentId;
class ContentProvider;
struct PartFrameRecord;

namespace DrawAdorn {

// The colour (0.1, 0.6, 1.0) of selection boxes and resize handles.
const V3D::Color3& selectionColor();

// The bars of a selection box.
constexpr int kSelectionBars = 12;
// The twelve edges of a box of the size centred on its frame's origin as
// bars 0.3 thick, centred on the edges and reaching 0.15 beyond the faces,
// in the box's own space: the four along x, then along y, then along z.
void selectionBars(const V3D::Vector3& size, V3D::AABox bars[kSelectionBars]);
// The part's selection box: its bars drawn through the part's frame; sets
// the part's frame.
void selectionBox(const PartFrameRecord& part, Adorn* adorn, const V3D::Color4& color);
// The same bars for a box of the size in the frame, added to the batch;
// only their sides are to be drawn, their ends being covered.
void addSelectionBox(const V3D::CoordinateFrame& frame, const V3D::Vector3& size, AdornBoxBatch& batch,
                     const V3D::Color4& color);
// The selection box in orange when highlighted, else in the selection colour.
void partSelection(const PartFrameRecord& part, Adorn* adorn, bool highlight);
// The colour partSelection draws in.
V3D::Color4 partSelectionColor(bool highlight);

// The hinge or motor indicator of one face: a yellow axle 1 long of radius
// 0.2 through the face's centre along its normal, and for motors a disc of
// radius 0.4 and length 0.25 in the motor colour.
void surfaceFeature(const PartFrameRecord& part, Adorn* adorn, int face, const V3D::Color3& motorColor);
// The indicator of every Hinge, Motor and SteppingMotor face.
void surfaceFeatures(const PartFrameRecord& part, Adorn* adorn, const V3D::Color3& motorColor);
// The surface indicators, then for a cylinder the crosses on its ends.
void partFeatures(const PartFrameRecord& part, Adorn* adorn, const V3D::Color3& motorColor);
// A grey cross on each end of a cylinder part of the radius and length, in
// the current object space.
void cylinderEndCrosses(float radius, float length, Adorn* adorn);

// An opaque cylinder of the radius and length centred on the frame's
// origin, its axis the frame's outward normal of the face (Back: the frame's
// z axis). Leaves the adorn's object frame turned onto that axis.
void faceCylinder(Adorn* adorn, const V3D::CoordinateFrame& frame, NormalId face, float length, float radius,
                  const V3D::Color3& color);

// Four bars framing one face of a box of the half-sizes, in the current
// object space: each bar reaches barWidth to either side of its edge.
void faceOutline(Adorn* adorn, const float halfSize[3], float barWidth, int face, const V3D::Color4& color);
// The outline of one face of the part with bars 0.2 to either side of its
// edges; sets the part's frame.
void surfaceHighlight(const PartFrameRecord& part, int face, Adorn* adorn, const V3D::Color4& color);

// The kinds of drag handles.
enum HandleKind { RESIZE_HANDLES = 0, MOVE_HANDLES = 1 };

// Six handles around a box of the size in the frame, for the sign -1 then
// +1 and within each sign the axes x, y, z: resize handles are spheres in
// the selection colour 3 studs beyond the faces; move handles are orange
// arrows 3.5 long from the face centres outwards.
void dragHandles3d(const V3D::Vector3& size, const V3D::CoordinateFrame& frame, Adorn* adorn, int kind,
                   const V3D::Vector3& cameraPosition);
// The resize-handle points as 6 x 6 pixel squares in the colour, projected
// through the camera into the adorn's viewport.
void dragHandles2d(const V3D::Vector3& size, const V3D::CoordinateFrame& frame, const V3D::GCamera& camera,
                   Adorn* adorn, const V3D::Color3& color);
// A handle size that keeps the handle the same on screen: 0.5 up to 28.66242
// studs from the camera, growing with the distance beyond.
float handleRadius(const V3D::Vector3& cameraPosition, const V3D::Vector3& point);

// A texture proxy of the adorn for the content, fetched now through the
// provider; null when there is no provider or fetching fails.
TextureProxyRef loadTexture(Adorn* adorn, ContentProvider* provider, const ContentId& id);

// Whether the ray, given in the part's object space, meets the part's shape
// scaled by the factor (ball, block or cylinder along x); on a hit the first
// point met is written to hit. Other shapes never hit.
bool rayHitsPartShape(const PartFrameRecord& part, const V3D::Ray& ray, V3D::Vector3& hit, float scale);

}  // namespace DrawAdorn
}  // namespace VNT
