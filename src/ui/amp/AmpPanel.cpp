/*
 * Builds the amplifier faceplates in three layers. AmpPanel makes what the models share: plate,
 * power button, header icons, hover handling and the list of button attachments. ModelPanel adds
 * the logo, switches and knobs from a Model table, and QV, WN and RZ do no more than supply that
 * table. The power parameter drives updateView, which dims the logo and disables the controls.
 * Teardown order matters, because attachments and the hover poll hold references to components.
 */
#include "ui/amp/AmpPanel.h"

#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "ui/foundation/SkinElementIds.h"

namespace plumo::quillon_plugin::ui::amp {

namespace ids = juce_plugin_template::SkinElementIds;

AmpPanel::AmpPanel(juce_plugin_template::PluginProcessor& p, const juce::Identifier& plateId,
                   const juce::Identifier& powerId, const juce::Identifier& browseId, const juce::Identifier& nextId,
                   const juce::Identifier& previousId)
    : processor(p), editorState(p.editorState), temporaryState(p.temporaryState)
{
    // No initial update is sent here: the derived part of the object does not exist yet, so its
    // updateView could not be reached. ModelPanel sends it once its controls are built.
    if (auto* ampOn = processor.apvtsManager->getProgramParameterByIndex(1))
        ampOnAttachment = std::make_unique<juce::ParameterAttachment>(
            *ampOn, [this](float) { updateView(); }, processor.undoManager.get());

    plate = std::make_unique<SimpleSkinnedComponent>(plateId, processor.skinManager);
    addAndMakeVisible(*plate);

    powerButton = std::make_unique<SkinnedToggleButton>(powerId, processor.skinManager, 1, 1);
    // The attachment writes the button's toggle state to the parameter on a click, so the button
    // has to flip itself first.
    powerButton->setClickingTogglesState(true);
    bindButton(1, *powerButton);
    addAndMakeVisible(*powerButton);

    juce::Component::SafePointer<AmpPanel> safe(this);
    // Takes a pointer to the callback member rather than its present content, because the owner
    // assigns onBrowse, onPrevious and onNext after construction. The member is looked up at each
    // click, and an empty one does nothing.
    auto makeIcon = [&](std::unique_ptr<SkinnedButton>& button, const juce::Identifier& elementId,
                        std::function<void()> AmpPanel::*action) {
        button = std::make_unique<SkinnedButton>(elementId, processor.skinManager, 0, 0);
        button->onClick = [safe, action] {
            if (safe != nullptr && (safe.getComponent()->*action))
                (safe.getComponent()->*action)();
        };
        addAndMakeVisible(*button);
    };
    makeIcon(browseButton, browseId, &AmpPanel::onBrowse);
    makeIcon(previousButton, previousId, &AmpPanel::onPrevious);
    makeIcon(nextButton, nextId, &AmpPanel::onNext);

    hoverPoll = std::make_unique<plumo::ui::HoverPoll>(
        *this, [this](juce::Point<int> p) { return isInHoverArea(p); },
        [this](bool inside) {
            // The icons are hidden, not just faded, so they cannot be clicked while the pointer is
            // reported outside.
            for (auto* icon : { browseButton.get(), previousButton.get(), nextButton.get() })
                icon->setVisible(inside);
        });
}

AmpPanel::~AmpPanel()
{
    // The poll's callback uses the icon buttons, so it goes before they do.
    hoverPoll = nullptr;
    ampOnAttachment = nullptr;
    buttonAttachments.clear();
}

void AmpPanel::setLogo(const juce::Identifier& logoId)
{
    if (logo != nullptr)
        removeChildComponent(logo.get());
    logo = std::make_unique<SimpleSkinnedComponent>(logoId, processor.skinManager);
    // The logo is added after the header buttons and lies above them, so it must let clicks
    // through.
    logo->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*logo);
    // The RZ logo spans x 64 to 185 and the browse icon starts at 163, so without this the logo
    // would be drawn over the icon.
    browseButton->toFront(false);
}

// Making the attachment also sets the button to the parameter's current value. The attachment
// keeps a reference to the button, so buttonAttachments must be cleared before a bound button is
// destroyed. Without such a parameter the button stays unbound.
void AmpPanel::bindButton(int programParameterIndex, juce::Button& button)
{
    if (auto* parameter = processor.apvtsManager->getProgramParameterByIndex((unsigned) programParameterIndex))
        buttonAttachments.push_back(
            std::make_unique<juce::ButtonParameterAttachment>(*parameter, button, processor.undoManager.get()));
}

