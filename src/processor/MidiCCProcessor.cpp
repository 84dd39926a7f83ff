#include "processor/MidiCCProcessor.h"

#include "processor/PluginProcessor.h"
#include "processor/PreferenceFiles.h"

#include <algorithm>
#include <sys/stat.h>
#include <thread>

namespace plumo::juce_plugin_template {

namespace {

constexpr int kTimerPeriodMs = 250;
constexpr juce::int64 kMaxMapFileBytes = 1024 * 1024;

// An attribute name cannot hold a space; a name with spaces is written with
// underscores in their place.
juce::String mapNameFor(const juce::String& identifier) { return identifier.replaceCharacter(' ', '_'); }

// A controller number as written in a map: an optional sign and decimal
// digits, nothing else. Values far outside 0..127 come back as 1000.
bool parseControllerNumber(const juce::String& text, int& number)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    if (p.isEmpty())
        return false;
    long long value = 0;
    for (; !p.isEmpty(); ++p)
    {
        if (!juce::CharacterFunctions::isDigit(*p))
            return false;
        value = std::min<long long>(value * 10 + (*p - '0'), 1000);
    }
    number = static_cast<int>(negative ? -value : value);
    return true;
}

// Only a regular file is read: a device or pipe in its place would never end.
bool isRegularFile(const juce::File& file, juce::int64& size)
{
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<juce::int64>(info.st_size);
    return true;
}

class NativeDialogs : public MidiCCDialogs
{
public:
    void chooseFile(const juce::String& title, bool forSaving, std::function<void(const juce::File&)> done) override
    {
        // A new chooser replaces the previous one.
        chooser = std::make_unique<juce::FileChooser>(title, juce::File(), "*.xml");
        const int flags = forSaving ? juce::FileBrowserComponent::saveMode
                                    : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        chooser->launchAsync(flags, [done = std::move(done)](const juce::FileChooser& fc) { done(fc.getResult()); });
    }

    void confirmOverwrite(const juce::File& file, std::function<void(bool)> done) override
    {
        juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "Save CC Map",
                                           "\"" + file.getFileName() + "\" already exists. Do you want to replace it?",
                                           "Replace", "Cancel", nullptr,
                                           juce::ModalCallbackFunction::create([done](int r) { done(r != 0); }));
    }

