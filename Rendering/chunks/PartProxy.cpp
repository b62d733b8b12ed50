/*
 * Builds the mesh and material of a part itself. Both follow the same order of cases: small plain
 * blocks get a brick mesh that carries the colour, special shapes and other parts get a factory or
 * file mesh, and the body parts of a dressed character get clothing on top. buildMesh and
 * decideMaterial each work out the case for themselves through isPlainBrick and outfitOf, so a
 * change to these affects both. Files are never waited for: while one is downloading, a substitute
 * or nothing is drawn and a later call asks again.
 */
#include "Rendering/chunks/PartProxy.h"

#include "Rendering/chunks/ContentFiles.h"
#include "Rendering/files/FileMesh.h"
#include "Rendering/shapes/MeshCaches.h"

#include "characters/appearance/Clothing.h"
#include "characters/clothing/ClothingTextureComposer.h"
#include "characters/humanoid/Humanoid.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartMesh.h"
#include "world/parts/PartSignals.h"
#include "world/parts/SurfaceType.h"

#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace VNT::ViewNew {

namespace {

// The codes must stay below 8, because renderSurfaceTypes packs each into three bits; types not
// listed here share code 0.
int renderType(SurfaceType type) {
    switch (type) {
    case STUDS: return 1;
    case INLET: return 2;
    case WELD: return 3;
    case GLUE: return 4;
    default: return 0;
    }
}

// Rectangles of the clothing template, (x, y, width, height).
const std::vector<std::array<float, 4>>& clothingRects() {
    // The order matters, since clothingFor picks entries by index: 0 to 5 are the torso's, 6 to 11
    // the right limbs' and 12 to 17 the left limbs'. The values are fractions of the whole
    // template.
    static const std::vector<std::array<float, 4>> rects = {
        {1.0f / 3, 0, 1.0f / 6, 1.0f / 3},        {0, 1.0f / 3, 1.0f / 3, 1.0f / 3},
        {1.0f / 2, 0, 1.0f / 6, 1.0f / 3},        {2.0f / 3, 0, 1.0f / 3, 1.0f / 3},
        {0, 1.0f / 6, 1.0f / 3, 1.0f / 6},        {0, 0, 1.0f / 3, 1.0f / 6},
        {1.0f / 3, 1.0f / 3, 1.0f / 6, 1.0f / 3}, {1.0f / 2, 1.0f / 3, 1.0f / 6, 1.0f / 3},
        {2.0f / 3, 1.0f / 3, 1.0f / 6, 1.0f / 3}, {5.0f / 6, 1.0f / 3, 1.0f / 6, 1.0f / 3},
        {0, 2.0f / 3, 1.0f / 6, 1.0f / 6},        {0, 5.0f / 6, 1.0f / 6, 1.0f / 6},
        {1.0f / 3, 2.0f / 3, 1.0f / 6, 1.0f / 3}, {1.0f / 2, 2.0f / 3, 1.0f / 6, 1.0f / 3},
        {2.0f / 3, 2.0f / 3, 1.0f / 6, 1.0f / 3}, {5.0f / 6, 2.0f / 3, 1.0f / 6, 1.0f / 3},
        {1.0f / 6, 2.0f / 3, 1.0f / 6, 1.0f / 6}, {1.0f / 6, 5.0f / 6, 1.0f / 6, 1.0f / 6},
    };
    return rects;
}

constexpr float kClothingScale = 0.0063725486f;

// The body part a part is for its character, and the templates it wears.
struct Outfit {
    enum Body { None, Torso, LeftArm, RightArm, LeftLeg, RightLeg };
    Body body = None;
    TextureId pants;
    TextureId shirt;
    bool present = false;  // the model has clothing and a humanoid
};

// Reads the clothing from the children of the part's parent model, then compares the part with the
// humanoid's limbs to find which one it is. A part outside a model, or in a model without
// clothing, gets an empty outfit.
Outfit outfitOf(PartInstance& part) {
    Outfit outfit;
    auto* model = dynamic_cast<ModelInstance*>(part.getParent());
    if (!model || !Part::findClothing(model))
        return outfit;
    if (auto children = model->getChildren())
        for (const auto& child : *children)
            if (auto* clothing = dynamic_cast<Clothing*>(child.get())) {
                // The first child with a usable template wins, separately for each garment, so the
                // pants and the shirt can come from different children.
                if (outfit.pants.isNull() && !clothing->getOutfit1().isNull())
                    outfit.pants = clothing->getOutfit1();
                if (outfit.shirt.isNull() && !clothing->getOutfit2().isNull())
                    outfit.shirt = clothing->getOutfit2();
            }
    Humanoid* humanoid = Humanoid::modelIsCharacter(model);
    // The templates may be filled in by now although present stays false, so callers have to test
    // present before they use them.
    if (!humanoid)
        return outfit;
    outfit.present = true;
    if (&part == humanoid->getTorso())
        outfit.body = Outfit::Torso;
    else if (&part == humanoid->getLeftArm())
        outfit.body = Outfit::LeftArm;
    else if (&part == humanoid->getRightArm())
        outfit.body = Outfit::RightArm;
    else if (&part == humanoid->getLeftLeg())
        outfit.body = Outfit::LeftLeg;
    else if (&part == humanoid->getRightLeg())
        outfit.body = Outfit::RightLeg;
    return outfit;
}

// The torso wears both garments, legs only pants and arms only a shirt.
bool wearsPants(const Outfit& o) {
    return !o.pants.isNull() && (o.body == Outfit::Torso || o.body == Outfit::LeftLeg || o.body == Outfit::RightLeg);
}

bool wearsShirt(const Outfit& o) {
    return !o.shirt.isNull() && (o.body == Outfit::Torso || o.body == Outfit::LeftArm || o.body == Outfit::RightArm);
}

// Each table gives, for one kind of body part, the index of a rectangle in clothingRects for each
// of six entries. A left leg's first entry is 14, the rectangle at (2/3, 2/3) that is 1/6 wide and
// 1/3 high. Arms and legs of the same side share a table. Whatever is neither torso nor left limb
// gets the right one, so the caller should pass only a body that wears something.
BrickMesh::Clothing clothingFor(Outfit::Body body) {
    static const std::int32_t torso[6] = {3, 1, 2, 0, 4, 5};
    static const std::int32_t leftLimb[6] = {14, 12, 13, 15, 16, 17};
    static const std::int32_t rightLimb[6] = {7, 9, 6, 8, 10, 11};
    static const std::int32_t flags[6] = {2, 2, 2, 2, 2, 1};
    const std::int32_t* table = body == Outfit::Torso                                  ? torso
                                : (body == Outfit::LeftArm || body == Outfit::LeftLeg) ? leftLimb
                                                                                       : rightLimb;
    BrickMesh::Clothing clothing;
    std::copy(table, table + 6, clothing.rectIndexTable);
    std::copy(flags, flags + 6, clothing.flagTable);
    clothing.rects = clothingRects();
    clothing.scale = kClothingScale;
    return clothing;
}

}  // namespace

