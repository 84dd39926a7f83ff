// The preset file commands of ProgramOperator: save, delete, edit and rename.
// Each leaves the library, the favourites, the program-change slots and the
// current program in step with what is on disk, and never reports a failed
// write as done.

#include "presets/ProgramOperator.h"

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace plumo::juce_plugin_template {

namespace {

bool isAbsolute(const std::string& path)
{
    return !path.empty() && (path.front() == '/' || path.front() == '~');
}

juce::String fromStd(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

juce::File fileAt(const std::string& path)
{
    return isAbsolute(path) ? juce::File(fromStd(path)) : juce::File();
}

// Writes without letting the writer's error escape; false when nothing was written.
bool tryWrite(const ProgramFile& program, const juce::File& file)
{
    try
    {
        return program.writeToFile(file);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// A preset name becomes the file "<name>.xml" only when that stays one plain
// file in its folder: nothing the legal-name rule removes or shortens, no
// control characters, not a name made only of dots, and no leading "~" (the
// framework reads that as a home folder and the file would land elsewhere).
bool isLegalProgramName(const juce::String& name)
{
    const auto fileName = name + ".xml";
    if (name.isEmpty() || name.containsOnly(".") || name.startsWithChar('~')
        || juce::File::createLegalFileName(fileName) != fileName)
        return false;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

// A preset file the user has marked read-only (no write permission bit, or
// none for us): it is neither replaced nor rewritten.
bool isReadOnlyFile(const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    if (::stat(path.toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.toRawUTF8(), W_OK) != 0;
}

// Entry number of exactly this path (letter case included), or -1.
int exactNumberOf(const SoundDatasource& library, const std::string& path)
{
    int number = -1;
    SoundInfo info;
    if (library.findSoundInfo(path, number) && library.getSoundInfo(number, info) && info.path == path)
        return number;
    return -1;
}

// The record of a file the library does not hold: it names itself.
SoundInfo recordOfOutsideFile(const juce::File& file, const ProgramFile& program)
{
    SoundInfo info;
    info.name = file.getFileNameWithoutExtension().toStdString();
    info.category = program.category.toStdString();
    info.programmer = program.programmer.toStdString();
    info.comment = program.comment.toStdString();
    info.path = file.getFullPathName().toStdString();
    return info;
}

} // namespace

// ---- Windows ---------------------------------------------------------------

void ProgramOperator::showCommandBox_(const CommandBox& box)
{
    if (box.okButton.isEmpty())
        juce::NativeMessageBox::showMessageBoxAsync(box.icon, box.title, box.message);
    else
        juce::AlertWindow::showMessageBoxAsync(box.icon, box.title, box.message, box.okButton);
}

void ProgramOperator::askCommandBox_(const CommandBox& box, std::function<void(bool)> onAnswer)
{
    auto callback = juce::ModalCallbackFunction::create([onAnswer = std::move(onAnswer)](int result) {
        if (onAnswer)
            onAnswer(result != 0);
    });
    if (box.okButton.isEmpty())
        juce::NativeMessageBox::showOkCancelBox(box.icon, box.title, box.message, nullptr, callback);
    else
        juce::AlertWindow::showOkCancelBox(box.icon, box.title, box.message, box.okButton, box.cancelButton,
                                           nullptr, callback);
}

void ProgramOperator::launchSaveFileChooser_(const juce::File& proposed,
                                             std::function<void(const juce::File&)> onClosed)
{
    // A new chooser replaces (and so closes) one still open.
    fileChooser = std::make_unique<juce::FileChooser>(juce::translate("Please select location to save program..."),
                                                      proposed, "*.xml", true);
    constexpr int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync(flags, [onClosed = std::move(onClosed)](const juce::FileChooser& chooser) {
        onClosed(chooser.getResult());
    });
}

// ---- Save ------------------------------------------------------------------

juce::File ProgramOperator::getProposedSaveFile() const
{
    const auto userRoot = library->getFolders().userRoot;
    auto rootText = userRoot.getFullPathName().replaceCharacter('\\', '/');
    if (!rootText.endsWithChar('/'))
        rootText << '/';

    const auto& currentPath = currentProgram->soundInfo.path;
    const auto currentText = fromStd(currentPath).replaceCharacter('\\', '/');
    if (currentText.startsWith(rootText) && currentText != rootText)
        return fileAt(currentPath);

    const auto folder = BrowserDatasource::getProgramSaveDirectory(userRoot);
    const auto name = fromStd(currentProgram->soundInfo.name);
    return isLegalProgramName(name) ? folder.getChildFile(name) : folder;
}

void ProgramOperator::openSaveDialog(std::function<void()> onDone)
{
    juce::WeakReference<ProgramOperator> self(this);
    saveFileChooser(getProposedSaveFile(), [self, onDone = std::move(onDone)](const juce::File& chosen) {
        if (auto* op = self.get())
            op->saveToChosenFile_(chosen, onDone);
    });
}

void ProgramOperator::saveToChosenFile_(const juce::File& chosen, const std::function<void()>& onDone)
{
    if (chosen.getFullPathName().isEmpty())
    {
        if (onDone)
            onDone();
        return;
    }

    // A folder, or a name the framework would read as a path of its own, is
    // no place for a preset.
    if (chosen.isDirectory() || chosen.getFileName().startsWithChar('~'))
    {
        presentSaveRefusal_(chosen, chosen.isDirectory() ? juce::translate("This is a folder, not a file name.")
                                                         : juce::translate("A preset name cannot begin with \"~\"."));
        if (onDone)
            onDone();
        return;
    }

    // Presets are ".xml" files; a name typed without it gets it. The chooser
    // only warned about the name as typed, so a file under the completed name
    // is not replaced without asking.
    if (chosen.getFileName().endsWith(".xml"))
    {
        saveToFile_(chosen, onDone);
        return;
    }

    const auto target = chosen.getSiblingFile(chosen.getFileName() + ".xml");
    if (!target.existsAsFile())
    {
        saveToFile_(target, onDone);
        return;
    }

    CommandBox box;
    box.title = juce::translate("File already exists");
    box.message = juce::translate("There's already a file called: FLNM").replace("FLNM", target.getFileName())
                  + "\n\n" + juce::translate("Are you sure you want to overwrite it?");
    box.okButton = juce::translate("Overwrite");
    box.cancelButton = juce::translate("Cancel");
    juce::WeakReference<ProgramOperator> self(this);
    confirmPresenter(box, [self, target, onDone](bool overwrite) {
        auto* op = self.get();
        if (op != nullptr && overwrite)
            op->saveToFile_(target, onDone);
        else if (op != nullptr && onDone)
            onDone();
    });
}

void ProgramOperator::presentSaveRefusal_(const juce::File& target, const juce::String& reason)
{
    CommandBox box;
    box.title = juce::translate("Failed to save preset file");
    box.message = juce::translate("The preset could not be written to:") + "\n" + target.getFullPathName() + "\n"
                  + reason;
    messagePresenter(box);
}

void ProgramOperator::saveToFile_(const juce::File& target, const std::function<void()>& onDone)
{
    if (target.isDirectory() || isReadOnlyFile(target))
    {
        presentSaveRefusal_(target, target.isDirectory() ? juce::translate("This is a folder, not a file name.")
                                                         : juce::translate("The file is read-only."));
        if (onDone)
            onDone();
        return;
    }

    // The processor's values go into a copy; the current program takes them
    // only once they are on disk.
    auto program = currentProgram->programFile;
    programIO.getProgram(program);

    if (!tryWrite(program, target))
    {
        CommandBox box;
        box.title = juce::translate("Failed to save preset file");
        box.message = juce::translate("The preset could not be written to:") + "\n" + target.getFullPathName();
        messagePresenter(box);
        if (onDone)
            onDone();
        return;
    }

    currentProgram->programFile = program;
    library->reload();

    const auto path = target.getFullPathName().toStdString();
    int number = -1;
    if (!(library->findSoundInfo(path, number) && library->getSoundInfo(number, currentProgram->soundInfo)))
        currentProgram->soundInfo = recordOfOutsideFile(target, program);

    updateCurrentProgramCache();
    callListeners(&Listener::onCurrentProgramModified);
    callListeners(&Listener::onCurrentProgramSaved);
    if (onDone)
        onDone();
}

// ---- Delete ----------------------------------------------------------------

void ProgramOperator::openDeleteDialog(int number)
{
    SoundInfo entry;
    if (!library->getSoundInfo(number, entry))
        return;
    // Only the user's own presets are deleted; the shared ones came with the program.
    if (!entry.editable)
        return;

    CommandBox box;
    box.icon = juce::MessageBoxIconType::QuestionIcon;
    box.title = juce::translate("Delete preset file");
    box.message = juce::translate("Are you sure you want to delete this preset file?") + "\n\n" + fromStd(entry.name);
    juce::WeakReference<ProgramOperator> self(this);
    confirmPresenter(box, [self, entry](bool confirmed) {
        if (auto* op = self.get(); op != nullptr && confirmed)
            op->deleteProgramFile_(entry);
    });
}

void ProgramOperator::deleteProgramFile_(const SoundInfo& entry)
{
    const auto file = fileAt(entry.path);
    if (!file.existsAsFile())
        return;

    // The library may have been rescanned while the question was open, so the
    // entry is found again by its path rather than by its old number.
    const auto number = exactNumberOf(*library, entry.path);

    if (!file.deleteFile())
    {
        CommandBox box;
        box.title = juce::translate("Failed to delete preset file");
        box.message = juce::translate("This file can not be deleted...");
        messagePresenter(box);
        return;
    }

    if (number >= 0)
    {
        library->getSoundReferenceTable(SoundDatasource::tableFavorites).removeFirst(number);
        auto& slots = library->getSoundReferenceTable(SoundDatasource::tableProgramChange);
        for (int slot = 0; slot < slots.size(); ++slot)
            if (slots.get(slot) == number)
                slots.set(slot, -1);
    }

    library->reload();
    updateCurrentProgramCache();
    callListeners(&Listener::onBrowserDataSourceReloaded);
}

// ---- Edit and rename -------------------------------------------------------

void ProgramOperator::presentEditFailure_(const juce::String& name, const juce::String& reason)
{
    CommandBox box;
    box.title = juce::translate("File edit failed");
    box.message = juce::translate("Failed to edit the file: FLNM").replace("FLNM", name);
    if (reason.isNotEmpty())
        box.message << "\n" << reason;
    box.okButton = juce::translate("Close");
    messagePresenter(box);
}

void ProgramOperator::editProgram(const SoundInfo& edited, std::function<void()> onDone)
{
    if (!isAbsolute(edited.path) || edited.name.empty())
        return;

    const auto name = fromStd(edited.name);
    const auto oldFile = fileAt(edited.path);
    const auto folder = oldFile.getParentDirectory();
    if (!isLegalProgramName(name))
    {
        CommandBox box;
        box.title = juce::translate("File name is illegal");
        box.message = juce::translate("The file name contains unavailable characters: FLNM").replace("FLNM", name);
        box.okButton = juce::translate("Close");
        messagePresenter(box);
        return;
    }
    const auto newFile = folder.getChildFile(name + ".xml");

    // Only the user's own presets are rewritten. A shared preset passed back
    // unchanged (its fields cannot be edited) has nothing to save.
    if (!oldFile.isAChildOf(library->getFolders().userRoot))
    {
        SoundInfo stored;
        const auto number = exactNumberOf(*library, edited.path);
        const bool unchanged = library->getSoundInfo(number, stored) && stored.name == edited.name
                               && stored.category == edited.category && stored.programmer == edited.programmer
                               && stored.comment == edited.comment;
        if (!unchanged)
            presentEditFailure_(name);
        else if (onDone)
            onDone();
        return;
    }

    const auto oldPath = oldFile.getFullPathName();
    const auto newPath = newFile.getFullPathName();
    // A file the user marked read-only is neither rewritten nor replaced.
    if (isReadOnlyFile(oldFile) || (newPath != oldPath && isReadOnlyFile(newFile)))
    {
        presentEditFailure_(name, juce::translate("The file is read-only."));
        return;
    }
    juce::WeakReference<ProgramOperator> self(this);
    auto work = [self, edited, oldFile, newFile, onDone] {
        if (auto* op = self.get())
            op->rewriteProgramFile_(edited, oldFile, newFile, onDone);
    };

    if (newPath != oldPath && newFile.existsAsFile())
    {
        CommandBox box;
        box.title = juce::translate("File already exists");
        box.message = juce::translate("There's already a file called: FLNM").replace("FLNM", name) + "\n\n"
                      + juce::translate("Are you sure you want to overwrite it?");
        box.okButton = juce::translate("Overwrite");
        box.cancelButton = juce::translate("Cancel");
        confirmPresenter(box, [work](bool overwrite) {
            if (overwrite)
                work();
        });
        return;
    }
    work();
}

void ProgramOperator::rewriteProgramFile_(const SoundInfo& edited, const juce::File& oldFile,
                                          const juce::File& newFile, const std::function<void()>& onDone)
{
    const auto name = fromStd(edited.name);
    const auto oldPath = oldFile.getFullPathName();
    const auto newPath = newFile.getFullPathName();

    if (!oldFile.existsAsFile())
    {
        CommandBox box;
        box.title = juce::translate("Failed to load program file");
        box.message = juce::translate("The file to edit is not exist...");
        messagePresenter(box);
        library->reload();
        updateCurrentProgramCache();
        callListeners(&Listener::onBrowserDataSourceReloaded);
        return;
    }

    auto program = readProgramFile_(oldFile);
    if (program == nullptr)
    {
        presentProgramLoadErrorAlert();
        return;
    }
    program->comment = fromStd(edited.comment);
    program->programmer = fromStd(edited.programmer);
    program->category = fromStd(edited.category);

    const bool caseOnly = oldPath != newPath && oldPath.equalsIgnoreCase(newPath);
    bool moved = false;
    if (caseOnly)
    {
        // Where letter case does not tell names apart the old file answers to
        // the new name, so it steps aside under a temporary name first.
        auto temporary = oldFile.getSiblingFile(oldFile.getFileNameWithoutExtension() + "_temp_case_rename."
                                                + oldFile.getFileExtension());
        if (temporary.exists())
            temporary = temporary.getNonexistentSibling(false);

        if (!oldFile.moveFileTo(temporary))
        {
            presentEditFailure_(name);
            return;
        }
        if (!tryWrite(*program, newFile))
        {
            temporary.moveFileTo(oldFile);
            presentEditFailure_(name);
            return;
        }
        temporary.deleteFile();
        moved = true;
    }
    else
    {
        if (!tryWrite(*program, newFile))
        {
            presentEditFailure_(name);
            return;
        }
        moved = oldPath != newPath && oldFile.deleteFile();
    }

    // Favourites and program-change slots are stored by path: they follow the file.
    if (moved)
        library->rewriteStoredPath(oldPath, newPath);

    if (fromStd(currentProgram->soundInfo.path) == oldPath)
    {
        library->reload();
        followRenamedCurrentProgram_(edited, newFile);
    }

    if (onDone)
        onDone();
}

void ProgramOperator::followRenamedCurrentProgram_(const SoundInfo& edited, const juce::File& newFile)
{
    // The current program now names the new file. Its values in the processor
    // stay as they are: a rename is no reason to drop what the user has dialled
    // in since the last load.
    auto& file = currentProgram->programFile;
    file.comment = fromStd(edited.comment);
    file.programmer = fromStd(edited.programmer);
    file.category = fromStd(edited.category);

    const auto path = newFile.getFullPathName().toStdString();
    const auto number = exactNumberOf(*library, path);
    if (!library->getSoundInfo(number, currentProgram->soundInfo))
        currentProgram->soundInfo = recordOfOutsideFile(newFile, file);
    updateCurrentProgramCache();
}

} // namespace plumo::juce_plugin_template
