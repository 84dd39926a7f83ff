/*
 * Shows the current cabinet on a plate and turns clicks into parameter changes or a request to
 * open the browser. Selections arrive through the temporary state: the listener refreshes the
 * cached value and schedules updateView, which sets the name, fits the header to its width and
 * applies the amplifier's style. Stepping goes the other way, from the type parameter through an
 * attachment back to the parameter, and does not touch the labels itself. The power switch and
 * knobs are bound to their parameters directly, and a hover poll shows or hides the header
 * buttons.
 */
#include "ui/cabinet/CabinetControlPanel.h"

#include "dsp/host/DspProcessor.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/cabinet/CabinetSeriesPages.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/foundation/UserTextFont.h"

#include <cmath>

namespace plumo::quillon_plugin::ui {

namespace {

using namespace juce_plugin_template;

constexpr unsigned kCabinetOn = 27;
constexpr unsigned kCabinetType = 28;
constexpr int kPowerRight = 46 + 46; // the power button's right edge

struct KnobSlot
{
    const char* label;
    unsigned parameter;
    int x;
};

// Columns are 64 pixels apart and the knobs 58 wide, which leaves gaps of 6. The order is that of
// the plate, not of the parameter indices: DI is 30 and Cab 29.
const KnobSlot kKnobs[4] = { { "DI", 30, 35 }, { "Cab", 29, 99 }, { "Reverb", 31, 163 }, { "Time", 32, 227 } };

// May return null; callers then go without the control in question.
juce::RangedAudioParameter* programParameter(PluginProcessor& p, unsigned index)
{
    return p.apvtsManager->getProgramParameter(p.apvtsManager->getProgramParameterIdFromParamIndex(index));
}

} // namespace

CabinetControlPanel::Style CabinetControlPanel::styleFor(int ampType)
{
    // The numbers are plate, header button and power button images, in that order: type 1 takes
    // plate 1, header 0 and power set 1. Type 0 and unknown types share the default look.
    switch (ampType)
    {
        case 1: return { 1, 0, 1, UnmanagedKnob::ampSlatePlain, juce::Colour(0xffd6e4ff) };
        case 2: return { 2, 1, 0, UnmanagedKnob::ampSilverPlain, juce::Colour(0xff3c4045) };
        default: return { 0, 1, 0, UnmanagedKnob::ampLightDottedPlain, juce::Colour(0xff3c4045) };
    }
}

CabinetControlPanel::CabinetControlPanel(PluginProcessor& p)
    : processor(p), editorState(p.editorState), temporaryState(p.temporaryState)
{
    plate = std::make_unique<SimpleSkinnedComponent>(SkinElementIds::Cabinet_Plate, processor.skinManager);
    plate->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*plate);

    powerButton =
        std::make_unique<SkinnedToggleButton2>(SkinElementIds::CabinetControl_PowerButton_Dark, processor.skinManager);
    powerButton->setTitle("Cabinet power");
    powerButton->setSkinResourceGroup(0);
    addAndMakeVisible(*powerButton);

    nameLabel = std::make_unique<juce::Label>();
    nameLabel->setJustificationType(juce::Justification::centredLeft);
    nameLabel->setColour(juce::Label::textColourId, juce::Colour(0xffd6e4ff));
    nameLabel->setBorderSize({ 0, 0, 0, 0 });
    nameLabel->setAlpha(0.9f);
    addAndMakeVisible(*nameLabel);

    titleLabel = std::make_unique<juce::Label>(juce::String(), "Cabinet");
    titleLabel->setJustificationType(juce::Justification::centredLeft);
    titleLabel->setColour(juce::Label::textColourId, juce::Colour(0xffd6e4ff));
    titleLabel->setBorderSize({ 0, 0, 0, 0 });
    titleLabel->setAlpha(0.7f);
    addAndMakeVisible(*titleLabel);

    juce::WeakReference<CabinetControlPanel> weak(this);
    // The order matters: slot 0 is browse, 1 previous and 2 next, and later code addresses them by
    // these indices. Slot 0 gets no click handler because browseArea lies over it.
    const juce::Identifier headerElements[3] = { SkinElementIds::AmpPage_CabinetControl_Button_Browse,
                                                 SkinElementIds::AmpPage_CabinetControl_Button_Previous,
                                                 SkinElementIds::AmpPage_CabinetControl_Button_Next };
    const char* headerTitles[3] = { "Browse cabinets", "Previous cabinet", "Next cabinet" };
    for (int i = 0; i < 3; ++i)
    {
        auto button = std::make_unique<SimpleSkinnedButton>(headerElements[i], processor.skinManager);
        button->stateOpacities = { 0.8f, 1.0f, 1.0f, 1.0f };
        button->imageInset = i == 0 ? juce::Point<float>() : juce::Point<float>(4.0f, 0.0f);
        button->setTitle(headerTitles[i]);
        addAndMakeVisible(*button);
        headerButtons[(size_t) i] = std::move(button);
    }
    headerButtons[1]->onClick = [weak] {
        if (auto* panel = weak.get())
            panel->step_(false);
    };
    headerButtons[2]->onClick = [weak] {
        if (auto* panel = weak.get())
            panel->step_(true);
    };

