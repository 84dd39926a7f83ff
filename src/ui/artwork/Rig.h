#pragma once

#include "Kit.h"

#include <vector>

// The hardware of the rig, drawn at any size: amplifier heads, cabinets,
// pedals and the stage they stand on. The page backgrounds, the browsers and
// the panels all draw from these.
namespace plumo::artwork {

enum class Amp
{
    QV,
    WN380,
    Ravelin
};
constexpr Amp allAmps[] = { Amp::QV, Amp::WN380, Amp::Ravelin };

struct CabinetSpec
{
    int type;           // cabinet parameter value (13 = the user's impulse response)
    const char* name;   // "WN 112"
    char series;        // 'W', 'J', 'X', or 'U' for the user's cabinet
    int speakers;
    int inches;
    bool horn;
};
// The nineteen built-in cabinets in type order, then the user's cabinet.
const std::vector<CabinetSpec>& cabinets();
const CabinetSpec& cabinetOfType(int type);

struct PedalSpec
{
    const char* id;        // skin element name part: "Scorra"
    const char* resource;  // embedded picture name part: "scorra"
    const char* label;     // printed on the box
    juce::Colour body;
    juce::Colour print;
    juce::Rectangle<float> plate;           // in panel coordinates
    juce::Point<float> led, footswitch;     // centres, panel coordinates
    std::vector<juce::Point<float>> knobs;  // cap centres, panel coordinates
    bool deluxe;
    const char* kind;  // printed under the name: "OVERDRIVE"
};
const std::vector<PedalSpec>& pedals();

// Natural size of a cabinet and of a head in stage units.
juce::Point<float> cabinetSize(const CabinetSpec& cab);
juce::Point<float> headSize();

void drawAmpHead(Canvas& c, juce::Rectangle<float> r, Amp amp, bool lit);
void drawAmpLogo(juce::Graphics& g, juce::Rectangle<float> r, Amp amp, juce::Colour colour);
void drawCabinet(Canvas& c, juce::Rectangle<float> r, const CabinetSpec& cab);
// A cabinet standing in a box: scaled to fit, bottom-centred, with its shadow.
void drawCabinetInBox(Canvas& c, juce::Rectangle<float> box, const CabinetSpec& cab);
// The enclosure of a pedal; panel coordinates are mapped onto the target
// plate. Controls (knob caps, LED, footswitch) are drawn only for pictures in
// which no widget sits on top.
void drawPedal(Canvas& c, const PedalSpec& pedal, juce::Rectangle<float> targetPlate, bool withControls);
juce::Path pedalOutline(juce::Rectangle<float> plate);
// The model's emblem (a line drawing of what the pedal does) fitted into the
// box: printed on the enclosure and shown on the strip badge. Stroke it with
// the returned width.
juce::Path pedalMotif(const PedalSpec& pedal, juce::Rectangle<float> box, float& strokeWidth);
// The soft shadow an enclosure throws on the board (light from the upper left).
void pedalShadow(Canvas& c, juce::Rectangle<float> plate);

// The dark stage behind the rig (page fill with a soft light from the upper left).
void drawStage(Canvas& c, juce::Rectangle<float> r);
// A whole rig standing on the stage floor at the given centre x and floor y.
void drawRig(Canvas& c, Amp amp, bool lit, const CabinetSpec& cab, float centreX, float floorY);

// The page pictures: the stage, and the head on the cabinet seen from low at
// the front right (the user's cabinet carries its name band where the page
// prints the file name).
void drawRigStage(Canvas& c);
void drawRigScene(Canvas& c, Amp amp, bool lit, const CabinetSpec& cab);
// Draws the pieces both use (faces with their lettering, the stage of a
// picture size) ahead, on the thread that may draw text; afterwards both
// functions draw on any thread.
void prepareRigScene(Amp amp, bool lit, const CabinetSpec& cab, int pixelWidth, int pixelHeight, float designWidth,
                     float designHeight);

juce::Colour ampPlateColour(Amp amp);
// The QV has a dark faceplate with light labels; the WN380 (brushed silver)
// and the Ravelin (ivory) light ones with dark labels.
bool ampPlateIsLight(Amp amp);
bool ampPlateIsBrushed(Amp amp);
juce::Colour ampLabelColour(Amp amp);
const char* ampName(Amp amp);

} // namespace plumo::artwork
