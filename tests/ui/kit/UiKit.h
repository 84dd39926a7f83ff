#pragma once

#include "processor/PluginProcessor.h"
#include "processor/ProcessorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Helpers for the interface tests (run under a virtual display).
namespace plumo::uitest {

// Runs the message loop for the given time: timers, async updates, repaints.
void pump(int milliseconds);

// A picture of the component as it paints (scale 1) and one pixel of it.
juce::Image snap(juce::Component& component);
juce::Colour pixel(const juce::Image& image, int x, int y);
// How many pixels of the image have any alpha.
int inkedPixels(const juce::Image& image);

// Mouse events through the window peer of a component on the desktop, as the
// platform would deliver them. Positions are in the component's coordinates.
// (Popup menus follow the live pointer instead: move it with
// juce::Desktop::setMousePosition; the interface tests run one at a time.)
class Mouse
{
public:
    explicit Mouse(juce::Component& onDesktop);

    void move(juce::Point<int> p);
    void press(juce::Point<int> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void release(juce::Point<int> p);
    // A move with the buttons held, after a press.
    void drag(juce::Point<int> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void click(juce::Point<int> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void doubleClick(juce::Point<int> p);

private:
    void send(juce::Point<int> p, juce::ModifierKeys mods);
    juce::Component& component;
    juce::int64 time;
};

// A key press through the window peer of the focused component's window.
bool pressKey(juce::Component& onDesktop, const juce::KeyPress& key);

// A component shown in a window of its own for the length of a test.
class OnDesktop
{
public:
    explicit OnDesktop(juce::Component& c, juce::Rectangle<int> bounds = { 100, 100, 400, 300 });
    ~OnDesktop();

private:
    juce::Component& component;
};

// The skins folder the build draws (the one laid out beside the program).
juce::File generatedSkinsFolder();

// A processor on temporary folders whose skins folder is the generated one.
struct UiFixture
{
    test::TempFolders temp;
    std::unique_ptr<juce_plugin_template::PluginProcessor> processor;

    UiFixture();
    ~UiFixture();
};

// A skin package of solid colours: every picture's colour encodes its
// element (red) and index (green), so a pixel tells which picture was drawn.
namespace TestSkin {
juce::Colour colourFor(int element, int index);
// Writes package "name" under skinsFolder with the given elements, each with
// its number of pictures (2 x 2 pixels).
void write(const juce::File& skinsFolder, const juce::String& name,
           const std::vector<std::pair<juce::String, int>>& elements);
} // namespace TestSkin

} // namespace plumo::uitest
