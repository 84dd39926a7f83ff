#include "ui/editor/StandIns.h"

namespace plumo::quillon_plugin::ui {

HeaderStandIn::HeaderStandIn(juce::CachedValue<int>& scaling) : viewScaling(scaling)
{
    setName("Header");
    auto hook = [](std::function<void()>& f) {
        return [&f] {
            if (f)
                f();
        };
    };
    ampPage.onClick = hook(onAmpPageButtonClicked);
    pedalPage.onClick = hook(onPedalPageButtonClicked);
    undo.onClick = hook(onUndoButtonClicked);
    redo.onClick = hook(onRedoButtonClicked);
    tuner.onClick = hook(onTunerButtonClicked);
    programName.onClick = hook(onProgramNameClicked);
    menu.onClick = [this] {
        buildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menu));
    };
    ampPage.setName("AmpPageButton");
    pedalPage.setName("PedalPageButton");
    undo.setName("UndoButton");
    redo.setName("RedoButton");
    tuner.setName("TunerButton");
    programName.setName("ProgramName");
    menu.setName("MenuButton");
    for (auto* b : { &ampPage, &pedalPage, &programName, &undo, &redo, &tuner, &menu })
    {
        b->setWantsKeyboardFocus(false);
        addAndMakeVisible(*b);
    }
}

juce::PopupMenu HeaderStandIn::buildMenu()
{
    auto call = [](std::function<void()>& f) {
        return [&f] {
            if (f)
                f();
        };
    };
    juce::PopupMenu m;
    juce::PopupMenu sizes;
    for (int s : { 60, 70, 80, 90, 100, 120, 140, 160 })
        sizes.addItem(juce::String(s) + "%", true, viewScaling.get() == s, [this, s] { viewScaling = s; });
    m.addSubMenu("View Size", sizes);
    m.addSeparator();
    m.addItem("Initialize Preset", call(onInitializePresetSelected));
    m.addSeparator();
    m.addItem("Load CC Map...", call(onLoadCCMapSelected));
    m.addItem("Save CC Map...", call(onSaveCCMapSelected));
    m.addItem("Clear CC Map", call(onClearCCMapSelected));
    m.addSeparator();
    if (onAudioSettingsSelected)
        m.addItem("Audio Settings...", call(onAudioSettingsSelected));
    m.addItem("Manual", call(onManualSelected));
    m.addItem("Latest Version", call(onLatestVersionSelected));
    m.addItem("Acknowledgements", call(onAcknowledgementsSelected));
    m.addItem("About...", call(onAboutSelected));
    return m;
}

void HeaderStandIn::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1d2127));
    g.setColour(juce::Colour(0xff3a4048));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
    if (updateAvailable)
    {
        g.setColour(juce::Colour(0xff46c65a));
        g.fillEllipse(1003.0f, 16.0f, 6.0f, 6.0f);
    }
}

void HeaderStandIn::resized()
{
    // The places of the header's own controls.
    pedalPage.setBounds(100, 12, 56, 29);
    ampPage.setBounds(167, 12, 56, 29);
    programName.setBounds(249, 11, 297, 32);
    undo.setBounds(591, 15, 26, 26);
    redo.setBounds(617, 15, 26, 26);
    tuner.setBounds(679, 15, 26, 26);
    menu.setBounds(980, 15, 26, 26);
}

PageStandIn::PageStandIn(const juce::String& t, juce::Colour b) : title(t), background(b) { setName(t); }

PageStandIn::~PageStandIn() { leaveDialogStateForGood(); }

void PageStandIn::paint(juce::Graphics& g)
{
    g.fillAll(background);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.setFont(juce::Font(28.0f));
    g.drawText(title, getLocalBounds().withTrimmedTop(98), juce::Justification::centred);
}

} // namespace plumo::quillon_plugin::ui
