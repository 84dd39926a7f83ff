/*
 * Presents the pedal models as a row of buttons with a name and a description, and reports the one
 * clicked. The selection and the open flag live in the temporary state tree, shared with the pedal
 * page. A click stores the model there and calls onModelChosen, while closing just sets the flag
 * to false. Tree changes come back through the listener and an asynchronous update, which sets the
 * toggle states and texts from the selection. Hovering changes the texts alone. Buttons and
 * modelOrder() are matched by index throughout.
 */
#include "ui/pedals/browser/PedalBrowser.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/ChoiceDialogLook.h"
#include "ui/foundation/GlassyEffect.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/SegmentedControl.h"


namespace plumo::quillon_plugin::ui {

namespace stomp {

namespace {

struct ModelText
{
    const char* name;
    const char* descriptionResource;
};

// The position in this table is the model number, so the order must not change.
constexpr ModelText modelTexts[numStompModels] = {
    { "Scorra", "pedal_Scorra_txt" },
    { "Swirlodon", "pedal_Swirlodon_txt" },
    { "WN260", "pedal_WN260_txt" },
    { "Dualvane", "pedal_Dualvane_txt" },
    { "Grindel", "pedal_Grindel_txt" },
    { "Orbisel", "pedal_Orbisel_txt" },
    { "Subtavo", "pedal_Subtavo_txt" },
    { "Brashford", "pedal_Brashford_txt" },
    { "HVN Compressor", "pedal_HVNCompressor_txt" },
    { "Subtavo DLX", "pedal_SubtavoDlx_txt" },
    { "HVN Compressor DLX", "pedal_HVNCompressorDlx_txt" },
};

// The enum value may come from any integer in the tree, so it is checked before the lookup. Null
// makes both text functions return an empty string.
const ModelText* textsOf(StompModels model)
{
    const auto m = static_cast<int>(model);
    return m >= 0 && m < numStompModels ? &modelTexts[m] : nullptr;
}

} // namespace

juce::String getNameString(StompModels model)
{
    const auto* texts = textsOf(model);
    return texts != nullptr ? juce::String(texts->name) : juce::String();
}

juce::String getDescription(StompModels model)
{
    const auto* texts = textsOf(model);
    if (texts == nullptr)
        return {};
    return choice::embeddedText(texts->descriptionResource);
}

} // namespace stomp

namespace {

namespace id = juce_plugin_template::PropertyIdentifier;

// The standard text face of the choice dialogs at a point height.
juce::Font dialogFont(float pointHeight)
{
    // This default holds for the whole process, not just this font: a factor of 1 keeps text from
    // being squeezed horizontally to fit.
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    // The point height replaces the 13.5 given first, while the kerning stays.
    return juce::Font(13.5f).withExtraKerningFactor(0.05f).withPointHeight(pointHeight);
}

bool isWideModel(int model) { return model == 9 || model == 10; }

// The size of a model's picture on the panel.
juce::Point<int> contentSize(int model)
{
    // The sizes drive the button layout in resized(), where neighbouring pictures are centred on
    // one another.
    if (model == 2 || model == 7)
        return { 28, 72 };
    if (isWideModel(model))
        return { 73, 69 };
    return { 36, 72 };
}

} // namespace

const std::vector<int>& PedalBrowser::modelOrder()
{
    // Model numbers in the order they are shown, from left to right. The two wide models stand at
    // the end.
    static const std::vector<int> order{ 2, 8, 3, 6, 1, 5, 4, 7, 0, 9, 10 };
    return order;
}

PedalBrowser::PedalBrowser(juce_plugin_template::PluginProcessor& p) : processor(p)
{
    namespace ids = juce_plugin_template::SkinElementIds;

    background = std::make_unique<SimpleSkinnedComponent>(ids::PedalPage_PedalBrowser_Background, processor.skinManager);
    addAndMakeVisible(*background);

    // Setting the value writes the flag to the tree, and whoever listens there takes the dialog
    // down. The browser does not hide itself.
    closeButton = choice::makeCloseButton(processor.skinManager, [safe = juce::Component::SafePointer<PedalBrowser>(this)] {
        if (safe != nullptr)
            safe->browserShown = false;
    });
    addAndMakeVisible(*closeButton);

    nameLabel = std::make_unique<juce::Label>();
    nameLabel->setText("Name is here", juce::dontSendNotification);
    nameLabel->setJustificationType(juce::Justification::centredLeft);
    nameLabel->setEditable(false, false, false);
    nameLabel->setFont(dialogFont(16.0f).boldened());
    nameLabel->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    nameLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(*nameLabel);

    description = std::make_unique<juce::TextEditor>();
    description->setMultiLine(true, true);
    description->setReadOnly(true);
    description->setInterceptsMouseClicks(false, false);
    description->setScrollbarsShown(false);
    description->setPopupMenuEnabled(false);
    description->setLineSpacing(1.1f);
    description->setFont(dialogFont(12.0f));
    description->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    description->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    description->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    description->setColour(juce::TextEditor::textColourId, juce::Colours::white.withAlpha((juce::uint8) 0x80));
    description->setText("Description is here", false);
    addAndMakeVisible(*description);

    for (const int model : modelOrder())
    {
        auto button = std::make_unique<SelectionIndicateButton>();
        const juce::Component::SafePointer<PedalBrowser> safe(this);
        button->onClick = [safe, model] {
            if (safe != nullptr)
                safe->pick_(model);
        };
        // This just closes the browser; choosing the model is left to onClick.
        button->onDoubleClick = [safe] {
            if (safe != nullptr)
                safe->browserShown = false;
        };
        // The button owns the function that holds this raw pointer, so the pointer is valid
        // whenever the function runs.
        auto* raw = button.get();
        // Hovering previews a model's texts without selecting it. They stay after the mouse has
        // left, until another button is hovered or updateView() restores the selected model's
        // texts.
        button->onStateChange = [safe, raw, model] {
            if (safe != nullptr && raw->getState() == juce::Button::buttonOver)
                safe->showTexts_(model, juce::sendNotification);
        };
        addAndMakeVisible(*button);
        modelButtons.push_back(std::move(button));
    }

    editorTree = processor.editorState;
    temporaryTree = processor.temporaryState;
    temporaryTree.addListener(this);
    selectedModel.referTo(temporaryTree, id::PedalPage_UserSelectedStompModel, nullptr, 0);
    browserShown.referTo(temporaryTree, id::PedalPage_PresentPedalBrowser, nullptr, false);

    // Listeners are not told about values already in the tree, so the first state is shown by
    // hand.
    updateView();
}

PedalBrowser::~PedalBrowser()
{
    // With the listener gone no new update can be triggered, so cancelling afterwards leaves none
    // pending.
    temporaryTree.removeListener(this);
    cancelPendingUpdate();
}

juce::Button& PedalBrowser::getCloseButton() const { return *closeButton; }

void PedalBrowser::pick_(int model)
{
    // The setter writes the tree only when the value differs or is missing.
    selectedModel = model;
    // Called even when the model was already selected. Model 2 is preselected on opening, and
    // clicking it must still report a choice although the tree does not change.
    if (onModelChosen)
        onModelChosen(selectedModel.get(), targetPosition);
}

void PedalBrowser::showTexts_(int model, juce::NotificationType notification)
{
    const auto m = static_cast<stomp::StompModels>(model);
    nameLabel->setText(stomp::getNameString(m), notification);
    description->setText(stomp::getDescription(m), notification != juce::dontSendNotification);
}

void PedalBrowser::updateView()
{
    const int selected = selectedModel.get();
    // Toggle states are set without notification, because this shows the selection and is not a
    // click.
    for (size_t i = 0; i < modelButtons.size(); ++i)
        modelButtons[i]->setToggleState(modelOrder()[i] == selected, juce::dontSendNotification);
    showTexts_(selected, juce::dontSendNotification);
    repaint();
}

void PedalBrowser::paint(juce::Graphics& g)
{
    const auto panel = panelBounds();
    // Without a provider the panel gets the tint alone.
    if (auto* provider = GlassyEffectHelper::findProvider(*this))
    {
        const auto& image = provider->getGlassyImage();
        const auto from = GlassyEffectHelper::sourcePosition(*this);
        // Limits the rounded clip to this block, so the tint below is drawn without it.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addRoundedRectangle(panel.toFloat(), 12.0f);
        g.reduceClipRegion(clip);
        g.setOpacity(1.0f);
        // Source and target have the same size, so the part of the glassy image at the browser's
        // position is copied without scaling.
        g.drawImage(image, 0, 0, getWidth(), getHeight(), from.x, from.y, getWidth(), getHeight());
    }
    juce::Path tint;
    // The tint is inset by half a pixel on each side; jmax keeps a panel narrower than one pixel
    // from giving a negative size.
    tint.addRoundedRectangle((float) panel.getX() + 0.5f, (float) panel.getY() + 0.5f,
                             juce::jmax(0.0f, (float) panel.getWidth() - 1.0f),
                             juce::jmax(0.0f, (float) panel.getHeight() - 1.0f), 5.5f);
    g.setColour(juce::Colour(0x33000000));
    g.fillPath(tint);
}

void PedalBrowser::resized()
{
    const auto panel = panelBounds();
    background->setBounds(panel);
    closeButton->setBounds(getWidth() - 124, 302, 12, 16);
    nameLabel->setBounds(129, 425, 331, 20);
    description->setBounds(129, 447, panel.getWidth() - 52, 72);

    // Left to right over the pictures: each model's picture centred on a
    // reference box of the previous picture's size, framed by a few pixels.
    juce::Point<int> cursor(127, 331);
    juce::Point<int> reference(38, 72);
    // The first picture, model 2, is 28 wide: x = 127 + (38 - 28) / 2 = 132, and the cursor moves
    // to 199. Model 8 is 36 wide and is centred on the 28 before it: x = 199 - 4 = 195. Picture
    // and cursor depend on the one before, so a changed size shifts the rest of the row.
    for (size_t i = 0; i < modelButtons.size(); ++i)
    {
        const int model = modelOrder()[i];
        const auto content = contentSize(model);
        // Wide pictures need extra room on the left, and a larger advance of 84 instead of 67
        // below.
        if (isWideModel(model))
            cursor.x += 14;
        const int x = cursor.x + (reference.x - content.x) / 2;
        const int y = cursor.y + (reference.y - content.y) / 2;
        auto& button = *modelButtons[i];
        // The button extends past the picture by 4 pixels on the left and 3 on the other sides.
        button.setBounds(x - 4, y - 3, content.x + 7, content.y + 6);
        if (isWideModel(model))
            button.frameBorder = juce::BorderSize<float>(-0.5f, -0.5f, 0.0f, -0.9f);
        cursor = { x + (isWideModel(model) ? 84 : 67), y };
        reference = content;
    }
}

void PedalBrowser::mouseUp(const juce::MouseEvent& e)
{
    // Releasing the mouse outside the panel closes the browser just as the close button does. The
    // position is first converted to the browser's coordinates, which panelBounds() uses.
    if (!panelBounds().contains(e.getEventRelativeTo(this).getPosition()))
        browserShown = false;
}

void PedalBrowser::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryTree)
        return;
    if (property == id::PedalPage_UserSelectedStompModel)
    {
        // The cached value listens to the tree too, but the order of listeners is not to be relied
        // on; the forced refresh makes get() current at once.
        selectedModel.forceUpdateOfCachedValue();
        triggerAsyncUpdate();
    }
    else if (property == id::PedalPage_PresentPedalBrowser)
    {
        browserShown.forceUpdateOfCachedValue();
        triggerAsyncUpdate();
    }
}

void PedalBrowser::handleAsyncUpdate() { updateView(); }

} // namespace plumo::quillon_plugin::ui
