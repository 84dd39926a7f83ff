/*
 * Feeds the browser's bank, category and program lists from vectors held elsewhere and reports
 * what the user does to one listener. The bank and category models share one text-row painter and
 * pass events straight on. The program model also draws slot numbers, puts a favourite star in its
 * rows and defers the select report: selection and click callbacks set a flag, and a later
 * asynchronous update turns it into one onProgramSelectTriggered. The star writes to the library's
 * favourites table and notifies the operator's listeners. The vectors are read at the moment of
 * each call, so a list box must refresh after they change.
 */
#include "presets/browser/BrowserListModels.h"
#include "ui/foundation/UserTextFont.h"
#include "ui/foundation/controls/Buttons.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

using plumo::quillon_plugin::ui::embeddedImage;

namespace {
// Leaves the bottom pixel line of the row unfilled, because paintSeparator draws there. A row 22
// high gets a rounded box 21 high.
void paintRowBackground(const ABrowserUIModel& colours, juce::Graphics& g, int width, int height, bool selected)
{
    g.setColour(selected ? colours.getColourItemRowSelected() : colours.getColourItemRow());
    g.fillRoundedRectangle(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height - 1)),
                           4.0f);
}

void paintSeparator(const ABrowserUIModel& colours, juce::Graphics& g, int width, int height)
{
    g.setColour(colours.getColourItemSeparator());
    g.fillRect(0, height - 1, width, 1);
}

// Draws background, text and separator in that order, so the text lies over the fill. The saved
// graphics state gives the caller its colour and font back.
void paintTextRow(const ABrowserUIModel& colours, juce::Graphics& g, const juce::String& text, int width, int height,
                  bool selected)
{
    const juce::Graphics::ScopedSaveState save(g);
    paintRowBackground(colours, g, width, height, selected);
    g.setColour(selected ? colours.getColourItemRowTextSelected() : colours.getColourItemRowText());
    g.setFont(browserRowFont(text, 14.0f));
    // The text starts 16 pixels in and runs to the right edge, shortened with an ellipsis if it
    // does not fit: a row 200 wide leaves 184 for it.
    g.drawText(text, 16, 0, width - 16, height - 1, juce::Justification::centredLeft, true);
    paintSeparator(colours, g, width, height);
}
} // namespace

juce::Font browserRowFont(const juce::String& text, float height)
{
    // Names hold whatever the user typed: letters the product face lacks get
    // the multilingual face.
    juce::Font font(height);
    font.setTypefaceStyle("Medium");
    return plumo::ui::fontForUserText(text, font);
}

//==============================================================================
BankListBoxModel::BankListBoxModel(ProgramBrowserEditorModel& model, const std::vector<BankInfo>& banks)
    : browserModel(model), list(banks)
{
}

int BankListBoxModel::getNumRows()
{
    return static_cast<int>(list.size());
}

void BankListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list component can ask for rows past the end, for instance while the vector has shrunk and
    // the rows are not yet updated. Without this test the cast to size_t would index outside the
    // vector.
    if (row < 0 || row >= getNumRows())
        return;
    // The names are UTF-8 bytes, and juce::String's plain char constructor expects ASCII, so the
    // conversion has to be spelled out.
    paintTextRow(*this, g, juce::String::fromUTF8(list[static_cast<size_t>(row)].name.c_str()), width, height,
                 rowIsSelected);
}

juce::MouseCursor BankListBoxModel::getMouseCursorForRow(int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void BankListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    if (listener != nullptr)
        listener->onSelectionChanged(this, lastRowSelected);
}

void BankListBoxModel::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->onItemClicked(this, row, event);
}

void BankListBoxModel::listBoxItemDoubleClicked(int row, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->onItemDoubleClicked(this, row, event);
}

//==============================================================================
CategoryListBoxModel::CategoryListBoxModel(ProgramBrowserEditorModel& model, const std::vector<std::string>& categories)
    : browserModel(model), list(categories)
{
}

int CategoryListBoxModel::getNumRows()
{
    return static_cast<int>(list.size());
}

void CategoryListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Same guard as in the bank list: a stale or negative row draws nothing.
    if (row < 0 || row >= getNumRows())
        return;
    paintTextRow(*this, g, juce::String::fromUTF8(list[static_cast<size_t>(row)].c_str()), width, height,
                 rowIsSelected);
}

