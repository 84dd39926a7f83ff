#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::juce_plugin_template {

// The list component behind the browser's bank, category and program lists: a
// single-selection list with pooled row components that reports through a
// juce::ListBoxModel. The bank list is a plain list; the category and program
// lists are grids of a number of columns with two-dimensional arrow keys.
// Rows cannot be dragged out, and no accessibility handler is provided.
class BrowserListBox : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Kind { bank, category, program };

    class ListViewport;

    class RowComponent : public juce::Component, public juce::TooltipClient
    {
    public:
        explicit RowComponent(BrowserListBox& owner);
        ~RowComponent() override;

        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void mouseDoubleClick(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;
        void resized() override;
        juce::String getTooltip() override;
        virtual void layoutCustomComponent();

        void update(int newRow, bool isSelected);
        int getRow() const { return row; }
        juce::Component* getCustomComponent() const { return customComponent.get(); }

    private:
        bool isRowEnabled_() const;

        BrowserListBox& owner;
        std::unique_ptr<juce::Component> customComponent;
        int row = -1;
        bool selected = false;
        bool dragging = false;
        bool dragScrolling = false;
        bool selectOnMouseUp = false;
    };

    class ListViewport : public juce::Viewport
    {
    public:
        explicit ListViewport(BrowserListBox& owner);
        ~ListViewport() override;

        void paint(juce::Graphics&) override;
        bool keyPressed(const juce::KeyPress&) override;
        void visibleAreaChanged(const juce::Rectangle<int>&) override;

        void updateVisibleArea(bool makeSureItUpdatesContent);
        void updateContents();
        int getNumColumns() const { return numColumns; }
        void setNumColumns(int c) { numColumns = c; }
        RowComponent* getComponentForRow(int row) const;
        int getFirstWholeIndex() const { return firstWholeIndex; }
        int getLastWholeIndex() const { return lastWholeIndex; }
        int getPoolSize() const { return rows.size(); }

    private:
        juce::Rectangle<int> cellBounds_(int item, int contentWidth) const;

        BrowserListBox& owner;
        juce::OwnedArray<RowComponent> rows;
        int firstIndex = 0, firstWholeIndex = 0, lastWholeIndex = 0;
        bool hasUpdated = false;
        int numColumns = 1;
    };

    explicit BrowserListBox(Kind kind);
    ~BrowserListBox() override;

    void setModel(juce::ListBoxModel* newModel);
    juce::ListBoxModel* getModel() const { return model; }
    void setRowHeight(int height);
    int getRowHeight() const { return rowHeight; }
    void setNumColumns(int columns);
    int getNumColumns() const { return numColumns; }
    void updateContent();
    void setSelectedRows(const juce::SparseSet<int>& rows);
    const juce::SparseSet<int>& getSelectedRows() const { return selected; }
    int getLastRowSelected() const { return lastRowSelected; }
    int getNumRows() const { return totalItems; }
    bool isRowSelected(int row) const { return selected.contains(row); }
    void selectRow(int row);
    void selectRowInternal(int row, bool deselectOthersFirst, bool isMouseClick);
    void selectRowsBasedOnModifierKeys(int row, juce::ModifierKeys mods, bool isMouseUpEvent);
    ListViewport& getViewport() const { return *viewport; }
    Kind getKind() const { return kind; }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    bool keyStateChanged(bool isKeyDown) override;
    void resized() override;
    void colourChanged() override;

private:
    bool isGrid_() const { return kind != Kind::bank; }
    int columns_() const { return isGrid_() ? numColumns : 1; }

    const Kind kind;
    int numColumns;
    juce::ListBoxModel* model = nullptr;
    std::unique_ptr<ListViewport> viewport;
    juce::SparseSet<int> selected;
    int totalItems = 0;
    int rowHeight = 22;
    int lastRowSelected = -1;
    bool hasDoneInitialUpdate = false;

    JUCE_DECLARE_NON_COPYABLE(BrowserListBox)
};

// The browser's list of banks (the fixed entries and the library's banks).
class BankListBox : public BrowserListBox
{
public:
    BankListBox() : BrowserListBox(Kind::bank) {}
};

// The category list: a one-column grid in which a second click on the chosen
// row goes back to row 0.
class CategoryListBox : public BrowserListBox
{
public:
    CategoryListBox() : BrowserListBox(Kind::category) {}
};

// The program grid with its favourite stars and the separator line between
// the columns.
class ProgramListBox : public BrowserListBox
{
public:
    ProgramListBox() : BrowserListBox(Kind::program) {}
};

} // namespace plumo::juce_plugin_template
