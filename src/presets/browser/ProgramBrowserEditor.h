#pragma once

#include "presets/ProgramOperator.h"
#include "presets/browser/BrowserListBox.h"
#include "presets/browser/BrowserListModels.h"
#include "presets/browser/LookAndFeel_Browser.h"
#include "presets/browser/ProgramBrowserEditorModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::ui {
class PlumoLookAndFeel;
}

namespace plumo::juce_plugin_template {

// The preset browser: a full-window overlay with the banks and categories on
// the left, the program grid on the right, a search field and a close button.
// It turns list selections and clicks into model writes, program loads and
// popup menus, follows the program operator, and imports preset files and
// folders dropped onto it. Shown while "PresentBrowser" is true.
class ProgramBrowserEditor : public juce::Component,
                             public juce::FileDragAndDropTarget,
                             public BrowserUIModelListener,
                             public ProgramOperator::Listener,
                             public ProgramBrowserEditorModel::Listener,
                             public juce::AsyncUpdater
{
public:
    ProgramBrowserEditor(ProgramOperator& programOperator, juce::ValueTree& temporaryState);
    ~ProgramBrowserEditor() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;

    void handleAsyncUpdate() override;
    void onUpdateEditorModel() override;

    void onCurrentProgramSaved() override;
    void onCurrentProgramLoaded() override;
    void onCurrentProgramModified() override {}
    void onBrowserDataSourceReloaded() override;
    void onBrowserDataSourceChanged() override;
    void onFilterStateChanged() override;

    void onSelectionChanged(ABrowserUIModel* model, int lastRowSelected) override;
    void onItemClicked(ABrowserUIModel* model, int row, const juce::MouseEvent& event) override;
    void onItemDoubleClicked(ABrowserUIModel* model, int row, const juce::MouseEvent& event) override;
    void onProgramSelectTriggered(ABrowserUIModel* model) override;

    void updateView();

    // The menu of a program row outside the Program Change view, and of a slot
    // row inside it.
    juce::PopupMenu createProgramPopupMenu(int programNumber);
    juce::PopupMenu createProgramChangeAssignPopupMenu(int slot);

    // Opens the edit dialog of a library program; tests replace it.
    std::function<void(int programNumber)> openEditDialog;

    // Parts the main editor and the tests reach.
    ProgramBrowserEditorModel& getModel() { return *model; }
    BankListBox& getBankListBox() { return *bankListBox; }
    CategoryListBox& getCategoryListBox() { return *categoryListBox; }
    ProgramListBox& getProgramListBox() { return *programListBox; }
    juce::TextEditor& getSearchEditor() { return *searchEditor; }
    juce::Button& getClearSearchButton() { return *clearSearchButton; }
    juce::Button& getCloseButton() { return *closeButton; }
    juce::Component& getTitleLabel() { return *titleLabel; }
    juce::Component& getCollectionsLabel() { return *collectionsLabel; }
    juce::Component& getCategoriesLabel() { return *categoriesLabel; }
    juce::Viewport& getCollectionViewport() { return *collectionViewport; }
    bool isFileDragActive() const { return fileDragActive; }

private:
    void emptySlot_(int slot);
    void assignToSlot_(int number, int slot);
    void removeFromSlots_(int number);
    bool programInLibrary_(int number) const;
    void notifyTableChanged_();
    void openPopupMenu_(int row, juce::Component* target);
    void importFiles_(const juce::StringArray& files);
    void importFolders_(const juce::StringArray& folders);
    void afterImport_();
    void loadSelectedProgram_();
    void close_();
    juce::File userRoot_() const;

    ProgramOperator& programOperator;
    std::unique_ptr<ProgramBrowserEditorModel> model;
    std::unique_ptr<BankListBoxModel> bankListModel;
    std::unique_ptr<CategoryListBoxModel> categoryListModel;
    std::unique_ptr<ProgramTableModel> programTableModel;
    std::unique_ptr<juce::Viewport> collectionViewport;
    juce::Component* collectionColumn = nullptr; // owned by collectionViewport
    std::unique_ptr<BankListBox> bankListBox;
    std::unique_ptr<CategoryListBox> categoryListBox;
    std::unique_ptr<ProgramListBox> programListBox;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> collectionsLabel;
    std::unique_ptr<juce::Label> categoriesLabel;
    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<juce::ImageButton> clearSearchButton;
    juce::ImageComponent searchBackground { "searchBackground" };
    std::unique_ptr<juce::TextEditor> searchEditor;
    std::unique_ptr<LookAndFeel_Browser> browserLookAndFeel;
    std::unique_ptr<plumo::ui::PlumoLookAndFeel> popupLookAndFeel;
    juce::CachedValue<bool> presentBrowser;
    bool fileDragActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProgramBrowserEditor)
};

} // namespace plumo::juce_plugin_template
