/*
 * Shows a model's items as a list or grid through a small pool of row components that are rebound
 * to other items as the view scrolls. updateContent reads the item count, updateVisibleArea sizes
 * the scrolled content from it, and updateContents places the pool and refreshes each row from the
 * model. Clicks and navigation keys end in selectRowInternal, which replaces the selection,
 * scrolls the row into view and only then tells the model. The row height, column count, item
 * count and selection live in the list box, and the viewport and rows read them through their
 * owner reference.
 */
#include "presets/browser/BrowserListBox.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {

namespace {
// Ctrl counts as a popup click on every platform, not just on macOS.
bool isPopupClick(juce::ModifierKeys mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}
} // namespace

//==============================================================================
BrowserListBox::RowComponent::RowComponent(BrowserListBox& listBox) : owner(listBox) {}

BrowserListBox::RowComponent::~RowComponent() = default;

// Component::isEnabled also looks at the parents, so disabling the list box disables its rows.
bool BrowserListBox::RowComponent::isRowEnabled_() const
{
    return isEnabled();
}

// Binds this pooled component to an item. The custom component is refreshed even when row and
// selection are unchanged, because the model's data for the same row may have changed.
void BrowserListBox::RowComponent::update(int newRow, bool isSelected)
{
    if (row != newRow || selected != isSelected)
    {
        repaint();
        row = newRow;
        selected = isSelected;
    }

    if (auto* m = owner.getModel())
    {
        setMouseCursor(m->getMouseCursorForRow(row));
        // Ownership passes to the model and back: it gets the old component and must return it, or
        // delete it and return another or null. Hence release() before reset().
        customComponent.reset(m->refreshComponentForRow(newRow, isSelected, customComponent.release()));
        if (customComponent != nullptr)
        {
            addAndMakeVisible(customComponent.get());
            layoutCustomComponent();
        }
    }
}

void BrowserListBox::RowComponent::layoutCustomComponent()
{
    if (customComponent == nullptr)
        return;
    switch (owner.getKind())
    {
        case Kind::bank:
            customComponent->setBounds(getLocalBounds());
            break;
        case Kind::category:
            break;
        case Kind::program:
            // A 16 x 16 square, centred vertically and 16 pixels from the right edge: in a 200 x
            // 40 row it sits at x 168, y 12.
            customComponent->setBounds(getWidth() - 32, getHeight() / 2 - 8, 16, 16);
            break;
    }
}

void BrowserListBox::RowComponent::resized()
{
    layoutCustomComponent();
}

// An unselected row is selected on the press. A selected one waits for mouseUp, so that a drag
// starting on it leaves the selection alone. Either way the model gets one listBoxItemClicked per
// click.
void BrowserListBox::RowComponent::mouseDown(const juce::MouseEvent& e)
{
    dragging = false;
    dragScrolling = false;
    selectOnMouseUp = false;
    if (!isRowEnabled_())
        return;
    if (!owner.isRowSelected(row))
    {
        owner.selectRowsBasedOnModifierKeys(row, e.mods, false);
        if (auto* m = owner.getModel())
            m->listBoxItemClicked(row, e);
    }
    else
    {
        selectOnMouseUp = true;
    }
}

// Only sets the two flags that make mouseUp drop its delayed click.
void BrowserListBox::RowComponent::mouseDrag(const juce::MouseEvent& e)
{
    auto* m = owner.getModel();
    if (m == nullptr || !isRowEnabled_())
        return;
    if (e.mouseWasDraggedSinceMouseDown() && !dragging)
    {
        const auto& rows = owner.getSelectedRows();
        if (!rows.isEmpty())
        {
            const auto description = m->getDragSourceDescription(rows);
            if (!description.isVoid() && !(description.isString() && description.toString().isEmpty()))
                dragging = true; // nothing is dragged out of the browser's lists
        }
    }
    // Once set it stays set until the next press, so a scroll that has ended by the time of the
    // release still cancels the click.
    if (!dragScrolling)
        dragScrolling = owner.getViewport().isCurrentlyScrollingOnDrag();
}

