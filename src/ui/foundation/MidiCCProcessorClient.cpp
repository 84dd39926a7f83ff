/*
 * Opens a MIDI controller menu on a right click on a registered control. addControl makes this
 * object a mouse listener of the control and its children; mouseDown passes the clicked component
 * to showMenuFor, which finds the registered control around it, fills a menu through setupMenu_
 * and hands it to presentMenu. The menu's actions run later and act on the shared processor, which
 * must outlive this object.
 */
#include "MidiCCProcessorClient.h"

#include "LookAndFeel_PopupMenu.h"

namespace plumo::juce_plugin_template {

MidiCCProcessorClient::MidiCCProcessorClient(MidiCCProcessor& processor) : ccProcessor(processor)
{
    presentMenu = [](juce::PopupMenu& menu, juce::Component& control) {
        menu.setLookAndFeel(&LookAndFeel_PopupMenu::getShared());
        // Returns at once, with the menu still open. The deletion check dismisses the menu if the
        // control is deleted meanwhile.
        menu.showMenuAsync(juce::PopupMenu::Options()
                               .withTargetComponent(&control)
                               .withDeletionCheck(control)
                               .withMaximumNumColumns(1));
    };
    ccProcessor.addListener(this);
}

MidiCCProcessorClient::~MidiCCProcessorClient()
{
    {
        const std::lock_guard<std::mutex> lock(controlsMutex);
        // Controls deleted earlier read as null through their weak references. Those still alive
        // must drop this listener, or their next mouse event would reach a destroyed object.
        for (auto& c : controls)
            if (auto* component = c.control.get())
                component->removeMouseListener(this);
        controls.clear();
    }
    ccProcessor.removeListener(this);
    // Makes the weak references held by menu actions null, so an item chosen after this does
    // nothing.
    masterReference.clear();
}

void MidiCCProcessorClient::addControl(juce::Component& control, int key, const juce::String& name,
                                       const juce::String& description)
{
    const std::lock_guard<std::mutex> lock(controlsMutex);
    controls.push_back({ &control, name, description, key });
    control.addMouseListener(this, true);
}

void MidiCCProcessorClient::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        showMenuFor(event.eventComponent);
}

bool MidiCCProcessorClient::showMenuFor(juce::Component* clicked)
{
    // Held while presentMenu runs, and the mutex is not recursive: presentMenu must not call
    // addControl or showMenuFor.
    const std::lock_guard<std::mutex> lock(controlsMutex);
    // Goes from the clicked component outwards, so the innermost registered control wins. If a
    // control was added twice, its first entry is used.
    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
    {
        for (const auto& entry : controls)
        {
            if (entry.control.get() != c)
                continue;
            juce::PopupMenu menu;
            setupMenu_(menu, entry.key);
            if (presentMenu)
                presentMenu(menu, *c);
            return true;
        }
    }
    return false;
}

void MidiCCProcessorClient::setupMenu_(juce::PopupMenu& menu, int key)
{
    // An index the processor doesn't accept is never looked up and shows as "Unassigned".
    const int assigned = ccProcessor.isValidProgramParameterIndex(key) ? ccProcessor.findController(key) : -1;

    menu.addItem(assigned >= 0 ? "CC#" + juce::String(assigned) : juce::String("Unassigned"), false, false,
                 std::function<void()>());
    menu.addSeparator();

    // The actions can run after this client is gone, so they hold a weak reference and check it
    // first.
    juce::WeakReference<MidiCCProcessorClient> self(this);
    if (assigned >= 0)
        menu.addItem("Unassign", true, false, [self, key] {
            if (auto* client = self.get())
                client->ccProcessor.assignController(-1, key);
        });

    // Ticked only while learning runs for this very parameter. The actions keep the value from
    // when the menu was built: a ticked item stops learning, an unticked one starts it for this
    // key, even if another key was learning.
    const bool ticked = ccProcessor.isLearning() && ccProcessor.getLearningIndex() == key;
    menu.addItem("MIDI Learn", true, ticked, [self, key, ticked] {
        auto* client = self.get();
        if (client == nullptr)
            return;
        if (ticked)
            client->ccProcessor.stopLearning();
        else
            client->ccProcessor.startLearning(key);
    });
}

} // namespace plumo::juce_plugin_template
