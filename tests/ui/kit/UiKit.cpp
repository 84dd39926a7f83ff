/*
 * Implements the tools the interface tests share: running the message loop, reading painted
 * pixels, sending input, and setting up a processor or a skin package. Mouse and key events enter
 * through a window peer, so their target must first be on the desktop, which OnDesktop arranges
 * and later undoes. UiFixture supplies the processor on temporary folders. TestSkin writes picture
 * files whose colours identify them.
 */
#include "kit/UiKit.h"

namespace plumo::uitest {

void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

juce::Image snap(juce::Component& component)
{
    // At scale 1 a pixel of the image has the same coordinates as the point in the component.
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

juce::Colour pixel(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y); }

int inkedPixels(const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

// The clock is read once; afterwards each event advances it by a fixed step, so event times do not
// depend on how fast the test runs.
Mouse::Mouse(juce::Component& onDesktop) : component(onDesktop), time(juce::Time::currentTimeMillis()) {}

void Mouse::send(juce::Point<int> p, juce::ModifierKeys mods)
{
    auto* peer = component.getPeer();
    jassert(peer != nullptr); // the component must be on the desktop
    if (peer == nullptr)
        return;
    // The peer may belong to a parent window, so the point is converted to the coordinates of the
    // peer's own component.
    const auto inPeer = peer->getComponent().getLocalPoint(&component, p).toFloat();
    time += 20;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void Mouse::move(juce::Point<int> p) { send(p, {}); }

void Mouse::press(juce::Point<int> p, juce::ModifierKeys buttons)
{
    // The move without buttons comes first so that the target sees the pointer enter before it is
    // pressed.
    send(p, {});
    send(p, buttons);
}

void Mouse::release(juce::Point<int> p) { send(p, {}); }

void Mouse::drag(juce::Point<int> p, juce::ModifierKeys buttons) { send(p, buttons); }

void Mouse::click(juce::Point<int> p, juce::ModifierKeys buttons)
{
    press(p, buttons);
    release(p);
}

void Mouse::doubleClick(juce::Point<int> p)
{
    // A click sends three events 20 ms apart, so the two presses are 60 ms apart, close enough to
    // count as a double click.
    click(p);
    click(p);
}

bool pressKey(juce::Component& onDesktop, const juce::KeyPress& key)
{
    auto* peer = onDesktop.getPeer();
    // False means either that there is no window or that nothing in it used the key.
    return peer != nullptr && peer->handleKeyPress(key);
}

OnDesktop::OnDesktop(juce::Component& c, juce::Rectangle<int> bounds) : component(c)
{
    component.setBounds(bounds);
    component.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    component.setVisible(true);
    // The window takes the focus, so the process counts as the active
    // application (popup menus close at once otherwise).
    if (auto* peer = component.getPeer())
        peer->grabFocus();
    component.toFront(true);
    pump(20);
}

OnDesktop::~OnDesktop()
{
    // The component is not owned and must outlive this object; only its window is taken away.
    component.removeFromDesktop();
}

juce::File generatedSkinsFolder() { return juce::File(QUILLON_TEST_SKINS_DIR); }

UiFixture::UiFixture()
{
    auto paths = temp.paths();
    // Replaced before the processor is built, because the paths are handed to its constructor.
    paths.skinsFolder = generatedSkinsFolder();
    processor = std::make_unique<juce_plugin_template::PluginProcessor>(paths);
}

UiFixture::~UiFixture() { processor.reset(); }

namespace TestSkin {

juce::Colour colourFor(int element, int index)
{
    // Element 2, picture 5 gives red 2, green 5 and blue 128, fully opaque. Each number has to
    // stay below 256 to remain distinct.
    return juce::Colour(static_cast<juce::uint8>(element), static_cast<juce::uint8>(index), 0x80);
}

void write(const juce::File& skinsFolder, const juce::String& name,
           const std::vector<std::pair<juce::String, int>>& elements)
{
    const auto folder = skinsFolder.getChildFile(name);
    folder.createDirectory();
    juce::Array<juce::var> map;
    for (size_t e = 0; e < elements.size(); ++e)
    {
        const auto& [id, count] = elements[e];
        juce::Array<juce::var> files;
        for (int i = 0; i < count; ++i)
        {
            juce::Image image(juce::Image::ARGB, 2, 2, true);
            image.clear(image.getBounds(), colourFor(static_cast<int>(e), i));
            juce::MemoryOutputStream png;
            // PNG is lossless, so the encoded colour survives the round trip exactly.
            juce::PNGImageFormat().writeImageToStream(image, png);
            const auto file = folder.getChildFile(id).getChildFile(juce::String(i) + ".png");
            file.getParentDirectory().createDirectory();
            file.replaceWithData(png.getData(), png.getDataSize());
            // Only the bare file name is listed, though the file lies in a folder named after the
            // element.
            files.add(juce::String(i) + ".png");
        }
        // DynamicObject is reference counted and the var made from it takes over ownership, so
        // nothing is deleted by hand.
        auto* entry = new juce::DynamicObject();
        entry->setProperty("ElementId", id);
        entry->setProperty("FileNames", files);
        map.add(juce::var(entry));
    }
    auto* package = new juce::DynamicObject();
    package->setProperty("Name", name);
    package->setProperty("ResourceMap", map);
    auto* root = new juce::DynamicObject();
    root->setProperty("SkinPackage", juce::var(package));
    folder.getChildFile("SkinPackage.json").replaceWithText(juce::JSON::toString(juce::var(root)));
}

} // namespace TestSkin

} // namespace plumo::uitest
