#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::juce_plugin_template {

// The layer into which pages lift their in-window dialogs: a plain component
// that takes no clicks itself and keeps every child at its full size. The
// children belong to the pages; the host only detaches them.
class InternalDialogComponentHost : public juce::ComponentListener
{
public:
    InternalDialogComponentHost() : component(std::make_unique<juce::Component>("InternalDialogComponentHost"))
    {
        component->setInterceptsMouseClicks(false, true);
        component->addComponentListener(this);
    }

    ~InternalDialogComponentHost() override
    {
        component->removeComponentListener(this);
        component->removeAllChildren();
    }

    juce::Component& getHostComponent() noexcept { return *component; }

    void componentMovedOrResized(juce::Component&, bool, bool) override { layoutChildren(); }
    void componentChildrenChanged(juce::Component&) override { layoutChildren(); }

private:
    void layoutChildren()
    {
        for (auto* child : component->getChildren())
            child->setBounds(component->getLocalBounds());
    }

    std::unique_ptr<juce::Component> component;
};

} // namespace plumo::juce_plugin_template
