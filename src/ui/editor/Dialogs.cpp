#include "ui/editor/Dialogs.h"

#include "ui/foundation/GlassyEffect.h"

#include <BinaryData.h>

namespace plumo::quillon_plugin::ui {

namespace {

juce::Path roundedCard(juce::Rectangle<float> r) { juce::Path p; p.addRoundedRectangle(r, 10.0f); return p; }

void strokeCardOutline(juce::Graphics& g, const juce::Path& card)
{
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x4c)));
    g.strokePath(card, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

std::unique_ptr<juce::Label> makeLabel(bool isTitle, juce::Colour colour)
{
    auto label = std::make_unique<juce::Label>();
    juce::Font font(13.5f);
    font.setExtraKerningFactor(0.05f);
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    font = isTitle ? font.withPointHeight(12.0f).boldened() : font.withPointHeight(10.0f);
    label->setFont(font);
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    label->setColour(juce::Label::textColourId, colour);
    label->setEditable(false, false, false);
    return label;
}

} // namespace

juce::Image applicationIcon()
{
    return juce::ImageCache::getFromMemory(BinaryData::app_icon_png, BinaryData::app_icon_pngSize);
}

Dialogue::Dialogue(std::unique_ptr<juce::Component> c, std::function<void()> dismiss)
    : onDismiss(std::move(dismiss)), content(std::move(c))
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    if (content != nullptr)
        addAndMakeVisible(*content);
}

void Dialogue::resized()
{
    if (content != nullptr)
        content->setTopLeftPosition(getWidth() / 2 - content->getWidth() / 2,
                                    getHeight() / 2 - content->getHeight() / 2);
}

void Dialogue::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::transparentBlack);
    if (content == nullptr)
        return;
    const auto card = roundedCard(content->getBounds().toFloat());
    if (!card.isEmpty())
        shadow.drawForPath(g, card);
}

void Dialogue::mouseDown(const juce::MouseEvent&)
{
    if (onDismiss)
        onDismiss();
}

CommonAlert::CommonAlert() : icon(applicationIcon())
{
    const auto colour = juce::Colours::white.withAlpha(static_cast<juce::uint8>(0xcc));
    messageLabel = makeLabel(false, colour);
    titleLabel = makeLabel(true, colour);
    messageLabel->setName("Message");
    titleLabel->setName("Title");
    addAndMakeVisible(*messageLabel);
    addAndMakeVisible(*titleLabel);
}

void CommonAlert::resized()
{
    const int width = std::max(0, getWidth() - 16);
    titleLabel->setBounds(8, 108, width, 20);
    messageLabel->setBounds(8, 128, width, 60);
}

void CommonAlert::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    const auto card = roundedCard(getLocalBounds().toFloat());
    if (!card.isEmpty())
        g.reduceClipRegion(card);
    g.fillAll(juce::Colour(0xff29323e));
    strokeCardOutline(g, card);
    if (icon.isValid())
    {
        const float scale = 0.25f * 0.7f;
        const float scaledWidth = static_cast<float>(icon.getWidth()) * scale;
        const float x = static_cast<float>(getWidth() / 2) - static_cast<float>(static_cast<int>(scaledWidth) / 2);
        g.setOpacity(1.0f);
        g.drawImageTransformed(icon, juce::AffineTransform::scale(scale).translated(x, 8.0f));
    }
}

void CommonAlert::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

AboutPane::AboutPane(juce_plugin_template::PluginProcessor& p) : processor(p) {}

juce::String AboutPane::rightsNotice()
{
    return juce::String::fromUTF8(BinaryData::rights_notice_txt, BinaryData::rights_notice_txtSize).trim();
}

void AboutPane::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    GlassyEffectHelper::drawComponentBackground(*this, g);

    const auto card = roundedCard(getLocalBounds().toFloat());
    g.reduceClipRegion(card);
    g.setColour(juce::Colour(0x33000000));
    g.fillAll();
    strokeCardOutline(g, card);

    if (const auto icon = applicationIcon(); icon.isValid())
    {
        g.setOpacity(1.0f);
        g.drawImage(icon, juce::Rectangle<float>(38.0f, 38.0f, 124.0f, 124.0f), juce::RectanglePlacement::fillDestination);
    }
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.drawText("Quillon Plugin Suite", juce::Rectangle<int>(192, 44, 264, 30), juce::Justification::topLeft, true);
    g.setFont(juce::Font(18.0f));
    g.drawText("1.3.2", juce::Rectangle<int>(192, 68, 264, 30), juce::Justification::topLeft, true);
    g.setFont(juce::Font(12.0f));
    g.drawMultiLineText(rightsNotice(), 192, 120, 264, juce::Justification::left);
}

void AboutPane::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

} // namespace plumo::quillon_plugin::ui
