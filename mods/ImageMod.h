#pragma once
// The effect object: base class of every effect, mask, border, size mod, camera look and
// compound, with the render context it receives.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "mods/ModParameter.h"

template <typename T> class ImageBuffer;
using ByteImage = ImageBuffer<uint8_t>;
using FloatImage = ImageBuffer<float>;

struct RenderGeometry;
class ImageModSelector;
class ImageModVarAnimator;
class Curve;

// Processing stages: mod lists render in stage order, list order within a stage.
enum ModStage : int32_t {
    StageCrop = 0,
    StageEffect = 1,
    StageOutput = 2, // size, aspect ratio, borders, watermark, notes, colour profile
};

// What a mod is, as the tray, panel and renderers tell them apart.
enum ModKind : int32_t {
    KindEffect = 0,
    KindBorder = 1,
    KindStyle = 2,
    KindCompound = 3,
    KindSelector = 4,
};

// Role tags: let a document find the mod that plays a role.
enum ModRole : int32_t {
    RoleCrop = 0,
    RoleOutputSize = 1,
    RoleBorder = 4,
    RoleColorProfile = 5,
};

// What a render call receives besides the image. A null context renders unmasked.
struct ApplyContext {
    const RenderGeometry* geometry = nullptr; // the render's geometry, or null
    ImageModSelector* mask = nullptr;         // one selector, a pointer array, or null
    int32_t contextValue = 0;                 // passed through unchanged
    int32_t passIndex = -1;                   // pass of passCount; -1 for a compound's children
};

class ImageMod {
public:
    float defaultFrameInterval = 0.05f;
    GrowStringArray attributeKeys;
    GrowStringArray attributeValues;
    // Owned, except the entries that also stand in linkedParameters.
    GrowArray<ModParameter*> parameters;
    // Entries of a mod embedded in this one, listed in parameters too; never deleted here.
    GrowArray<ModParameter*> linkedParameters;
    GrowArray<ImageModVarAnimator*> animators; // owned
    GrowString name;        // the key in filter files
    GrowString labelText;   // tile text (read through label())
    GrowString description; // help text
    bool enabled = true;
    bool pinned = false;
    int32_t version = 1;
    float frameIntervalSeconds = 0.05f; // seconds per hover-preview frame (read through frameInterval())
    GrowArray<int32_t> roleTags;
    bool isPrototype = false;
    bool selected = false;
    bool layoutChanged = false;

    // An empty label makes the label the name.
    ImageMod(const GrowString& name, const GrowString& label);
    ImageMod(const ImageMod&) = delete;
    ImageMod& operator=(const ImageMod&) = delete;

    // Appends a copy of the template (value cloned); the pointer stays valid for the mod's life.
    ModParameter* addParameter(const ModParameter& parameterTemplate);
    // Entry 1 takes the curve, keeping that value's own cyclic flag.
    void setInternalCurve(const Curve& curve);
    // Choice animator: keys 0..n-1 over trunc(duration / frameInterval()) frames.
    void addFloatAnimator(ModParameter* target, const GrowStringArray& options, float duration);
    // Curve animator, one track per text; the durations are consumed (left empty).
    void addCurveAnimator(ModParameter* target, const GrowStringArray& texts, GrowArray<float>& durations);

    // ---- the 35 virtual operations, in slot order ----
    virtual bool needsAnalysis() const;
    virtual void reloadResources();
    virtual void releaseResources();
    virtual bool needsFullResolution() const;
    // The other mod is of the same class (made by this class's createInstance).
    virtual void copyFrom(const ImageMod& other);
    virtual ~ImageMod();
    virtual ModParameter* amountParameter();
    virtual int32_t stage() const;
    virtual int32_t tileMargin(int32_t width, int32_t height, float scale) const;
    virtual void setVersion(int32_t version);
    virtual int32_t kind() const;
    virtual bool canDisable() const;
    virtual bool canRemove() const;
    // A fresh instance of the same class with default parameters (caller owns); finish a
    // clone with copyFrom. Classes that override setVersion pass this mod's version on.
    virtual ImageMod* createInstance() const = 0;
    virtual GrowString infoText() const;
    virtual int32_t passCount() const;
    virtual void analyzeFloat(FloatImage& image, const ApplyContext* context);
    virtual void analyze8(ByteImage& image, const ApplyContext* context);
    // Renders in place (float samples on the 0..255 scale); the context may be null.
    virtual void renderFloat(FloatImage& image, const ApplyContext* context);
    virtual void render8(ByteImage& image, const ApplyContext* context);
    virtual ModParameter* firstParameter();
    virtual void randomizeVariation();
    // Called after the value at that entry position changed.
    virtual void parameterChanged(int32_t index);
    // The entries Remix randomizes; they stay owned by their mods.
    virtual GrowArray<ModParameter*> variationParameters();
    virtual ImageMod* findBorder();
    virtual GrowString label() const;
    virtual bool hasHoverPreview() const;
    virtual GrowString sourcePath() const;
    virtual void reservedHook();
    // Whether the two mods render the same (names, switches, entry values, version).
    virtual bool equals(const ImageMod& other) const;
    virtual bool hasAnimators() const;
    virtual float frameInterval() const;
    virtual void applyAnimators(int32_t frame);
    virtual bool dependsOnFraming() const;
    virtual bool takeLayoutChanged();
    // Called by the filter reader after it read a Button's stored text into the entry at
    // that index. The reader never calls parameterChanged for a Button (that would replay a
    // press, such as a Reset), so mods that show their stored text refresh it here.
    virtual void storedTextRead(int32_t index);

    // Convenience lookups over the entry list (not virtual).
    int32_t parameterCount() const { return parameters.count; }
    ModParameter* parameterAt(int32_t index) const
    {
        return index >= 0 && index < parameters.count ? parameters.items[index] : nullptr;
    }
    int32_t indexOfParameter(const ModParameter* parameter) const;
    bool hasRoleTag(int32_t tag) const;

    // A clone: createInstance followed by copyFrom (caller owns).
    ImageMod* clone() const;
};
