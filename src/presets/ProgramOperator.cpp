/*
 * Moves presets from the library or from disk into the processor and keeps the record of which one
 * is current. The file, number and MIDI routes first read a complete candidate, then hand it to
 * applyProgram_, which makes it current or puts the previous program back. The cached file and the
 * library number are derived from the current program's path, so they are refreshed after each
 * accepted load and each directory change, before listeners hear of it.
 */
#include "presets/ProgramOperator.h"

namespace plumo::juce_plugin_template {

const juce::Identifier ProgramOperator::stateTreeType { "ProgramOperator" };
const juce::Identifier ProgramOperator::propertyLastLoadedProgramPath { "lastLoadedProgramPath" };

namespace {

// Stored paths are used only when absolute.
bool isAbsolutePath(const std::string& path)
{
    // "~" counts because juce::File expands it to a home folder; "presets/a.xml" and an empty path
    // do not.
    return !path.empty() && (path.front() == '/' || path.front() == '~');
}

juce::File fileFromPath(const std::string& path)
{
    if (!isAbsolutePath(path))
        return {};
    return juce::File(juce::String::fromUTF8(path.c_str(), static_cast<int>(path.size())));
}

} // namespace

ProgramOperator::ProgramOperator(IProgramIO& io, PresetFolders folders)
    : programIO(io),
      library(std::make_unique<BrowserDatasource>(io, std::move(folders))),
      currentProgram(std::make_unique<Program>()),
      stateTree(stateTreeType),
      initProgram(std::make_unique<Program>())
{
    stateTree.setProperty(propertyLastLoadedProgramPath, juce::String(), nullptr);

    // Has to precede any reading of presets: readProgramFile_ passes this program as the template
    // that decides the parameter tree type.
    programIO.getDefaultProgram(initProgram->programFile);
    initProgram->soundInfo.name = "Init Preset";

    alertPresenter = [](const juce::String& title, const juce::String& message) {
        juce::NativeMessageBox::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                                    juce::translate(title), juce::translate(message));
    };

    programIO.addProgramIOListener(this);
    library->reloadMaster_();
    library->reloadRefs_();
}

ProgramOperator::~ProgramOperator()
{
    // Callbacks are cut off first, so neither the processor nor a pending update reaches a partly
    // destroyed object.
    programIO.removeProgramIOListener(this);
    cancelPendingUpdate();

    // The reference is weak: a dialog already deleted elsewhere reads as null and is not deleted
    // twice.
    if (auto* dialog = openModalDialog.get())
    {
        dialog->exitModalState(0);
        delete dialog;
    }
    fileChooser.reset();
    currentProgramCache.reset();
}

void ProgramOperator::loadStartupProgram()
{
    SoundInfo first;
    if (library->getSoundInfo(0, first))
    {
        if (isAbsolutePath(first.path))
            loadToCurrentProgram(fileFromPath(first.path));
        return;
    }
    loadToCurrentProgram(*initProgram);
}

std::unique_ptr<ProgramFile> ProgramOperator::readProgramFile_(const juce::File& file) const
{
    return ProgramFile::readFromFile(file, &initProgram->programFile);
}

bool ProgramOperator::applyProgram_(const Program& candidate)
{
    // The candidate is current while the processor applies it, so listeners
    // told of the change already see it.
    auto previous = std::move(currentProgram);
    // The deep copy keeps initProgram untouched when it is the candidate. A candidate that refers
    // to the current program itself also works, because previous still owns that object.
    currentProgram = std::make_unique<Program>(candidate);

    if (!programIO.setProgram(currentProgram->programFile))
    {
        // The cache and the library number have not been touched yet, so they still match the
        // restored program.
        currentProgram = std::move(previous);
        presentProgramLoadErrorAlert();
        return false;
    }

    updateCurrentProgramCache();
    callListeners(&Listener::onCurrentProgramLoaded);
    presentUnusableValues_();
    return true;
}

void ProgramOperator::presentUnusableValues_()
{
    const auto unusable = programIO.getUnusableValues();
    if (unusable.isEmpty() || !messagePresenter)
        return;

    constexpr int kListed = 8;
    juce::StringArray listed;
    for (int i = 0; i < unusable.size() && i < kListed; ++i)
        listed.add(unusable[i]);
    // With 11 unusable values the box lists 8 and adds "and 3 more"; with exactly 8 nothing is
    // added. Every capital N in the translated text is replaced, so a translation may use it only
    // as the placeholder.
    if (unusable.size() > kListed)
        listed.add(juce::translate("and N more").replace("N", juce::String(unusable.size() - kListed)));

    CommandBox box;
    box.title = juce::translate("Damaged values in the preset");
    box.message = juce::translate("These values of the preset could not be used and were set to their defaults:")
                  + "\n\n" + listed.joinIntoString("\n");
    messagePresenter(box);
}