void BrowserListBox::RowComponent::mouseUp(const juce::MouseEvent& e)
{
    if (!isRowEnabled_() || !selectOnMouseUp || dragging || dragScrolling)
        return;
    // In a category list this moves the selection to row 0, yet the model is still given the row
    // that was clicked.
    owner.selectRowsBasedOnModifierKeys(row, e.mods, true);
    if (auto* m = owner.getModel())
        m->listBoxItemClicked(row, e);
}

void BrowserListBox::RowComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (auto* m = owner.getModel(); m != nullptr && isRowEnabled_())
        m->listBoxItemDoubleClicked(row, e);
}

void BrowserListBox::RowComponent::paint(juce::Graphics& g)
{
    if (auto* m = owner.getModel())
        m->paintListBoxItem(row, g, getWidth(), getHeight(), selected);
}

juce::String BrowserListBox::RowComponent::getTooltip()
{
    if (auto* m = owner.getModel())
        return m->getTooltipForRow(row);
    return {};
}

//==============================================================================
BrowserListBox::ListViewport::ListViewport(BrowserListBox& listBox) : owner(listBox)
{
    setWantsKeyboardFocus(false);
    auto* content = new juce::Component();
    content->setWantsKeyboardFocus(false);
    // The viewport owns the content component and deletes it; the pooled rows are added as its
    // children.
    setViewedComponent(content, true);
}

BrowserListBox::ListViewport::~ListViewport()
{
    // The last row first, as the rows were made.
    while (!rows.isEmpty())
        rows.removeLast();
}

void BrowserListBox::ListViewport::paint(juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll(owner.findColour(juce::ListBox::backgroundColourId));
    if (owner.getKind() == Kind::program)
    {
        const int x = getWidth() / 2 - 10;
        g.setColour(juce::Colour(0x1fffffff));
        g.fillRect(x, 0, 1, getHeight());
    }
}

bool BrowserListBox::ListViewport::keyPressed(const juce::KeyPress& key)
{
    // Scrolling keys without a modifier go up to the list box.
    if (respondsToKey(key) && key.getModifiers().getRawFlags() == 0)
        return false;
    return juce::Viewport::keyPressed(key);
}

// Runs when the view scrolls or its visible area changes size; this is how the pool follows the
// scroll position.
void BrowserListBox::ListViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    updateVisibleArea(true);
    if (auto* m = owner.getModel())
        m->listWasScrolled();
}

void BrowserListBox::ListViewport::updateVisibleArea(bool makeSureItUpdatesContent)
{
    // Must be cleared before setBounds below, which can call visibleAreaChanged and so refresh the
    // rows already. The flag then spares a second refresh at the end.
    hasUpdated = false;
    auto* content = getViewedComponent();
    const int columns = owner.columns_();
    const int h = owner.getRowHeight();
    const int visibleHeight = getMaximumVisibleHeight();
    const int width = getMaximumVisibleWidth();
    // Rounded up so a part-filled last grid row gets its height: 10 items in 4 columns give 13 / 4
    // = 3 rows.
    const int gridRows = columns > 0 ? (owner.getNumRows() + columns - 1) / columns : 0;
    const int height = gridRows * h;

    int y = content->getY();
    // When a scrolled bank list shrinks, its last row is kept at the bottom edge. With y -200,
    // height 300 and 200 visible, the content would end at 100, so y becomes -100.
    if (owner.getKind() == Kind::bank && y + height < visibleHeight && height > visibleHeight)
        y = visibleHeight - height;
    content->setBounds(content->getX(), y, width, height);

    if (makeSureItUpdatesContent && !hasUpdated)
        updateContents();
}

juce::Rectangle<int> BrowserListBox::ListViewport::cellBounds_(int item, int contentWidth) const
{
    const int h = owner.getRowHeight();
    const int columns = owner.columns_();
    switch (owner.getKind())
    {
        case Kind::bank:
            return { 0, item * h, contentWidth, h };
        case Kind::category:
        {
            const int w = contentWidth / columns;
            return { (item % columns) * w, (item / columns) * h, w, h };
        }
        case Kind::program:
        {
            // Columns are 64 pixels apart and 12 stay free at the right. Width 604 with 4 columns
            // gives (604 - 256 + 52) / 4 = 100, so cells start at 0, 164, 328 and 492 and the last
            // ends at 592.
            const int w = (contentWidth - 64 * columns + 52) / columns;
            return { (item % columns) * (w + 64), (item / columns) * h, w, h };
        }
    }
    return {};
}

