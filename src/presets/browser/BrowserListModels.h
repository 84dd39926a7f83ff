/*
 * Declares the models behind the browser's three lists, their colours and the listener they report
 * to. Every model is both a juce::ListBoxModel, which the list component calls for rows, painting
 * and clicks, and an ABrowserUIModel, which supplies colours and serves as its identity in
 * listener calls. The models keep references to their data, so the vectors, the editor model and
 * the operator must outlive them. Listeners are set after construction and may stay null.
 */
#pragma once

#include "presets/ProgramOperator.h"
#include "presets/browser/ProgramBrowserEditorModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

// Colours shared by the browser's three lists.
class ABrowserUIModel
{
public:
    virtual ~ABrowserUIModel() = default;
    // Fully transparent, so an unselected row lets the list's own background through; the
    // separator below is invisible for the same reason until a subclass overrides it.
    virtual juce::Colour getColourItemRow() const { return juce::Colour(0x00000000); }
    virtual juce::Colour getColourItemRowSelected() const { return juce::Colour(0x33c7bfee); }
    virtual juce::Colour getColourItemRowText() const { return juce::Colour(0x99ffffff); }
    virtual juce::Colour getColourItemRowTextSelected() const { return juce::Colour(0xffd6e4ff); }
    virtual juce::Colour getColourItemSeparator() const { return juce::Colour(0x00000000); }
};

// The program list selects with the accent colour.
class ASoundBrowserUIModel : public ABrowserUIModel
{
public:
    juce::Colour getColourItemRowSelected() const override { return juce::Colour(0xff5335ea); }
};

// What the lists report to the browser editor; the model passes itself so one
// listener tells the three lists apart.
class BrowserUIModelListener
{
public:
    virtual ~BrowserUIModelListener() = default;
    // The row is -1 when nothing is selected, following the juce::ListBoxModel convention.
    virtual void onSelectionChanged(ABrowserUIModel* model, int lastRowSelected) = 0;
    // Sent for clicks with any button, including those for a context menu, so the receiver has to
    // look at the event's modifiers itself.
    virtual void onItemClicked(ABrowserUIModel* model, int row, const juce::MouseEvent& event) = 0;
    virtual void onItemDoubleClicked(ABrowserUIModel* model, int row, const juce::MouseEvent& event) = 0;
    // Comes from the program list alone, asynchronously and without a row: by then the selection
    // may have moved on from the event that caused it.
    virtual void onProgramSelectTriggered(ABrowserUIModel* model) = 0;
};

// The font of a list row; user texts that the product face cannot draw get the
// multilingual face.
juce::Font browserRowFont(const juce::String& text, float height);

class BankListBoxModel : public ABrowserUIModel, public juce::ListBoxModel
{
public:
    BankListBoxModel(ProgramBrowserEditorModel& model, const std::vector<BankInfo>& banks);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::MouseCursor getMouseCursorForRow(int row) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;

    // Not owned. It is tested before each call, so it can be null, but it must be reset before the
    // listener dies.
    BrowserUIModelListener* listener = nullptr;

private:
    ProgramBrowserEditorModel& browserModel;
    // A reference, not a copy: getNumRows follows the vector at once, while the list component
    // learns of a change when its content is updated.
    const std::vector<BankInfo>& list;
};

class CategoryListBoxModel : public ABrowserUIModel, public juce::ListBoxModel
{
public:
    CategoryListBoxModel(ProgramBrowserEditorModel& model, const std::vector<std::string>& categories);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::MouseCursor getMouseCursorForRow(int row) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;

    BrowserUIModelListener* listener = nullptr;

private:
    ProgramBrowserEditorModel& browserModel;
    const std::vector<std::string>& list;
};

// Adds deferred triggering to the plain reporting of the other two models, so a program is
// requested after the mouse or key callback has returned.
class ProgramTableModel : public ASoundBrowserUIModel, public juce::ListBoxModel, public juce::AsyncUpdater
{
public:
    ProgramTableModel(ProgramBrowserEditorModel& model, const std::vector<SoundInfo>& table,
                      ProgramOperator& programOperator);
    ~ProgramTableModel() override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    // Takes over the existing component and returns the one to use, or null for a row without a
    // star.
    juce::Component* refreshComponentForRow(int row, bool isSelected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;
    void handleAsyncUpdate() override;

    // Slot 0 is "001", slot 127 "128".
    static juce::String createProgramChangeIdentifier(int slot);

    BrowserUIModelListener* listener = nullptr;

private:
    // Nested so that it can reach the private programOperator.
    class FavoriteButton;

    bool rowHoldsProgram_(int row) const;

    ProgramBrowserEditorModel& browserModel;
    const std::vector<SoundInfo>& table;
    ProgramOperator& programOperator;
    // Tells the queued update whether to request a program; selection changes and clicks both
    // overwrite it.
    std::atomic<bool> selectPending { false };
};

} // namespace plumo::juce_plugin_template
