/*
 * Creates and styles the parts that choice dialogs have in common. addDescription() makes the
 * panel and text box once, and showDescription() then fills them whenever the text changes. The
 * dialog only refers to these parts as children; the caller's unique_ptrs own them and must keep
 * them alive while they are shown.
 */
#include "ui/foundation/ChoiceDialogLook.h"

#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/foundation/SkinElementIds.h"

#include <BinaryData.h>

namespace plumo::quillon_plugin::ui::choice {

namespace {

void styleDescriptionBox(juce::TextEditor& box)
{
    box.setMultiLine(true, true);
    box.setReadOnly(true);
    // The second false covers the editor's inner components, so clicks reach whatever lies
    // beneath.
    box.setInterceptsMouseClicks(false, false);
    box.setScrollbarsShown(false);
    box.setPopupMenuEnabled(false);
    box.setLineSpacing(1.5f);
    box.setFont(plumo::ui::labelFont());
    // The editor's own background and outlines are cleared so that the panel behind it shows
    // through.
    box.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::textColourId, kDescriptionColour);
    box.setCaretVisible(false);
}

std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent> makeDescriptionPanel()
{
    auto panel = std::make_unique<juce_plugin_template::ui::LambdaPaintComponent>();
    auto* raw = panel.get();
    // The raw pointer stays valid because the function is stored in the panel it points to, and
    // moving the unique_ptr does not move the panel.
    panel->paintFunction = [raw](juce::Graphics& g) {
        g.setColour(juce::Colour(0x0dffffff));
        g.fillRoundedRectangle(raw->getLocalBounds().toFloat(), 8.0f);
    };
    panel->setInterceptsMouseClicks(false, false);
    return panel;
}

} // namespace

void styleNameLabel(juce::Label& label, juce::Justification justification)
{
    // Neither a single nor a double click starts editing.
    label.setEditable(false, false, false);
    label.setJustificationType(justification);
    label.setFont(plumo::ui::labelFont());
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::textColourId, kNameColour);
    label.setInterceptsMouseClicks(false, false);
}

juce::Font titleFont(float pointHeight)
{
    juce::Font font;
    font.setTypefaceStyle("Medium");
    // The kerning is a proportion of the font height, so the spacing grows with the title.
    return font.withPointHeight(pointHeight).withExtraKerningFactor(0.055f);
}

void styleTitleLabel(juce::Label& label, const juce::String& text, float pointHeight)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(titleFont(pointHeight));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::textColourId, kTitleColour);
    label.setInterceptsMouseClicks(false, false);
}

void showDescription(juce::TextEditor& box, juce::Component& panel, const juce::String& text)
{
    // Colour and font apply to text as it is inserted.
    box.setFont(plumo::ui::labelFont());
    box.applyColourToAllText(kDescriptionColour, false);
    // The true argument tells the box's listeners about the change.
    box.setText(text, true);
    // The box stays visible, but without text it draws nothing noticeable.
    panel.setVisible(text.isNotEmpty());
}

// The panel is added before the box, because later children are drawn in front. A second call
// replaces both parts, and JUCE detaches the old ones from the dialog as they are deleted.
void addDescription(juce::Component& dialog, std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent>& panel,
                    std::unique_ptr<juce::TextEditor>& box)
{
    panel = makeDescriptionPanel();
    dialog.addAndMakeVisible(*panel);
    box = std::make_unique<juce::TextEditor>();
    styleDescriptionBox(*box);
    dialog.addAndMakeVisible(*box);
}

void whenHovered(juce::Button& button, std::function<void()> onHover)
{
    // Replaces any earlier onStateChange handler. Releasing a click over the button also returns
    // it to buttonOver, so onHover must cope with being called again.
    button.onStateChange = [&button, onHover = std::move(onHover)] {
        if (button.getState() == juce::Button::buttonOver)
            onHover();
    };
}

std::unique_ptr<SkinnedButton> makeCloseButton(std::shared_ptr<juce_plugin_template::SkinManager> skins,
                                               std::function<void()> onClose)
{
    auto button = std::make_unique<SkinnedButton>(juce_plugin_template::SkinElementIds::LookAndFeel_Icon_Button_Close, std::move(skins), 0, 0);
    button->stateOpacities = { 0.8f, 1.0f, 1.0f, 1.0f };
    // Gives screen readers a name for a button that shows only an icon.
    button->setTitle("Close");
    button->onClick = std::move(onClose);
    return button;
}

juce::String embeddedText(const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource(resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    // The explicit size means the text needs no terminating zero.
    return juce::String::fromUTF8(data, size).trim();
}

} // namespace plumo::quillon_plugin::ui::choice
