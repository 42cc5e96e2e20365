#pragma once
// Fixtures shared by the camera look tests: a sink that records a look's stages, the table
// of every look at every version it names plus one it does not, and readers of a recorded
// stage's entries.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "mods/ModParameter.h"
#include "mods/styles/ImageModStyle.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace styletest {

// Keeps a copy of every stage a look hands on, with the context it was given.
class StageRecorder : public StageSink {
public:
    // Unlimited: the values as the recipe computed them, before the sink keeps them in the
    // ranges the stages accept.
    explicit StageRecorder(bool limited = true) { limitsValues = limited; }
    size_t size() const { return stages.size(); }
    ImageMod& operator[](size_t i) const { return *stages.at(i); }
    // The stage classes in order, for messages and structure checks.
    std::vector<std::string> classNames() const
    {
        std::vector<std::string> names;
        for (const auto& s : stages)
            names.push_back(s->name.c_str());
        return names;
    }

    std::vector<std::unique_ptr<ImageMod>> stages;
    std::vector<const ApplyContext*> contexts;
    std::vector<int32_t> contextValues; // -1 where no context was given

protected:
    void run(ImageMod& stage, const ApplyContext* context) override
    {
        stages.emplace_back(stage.clone());
        contexts.push_back(context);
        contextValues.push_back(context ? context->contextValue : -1);
    }
};

struct LookCase {
    std::string label;                  // test name part: letters and digits only
    std::function<ImageMod*()> make;    // the look at the case's version, default values
    // Records the look's stages (null for the looks that are a pixel pass of their own).
    std::function<void(const ImageMod&, StageSink&, const ApplyContext*)> stages;
    bool blurs;                         // whether this version's recipe blurs
    bool versioned;                     // whether the constructor takes a version
};

template <typename Look>
std::function<void(const ImageMod&, StageSink&, const ApplyContext*)> stagesOf()
{
    return [](const ImageMod& look, StageSink& sink, const ApplyContext* context) {
        dynamic_cast<const Look&>(look).runStages(sink, context);
    };
}

// Every look at every version its recipe names and at one it does not.
const std::vector<LookCase>& lookCases();

// The stages of a look with the given Amount and Remix (no context).
template <typename Look>
StageRecorder recordStages(Look& look, float amount, float remix, const ApplyContext* context = nullptr)
{
    look.parameterAt(0)->asFloat()->value = amount;
    look.parameterAt(1)->asFloat()->value = remix;
    StageRecorder recorder;
    look.runStages(recorder, context);
    return recorder;
}

// Entry values of a recorded stage.
inline float floatAt(const ImageMod& stage, int index)
{
    const ModParameter* p = stage.parameterAt(index);
    EXPECT_TRUE(p && p->asFloat()) << stage.name.c_str() << " entry " << index;
    return p && p->asFloat() ? p->asFloat()->value : -12345.0f;
}

inline ColorRGBA colourAt(const ImageMod& stage, int index)
{
    const ModParameter* p = stage.parameterAt(index);
    EXPECT_TRUE(p && p->asColor()) << stage.name.c_str() << " entry " << index;
    return p && p->asColor() ? p->asColor()->color : ColorRGBA();
}

inline const Curve& curveAt(const ImageMod& stage, int index)
{
    static const Curve none;
    const ModParameter* p = stage.parameterAt(index);
    EXPECT_TRUE(p && p->asCurve()) << stage.name.c_str() << " entry " << index;
    return p && p->asCurve() ? p->asCurve()->curve : none;
}

inline int choiceAt(const ImageMod& stage, int index)
{
    const ModParameter* p = stage.parameterAt(index);
    EXPECT_TRUE(p && p->asChoice()) << stage.name.c_str() << " entry " << index;
    return p && p->asChoice() ? p->asChoice()->selectedIndex : -1;
}

// The stage classes, in order.
inline void expectStageClasses(const StageRecorder& stages,
                               std::initializer_list<std::reference_wrapper<const std::type_info>> types)
{
    ASSERT_EQ(stages.size(), types.size());
    size_t i = 0;
    for (const std::type_info& t : types) {
        EXPECT_EQ(typeid(stages[i]), t) << "stage " << i << " is \"" << stages[i].name.c_str() << "\"";
        ++i;
    }
}

inline void PrintTo(const LookCase& c, std::ostream* out) { *out << c.label; }

} // namespace styletest
