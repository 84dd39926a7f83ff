#pragma once

#include "ui/foundation/SkinManager.h"
#include "ui/foundation/SkinElementIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::juce_plugin_template {

// A widget's tie to the shared skin manager: the element it draws and a weak
// reference to the manager, with which it is registered for as long as it
// lives.
class SkinElement : public SkinManager::Listener
{
public:
    SkinElement(const juce::Identifier& elementId, std::shared_ptr<SkinManager> manager);
    ~SkinElement() override;

    // The picture of the element the widget shows now.
    virtual juce::uint32 getSkinResourceIndex() const = 0;

    const juce::Identifier& getSkinElementId() const noexcept { return elementId; }
    const std::weak_ptr<SkinManager>& getSkinManager() const noexcept { return manager; }

protected:
    // How many pictures the element has (0 without a manager).
    int getNumSkinResources_() const;
    // The picture with the given index, loaded into image (see SkinResourceHelper).
    void loadSkinImage_(juce::Image& image, juce::uint32 index) const;

private:
    juce::Identifier elementId;
    std::weak_ptr<SkinManager> manager;

    JUCE_DECLARE_NON_COPYABLE(SkinElement)
};

} // namespace plumo::juce_plugin_template