    temporaryState.addListener(this);
    cabinetSelection.referTo(temporaryState, PropertyIdentifier::AmpPage_CabinetSelection, nullptr, 0);
    presentCabinetBrowser.referTo(temporaryState, PropertyIdentifier::AmpPage_PresentCabinetBrowser, nullptr, false);

    for (int i = 0; i < 4; ++i)
    {
        // A missing parameter leaves its place in knobs null, so each loop over the array tests
        // for that.
        auto* parameter = programParameter(processor, kKnobs[i].parameter);
        if (parameter == nullptr)
            continue;
        auto knob = std::make_unique<Knob>(UnmanagedKnob::ampDarkDotted, *parameter, kKnobs[i].label,
                                           *processor.undoManager);
        knob->contextMenuFunction = PluginProcessor::makeMidiLearnFunction(
            *processor.midiCCProcessor, static_cast<int>(kKnobs[i].parameter), knob.get());
        addAndMakeVisible(*knob);
        knobs[(size_t) i] = std::move(knob);
    }

    if (auto* type = programParameter(processor, kCabinetType))
    {
        // The callback is empty because this attachment is used for writing only; step_ needs it
        // to change the type as one host gesture and one undo step. The display follows
        // cabinetSelection instead.
        cabinetTypeAttachment =
            std::make_unique<juce::ParameterAttachment>(*type, [](float) {}, processor.undoManager.get());
        cabinetTypeAttachment->sendInitialUpdate();
    }
    if (auto* on = programParameter(processor, kCabinetOn))
    {
        powerAttachment =
            std::make_unique<juce::ButtonParameterAttachment>(*on, *powerButton, processor.undoManager.get());
        powerAttachment->sendInitialUpdate();
        // A second attachment on the power parameter, which dims the knobs and labels while the
        // button's own attachment moves the switch. It never writes, so it has no undo manager.
        // Its initial update runs the callback, so the knobs and labels must exist by then.
        cabinetOnAttachment = std::make_unique<juce::ParameterAttachment>(
            *on,
            [weak](float value) {
                auto* panel = weak.get();
                if (panel == nullptr)
                    return;
                const bool enabled = value >= 0.5f;
                for (auto& knob : panel->knobs)
                    if (knob != nullptr)
                        knob->setEnabled(enabled);
                panel->nameLabel->setEnabled(enabled);
                panel->titleLabel->setEnabled(enabled);
            },
            nullptr);
        cabinetOnAttachment->sendInitialUpdate();
    }

    // An invisible button over the name and the browse icon, so that both act as one target. It
    // opens the browser on mouse down, and toggling is off because a ToggleButton would otherwise
    // flip its state with each click.
    browseArea = std::make_unique<DummyButton>();
    browseArea->setTitle("Browse cabinets");
    browseArea->setWantsKeyboardFocus(false);
    browseArea->setMouseClickGrabsKeyboardFocus(false);
    browseArea->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    browseArea->setClickingTogglesState(false);
    browseArea->setTriggeredOnMouseDown(true);
    browseArea->onStateChange = [weak] {
        auto* panel = weak.get();
        if (panel == nullptr)
            return;
        // The area covers the browse icon and takes its mouse events, so the icon's highlight has
        // to be set from here.
        const bool hot = panel->browseArea->isOver() || panel->browseArea->isDown();
        panel->headerButtons[0]->setState(hot ? juce::Button::buttonOver : juce::Button::buttonNormal);
    };
    browseArea->onClick = [weak] {
        if (auto* panel = weak.get())
            panel->presentCabinetBrowser = true;
    };
    addAndMakeVisible(*browseArea);

    ampSelection.referTo(temporaryState, PropertyIdentifier::AmpPage_AmpSelection, nullptr, 0);
    // The header buttons show only well inside the plate.
    hoverPoll = std::make_unique<plumo::ui::HoverPoll>(
        *this,
        [this](juce::Point<int> p) {
            return p.x >= 16 && p.x < 16 + juce::jmax(0, getWidth() - 32) && p.y >= 16
                   && p.y < 16 + juce::jmax(0, getHeight() - 32);
        },
        [this](bool inside) {
            for (auto& button : headerButtons)
                button->setVisible(inside);
        });
    updateView();
}

CabinetControlPanel::~CabinetControlPanel()
{
    // The poll's callbacks use a plain this pointer, so it goes first, while the header buttons
    // still exist.
    hoverPoll = nullptr;
    temporaryState.removeListener(this);
}

void CabinetControlPanel::resized()
{
    constexpr int R = kPowerRight;
    plate->setBounds(getLocalBounds());
    powerButton->setBounds(46, 25, 46, 64);
    nameLabel->setBounds(R + 8, 45, 64, 12);
    nameLabel->setFont(juce::Font(12.0f, juce::Font::bold));
    titleLabel->setBounds(R + 8, 57, 64, 12);
    titleLabel->setFont(juce::Font(12.0f));
    headerButtons[0]->setBounds(R + 92, 49, 16, 16);
    headerButtons[1]->setBounds(R + 145, 49, 16, 16);
    headerButtons[2]->setBounds(R + 169, 49, 16, 16);
    browseArea->setBounds(R + 8, 45, 100, 24);
    for (int i = 0; i < 4; ++i)
        if (knobs[(size_t) i] != nullptr)
            knobs[(size_t) i]->setBounds(kKnobs[i].x, 80, 58, 70);
    // The bounds above are starting positions. updateView keeps the name label's x and y but
    // recomputes its width, the browse icon and the browse area, so it has to run after them.
    updateView();
}

