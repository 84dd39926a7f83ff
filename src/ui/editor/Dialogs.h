#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// A full-area overlay that centres one card, draws a soft shadow around it
// and reports a click beside the card.
class Dialogue : public juce::Component
{
public:
    Dialogue(std::unique_ptr<juce::Component> content, std::function<void()> onDismiss);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;

    juce::Component* getContent() const noexcept { return content.get(); }

    std::function<void()> onDismiss;

private:
    std::unique_ptr<juce::Component> content;
    juce::DropShadow shadow{ juce::Colour(0x80000000), 4, { 0, 0 } };
};

// A 200 x 220 alert card: the application icon, a title and a message.
class CommonAlert : public juce::Component
{
public:
    CommonAlert();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;

    void setTitleText(const juce::String& text) { titleLabel->setText(text, juce::dontSendNotification); }
    void setMessageText(const juce::String& text) { messageLabel->setText(text, juce::dontSendNotification); }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getMessageLabel() noexcept { return *messageLabel; }

    std::function<void()> onClick;

private:
    juce::Image icon;
    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::Label> titleLabel;
};

// The 480 x 190 about card over frosted glass: icon, product name, version
// and the rights notice.
class AboutPane : public juce::Component
{
public:
    explicit AboutPane(juce_plugin_template::PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    static juce::String rightsNotice();

    std::function<void()> onClick;

private:
    juce_plugin_template::PluginProcessor& processor;
};

// The application icon (512 x 512), or an invalid image.
juce::Image applicationIcon();

} // namespace plumo::quillon_plugin::ui