// Packs six codes of three bits, with face 0 in the lowest bits. A part with STUDS on face 1 and
// INLET on face 4 gives (1 << 3) | (2 << 12), which is 8200.
std::uint32_t renderSurfaceTypes(const PartInstance& part) {
    std::uint32_t key = 0;
    for (int face = 0; face < 6; ++face)
        key |= std::uint32_t(renderType(part.getSurfaceType(NormalId(face)))) << (3 * face);
    return key;
}

// Half the diagonal of a cube whose edge is the largest dimension, so it is never less than the
// box's own half diagonal. A size of (4, 1.2, 2) gives 4 * 1.732 * 0.5, about 3.46.
float boundingRadiusOf(const V3D::Vector3& size) {
    const float largest = std::max({std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)});
    return largest * std::sqrt(3.0f) * 0.5f;
}

Part::Part(const std::shared_ptr<PartInstance>& part, RenderBase::RenderView& view) : PartChunk(0.0f, part, view) {}

// Ends what Part::start set up while part_ is still held; the base destructor then disconnects the
// rest and releases the part.
Part::~Part() {
    outfitConnection_.disconnect();
    if (part_)
        part_->Notifier<PartInstance, CanAggregateChanged>::removeListener(this);
}

void Part::start() {
    // The base registers the chunk first, so that setCanAggregate below speaks of a chunk the
    // scene manager already has. Unlike an image chunk, this one needs a part: it is used without
    // a test further down.
    PartChunk::start();
    if (canAggregate(part_.get())) {
        view_.sceneManager.setCanAggregate(shared_from_this(), true);
        applyImportanceRule(true);
    } else {
        applyImportanceRule(false);
    }
    part_->Notifier<PartInstance, CanAggregateChanged>::addListener(this);
    outfitConnection_ = PartSignals::outfitChanged().connect(part_.get(), [this]() { onOutfitChanged(); });
    invalidateMesh();
    invalidateMaterial();
}

