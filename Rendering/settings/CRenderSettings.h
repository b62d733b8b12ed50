// The settings item "RenderSettings", named "Rendering": how the world is
// drawn. The graphics back end, the bounds of the 3D view's adaptive
// quality, antialiasing, shadows, bevels, the frame-rate manager, the window
// and full-screen sizes and two performance switches. Saved with the other
// settings; the 3D window, the frames and the aggregating scene manager read
// it.
#pragma once

#include "core/settings/GlobalSettingsItem.h"

#include "V3D/Vector2int16.h"

#include <cstdint>
#include <string>

namespace VNT {
extern const char sRenderSettings[];
}

class CRenderSettings : public VNT::GlobalSettingsItem<CRenderSettings, VNT::sRenderSettings> {
public:
    enum class GraphicsMode {
        Automatic = 1,
        OpenGLStable = 2,
        Direct3DExperimental = 3,
        OpenGLExperimental = 4,
        NoGraphics = 5
    };
    enum class FrameRateManagerMode { Automatic = 0, On = 1, Off = 2 };
    enum class AntialiasingMode { Automatic = 0, On = 1, Off = 2 };
    enum class BevelMode { Automatic = 0, On = 1, Off = 2 };
    enum class ShadowMode { Automatic = 0, On = 1, Off = 2 };
    enum class AASamples { None = 1, Four = 4, Eight = 8 };

    // The profile name that marks stored quality bounds as already lifted.
    static const char* const defaultProfileName;  // "profiled5"

    // Declares the class, its enums, its reflected members and its creator;
    // called by the library's registration.
    static void registerClass();

    // Named "Rendering"; sets the process-wide aggregate size to 1. The
    // full-screen size follows the video memory.
    CRenderSettings();

    // The full-screen size of a machine with that much video memory:
    // 1024 x 768 from 16,000,000 bytes, else 800 x 600.
    static V3D::Vector2int16 fullscreenSizeFor(std::int64_t videoMemory);

    // Each setter stores a changed value only and then raises the change of
    // its property. The quality bounds are clamped into 0..100, each minimum
    // kept at or below its maximum.
    GraphicsMode getGraphicsMode() const { return graphicsMode; }
    void setGraphicsMode(GraphicsMode value);
    FrameRateManagerMode getFrameRateManager() const { return frameRateManager; }
    void setFrameRateManager(FrameRateManagerMode value);
    BevelMode getBevels() const { return bevels; }
    void setBevels(BevelMode value);
    ShadowMode getShadow() const { return shadow; }
    void setShadow(ShadowMode value);
    AntialiasingMode getAntialiasing() const { return antialiasing; }
    void setAntialiasing(AntialiasingMode value);
    V3D::Vector2int16 getWindowSize() const { return windowSize; }
    void setWindowSize(V3D::Vector2int16 value);
    V3D::Vector2int16 getFullscreenSize() const { return fullscreenSize; }
    void setFullscreenSize(V3D::Vector2int16 value);
    // A value above the maximum raises the maximum to it first.
    float getMinShadingQuality() const { return minShadingQuality; }
    void setMinShadingQuality(float value);
    // A value below the minimum lowers the minimum to it first.
    float getMaxShadingQuality() const { return maxShadingQuality; }
    void setMaxShadingQuality(float value);
    // The mesh-detail bounds never move each other.
    float getMinMeshDetail() const { return minMeshDetail; }
    void setMinMeshDetail(float value);
    float getMaxMeshDetail() const { return maxMeshDetail; }
    void setMaxMeshDetail(float value);
    // Process-wide: 40 before the item exists, 1 after its construction.
    // Truncated to an integer and clamped into 1..1000.
    static int aggregateSize();
    void setAggregateSize(float value);
    // Process-wide: 1 at start.
    static AASamples getAASamples();
    void setAASamples(AASamples value);
    bool getDelaySwapBuffer() const { return delaySwapBuffer; }
    void setDelaySwapBuffer(bool value);
    const std::string& getProfileName() const { return profileName; }
    void setProfileName(const std::string& value);

    // Lifts all four quality bounds to 100 and records the default profile
    // name, unless the name is already recorded and force is false. The 3D
    // window calls it without force when it binds a workspace, so stored
    // bounds are lifted once and left alone afterwards.
    void applyDefaultProfile(bool force);

protected:
    // Documents list properties by name, so a stored maximum is read before
    // its minimum. While a document is read, a mesh-detail bound moves the
    // other one out of its way, as the shading bounds always do; otherwise
    // a stored maximum below the current minimum would be lost.
    void readProperty(VNT::XmlElement& element, VNT::IReferenceBinder& binder) override;

private:
    bool readingDocument = false;
    GraphicsMode graphicsMode = GraphicsMode::Automatic;
    BevelMode bevels = BevelMode::Automatic;
    AntialiasingMode antialiasing = AntialiasingMode::Off;
    ShadowMode shadow = ShadowMode::Automatic;
    FrameRateManagerMode frameRateManager = FrameRateManagerMode::Automatic;
    float minShadingQuality = 20;
    float maxShadingQuality = 20;
    float minMeshDetail = 50;
    float maxMeshDetail = 50;
    bool delaySwapBuffer = true;
    std::string profileName;
    V3D::Vector2int16 fullscreenSize;
    V3D::Vector2int16 windowSize{800, 600};
};
