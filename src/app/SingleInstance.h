#pragma once

#include <juce_core/juce_core.h>

// One running program per settings file. The first start holds a lock beside
// the settings file for as long as it runs (the system releases it when the
// process ends, however it ends) and listens on a FIFO there; a later start
// finds the lock taken, asks the running one through the FIFO to show its
// window and stops without touching the settings.
class SingleInstance
{
public:
    // settingsFile: the per-user settings file; the lock and the FIFO take its
    // name with the extensions ".lock" and ".show".
    explicit SingleInstance(const juce::File& settingsFile);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only running program (also when no lock can be
    // taken at all, e.g. a read-only folder: refusing to start would be worse).
    bool acquire();

    // From a later start: asks the running program to show its window.
    // False when no running program listens.
    bool askRunningInstanceToShow() const;

    // From the running program, on the message thread: true once for every
    // batch of requests that arrived since the last call.
    bool takeShowRequest();

    // The descriptor that becomes readable when a request arrives (to watch
    // with the event loop instead of polling), or -1. It never reports an
    // end of file: the program holds a writer of its own on the FIFO.
    int getShowRequestHandle() const noexcept { return showFd; }

private:
    juce::File lockFile, showFile;
    int lockFd = -1;
    int showFd = -1;
    int showWriterFd = -1;
};