void Part::onEvent(PartInstance*, const CanAggregateChanged& event) {
    // The event's own value is used here, not a fresh look at the part's state.
    view_.sceneManager.setCanAggregate(shared_from_this(), event.canAggregate);
    applyImportanceRule(event.canAggregate);
}

// Clothing changes the mesh, which maps the template's rectangles, as well as the material, which
// holds the textures.
void Part::onOutfitChanged() {
    invalidateMaterial();
    invalidateMesh();
}

void Part::onPropertyChanged(const Reflection::PropertyDescriptor* descriptor) {
    PartChunk::onPropertyChanged(descriptor);
    if (!descriptor)
        return;
    const std::string& name = descriptor->name.toString();
    if (name == "Color") {
        // A plain brick carries its colour in its mesh. The other shapes take it from the material
        // alone and keep their mesh.
        if (isPlainBrick())
            invalidateMesh();
        invalidateMaterial();
    } else if (name == "Transparency" || name == "Reflectance") {
        invalidateMaterial();
    }
}

// True for a block without a special shape whose largest dimension is below 30; a block of exactly
// 30 goes to the box factory. The mesh and the material must agree on this, because the plain
// brick material is given no colour. A resize across the limit is covered, since a change of size
// drops both.
bool Part::isPlainBrick() const {
    if (specialShape_ || part_->getShape() != VNT::Part::BLOCK)
        return false;
    const V3D::Vector3 s = part_->getSize();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) < 30.0f;
}

// Returns the first clothing among the model's modifiers, or null.
Clothing* Part::findClothing(ModelInstance* model) {
    if (!model)
        return nullptr;
    for (Instance* modifier : model->getModelModifiers())
        if (auto* clothing = dynamic_cast<Clothing*>(modifier))
            return clothing;
    return nullptr;
}

// Picks the mesh by case and leaves it null when none applies or a file mesh is not ready. The
// bounding radius is set in every case.
void Part::buildMesh() {
    const std::uint32_t key = renderSurfaceTypes(*part_);
    V3D::Vector3 size = part_->getSize();
    mesh_.reset();
    if (isPlainBrick()) {
        const Outfit outfit = outfitOf(*part_);
        // A garment counts only on a body part that wears it: a shirt alone leaves the legs as
        // ordinary bricks.
        const bool clothed =
            outfit.present &&
            ((outfit.body == Outfit::Torso && (!outfit.pants.isNull() || !outfit.shirt.isNull())) ||
             ((outfit.body == Outfit::LeftArm || outfit.body == Outfit::RightArm) && !outfit.shirt.isNull()) ||
             ((outfit.body == Outfit::LeftLeg || outfit.body == Outfit::RightLeg) && !outfit.pants.isNull()));
        // The clothed mesh is made with a surface key of 0, so studs and inlets are not shown on
        // it. The unclothed one depends on size, key and colour.
        if (clothed)
            mesh_ = BrickMesh::createClothed(size, 0, part_->getBrickColor(), clothingFor(outfit.body));
        else
            mesh_ = BrickMesh::getMesh(size, key, part_->getBrickColor());
    } else if (specialShape_) {
        const V3D::Vector3 scale = specialShape_->getScale();
        // The factories build at the scaled size, while a file mesh receives the scale alone,
        // since its dimensions come from the file.
        size = size * scale;
        switch (specialShape_->getMeshType()) {
        case SpecialShape::HEAD: mesh_ = HeadFactory::getMesh(size, key); break;
        case SpecialShape::TORSO: mesh_ = TorsoFactory::getMesh(size, key); break;
        case SpecialShape::WEDGE: mesh_ = WedgeFactory::getMesh(size, key); break;
        case SpecialShape::SPHERE: mesh_ = SphereFactory::getMesh(size, key); break;
        case SpecialShape::CYLINDER: mesh_ = CylinderFactory::getMesh(size, key); break;
        case SpecialShape::BRICK: mesh_ = BoxFactory::getMesh(size, key); break;
        case SpecialShape::FILE_MESH: mesh_ = buildFileMesh(scale); break;
        }
    } else {
        switch (part_->getShape()) {
        case VNT::Part::BALL: mesh_ = SphereFactory::getMesh(size, key); break;
        // Blocks of 30 or more in some dimension end up here, as smaller ones were taken as plain
        // bricks above.
        case VNT::Part::BLOCK: mesh_ = BoxFactory::getMesh(size, key); break;
        case VNT::Part::CYLINDER: mesh_ = CylinderFactory::getMesh(size, key); break;
        }
    }
    boundingRadius_ = boundingRadiusOf(size);
}

