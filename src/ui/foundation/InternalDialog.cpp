#include "ui/foundation/InternalDialog.h"

namespace plumo::juce_plugin_template
{

InternalDialogServer::~InternalDialogServer()
{
    // The derived class has left the dialog state already (its clients could
    // not ask a half-destroyed server for its component).
    jassert(clients.isEmpty());
}

void InternalDialogServer::registerInternalDialogClient(InternalDialogClient* client)
{
    if (client != nullptr)
        clients.add(client);
    onDialogClientAdded();
}

void InternalDialogServer::unregisterInternalDialogClient(InternalDialogClient* client)
{
    clients.remove(client);
    onDialogClientRemoved();
}

void InternalDialogServer::enterDialogState()
{
    inDialogState.exchange(true);
    clients.call([this](InternalDialogClient& c) { c.onEnterDialogState(*this); });
}

void InternalDialogServer::exitDialogState()
{
    if (!inDialogState.exchange(false))
        return;
    clients.call([this](InternalDialogClient& c) { c.onExitDialogState(*this); });
}

void InternalDialogServer::leaveDialogStateForGood()
{
    inDialogState.exchange(false);
    clients.call([this](InternalDialogClient& c) { c.onExitDialogState(*this); });
    clients.clear();
}

} // namespace plumo::juce_plugin_template
