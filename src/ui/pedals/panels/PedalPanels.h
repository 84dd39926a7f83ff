#pragma once

#include "ui/pedals/panels/StompPanel.h"

#include <memory>

namespace plumo::quillon_plugin::ui::stomp {

using juce_plugin_template::PluginProcessor;

// The nine standard pedals (323 x 498).
class Scorra : public StompPanel
{
public:
    Scorra(PluginProcessor& processor, int position);
};

class Swirlodon : public StompPanel
{
public:
    Swirlodon(PluginProcessor& processor, int position);
};

class WN260 : public StompPanel
{
public:
    WN260(PluginProcessor& processor, int position);
    StompLevelMeter* levelMeter = nullptr;
};

class Dualvane : public StompPanel
{
public:
    Dualvane(PluginProcessor& processor, int position);
    StompButton* twinButton = nullptr;
};

class Grindel : public StompPanel
{
public:
    Grindel(PluginProcessor& processor, int position);
};

class Orbisel : public StompPanel
{
public:
    Orbisel(PluginProcessor& processor, int position);
};

class Subtavo : public StompPanel
{
public:
    Subtavo(PluginProcessor& processor, int position);
};

class Brashford : public StompPanel
{
public:
    Brashford(PluginProcessor& processor, int position);
    StompSquareKickButton* kickButton = nullptr;
};

class HVNCompressor : public StompPanel
{
public:
    HVNCompressor(PluginProcessor& processor, int position);
    StompLevelMeter* levelMeter = nullptr;
};

// The two wide pedals (498 x 498).
class SubtavoDlx : public StompPanel
{
public:
    SubtavoDlx(PluginProcessor& processor, int position);
    void resized() override;
    // The section names, painted above the controls.
    void paintOverChildren(juce::Graphics& g) override;

    ImageRectButton* downOnButton = nullptr;
    ImageRectButton* upOnButton = nullptr;
    StompHorizontalTwoModeButton* downModeButton = nullptr;
};

class HVNCompressorDlx : public StompPanel
{
public:
    HVNCompressorDlx(PluginProcessor& processor, int position);
    DlxStompLevelMeter* levelMeter = nullptr;
};

} // namespace plumo::quillon_plugin::ui::stomp

namespace plumo::quillon_plugin::ui {

// The panel for a pedal type (1 "Scorra" ... 11 "HVN Compressor DLX") bound
// to the pedal at a chain position; null for "Blank" and the reserved types.
std::unique_ptr<PedalComponentBase> createPedalPanel(int pedalType, juce_plugin_template::PluginProcessor& processor,
                                                     int position);
// The same by the type's text ("Scorra", "HVN Compressor DLX", ...).
std::unique_ptr<PedalComponentBase> createPedalPanel(const juce::String& typeText,
                                                     juce_plugin_template::PluginProcessor& processor, int position);
// The panel for the pedal the slot at the chain position holds.
std::unique_ptr<PedalComponentBase> createPedalPanel(juce_plugin_template::PluginProcessor& processor, int position);
// The panel width of a pedal type: 498 for the wide pedals, else 323.
int pedalPanelWidth(int pedalType);

} // namespace plumo::quillon_plugin::ui