// A file mesh (a hat's, say): none while its file downloads. One that
// cannot be had or read, or holds no whole triangle, draws nothing and is
// reported once; a file that was read and made no mesh is not read again
// until the mesh id changes.
RenderBase::MeshRef Part::buildFileMesh(const V3D::Vector3& scale) {
    const MeshId& id = specialShape_->getMeshId();
    const std::string& text = id.toString();
    // getMesh builds again whenever the mesh is null, so without this test a bad file would be
    // read at each call.
    if (!unreadableMesh_.empty() && unreadableMesh_ == text)
        return nullptr;
    ContentProvider* provider = ServiceProvider::create<ContentProvider>(part_.get());
    if (!provider)
        return nullptr;
    std::string path;
    const ContentProvider::RequestResult state = provider->requestFile(id, path);
    if (state == ContentProvider::Waiting)
        return nullptr;
    std::shared_ptr<FileMesh> mesh;
    if (state == ContentProvider::Succeeded) {
        // The file is already local, so the callback just hands over its path and reports success
        // with 1.
        mesh = FileMesh::create(
            [&path](std::string& out) {
                out = path;
                return 1;
            },
            scale);
        // A file with no whole triangle in it draws nothing.
        if (mesh && (mesh->levels.empty() || mesh->levels.front()->indices.empty()))
            mesh.reset();
        // Only a file that was read is remembered as unreadable. After a failed request the id is
        // not recorded, and the next build asks the provider again.
        if (!mesh)
            unreadableMesh_ = text;
    }
    // The warning is tied to the id's text, so it appears once for an id and again only after
    // another id has been reported in between.
    if (!mesh && reportedMesh_ != text) {
        reportedMesh_ = text;
        StandardOut::singleton()->print(MessageType::Warning, "The mesh %s of %s cannot be loaded", text.c_str(),
                                        part_->getFullName().c_str());
    }
    return mesh;
}

// One white, untextured, opaque material for the whole process, made by the factory of the first
// caller. It is shared by the parts that wait for clothing, so no level may be added to it. It is
// allocated once and not freed, which keeps it clear of the order of destruction at exit.
RenderBase::MaterialRef Part::defaultPartMaterial(RenderBase::RenderFactory& factory) {
    static std::once_flag once;
    static RenderBase::MaterialRef* material = nullptr;
    std::call_once(once, [&factory] {
        material = new RenderBase::MaterialRef(factory.createMaterial());
        (*material)->addTexturedLevel(nullptr, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    });
    return *material;
}

RenderBase::MaterialRef Part::getMaterial() {
    const RenderBase::MaterialRef defaultMaterial = defaultPartMaterial(view_.factory);
    if (!materialDirty_)
        return material_;
    try {
        // A false result leaves materialDirty_ set, so the next call decides again; only settled
        // decisions are counted as builds. An exception before the flag is cleared has the same
        // effect and is reported as a warning.
        if (decideMaterial())
            ++materialBuilds_;
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Warning, e);
    }
    return material_;
}

