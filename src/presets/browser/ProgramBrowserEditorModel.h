#pragma once

#include "presets/BrowserDatasource.h"
#include "presets/SoundInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

// The state behind the preset browser: the rows of its bank, category and
// program lists, and the selection in nine properties of a private value tree.
// A write to one of them runs the model's reaction at once and then tells the
// listeners. Message thread only.
class ProgramBrowserEditorModel : public juce::ValueTree::Listener
{
public:
    static constexpr int viewAll = 0;
    static constexpr int viewFavorite = 1;
    static constexpr int viewProgramChange = 2;
    static constexpr int firstLibraryBankRow = 3;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onUpdateEditorModel() = 0;
    };

    explicit ProgramBrowserEditorModel(BrowserDatasource& datasource);
    ~ProgramBrowserEditorModel() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    void refreshProgramTable();
    void applySearchQuery();
    void refreshProgramTableIndexForProgramChange();
    void refreshProgramTableIndexForGeneral();
    void recacheLastStates();
    void refreshAll();

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    std::vector<BankInfo> banks;
    std::vector<std::string> categories;
    std::vector<SoundInfo> programTable;
    std::vector<SoundInfo> displayedProgramTable;
    juce::Array<int> programTableSlots;
    juce::Array<int> displayedProgramTableSlots;

    juce::CachedValue<int> bankIndex;
    juce::CachedValue<int> categoryIndex;
    juce::CachedValue<int> programTableIndex;
    juce::CachedValue<int> lastProgramTableIndex;
    juce::CachedValue<int> selectedProgramNumber;
    juce::CachedValue<int> lastProgramNumber;
    juce::CachedValue<int> popupMenuIndex;
    juce::CachedValue<int> programChangeTableIndex;
    juce::CachedValue<juce::String> searchQuery;

private:
    void refreshIndexOfView_();
    void notify_();

    juce::SpinLock tableLock;
    juce::ValueTree state;
    BrowserDatasource& datasource;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(ProgramBrowserEditorModel)
};

} // namespace plumo::juce_plugin_template