juce::MouseCursor CategoryListBoxModel::getMouseCursorForRow(int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void CategoryListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    if (listener != nullptr)
        listener->onSelectionChanged(this, lastRowSelected);
}

void CategoryListBoxModel::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->onItemClicked(this, row, event);
}

void CategoryListBoxModel::listBoxItemDoubleClicked(int row, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->onItemDoubleClicked(this, row, event);
}

//==============================================================================
// The favourite star of a program row. Its click adds the program to the
// favourites or removes it; the browser refreshes from the notice that follows.
class ProgramTableModel::FavoriteButton : public juce::ImageButton
{
public:
    FavoriteButton(const ProgramTableModel& owner) : owner(owner)
    {
        // The button has no toggled image of its own: juce::ImageButton draws the down image while
        // its toggle state is on. Giving the lit star as both over and down image therefore covers
        // hover, press and an existing favourite, and the unlit one is left for a plain row.
        const auto off = embeddedImage("Favoriteoff_png");
        const auto on = embeddedImage("Favoriteon_png");
        setImages(false, true, true, off, 1.0f, {}, on, 1.0f, {}, on, 1.0f, {});
        // Keyboard focus stays with the list, so arrow keys go on moving the selection after a
        // star was clicked.
        setWantsKeyboardFocus(false);
        setMouseClickGrabsKeyboardFocus(false);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        onClick = [this] { toggle_(); };
    }

    // Binds the button to another program. Rows are pooled, so one button shows many programs in
    // its life and must have all its state rewritten here.
    void show(int programNumber, bool isFavorite)
    {
        number = programNumber;
        remove = isFavorite;
        // No notification, as a click message would run onClick and change the favourites during a
        // mere refresh.
        setToggleState(isFavorite, juce::dontSendNotification);
        setTooltip(juce::translate(isFavorite ? "Remove from favorite" : "Add to favorite"));
        // A negative number means that the row has no program, and the star then ignores clicks.
        setEnabled(programNumber >= 0);
    }

    const ProgramTableModel& owner;

private:
    void toggle_()
    {
        auto& op = owner.programOperator;
        auto& library = op.getDatasource();
        // The number dates from the last show(), and the library may have become smaller since, so
        // it is checked again at the click.
        if (number < 0 || number >= library.getNumSounds())
            return;
        auto& favorites = library.getSoundReferenceTable(SoundDatasource::tableFavorites);
        // Acts on the state that was displayed, not on a fresh lookup: a lit star removes, an
        // unlit one adds.
        if (remove)
            favorites.removeFirst(number);
        else
            favorites.add(number);
        // Sent after the table has changed, so listeners that read the favourites see the new
        // state.
        op.callListeners(&ProgramOperator::Listener::onBrowserDataSourceChanged);
    }

    int number = -1;
    bool remove = false;
};

ProgramTableModel::ProgramTableModel(ProgramBrowserEditorModel& model, const std::vector<SoundInfo>& shown,
                                     ProgramOperator& op)
    : browserModel(model), table(shown), programOperator(op)
{
}

ProgramTableModel::~ProgramTableModel()
{
    // An update still queued must not reach a half-destroyed model.
    cancelPendingUpdate();
}

int ProgramTableModel::getNumRows()
{
    return static_cast<int>(table.size());
}

juce::String ProgramTableModel::createProgramChangeIdentifier(int slot)
{
    // Pads to at least three digits: slot 41 becomes "042".
    return juce::String(slot + 1).paddedLeft('0', 3);
}

// A row can exist without a program: its entry then has a negative number. Such rows can be
// selected but neither load anything nor, in the program change view, get a star.
bool ProgramTableModel::rowHoldsProgram_(int row) const
{
    return row >= 0 && row < static_cast<int>(table.size()) && table[static_cast<size_t>(row)].number >= 0;
}

void ProgramTableModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= getNumRows())
        return;
    const auto& info = table[static_cast<size_t>(row)];
    const juce::Graphics::ScopedSaveState save(g);
    paintRowBackground(*this, g, width, height, rowIsSelected);

    // Keeps a strip free at the right that grows with the row height. With width 200 and height 40
    // it is 26 * 39 / 60 = 16 pixels, which leaves 200 - 16 - 16 = 168 for the text.
    const int available = width - 16 - (26 * (height - 1)) / 60;
    const bool programChangeView = browserModel.bankIndex.get() == ProgramBrowserEditorModel::viewProgramChange;

    auto textColour = rowIsSelected ? getColourItemRowTextSelected() : getColourItemRowText();
    int x = 16;
    int nameWidth = available;
    if (programChangeView)
    {
        // Empty slots are dimmed to 80 percent of the text's alpha unless selected: 0x99, or 153,
        // becomes 122.
        if (!rowIsSelected && info.number < 0)
        {
            const auto alpha = std::min(255, juce::roundToInt(textColour.getAlpha() * 0.8f));
            textColour = textColour.withAlpha(static_cast<juce::uint8>(alpha));
        }
        const auto& slots = browserModel.displayedProgramTableSlots;
        // The slot list is separate from the table and may be shorter; a row beyond it is labelled
        // as slot 0.
        const int slot = row < slots.size() ? slots[row] : 0;
        const int idWidth = std::min(26, available);
        g.setColour(textColour);
        juce::Font idFont(8.0f);
        idFont.setTypefaceStyle("Medium");
        g.setFont(idFont);
        g.drawText(createProgramChangeIdentifier(slot), 16, 0, idWidth, height - 1, juce::Justification::centredLeft,
                   true);
        // The name moves right by the width of the number and loses as much room: with 168
        // available it starts at 42 and is 142 wide.
        x = 16 + idWidth;
        nameWidth = available - idWidth;
    }

    const auto name = juce::String::fromUTF8(info.name.c_str());
    g.setColour(textColour);
    g.setFont(browserRowFont(name, 14.0f));
    g.drawText(name, x, 0, nameWidth, height - 1, juce::Justification::centredLeft, true);
    paintSeparator(*this, g, width, height);
}

// Ownership of the existing component passes to this method: it is either handed back for reuse or
// deleted here, and a null result leaves the row without a star.
juce::Component* ProgramTableModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    const bool programChangeView = browserModel.bankIndex.get() == ProgramBrowserEditorModel::viewProgramChange;
    const bool inside = row >= 0 && row < getNumRows();
    if (!inside || (programChangeView && !rowHoldsProgram_(row)))
    {
        delete existing;
        return nullptr;
    }

    auto* button = dynamic_cast<FavoriteButton*>(existing);
    // A component of another type, or a star tied to another model, is replaced, since its clicks
    // would go to that model's operator.
    if (button == nullptr || &button->owner != this)
    {
        delete existing;
        button = new FavoriteButton(*this);
    }
    const int number = table[static_cast<size_t>(row)].number;
    // Looked up at every refresh, so a star follows changes to the favourites made elsewhere.
    const bool favorite =
        programOperator.getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites).contains(number);
    button->show(number, favorite);
    return button;
}

void ProgramTableModel::selectedRowsChanged(int lastRowSelected)
{
    if (listener != nullptr)
        listener->onSelectionChanged(this, lastRowSelected);
    // Overwrites the flag instead of adding to it, so the latest event decides. Moving from a
    // program to an empty slot before the update runs cancels the pending select.
    selectPending = rowHoldsProgram_(lastRowSelected);
    triggerAsyncUpdate();
}

void ProgramTableModel::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->onItemClicked(this, row, event);
    // A click meant for a context menu clears the flag, even if the selection change just before
    // had set it; the row is then selected without its program being triggered.
    const bool popupClick = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    selectPending = !popupClick && rowHoldsProgram_(row);
    // Repeated triggers before the message loop runs merge into one update. A plain click that
    // reports both a selection change and a click thus triggers the program once. A click on the
    // row already selected triggers it again.
    triggerAsyncUpdate();
}

void ProgramTableModel::listBoxItemDoubleClicked(int row, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->onItemDoubleClicked(this, row, event);
}

// Reading and clearing the flag in one step uses up the request, so an update without a new
// request does nothing. The flag is cleared even when no listener is set.
void ProgramTableModel::handleAsyncUpdate()
{
    if (selectPending.exchange(false) && listener != nullptr)
        listener->onProgramSelectTriggered(this);
}

} // namespace plumo::juce_plugin_template