void ProgramOperator::loadToCurrentProgram(const juce::File& file)
{
    // A missing file is passed over silently here, whereas the overload taking a library number
    // shows the alert for it.
    if (!file.existsAsFile())
        return;

    const auto read = readProgramFile_(file);
    if (read == nullptr)
    {
        presentProgramLoadErrorAlert();
        return;
    }

    Program candidate { *read, {} };
    const auto path = file.getFullPathName().toStdString();
    int number = -1;
    if (!(library->findSoundInfo(path, number) && library->getSoundInfo(number, candidate.soundInfo)))
    {
        // A file from outside the library still names itself.
        candidate.soundInfo.name = file.getFileNameWithoutExtension().toStdString();
        candidate.soundInfo.category = read->category.toStdString();
        candidate.soundInfo.programmer = read->programmer.toStdString();
        candidate.soundInfo.comment = read->comment.toStdString();
        candidate.soundInfo.path = path;
    }
    applyProgram_(candidate);
}

void ProgramOperator::loadToCurrentProgram(int number)
{
    Program candidate;
    if (!library->getSoundInfo(number, candidate.soundInfo))
        return;

    const auto file = fileFromPath(candidate.soundInfo.path);
    if (!file.existsAsFile())
    {
        presentProgramLoadErrorAlert();
        return;
    }

    const auto read = readProgramFile_(file);
    if (read == nullptr)
    {
        presentProgramLoadErrorAlert();
        return;
    }

    candidate.programFile = *read;
    applyProgram_(candidate);
}

void ProgramOperator::loadToCurrentProgram(const Program& program)
{
    applyProgram_(program);
}

void ProgramOperator::processMidiProgramChangeMessageOnMainThread(int programChange)
{
    const auto& slots = library->getSoundReferenceTable(SoundDatasource::tableProgramChange);
    if (programChange < 0 || programChange >= slots.size())
        return;

    // The slot holds a library number, with -1 for an empty slot: if slot 5 holds 12, program
    // change 5 loads entry 12. Loading then goes by path, so an entry whose file has vanished
    // raises no alert during playing.
    const auto number = slots.get(programChange);
    SoundInfo info;
    if (number < 0 || !library->getSoundInfo(number, info))
        return;

    if (isAbsolutePath(info.path))
        loadToCurrentProgram(fileFromPath(info.path));
}

void ProgramOperator::updateCurrentProgramCache()
{
    // The file is read again from disk, so the cache reflects what is stored, not values changed
    // since loading. It is null when the path is not absolute or the file is unreadable.
    const auto file = fileFromPath(currentProgram->soundInfo.path);
    currentProgramCache = file == juce::File() ? nullptr : readProgramFile_(file);

    int number = -1;
    library->findSoundInfo(currentProgram->soundInfo.path, number);
    currentSoundIndex = number;
}

void ProgramOperator::presentProgramLoadErrorAlert()
{
    if (alertPresenter)
        alertPresenter("Failed to load program file", "This file format is not supported...");
}

bool ProgramOperator::checkEditableProgram(int number) const
{
    SoundInfo info;
    return library->getSoundInfo(number, info) && info.editable;
}

void ProgramOperator::callListeners(void (Listener::*callback)())
{
    listeners.call([callback](Listener& listener) { (listener.*callback)(); });
}

void ProgramOperator::onSetProgram()
{
    callListeners(&Listener::onCurrentProgramModified);
}

void ProgramOperator::onProgramValueChanged()
{
    triggerAsyncUpdate();
}

void ProgramOperator::onDirectoryChanged(juce::File)
{
    // The whole library is reloaded, whichever folder changed. Entry numbers may shift in the
    // process, so the current one is looked up again before listeners can ask for it.
    library->reload();
    updateCurrentProgramCache();
    callListeners(&Listener::onBrowserDataSourceReloaded);
    triggerAsyncUpdate();
}

void ProgramOperator::handleAsyncUpdate() {}

} // namespace plumo::juce_plugin_template
