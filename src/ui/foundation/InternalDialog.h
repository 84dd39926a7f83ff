#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace plumo::juce_plugin_template
{

class InternalDialogServer;

// A component that shows the dialogs its servers offer (the main editor).
class InternalDialogClient
{
public:
    virtual ~InternalDialogClient() = default;
    virtual void onEnterDialogState(const InternalDialogServer& server) = 0;
    virtual void onExitDialogState(const InternalDialogServer& server) = 0;
};

// A page that offers a component to be shown as an in-window dialog. It tells
// its registered clients when it enters and leaves its dialog state.
//
// A server leaves the dialog state in its own destructor with
// leaveDialogStateForGood(): the clients ask the server for its dialog
// component, which is gone once this base's destructor runs.
class InternalDialogServer
{
public:
    InternalDialogServer() = default;
    virtual ~InternalDialogServer();

    virtual juce::Component* getDialogComponent() const = 0;
    virtual juce::String getDialogMessage() = 0;
    // Both bring the server's view up to date, which enters or leaves the
    // dialog state, so a client that registers late learns the current state.
    virtual void onDialogClientAdded() = 0;
    virtual void onDialogClientRemoved() = 0;

    void registerInternalDialogClient(InternalDialogClient* client);
    void unregisterInternalDialogClient(InternalDialogClient* client);

    // Notifies every client, also when already in the dialog state (the
    // client may take a changed component or refresh its pictures).
    void enterDialogState();
    // Notifies only when in the dialog state: leaving twice notifies once.
    void exitDialogState();

    bool isInDialogState() const noexcept { return inDialogState.load(); }

protected:
    // For the destructor of the derived class: leaves the dialog state
    // (every client still registered hears it once, whatever the state) and
    // forgets the clients.
    void leaveDialogStateForGood();

private:
    juce::ListenerList<InternalDialogClient> clients;
    std::atomic<bool> inDialogState{false};

    JUCE_DECLARE_NON_COPYABLE(InternalDialogServer)
};

} // namespace plumo::juce_plugin_template