    void showError(const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace

// The table lock: the message thread waits its turn (the audio thread holds
// it only for one assignment), the audio thread tries once and never waits.
class MidiCCProcessor::TableLock
{
public:
    enum class Mode { wait, tryOnce };

    TableLock(const MidiCCProcessor& owner, Mode mode) noexcept : busy(owner.tableBusy)
    {
        bool expected = false;
        held = busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
        while (!held && mode == Mode::wait)
        {
            std::this_thread::yield();
            expected = false;
            held = busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
        }
    }
    ~TableLock()
    {
        if (held)
            busy.store(false, std::memory_order_release);
    }
    bool isHeld() const noexcept { return held; }

private:
    std::atomic<bool>& busy;
    bool held = false;
};

MidiCCProcessor::MidiCCProcessor(PluginProcessor& owner) : processor(owner), dialogs(std::make_unique<NativeDialogs>())
{
    for (auto& a : assignments)
        a.store(-1);

    auto& trees = *processor.apvtsManager;
    for (int i = 0; i < kNumProgramIndices; ++i)
    {
        const auto id = trees.getProgramParameterIdFromParamIndex(static_cast<unsigned>(i));
        if (id.empty())
            continue;
        const auto identifier = juce::String::fromUTF8(id.c_str(), static_cast<int>(id.size()));
        auto* p = trees.getProgramParameter(identifier);
        if (p != nullptr && p->isAutomatable())
            parameters[static_cast<std::size_t>(i)] = p;
        mapNames[static_cast<std::size_t>(i)] = mapNameFor(identifier);
        // The identifier itself first; the lowest index wins.
        indicesByName.emplace(identifier, i);
    }
    for (int i = 0; i < kNumProgramIndices; ++i)
        if (mapNames[static_cast<std::size_t>(i)].isNotEmpty())
            indicesByName.emplace(mapNames[static_cast<std::size_t>(i)], i);

    changed.store(true);
    startTimer(kTimerPeriodMs);
}

MidiCCProcessor::~MidiCCProcessor()
{
    if (defaultFileWritable)
        saveTo(getDefaultSettingFile());
    stopTimer();
}

void MidiCCProcessor::timerCallback()
{
    if (changed.exchange(false))
        listeners.call([](Listener& l) { l.midiCCProcessorStateChanged(); });
}

bool MidiCCProcessor::isValidProgramParameterIndex(int index) const noexcept
{
    return index >= 0 && index < kNumProgramIndices && parameters[static_cast<std::size_t>(index)] != nullptr;
}

int MidiCCProcessor::getAssignment(int controller) const noexcept
{
    if (controller < 0 || controller >= kNumControllers)
        return -1;
    return assignments[static_cast<std::size_t>(controller)].load(std::memory_order_acquire);
}

int MidiCCProcessor::findController(int index) const noexcept
{
    if (index < 0)
        return -1;
    for (int c = 0; c < kNumControllers; ++c)
        if (getAssignment(c) == index)
            return c;
    return -1;
}

void MidiCCProcessor::startLearning(int index)
{
    stopLearning();
    if (!isValidProgramParameterIndex(index))
        return;
    if (learning.load())
        return;
    // The index goes first, so the audio thread never sees the raised flag
    // with an old index.
    learningIndex.store(index);
    learning.exchange(true);
    changed.exchange(true);
}

void MidiCCProcessor::stopLearning() noexcept
{
    if (learning.exchange(false))
        changed.exchange(true);
}

void MidiCCProcessor::clearAssignments()
{
    TableLock lock(*this, TableLock::Mode::wait);
    for (auto& a : assignments)
        a.store(-1, std::memory_order_release);
    changed.exchange(true);
}

void MidiCCProcessor::assignLocked_(int controller, int index) noexcept
{
    // Clear first, then set: a reader never sees one index on two entries.
    for (auto& a : assignments)
        if (a.load(std::memory_order_relaxed) == index)
            a.store(-1, std::memory_order_release);
    if (controller >= 0 && controller < kNumLearnable)
        assignments[static_cast<std::size_t>(controller)].store(index, std::memory_order_release);
}

void MidiCCProcessor::assignController(int controller, int index)
{
    if (!isValidProgramParameterIndex(index))
        return;
    stopLearning();
    {
        TableLock lock(*this, TableLock::Mode::wait);
        assignLocked_(controller, index);
    }
    changed.exchange(true);
}

void MidiCCProcessor::processControlChange(int controller, int value) noexcept
{
    if (controller < 0 || controller >= kNumLearnable)
        return;

    if (learning.load())
    {
        // Only when the table is free: otherwise the learn stays pending and
        // the next controller message completes it.
        TableLock lock(*this, TableLock::Mode::tryOnce);
        const int index = learningIndex.load();
        if (lock.isHeld() && isValidProgramParameterIndex(index) && learning.exchange(false))
        {
            assignLocked_(controller, index);
            changed.exchange(true);
        }
    }

    const int m = getAssignment(controller);
    if (m < 0 || m >= kNumProgramIndices)
        return;
    auto* p = parameters[static_cast<std::size_t>(m)];
    if (p == nullptr)
        return;
    if (processor.setProgramValueFromController_(static_cast<unsigned>(m), *p, controllerToNormalised(*p, value)))
        processor.requestSynchronisation();
}

float MidiCCProcessor::controllerToNormalised(const juce::RangedAudioParameter& parameter, int value) noexcept
{
    // Linear over the normalised range, then snapped to a legal value.
    const float proportion = std::min(static_cast<float>(value) / 127.0f, 1.0f);
    return parameter.convertTo0to1(parameter.convertFrom0to1(proportion));
}

std::unique_ptr<juce::XmlElement> MidiCCProcessor::createXml() const
{
    std::array<int, kNumControllers> copy{};
    {
        TableLock lock(*this, TableLock::Mode::wait);
        for (int c = 0; c < kNumControllers; ++c)
            copy[static_cast<std::size_t>(c)] = getAssignment(c);
    }
    auto xml = std::make_unique<juce::XmlElement>(kMapTag);
    for (int c = 0; c < kNumControllers; ++c)
    {
        const int m = copy[static_cast<std::size_t>(c)];
        if (m >= 0 && m < kNumProgramIndices && mapNames[static_cast<std::size_t>(m)].isNotEmpty())
            xml->setAttribute(juce::Identifier(mapNames[static_cast<std::size_t>(m)]), c);
    }
    return xml;
}

int MidiCCProcessor::lookUpIndex_(const juce::String& name) const
{
    const auto it = indicesByName.find(name);
    return it == indicesByName.end() ? -1 : it->second;
}

void MidiCCProcessor::loadFromXml(const juce::XmlElement& xml)
{
    clearAssignments();
    for (int a = 0; a < xml.getNumAttributes(); ++a)
    {
        // Entries that name no parameter or hold no number are skipped.
        int controller = 0;
        if (!parseControllerNumber(xml.getAttributeValue(a), controller))
            continue;
        const int index = lookUpIndex_(xml.getAttributeName(a));
        if (index < 0)
            continue;
        assignController(controller, index);
    }
}

juce::File MidiCCProcessor::getDefaultSettingFile() const
{
    if (settingsFolder == juce::File())
        return {};
    return settingsFolder.getChildFile(kDefaultFileName);
}

std::unique_ptr<juce::XmlElement> MidiCCProcessor::parseMap(const void* data, size_t size)
{
    return XmlReader::parse(data, size, mapLimits()).element;
}

XmlReader::Limits MidiCCProcessor::mapLimits()
{
    XmlReader::Limits limits;
    limits.maxBytes = static_cast<size_t>(kMaxMapFileBytes);
    // Parameter identifiers of the pedal slots begin with a digit.
    limits.allowDigitLeadingAttributeNames = true;
    return limits;
}

std::unique_ptr<juce::XmlElement> MidiCCProcessor::readMapFile(const juce::File& file)
{
    return XmlReader::readFile(file, mapLimits()).element;
}

void MidiCCProcessor::loadDefaultSettingFile()
{
    clearAssignments();
    const auto file = getDefaultSettingFile();
    if (file == juce::File())
        return;
    if (auto xml = readMapFile(file))
    {
        loadFromXml(*xml);
        defaultFileWritable = true;
        return;
    }
    // A map that cannot be read would be replaced by the empty one at the
    // end of the run: keep a copy of it beside first, or leave it alone.
    defaultFileWritable = PreferenceFiles::keepCopyOfUnreadable(file);
}

bool MidiCCProcessor::saveTo(const juce::File& file) const
{
    if (file == juce::File())
        return false;
    const auto xml = createXml();
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return false;
    // Written to a temporary file first, so a failed write leaves the old
    // file as it was.
    return xml->writeTo(file);
}

void MidiCCProcessor::save()
{
    // The dialogs may answer after this object is gone.
    juce::WeakReference<MidiCCProcessor> self(this);
    dialogs->chooseFile("Save CC Map", true, [self](const juce::File& chosen) {
        auto* owner = self.get();
        if (owner == nullptr || chosen == juce::File())
            return;
        if (chosen.exists() && !chosen.isDirectory())
            owner->dialogs->confirmOverwrite(chosen, [self, chosen](bool replace) {
                if (replace && self != nullptr)
                    self->writeChosenFile_(chosen);
            });
        else
            owner->writeChosenFile_(chosen);
    });
}

void MidiCCProcessor::writeChosenFile_(const juce::File& file)
{
    if (file.isDirectory() || !saveTo(file))
        dialogs->showError("Save CC Map", "The controller map could not be written to \"" +
                                              file.getFullPathName() + "\".");
}

void MidiCCProcessor::load()
{
    juce::WeakReference<MidiCCProcessor> self(this);
    dialogs->chooseFile("Load CC Map", false, [self](const juce::File& chosen) {
        if (self != nullptr && chosen != juce::File())
            self->loadChosenFile_(chosen);
    });
}

void MidiCCProcessor::loadChosenFile_(const juce::File& file)
{
    juce::int64 size = 0;
    if (!isRegularFile(file, size))
    {
        dialogs->showError("Load CC Map", "\"" + file.getFullPathName() + "\" is not a file.");
        return;
    }
    const auto xml = readMapFile(file);
    // Only a controller map replaces the table; anything else leaves the
    // present assignments as they are.
    if (xml == nullptr || !xml->hasTagName(kMapTag))
    {
        dialogs->showError("Load CC Map", "\"" + file.getFileName() + "\" is not a controller map.");
        return;
    }
    loadFromXml(*xml);
}

juce::PopupMenu MidiCCProcessor::createLearnMenu(int index)
{
    juce::PopupMenu menu;
    if (learning.load())
        menu.addItem("Disable MIDI Learn", true, false, [this] { stopLearning(); });
    else
        menu.addItem("Enable MIDI Learn", true, false, [this, index] { startLearning(index); });
    return menu;
}

} // namespace plumo::juce_plugin_template
