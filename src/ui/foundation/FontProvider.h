#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>

namespace plumo::juce_plugin_template {

// The multilingual face (Latin and CJK) for texts the user writes: one
// typeface per process, built from the embedded font chunks on first use and
// handed out as fonts of any height.
class FontProvider
{
public:
    // A copy of the shared font at the given height. Any thread.
    static juce::Font retrieveMultilingualFont(float height);

    // Releases the shared typeface and font; the next request builds them
    // again. For the editor's destruction.
    static void release();

    // The names of the font's chunks in order.
    static constexpr const char* chunkNames[] = { "notosans0", "notosans1", "notosans2", "notosans3",
                                                  "notosans4", "notosans5", "notosans6", "notosans7" };
    static std::mutex mutex_;

private:
    static std::unique_ptr<juce::Typeface::Ptr> sNotoSansFacePtr;
    static std::unique_ptr<juce::Font> sNotoSans;
};

} // namespace plumo::juce_plugin_template
