/*
 * Gives the fuzz targets one shared plugin processor, a way to stop on a failed check, and a check
 * of the values an input leaves behind. The first call to processor() starts JUCE, makes a
 * temporary folder and builds the processor on paths inside it. Later calls return the same
 * object, so what one input changes is still there for the next.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plumo::fuzz {

namespace {

juce::File& folder()
{
    // Constructed on the first call, which comes before std::atexit registers removeFolder, so at
    // exit the removal runs before this object is destroyed.
    static juce::File f;
    return f;
}

void removeFolder() { folder().deleteRecursively(); }

} // namespace

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

juce_plugin_template::PluginProcessor& processor()
{
    static juce_plugin_template::PluginProcessor* instance = [] {
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        (void) juce;
        folder() = juce::File::getSpecialLocation(juce::File::tempDirectory)
                       .getNonexistentChildFile("quillon-fuzz", "", false);
        folder().createDirectory();
        std::atexit(removeFolder);
        juce_plugin_template::ProcessorPaths paths;
        paths.preferenceFolder = folder().getChildFile("prefs");
        paths.skinsFolder = folder().getChildFile("skins");
        paths.factoryPresets = folder().getChildFile("factory");
        paths.userPresets = folder().getChildFile("user");
        auto* p = new juce_plugin_template::PluginProcessor(paths);
        // Messages are never shown: a load error would open a window.
        p->getProgramOperator()->setAlertPresenter([](const juce::String&, const juce::String&) {});
        p->getProgramOperator()->setMessagePresenter([](const auto&) {});
        return p;
    }();
    return *instance;
}

void requireSaneValues(juce_plugin_template::PluginProcessor& p)
{
    using quillon_plugin::DspProcessor;
    for (unsigned i = 0; i < DspProcessor::kNumProgramParams; ++i)
        if (!std::isfinite(p.dspProcessor->getProgramParameter(i)))
            fail("a program value in the DSP is not finite");
    for (unsigned i = 0; i < DspProcessor::kNumGlobalParams; ++i)
        if (!std::isfinite(p.dspProcessor->getGlobalParameter(i)))
            fail("a global value in the DSP is not finite");
    for (auto* parameter : p.getParameters())
    {
        // JUCE reports this value normalised, whatever range the parameter has of its own. NaN
        // would pass both comparisons, hence the separate finite test.
        const float v = parameter->getValue();
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f)
            fail("a host parameter is not finite or outside 0..1");
    }
}

} // namespace plumo::fuzz