void AmpPanel::resized()
{
    plate->setBounds(getLocalBounds());
    powerButton->setBounds(32, 24, 24, 24);
    browseButton->setBounds(163, 24, 24, 24);
    previousButton->setBounds(195, 24, 24, 24);
    nextButton->setBounds(219, 24, 24, 24);
    resizeComponents();
}

// The area is the panel less a 16 px border, with the right and bottom edges excluded. At 640 x
// 188 the inner size is 608 x 156, so x runs from 16 to 623 and y from 16 to 171. A panel of 32 px
// or less in either direction has no hover area.
bool AmpPanel::isInHoverArea(juce::Point<int> p) const
{
    const int w = juce::jmax(0, getWidth() - 32), h = juce::jmax(0, getHeight() - 32);
    return p.x >= 16 && p.x < 16 + w && p.y >= 16 && p.y < 16 + h;
}

// The base is built from the argument because the model member is not initialised until the base
// constructor has finished.
ModelPanel::ModelPanel(juce_plugin_template::PluginProcessor& p, const Model& m)
    : AmpPanel(p, m.plate, m.power, m.browse, m.next, m.previous), model(m)
{
    setLogo(model.logo);
    powerButton->stateOpacities = model.opacities[0];
    // Entry 1 is for the browse icon; previous and next share entry 2.
    browseButton->stateOpacities = model.opacities[1];
    previousButton->stateOpacities = model.opacities[2];
    nextButton->stateOpacities = model.opacities[2];

    for (const auto& spec : model.switches)
    {
        auto button = std::make_unique<RoundedFunctionToggleButton>(spec.label);
        button->colourStyle = model.colourStyle;
        button->setAlpha(0.9f);
        bindButton(spec.parameter, *button);
        addAndMakeVisible(*button);
        functionButtons.push_back(std::move(button));
    }
    for (const auto& spec : model.knobs)
    {
        auto* parameter = processor.apvtsManager->getProgramParameterByIndex((unsigned) spec.parameter);
        if (parameter == nullptr)
            continue;
        auto knob = std::make_unique<Knob>(spec.sizeMode, *parameter, spec.label, *processor.undoManager);
        // The raw pointer stays valid when the knob is moved into the list below, since only its
        // ownership moves.
        knob->contextMenuFunction = juce_plugin_template::PluginProcessor::makeMidiLearnFunction(
            *processor.midiCCProcessor, spec.parameter, knob.get());
        addAndMakeVisible(*knob);
        knobs.push_back(std::move(knob));
    }
    // Comes last because updateView goes through the logo, switches and knobs; it puts them in the
    // right state for an amplifier that starts switched off.
    if (ampOnAttachment != nullptr)
        ampOnAttachment->sendInitialUpdate();
}

ModelPanel::~ModelPanel()
{
    // The base destructor clears these too, but it runs after this class's members are gone. The
    // attachments still refer to the function buttons, and the power callback reaches the knobs,
    // so both must be released here first.
    hoverPoll = nullptr;
    ampOnAttachment = nullptr;
    buttonAttachments.clear();
    knobs.clear();
    functionButtons.clear();
}

void ModelPanel::resizeComponents()
{
    if (logo != nullptr)
        logo->setBounds(model.logoBounds);
    // One button is made for each switch entry, in the same order, so the index matches in both
    // lists.
    for (size_t i = 0; i < functionButtons.size(); ++i)
        functionButtons[i]->setBounds(model.switches[i].bounds);
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds(model.knobs[i].bounds);
}

// Reads the power button instead of the value passed to the callback. The power button and header
// icons stay enabled, so an amplifier that is off can be turned on or changed.
void ModelPanel::updateView()
{
    const bool on = powerButton->getToggleState();
    if (logo != nullptr)
        logo->setAlpha(on ? 1.0f : 0.4f);
    for (auto& knob : knobs)
        knob->setEnabled(on);
    for (auto& button : functionButtons)
        button->setEnabled(on);
}

namespace {

using Size = UnmanagedKnob::SizeMode;
constexpr SkinStateOpacities powerOpacities{ 0.4f, 0.6f, 1.0f, 0.8f };

} // namespace

