#include "ui/foundation/UserTextFont.h"
#include "ui/foundation/FontProvider.h"

namespace plumo::ui {

bool typefaceCoversText(juce::Typeface& typeface, const juce::String& text)
{
    // A letter the face lacks comes out as the face's "missing" glyph; a
    // code point no font maps shows what that glyph looks like.
    juce::Path missing;
    typeface.getOutlineForGlyph(0x10fffd, missing);
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace(c) || c < 0x20)
            continue;
        juce::Path glyph;
        typeface.getOutlineForGlyph(static_cast<int>(c), glyph);
        if (glyph == missing)
            return false;
    }
    return true;
}

juce::Font fontForUserText(const juce::String& text, const juce::Font& preferred)
{
    if (text.isEmpty())
        return preferred;
    if (auto typeface = preferred.getTypefacePtr(); typeface != nullptr && typefaceCoversText(*typeface, text))
        return preferred;
    return plumo::juce_plugin_template::FontProvider::retrieveMultilingualFont(preferred.getHeight());
}

} // namespace plumo::ui
