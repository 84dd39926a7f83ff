/*
 * Registers a widget as a listener of the skin manager for its lifetime and passes picture
 * requests on under the widget's element id. The manager is held weakly and may go first; the
 * destructor then has nothing to deregister from.
 */
#include "ui/foundation/SkinElement.h"

namespace plumo::juce_plugin_template {

SkinElement::SkinElement(const juce::Identifier& id, std::shared_ptr<SkinManager> m) : elementId(id), manager(m)
{
    if (m != nullptr)
        m->addListener(this);
}

SkinElement::~SkinElement()
{
    if (auto m = manager.lock())
        m->removeListener(this);
}

int SkinElement::getNumSkinResources_() const
{
    const auto m = manager.lock();
    return m != nullptr ? m->getNumResourcesForElement(elementId) : 0;
}

void SkinElement::loadSkinImage_(juce::Image& image, juce::uint32 index) const
{
    SkinResourceHelper::loadImage(image, *this, { elementId, index });
}

void SkinResourceHelper::loadImage(juce::Image& image, const SkinElement& element, const SkinResourceRequest& request)
{
    loadImage(image, element.getSkinManager(), request);
}

} // namespace plumo::juce_plugin_template
