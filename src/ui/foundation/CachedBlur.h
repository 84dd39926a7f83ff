#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace plumo::ui
{

// A blurred copy of a picture, computed again only when the picture changes.
//
// The picture is reduced by a factor that grows with the radius, blurred there
// with three box passes per axis (close to a Gaussian of the spread a stack
// blur of the radius has) and scaled back up bilinearly. Once a picture of
// one size has been blurred, blurring another of that size allocates nothing.
class CachedBlur
{
public:
    explicit CachedBlur(int radius);

    // A picture of the same size as source (ARGB, premultiplied); empty for
    // an empty source. The returned picture is the cache's own: the next
    // render of a changed source of the same size writes into it.
    juce::Image render(const juce::Image& source);

    int getRadius() const noexcept { return radius; }
    // How many times a blur was computed (for tests).
    int getRenderCount() const noexcept { return renders; }

private:
    bool sameAsLastSource(const juce::Image& source) const;
    void keepSource(const juce::Image& source);
    void reduce(const juce::Image& source);
    void boxPasses();
    void enlarge();

    int radius;
    int renders = 0;
    int factor = 1, boxRadius = 0;
    int smallW = 0, smallH = 0;
    juce::Image lastSource, result;
    // The reduced picture, four premultiplied channels per pixel (A, R, G, B),
    // and work space of the same size.
    std::vector<float> pixels, work;
    // Where each column and row of the result samples the reduced picture.
    std::vector<int> column0, column1, row0, row1;
    std::vector<float> columnWeight, rowWeight, blendedRow;
};

} // namespace plumo::ui