// Fits the pool to the visible height, then binds it to consecutive items from the first visible
// grid row. It reads the selection too, so it must run after a selection change for the highlight
// to follow.
void BrowserListBox::ListViewport::updateContents()
{
    hasUpdated = true;
    const int h = owner.getRowHeight();
    // The row height is a divisor below.
    if (h <= 0)
        return;

    auto* content = getViewedComponent();
    const int columns = owner.columns_();
    const int visibleHeight = getMaximumVisibleHeight();

    int poolSize = 0;
    // Allows for rows cut off at both the top and bottom edge. With 100 visible pixels and a
    // height of 30, a bank list gets 2 + 3 = 5 rows and a four-column grid (4 + 1) * 4 = 20.
    if (owner.getKind() == Kind::bank)
        poolSize = 2 + visibleHeight / h;
    else
        poolSize = (static_cast<int>(std::ceil(static_cast<float>(visibleHeight) / static_cast<float>(h))) + 1) * columns;
    poolSize = std::max(poolSize, 0);

    while (rows.size() > poolSize)
        rows.removeLast();
    while (rows.size() < poolSize)
    {
        auto* row = rows.add(new RowComponent(owner));
        content->addAndMakeVisible(row);
    }

    const int y = getViewPositionY();
    // Each index is the first item of a grid row. With y 50, height 20, 100 visible and 4 columns,
    // firstIndex is 8 (cut off at the top), firstWholeIndex 12, and lastWholeIndex 28, the grid
    // row holding the bottom pixel, which may itself be cut off.
    firstIndex = (y / h) * columns;
    firstWholeIndex = ((y + h - 1) / h) * columns;
    lastWholeIndex = ((y + visibleHeight - 1) / h) * columns;

    const int contentWidth = content->getWidth();
    for (int i = 0; i < poolSize; ++i)
    {
        // Item numbers can run past the last item, also in visible cells of a part-filled grid
        // row, so the model must cope with rows beyond its count.
        const int item = firstIndex + i;
        // The modulo keeps an item on the same component while it stays in range. With a pool of
        // 20, moving firstIndex from 8 to 12 rebinds only the components of items 8 to 11, to
        // items 28 to 31.
        if (auto* row = rows[item % poolSize])
        {
            row->setBounds(cellBounds_(item, contentWidth));
            row->update(item, owner.isRowSelected(item));
        }
    }
}

// Returns null when the row is not bound to a pooled component, as for items far outside the view.
BrowserListBox::RowComponent* BrowserListBox::ListViewport::getComponentForRow(int row) const
{
    for (auto* r : rows)
        if (r->getRow() == row)
            return r;
    return nullptr;
}

//==============================================================================
BrowserListBox::BrowserListBox(Kind k) : kind(k), numColumns(k == Kind::program ? 4 : 1)
{
    // The viewport must exist before colourChanged, which sets its opacity.
    viewport = std::make_unique<ListViewport>(*this);
    viewport->setNumColumns(numColumns);
    addAndMakeVisible(viewport.get());
    setWantsKeyboardFocus(true);
    colourChanged();
}

BrowserListBox::~BrowserListBox()
{
    // The rows hold a reference to this list box, so they are destroyed while its other members
    // still exist.
    viewport.reset();
}

void BrowserListBox::setModel(juce::ListBoxModel* newModel)
{
    if (model == newModel)
        return;
    model = newModel;
    repaint();
    updateContent();
}

void BrowserListBox::setRowHeight(int height)
{
    rowHeight = height;
    // One vertical scroll step equals one row.
    viewport->setSingleStepSizes(20, rowHeight);
    updateContent();
}

void BrowserListBox::setNumColumns(int columns)
{
    // Below one column the layout would divide by zero.
    columns = std::max(1, columns);
    if (columns == numColumns)
        return;
    numColumns = columns;
    if (viewport->getNumColumns() != columns)
    {
        viewport->setNumColumns(columns);
        viewport->repaint();
        viewport->updateContents();
    }
    repaint();
    updateContent();
}