void CabinetControlPanel::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryState)
        return;
    // Refreshed here because the cached values may hear of the change later than this panel.
    // presentCabinetBrowser matters for clicks too: a CachedValue writes only on a change, so a
    // stale true would swallow the next request.
    if (property == PropertyIdentifier::AmpPage_CabinetSelection)
        cabinetSelection.forceUpdateOfCachedValue();
    else if (property == PropertyIdentifier::AmpPage_PresentCabinetBrowser)
        presentCabinetBrowser.forceUpdateOfCachedValue();
    else if (property == PropertyIdentifier::AmpPage_AmpSelection)
        ampSelection.forceUpdateOfCachedValue();
    else
        return;
    triggerAsyncUpdate();
}

juce::String CabinetControlPanel::userIrFileName_() const
{
    const auto entry = processor.apvtsManager->getPrivateTree().state.getChildWithProperty(
        "id", juce::String(quillon_plugin::UserIrParam));
    // A missing entry gives an empty name. The path ir/room/a.wav gives a.wav, and a path without
    // a slash is returned whole.
    const auto path = entry.getProperty("path").toString();
    return path.fromLastOccurrenceOf("/", false, false);
}

void CabinetControlPanel::updateView()
{
    constexpr int R = kPowerRight;
    const int type = cabinetSelection.get();
    juce::String name;
    if (type == CabinetConstant::kUser)
    {
        titleLabel->setText("User IR", juce::dontSendNotification);
        name = userIrFileName_();
    }
    else
    {
        titleLabel->setText("Cabinet", juce::dontSendNotification);
        name = cabinet::getCabinetName(type);
    }
    // File names may hold letters the bold face lacks.
    nameLabel->setFont(plumo::ui::fontForUserText(name, juce::Font(12.0f, juce::Font::bold)));
    nameLabel->setText(name, juce::dontSendNotification);

    const auto border = nameLabel->getBorderSize();
    const auto font = nameLabel->getFont();
    // Measured with the font set just above, since the fallback for user text may be wider. A text
    // of 72.3 pixels gives 73, so the label runs from 100 to 173 and the browse icon starts at
    // 183. At the limit of 110 the icon ends at 236, just short of the previous button at 237.
    // Widths below 31 become 30.
    int width = (int) std::ceil(font.getStringWidthFloat(name)) + border.getLeftAndRight();
    width = juce::jmin(width, 110);
    if (width < 31)
        width = 30;
    const int height = border.getTopAndBottom() + (int) std::ceil(font.getHeight());
    nameLabel->setBounds(nameLabel->getX(), nameLabel->getY(), width, height);

    headerButtons[0]->setBounds(nameLabel->getRight() + 10, headerButtons[0]->getY(), 16, 16);
    // The right edge works out as the label's right plus 32, which takes in the icon at plus 10 to
    // plus 26.
    browseArea->setBounds(R + 8, nameLabel->getY(), nameLabel->getRight() - R + 24, 24);

    const auto style = styleFor(ampSelection.get());
    for (int i = 0; i < 3; ++i)
    {
        if (headerButtons[(size_t) i]->getSkinResourceIndex() != style.headerButtons)
        {
            headerButtons[(size_t) i]->setSkinResourceIndex(style.headerButtons);
            headerButtons[(size_t) i]->repaint();
        }
    }
    plate->setSkinResourceIndex(style.plate);
    plate->repaint();
    for (auto& knob : knobs)
        if (knob != nullptr && knob->getSizeMode() != style.knobMode)
            knob->setSizeMode(style.knobMode);
    // Each power set takes four image indices, so set 1 is expected at index 4.
    if (powerButton->getSkinResourceIndex() != style.powerSet * 4)
    {
        powerButton->setSkinResourceGroup(style.powerSet);
        powerButton->repaint();
    }
    nameLabel->setColour(juce::Label::textColourId, style.text);
    titleLabel->setColour(juce::Label::textColourId, style.text);
}

void CabinetControlPanel::step_(bool forward)
{
    auto* type = programParameter(processor, kCabinetType);
    if (type == nullptr || cabinetTypeAttachment == nullptr)
        return;
    // Reads the parameter and not cabinetSelection, so the step starts from the value it is about
    // to change. The attachment takes the plain type number, not a 0 to 1 value: forward from 19
    // sends 0, back from 0 sends 19.
    const int v = static_cast<int>(type->convertFrom0to1(type->getValue()));
    cabinetTypeAttachment->setValueAsCompleteGesture(static_cast<float>(forward ? nextType(v) : previousType(v)));
}

} // namespace plumo::quillon_plugin::ui