// Decides the material; true when it is settled until the next
// invalidation.
bool Part::decideMaterial() {
    const BrickColor colour = part_->getBrickColor();
    // Fading scales the opacity: a transparency of 0.2 with a fade factor of 0.5 gives 1 - 0.8 *
    // 0.5 = 0.6.
    const float transparency = 1.0f - (1.0f - part_->getTransparency()) * part_->getFadeFactor();
    const float reflectance = part_->getReflectance();
    const V3D::Color3 c = colour.color3();
    RenderBase::RenderFactory& factory = view_.factory;

    const Outfit outfit = outfitOf(*part_);
    if (outfit.present && (!outfit.pants.isNull() || !outfit.shirt.isNull())) {
        // For a part whose body is None both flags are false, and it goes on to the unclothed
        // cases below.
        const bool usePants = wearsPants(outfit);
        const bool useShirt = wearsShirt(outfit);
        int pantsResult = 1, shirtResult = 1;
        // The old material has to go first, because layered takes a material that is present as
        // the pants' one and adds the shirt to it.
        if (usePants || useShirt)
            material_.reset();
        // Composes the template into a texture and puts it over an untextured level in the part's
        // colour, which shows where the clothing is transparent. With onTop and a material present
        // it adds just one more level. A torso with both garments thus has three levels, at
        // transparency t, t + 0.001 and t + 0.002, and the small steps keep the levels' values
        // distinct.
        auto layered = [&](const std::string& file, const ContentId& id, float offset, bool onTop) {
            const std::string composed = ClothingTextureComposer::compose(file, id.getMimeType().toString());
            TextureProxyRef proxy = factory.createTextureProxy(view_.textureManager, composed, false);
            proxy->setScale(view_.textureScale);
            if (onTop && material_) {
                material_->addTexturedLevel(proxy, 1, 1, 1, 0.9f, 50, reflectance, transparency + offset);
                return;
            }
            material_ = factory.createMaterial();
            material_->addTexturedLevel(nullptr, c.r, c.g, c.b, 0.9f, 50, reflectance, transparency);
            material_->addTexturedLevel(proxy, 1, 1, 1, 0.9f, 50, reflectance, transparency + 0.001f);
        };
        if (usePants) {
            std::string file;
            pantsResult = RenderBase::tryGetLocalFile(part_.get(), outfit.pants, file);
            if (pantsResult == ContentProvider::Succeeded) {
                layered(file, outfit.pants, 0.001f, false);
                // A torso that also has a shirt is not finished with its pants, so it stays dirty
                // for the shirt's step.
                materialDirty_ = outfit.body == Outfit::Torso && !outfit.shirt.isNull();
            }
        }
        if (useShirt) {
            std::string file;
            shirtResult = RenderBase::tryGetLocalFile(part_.get(), outfit.shirt, file);
            if (shirtResult == ContentProvider::Succeeded) {
                layered(file, outfit.shirt, 0.002f, outfit.body == Outfit::Torso);
                materialDirty_ = false;
            }
        }
        if (!materialDirty_)
            return true;
        if ((usePants && pantsResult == ContentProvider::Waiting) ||
            (useShirt && shirtResult == ContentProvider::Waiting)) {
            // The default material stands in while a needed file is downloading, and the flag
            // stays set so that the next call looks again.
            material_ = defaultPartMaterial(factory);
            return false;
        }
    }
    if (isPlainBrick()) {
        // No colour is passed, since the brick mesh already carries it; bricks of different
        // colours can therefore share a material.
        material_ = view_.materials.getPlainBrickMaterial(transparency, reflectance);
    } else if (specialShape_ && specialShape_->getMeshType() == SpecialShape::FILE_MESH) {
        std::string file;
        const int state = RenderBase::tryGetLocalFile(part_.get(), specialShape_->getTextureId(), file);
        if (state != ContentProvider::Succeeded) {
            // Drawn in the part's colour meanwhile; a texture that cannot be
            // had is reported once.
            const std::string& text = specialShape_->getTextureId().toString();
            if (state == ContentProvider::Failed && !text.empty() && reportedTexture_ != text) {
                reportedTexture_ = text;
                StandardOut::singleton()->print(MessageType::Warning, "The texture %s of %s cannot be loaded",
                                                text.c_str(), part_->getFullName().c_str());
            }
            // Returning without clearing the flag makes the next call ask for the texture again,
            // after a failure as well as during a download.
            material_ = view_.materials.getPartMaterial(colour.number(), transparency, reflectance);
            return false;
        }
        // The shape's vertex colour tints the texture; the part's own colour is not used once the
        // texture is there.
        const V3D::Vector3 vertex = specialShape_->getVertexColor();
        TextureProxyRef proxy = factory.createTextureProxy(view_.textureManager, file, false);
        material_ = factory.createMaterial();
        material_->addTexturedLevel(proxy, vertex.x, vertex.y, vertex.z, 0.0f, 0.1f, 0.0f,
                                    PartInstance::effectiveTransparency(specialShape_->getParent()));
    } else {
        // These meshes were built without a colour, so the material is chosen by the colour's
        // number.
        material_ = view_.materials.getPartMaterial(colour.number(), transparency, reflectance);
    }
    // Reached only by decisions that wait for no file; the material now stands until something
    // invalidates it.
    materialDirty_ = false;
    return true;
}

}  // namespace VNT::ViewNew