// To be called whenever the model's row count changes; until then totalItems keeps the old count.
// Selected rows past the new end are dropped, and the model hears of that last, once the layout is
// up to date.
void BrowserListBox::updateContent()
{
    hasDoneInitialUpdate = true;
    totalItems = model != nullptr ? model->getNumRows() : 0;

    bool selectionChanged = false;
    // A SparseSet is sorted, so its last element is the highest selected row.
    if (!selected.isEmpty() && selected[selected.size() - 1] >= totalItems)
    {
        selected.removeRange({ totalItems, std::numeric_limits<int>::max() - 1 });
        lastRowSelected = selected.isEmpty() ? -1 : selected[0];
        selectionChanged = true;
    }

    // A hidden list does not force its rows to refresh; visibilityChanged does that when it is
    // shown.
    viewport->updateVisibleArea(isVisible());
    viewport->resized();

    if (selectionChanged && model != nullptr)
        model->selectedRowsChanged(lastRowSelected);
}

// Can select several rows and, unlike selectRow, does not notify the model.
void BrowserListBox::setSelectedRows(const juce::SparseSet<int>& rows)
{
    selected = rows;
    selected.removeRange({ totalItems, std::numeric_limits<int>::max() - 1 });
    if (!selected.contains(lastRowSelected))
        lastRowSelected = selected.isEmpty() ? -1 : selected[0];
    viewport->updateContents();
}

void BrowserListBox::selectRow(int row)
{
    selectRowInternal(row, true, false);
}

void BrowserListBox::selectRowInternal(int row, bool /*deselectOthersFirst: always, single selection*/,
                                       bool isMouseClick)
{
    // Choosing the selected category again falls back to row 0.
    if (kind == Kind::category && selected.contains(row))
        row = 0;

    // Choosing the only selected row again neither scrolls nor notifies the model. If several are
    // selected, the code goes on and reduces them to this one.
    if (selected.contains(row) && selected.size() < 2)
        return;

    if (row < 0 || row >= totalItems)
    {
        // An invalid row such as -1 clears the selection of a bank or program list; a category
        // list keeps its own.
        if (kind != Kind::category && !selected.isEmpty())
        {
            selected.clear();
            lastRowSelected = -1;
            viewport->updateContents();
            if (model != nullptr)
                model->selectedRowsChanged(-1);
        }
        return;
    }

    selected.clear();
    selected.addRange({ row, row + 1 });

    // Without a size there is no visible range to scroll within.
    if (getWidth() > 0 && getHeight() > 0)
    {
        const int columns = columns_();
        const int h = rowHeight;
        const int visibleHeight = viewport->getMaximumVisibleHeight();
        const int first = viewport->getFirstWholeIndex();
        const int last = viewport->getLastWholeIndex();
        const int x = viewport->getViewPositionX();
        int y = viewport->getViewPositionY();

        if (row < first)
        {
            // The row lies above the whole rows, so its grid row moves to the top edge.
            y = (row / columns) * h;
        }
        else if (row >= last)
        {
            const int span = last - first;
            // A jump of a page or more, not made by mouse, puts the row at the top; otherwise it
            // goes to the bottom edge. With one column, height 20, 100 visible, y 0 and 50 items,
            // span is 4: from row 4, row 10 gives y 200, while row 5 gives 6 * 20 - 100 = 20.
            if (row >= lastRowSelected + span && span < totalItems - 1 && !isMouseClick)
                y = (juce::jlimit(0, std::max(0, totalItems - span), row) / columns) * h;
            else
                y = std::max(0, ((row + 1 + columns - 1) / columns) * h - visibleHeight);
        }
        viewport->setViewPosition(x, y);
        // Needed even if the position stays the same, since the rows must still show the new
        // selection.
        viewport->updateContents();
    }
    else
    {
        viewport->updateContents();
    }

    // Set only now because the page test above needs the previous row.
    lastRowSelected = row;
    if (model != nullptr)
        model->selectedRowsChanged(row);
}

void BrowserListBox::selectRowsBasedOnModifierKeys(int row, juce::ModifierKeys mods, bool)
{
    // A popup click leaves an existing selection as it is; in a category list it would otherwise
    // jump to row 0.
    if (isPopupClick(mods) && selected.contains(row))
        return;
    selectRowInternal(row, true, true);
}

