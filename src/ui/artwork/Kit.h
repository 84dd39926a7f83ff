#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Shared pieces of the drawing program: faces, soft shadows, textures and the
// small parts (screws, speakers, caps, beads, icons) that many pictures use.
namespace plumo::artwork {

// The palette of the stage and the panels.
namespace palette {
inline const juce::Colour pageFill{ 0xff202b36 };
inline const juce::Colour editorBackground{ 0xff333333 };
inline const juce::Colour accent{ 0xff5335ea };
inline const juce::Colour lightText{ 0xffd6e4ff };
inline const juce::Colour tolex{ 0xff1b1c1f };
inline const juce::Colour metal{ 0xffb9bec4 };
} // namespace palette

// The Roboto faces, read from the font folder given on the command line.
struct Faces
{
    juce::Typeface::Ptr regular, medium, bold, condensed, black;

    static Faces& get();
    void load(const juce::File& robotoFolder, const juce::File& condensedFile);

    juce::Font font(const juce::Typeface::Ptr& face, float height) const;
    juce::Font regularFont(float h) const { return font(regular, h); }
    juce::Font mediumFont(float h) const { return font(medium, h); }
    juce::Font boldFont(float h) const { return font(bold, h); }
    juce::Font condensedFont(float h) const { return font(condensed, h); }
    juce::Font blackFont(float h) const { return font(black, h); }
};

// A picture being drawn: the image and a graphics context scaled so that the
// drawing works in design units (width x height).
struct Canvas
{
    juce::Image image;
    juce::Graphics g;
    float w, h;

    Canvas(int pixelWidth, int pixelHeight, float designWidth, float designHeight);
    Canvas(int pixelWidth, int pixelHeight) : Canvas(pixelWidth, pixelHeight, pixelWidth * 0.5f, pixelHeight * 0.5f) {}
    float scale() const { return (float) image.getWidth() / w; }
    juce::Rectangle<float> bounds() const { return { 0.0f, 0.0f, w, h }; }
};

// A soft shadow of a shape: the shape's mask is blurred (three box passes) and
// painted in the colour, offset by the given amount. Radius and offset are in
// design units of the canvas.
void softShadow(Canvas& c, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset = {});
// A soft glow of a shape (same as a shadow, drawn additively bright).
void glow(Canvas& c, const juce::Path& shape, juce::Colour colour, float radius);

// Fine noise over the area, fixed seed: light and dark specks of at most
// amount alpha. Clipped to the path when one is given.
void noise(Canvas& c, juce::Rectangle<float> area, int seed, float amount, const juce::Path* clip = nullptr);
// Horizontal brushed lines over the area (fixed seed).
void brushed(juce::Graphics& g, juce::Rectangle<float> area, int seed, float amount);

// Parts.
void screw(juce::Graphics& g, juce::Point<float> centre, float radius, float angle);
void speaker(juce::Graphics& g, juce::Point<float> centre, float radius, bool throughGrille);
void grilleCloth(juce::Graphics& g, const juce::Path& area, juce::Colour cloth, int seed);
void cornerProtector(juce::Graphics& g, juce::Point<float> corner, float size, int quadrant);
void knobCap(Canvas& c, juce::Rectangle<float> box, juce::Colour body, bool dotted, bool light);
// The cap of an amplifier or cabinet knob around the centre its pointer turns
// on (the knob draws its pointer and arcs over it).
void ampKnobCap(Canvas& c, juce::Point<float> centre, float radius, juce::Colour body, bool dotted, bool light);
void pedalKnob(Canvas& c, juce::Rectangle<float> box, juce::Colour body, bool longShadow, juce::Colour glowColour);
void pedalKnob(Canvas& c, juce::Point<float> centre, float radius, juce::Colour body, bool longShadow,
               juce::Colour glowColour);
void bead(Canvas& c, juce::Point<float> centre, float radius, juce::Colour colour, bool lit, float haloRadius);
// The light a lit lamp throws around itself: strongest at the bead's edge
// (inner radius), gone at the outer radius.
void lampHalo(Canvas& c, juce::Point<float> centre, float innerRadius, float outerRadius, juce::Colour colour);
void pilotLamp(Canvas& c, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

// White line icons (2 px strokes at twice the size, rounded ends).
juce::PathStrokeType iconStroke(float width);
juce::Path chevron(juce::Rectangle<float> box, bool right);
juce::Path tick(juce::Rectangle<float> box);
juce::Path cross(juce::Rectangle<float> box);
juce::Path star(juce::Point<float> centre, float outer, float inner);
juce::Path heart(juce::Rectangle<float> box);
juce::Path powerSymbol(juce::Point<float> centre, float radius);
juce::Path magnifier(juce::Rectangle<float> box, float& strokeOut);

// Text in a face, centred in the box.
void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const juce::Font& font,
          juce::Colour colour, juce::Justification j = juce::Justification::centred);

} // namespace plumo::artwork