// Knobs are listed from left to right, not by parameter: Volume is parameter 6 but stands last.
// The number alone decides what a control drives. This model uses 2-10, RZ 11-18 and WN 19-26; the
// ranges do not overlap, so each amplifier keeps its own settings.
QV::QV(juce_plugin_template::PluginProcessor& p)
    : ModelPanel(p, { ids::AmpPage_AmpModel_QV_Plate,
                      ids::AmpPage_AmpModel_QV_Header_Button_Power,
                      ids::AmpPage_AmpModel_QV_Header_Button_Browse,
                      ids::AmpPage_AmpModel_QV_Header_Button_Next,
                      ids::AmpPage_AmpModel_QV_Header_Button_Previous,
                      ids::AmpPage_AmpModel_QV_Header_Logo,
                      { 56, 24, 32, 24 },
                      { powerOpacities, SkinStateOpacities{ 0.8f, 1.0f, 1.0f, 1.0f },
                        SkinStateOpacities{ 0.8f, 1.0f, 1.0f, 1.0f } },
                      0,
                      { { "-10 dB", 2, { 392, 26, 64, 20 } },
                        { "Bright", 3, { 468, 26, 64, 20 } },
                        { "Deep", 4, { 544, 26, 64, 20 } } },
                      { { "Gain", 5, Size::ampLightBlue, { 42, 79, 80, 85 } },
                        { "Treble", 7, Size::ampSlate, { 148, 79, 80, 85 } },
                        { "High Mid", 8, Size::ampSlate, { 236, 79, 80, 85 } },
                        { "Low Mid", 9, Size::ampSlate, { 324, 79, 80, 85 } },
                        { "Bass", 10, Size::ampSlate, { 412, 79, 80, 85 } },
                        { "Volume", 6, Size::ampLightBlue, { 518, 79, 80, 85 } } } })
{
}

// The three tone knobs stand 88 px apart from x 189, and Volume has the same place as on QV. The
// switches also use QV's three slots.
WN::WN(juce_plugin_template::PluginProcessor& p)
    : ModelPanel(p, { ids::AmpPage_AmpModel_WN_Plate,
                      ids::AmpPage_AmpModel_WN_Header_Button_Power,
                      ids::AmpPage_AmpModel_WN_Header_Button_Browse,
                      ids::AmpPage_AmpModel_WN_Header_Button_Next,
                      ids::AmpPage_AmpModel_WN_Header_Button_Previous,
                      ids::AmpPage_AmpModel_WN_Header_Logo,
                      { 60, 26, 90, 20 },
                      { powerOpacities, SkinStateOpacities{ 0.6f, 0.7f, 1.0f, 0.9f },
                        SkinStateOpacities{ 0.7f, 1.0f, 1.0f, 1.0f } },
                      1,
                      { { "-6 dB", 19, { 392, 26, 64, 20 } },
                        { "Bright", 20, { 468, 26, 64, 20 } },
                        { "Deep", 21, { 544, 26, 64, 20 } } },
                      { { "Gain", 22, Size::ampSilver, { 36, 79, 80, 85 } },
                        { "Treble", 24, Size::ampDarkGrey, { 189, 79, 80, 85 } },
                        { "Mid", 25, Size::ampDarkGrey, { 277, 79, 80, 85 } },
                        { "Bass", 26, Size::ampDarkGrey, { 365, 79, 80, 85 } },
                        { "Volume", 23, Size::ampSilver, { 518, 79, 80, 85 } } } })
{
}

// The single switch takes the rightmost of the slots the other models use. The five middle knobs
// are 80 px wide and 80 px apart, so they touch from x 120 to 520, with 12 px left free before
// Volume and after Gain.
RZ::RZ(juce_plugin_template::PluginProcessor& p)
    : ModelPanel(p, { ids::AmpPage_AmpModel_RZ_Plate,
                      ids::AmpPage_AmpModel_RZ_Header_Button_Power,
                      ids::AmpPage_AmpModel_RZ_Header_Button_Browse,
                      ids::AmpPage_AmpModel_RZ_Header_Button_Next,
                      ids::AmpPage_AmpModel_RZ_Header_Button_Previous,
                      ids::AmpPage_AmpModel_RZ_Header_Logo,
                      { 64, 26, 121, 20 },
                      { powerOpacities, SkinStateOpacities{ 0.7f, 1.0f, 1.0f, 1.0f },
                        SkinStateOpacities{ 0.7f, 1.0f, 1.0f, 1.0f } },
                      1,
                      { { "-10 dB", 11, { 544, 26, 64, 20 } } },
                      { { "Gain", 12, Size::ampLightDotted, { 28, 78, 80, 85 } },
                        { "Drive", 13, Size::ampDarkDotted, { 120, 78, 80, 85 } },
                        { "Treble", 15, Size::ampDarkDotted, { 200, 78, 80, 85 } },
                        { "Mid Level", 18, Size::ampDarkDotted, { 280, 78, 80, 85 } },
                        { "Mid Freq", 17, Size::ampDarkDotted, { 360, 78, 80, 85 } },
                        { "Bass", 16, Size::ampDarkDotted, { 440, 78, 80, 85 } },
                        { "Volume", 14, Size::ampLightDotted, { 532, 78, 80, 85 } } } })
{
}

} // namespace plumo::quillon_plugin::ui::amp