void BrowserListBox::mouseDown(const juce::MouseEvent&)
{
    // A press outside the rows takes the keyboard focus from whoever has it.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();
}

void BrowserListBox::mouseUp(const juce::MouseEvent& e)
{
    // A release that ends a drag does not count as a background click.
    if (e.mouseWasClicked() && model != nullptr)
        model->backgroundClicked(e);
}

void BrowserListBox::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    bool used = false;
    if (wheel.deltaX != 0.0f && viewport->getHorizontalScrollBar().isVisible())
    {
        used = true;
        viewport->getHorizontalScrollBar().mouseWheelMove(e, wheel);
    }
    if (wheel.deltaY != 0.0f && viewport->getVerticalScrollBar().isVisible())
    {
        used = true;
        viewport->getVerticalScrollBar().mouseWheelMove(e, wheel);
    }
    // With no visible scroll bar for the movement, the base class passes the event to the parent,
    // so an enclosing view can scroll.
    if (!used)
        juce::Component::mouseWheelMove(e, wheel);
}

void BrowserListBox::visibilityChanged()
{
    viewport->updateVisibleArea(true);
}

void BrowserListBox::parentHierarchyChanged()
{
    // Colours come from the look-and-feel, which can be inherited from the new parent.
    colourChanged();
}

void BrowserListBox::paint(juce::Graphics& g)
{
    // Covers a list whose updateContent was not called before its first paint.
    if (!hasDoneInitialUpdate)
        updateContent();
    g.fillAll(findColour(juce::ListBox::backgroundColourId));
}

void BrowserListBox::paintOverChildren(juce::Graphics&)
{
    // The outline has no thickness.
}

bool BrowserListBox::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int last = lastRowSelected;

    if (code == juce::KeyPress::returnKey)
    {
        // Without a selected row, Return is left for the parent to handle.
        if (!isRowSelected(last))
            return false;
        if (model != nullptr)
            model->returnKeyPressed(last);
        return true;
    }

    if (kind == Kind::bank)
    {
        if (code == juce::KeyPress::upKey)
        {
            // With nothing selected last is -1, so both up and down choose row 0. In an empty list
            // the row is out of range and nothing is selected.
            selectRow(std::max(0, last - 1));
            return true;
        }
        if (code == juce::KeyPress::downKey)
        {
            selectRow(std::min(totalItems - 1, std::max(0, last + 1)));
            return true;
        }
        return false;
    }

    // Up and down keep to the column and do nothing past either end: with 10 items in 4 columns,
    // down from 7 would be 11. Left and right run on across grid rows, from 3 to 4. The key is
    // used up even when nothing moves.
    const int columns = numColumns;
    if (code == juce::KeyPress::upKey)
    {
        if (last - columns >= 0)
            selectRow(last - columns);
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        if (last + columns < totalItems)
            selectRow(last + columns);
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        if (last > 0)
            selectRow(last - 1);
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        if (last + 1 < totalItems)
            selectRow(last + 1);
        return true;
    }
    return false;
}

// Claims the held keys that keyPressed handles, so the parents do not react to them as well;
// releases are passed on.
bool BrowserListBox::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown)
        return false;
    using KP = juce::KeyPress;
    if (KP::isKeyCurrentlyDown(KP::upKey) || KP::isKeyCurrentlyDown(KP::downKey) || KP::isKeyCurrentlyDown(KP::returnKey))
        return true;
    return kind != Kind::bank && (KP::isKeyCurrentlyDown(KP::leftKey) || KP::isKeyCurrentlyDown(KP::rightKey));
}

void BrowserListBox::resized()
{
    viewport->setBounds(getLocalBounds());
    viewport->setSingleStepSizes(20, rowHeight);
    viewport->updateVisibleArea(false);
}

void BrowserListBox::colourChanged()
{
    // An opaque component must fill its whole area. With a translucent background the viewport
    // skips its own fill and the list box's shows through.
    setOpaque(findColour(juce::ListBox::backgroundColourId).isOpaque());
    viewport->setOpaque(isOpaque());
    repaint();
}

} // namespace plumo::juce_plugin_template
