#pragma once

#include "ui/foundation/SkinElement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace plumo::quillon_plugin::ui {

// A component that takes the keyboard focus when clicked.
class AutoFocusComponent : public juce::Component
{
public:
    AutoFocusComponent();
    void mouseDown(const juce::MouseEvent&) override;
};

// A skinned picture that fills the component; when a picture cannot be found
// it keeps drawing the last one it had.
class SimpleSkinnedComponent : public AutoFocusComponent, public juce_plugin_template::SkinElement
{
public:
    SimpleSkinnedComponent(const juce::Identifier& elementId, std::shared_ptr<juce_plugin_template::SkinManager> manager);

    void setSkinResourceIndex(juce::uint32 index);
    juce::uint32 getSkinResourceIndex() const override { return resourceIndex; }
    void onSkinPackageChanged() override { repaint(); }

    void paint(juce::Graphics& g) override;
    void resized() override { repaint(); }

private:
    juce::uint32 resourceIndex = 0;
    juce::Image image;
};

// Opacities per state, indexed by toggle state x 2 + highlighted.
using SkinStateOpacities = std::array<float, 4>;

// A push button of two pictures: normal and highlighted (hovered, held or on).
class SkinnedButton : public juce::Button, public juce_plugin_template::SkinElement
{
public:
    SkinnedButton(const juce::Identifier& elementId, std::shared_ptr<juce_plugin_template::SkinManager> manager,
                  juce::uint32 normalIndex, juce::uint32 highlightedIndex);

    juce::uint32 getSkinResourceIndex() const override;
    void onSkinPackageChanged() override { repaint(); }

    SkinStateOpacities stateOpacities{ 1.0f, 1.0f, 1.0f, 1.0f };
    juce::Point<float> imageInset; // horizontal, vertical

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::uint32 normalIndex, highlightedIndex;
};

// A push button of one picture chosen by its owner.
class SimpleSkinnedButton : public juce::Button, public juce_plugin_template::SkinElement
{
public:
    SimpleSkinnedButton(const juce::Identifier& elementId, std::shared_ptr<juce_plugin_template::SkinManager> manager,
                        int unused = 0);

    void setSkinResourceIndex(juce::uint32 index);
    juce::uint32 getSkinResourceIndex() const override { return resourceIndex; }
    void onSkinPackageChanged() override { repaint(); }

    SkinStateOpacities stateOpacities{ 1.0f, 1.0f, 1.0f, 1.0f };
    juce::Point<float> imageInset; // horizontal, vertical

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::uint32 resourceIndex = 0;
};

// A switch with an off and an on picture (and, for elements of four pictures,
// highlighted ones of each).
class SkinnedToggleButton : public juce::ToggleButton, public juce_plugin_template::SkinElement
{
public:
    SkinnedToggleButton(const juce::Identifier& elementId, std::shared_ptr<juce_plugin_template::SkinManager> manager,
                        juce::uint32 offIndex, juce::uint32 onIndex);

    juce::uint32 getSkinResourceIndex() const override;
    void onSkinPackageChanged() override { repaint(); }

    SkinStateOpacities stateOpacities{ 1.0f, 1.0f, 1.0f, 1.0f };

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::uint32 offIndex, offHighlightedIndex, onIndex, onHighlightedIndex;
};

// A switch whose pictures come in groups of four (off, off highlighted, on,
// on highlighted); the owner picks the group.
class SkinnedToggleButton2 : public juce::ToggleButton, public juce_plugin_template::SkinElement
{
public:
    SkinnedToggleButton2(const juce::Identifier& elementId, std::shared_ptr<juce_plugin_template::SkinManager> manager);

    void setSkinResourceGroup(juce::uint32 group);
    juce::uint32 getSkinResourceIndex() const override { return resourceGroup * 4; }
    void onSkinPackageChanged() override { repaint(); }

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::uint32 resourceGroup = 0;
};

} // namespace plumo::quillon_plugin::ui
