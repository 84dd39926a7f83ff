/*
 * Joins the embedded font chunks into one typeface on first use and gives out copies of a shared
 * font, with one mutex over building, copying and release.
 */
#include "ui/foundation/FontProvider.h"

#include <BinaryData.h>

#include <vector>

namespace plumo::juce_plugin_template {

std::mutex FontProvider::mutex_;
std::unique_ptr<juce::Typeface::Ptr> FontProvider::sNotoSansFacePtr;
std::unique_ptr<juce::Font> FontProvider::sNotoSans;

juce::Font FontProvider::retrieveMultilingualFont(float height)
{
    juce::Font font;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        if (sNotoSansFacePtr == nullptr)
        {
            std::vector<char> bytes;
            // The chunks are consecutive pieces of one font file, so their order matters. A name
            // that isn't found adds no bytes.
            for (const auto* name : chunkNames)
            {
                int size = 0;
                const auto* data = BinaryData::getNamedResource(name, size);
                if (data != nullptr && size > 0)
                    bytes.insert(bytes.end(), data, data + size);
            }
            sNotoSansFacePtr = std::make_unique<juce::Typeface::Ptr>(
                juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size()));
        }
        if (sNotoSans == nullptr)
            sNotoSans = std::make_unique<juce::Font>(*sNotoSansFacePtr);
        // Copied under the lock, since release() on another thread could otherwise delete the font
        // during the copy. The height is set on the copy, so the shared font keeps its own.
        font = *sNotoSans;
    }
    font.setHeight(height);
    return font;
}

void FontProvider::release()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    sNotoSans.reset();
    sNotoSansFacePtr.reset();
}

} // namespace plumo::juce_plugin_template
