/*
 * Builds the preset browser screen, keeps it in step with the program library, and turns clicks,
 * menu choices and dropped files into library actions. The three list models report row events
 * here, where they become indexes in the shared browser model; model changes come back through
 * onUpdateEditorModel, which refills the lists and selects rows again. The program operator sits
 * on the other side: it loads programs, holds the category filter and the program-change table,
 * and its notifications make the browser re-read the current program number before it refreshes.
 * Visibility is a flag in the temporary state tree, so closing means clearing that flag. Imports
 * write into the user preset folder first, then reload the library, and only then load a program.
 */
#include "presets/browser/ProgramBrowserEditor.h"

#include "presets/BoundedFileReader.h"
#include "presets/BrowserDatasource.h"
#include "presets/ProgramFile.h"
#include "presets/browser/ProgramAttributeEditor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/foundation/controls/Buttons.h"

namespace plumo::juce_plugin_template {

using plumo::quillon_plugin::ui::embeddedImage;

namespace {

// Colours are written as ARGB, so the first byte is the opacity: 0x00 leaves the track invisible,
// 0x26 is 38/255 or about 15 percent, and 0x73 is 115/255 or about 45 percent.
const juce::Colour colorScrollBarTrack { 0x00000000 };
const juce::Colour colorScrollBarThumb { 0x26c7bfee };
const juce::Colour labelText { 0x73ffffff };

// A dropped folder tree is copied at most this deep.
constexpr int maxImportDepth = 8;

juce::Font kernedFont(float height, const char* style, bool bold)
{
    juce::Font font(height);
    font.setTypefaceStyle(style);
    font.setBold(bold);
    font.setExtraKerningFactor(0.16f);
    // This setter is static: it changes the default for the whole process, not just for this font.
    // At 1.0 text that does not fit is no longer squeezed horizontally.
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    return font;
}

void styleScrollBars(juce::Viewport& viewport)
{
    for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
    {
        bar->setColour(juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
        bar->setColour(juce::ScrollBar::trackColourId, colorScrollBarTrack);
        bar->setColour(juce::ScrollBar::thumbColourId, colorScrollBarThumb);
        bar->setAutoHide(true);
    }
}

void styleLabel(juce::Label& label, const juce::String& text, const juce::Font& font, juce::Justification j)
{
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, labelText);
    // Clicks pass through the label to whatever lies behind it, so captions never swallow a mouse
    // press.
    label.setInterceptsMouseClicks(false, false);
    label.setFont(font);
    label.setJustificationType(j);
    label.setBorderSize({ 0, 0, 0, 0 });
}

// Draws one close icon for all three states and only changes the tint. A transparent tint leaves
// the picture in its own colours; the caller owns the button and must give it bounds, since the
// image does not size it.
std::unique_ptr<juce::ImageButton> makeIconButton(juce::Colour normal, juce::Colour over, juce::Colour down)
{
    auto button = std::make_unique<juce::ImageButton>();
    const auto icon = embeddedImage("lf_icon_button_close_png");
    button->setImages(false, true, true, icon, 1.0f, normal, icon, 1.0f, over, icon, 1.0f, down);
    button->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    button->setWantsKeyboardFocus(false);
    // Clicking the button must not take the focus, so pressing the clear button leaves the caret
    // in the search field.
    button->setMouseClickGrabsKeyboardFocus(false);
    return button;
}

// Guards the construction of juce::File from a stored path, as that class expects an absolute
// path. A leading '~' counts because juce::File expands it to the home folder; an empty path is
// refused.
bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '~');
}

// Copies the .xml files of a folder tree into target: no folder links are
// followed, only regular files are copied, and the tree is taken at most
// maxImportDepth levels deep. False when something could not be copied.
bool copyXmlFilesRecursive(const juce::File& source, const juce::File& target, int depth = 0)
{
    // The top folder is depth 0, so with the limit at 8 a folder at depth 8 is still copied and
    // one at depth 9 is skipped. The skip returns true, so a tree that is too deep still counts as
    // copied.
    if (!source.isDirectory() || source.isSymbolicLink() || depth > maxImportDepth)
        return depth != 0; // a refused subfolder is skipped, a refused top is a failure
    // The target is created before any file is looked at, so a subfolder without .xml files still
    // appears in the copy as an empty folder.
    if (!target.isDirectory() && !target.createDirectory())
        return false;
    bool ok = true;
    for (const auto& f : source.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes))
    {
        if (!f.hasFileExtension("xml") || !BoundedFileReader::isRegularFile(f))
            continue;
        // The copy stands to the left of && so that it runs even after an earlier failure. With ok
        // first, one bad file would stop all later ones from being copied.
        ok = f.copyFileTo(target.getChildFile(f.getFileName())) && ok;
    }
    for (const auto& d : source.findChildFiles(juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (!d.isSymbolicLink())
            ok = copyXmlFilesRecursive(d, target.getChildFile(d.getFileName()), depth + 1) && ok;
    return ok;
}

// A menu item with its own action and, where the menus give one, an id.
void addActionItem(juce::PopupMenu& menu, int id, const juce::String& text, bool enabled, bool ticked,
                   std::function<void()> action)
{
    juce::PopupMenu::Item item(text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.action = std::move(action);
    menu.addItem(std::move(item));
}

// Finds a name that is not taken yet by adding a number in brackets: with Lead.xml present the
// result is "Lead (2).xml". Nothing is created, so the name is free only until something writes
// it; two calls in a row without a write return the same file.
juce::File freeTarget(const juce::File& folder, const juce::String& name)
{
    const auto target = folder.getChildFile(name);
    return target.exists() ? target.getNonexistentSibling(true) : target;
}

} // namespace

//==============================================================================
ProgramBrowserEditor::ProgramBrowserEditor(ProgramOperator& op, juce::ValueTree& temporaryState)
    : programOperator(op)
{
    setOpaque(false);
    // Binds the flag to the caller's tree, so a later assignment writes the property there,
    // without undo. False is the value read while the property is missing.
    presentBrowser.referTo(temporaryState, PropertyIdentifier::PresentBrowser, nullptr, false);

    // The model has to exist before the three row models, which are constructed from it and from
    // its own arrays.
    model = std::make_unique<ProgramBrowserEditorModel>(programOperator.getBrowserDatasource());
    model->addListener(this);

    bankListModel = std::make_unique<BankListBoxModel>(*model, model->banks);
    categoryListModel = std::make_unique<CategoryListBoxModel>(*model, model->categories);
    programTableModel = std::make_unique<ProgramTableModel>(*model, model->displayedProgramTable, programOperator);
    bankListModel->listener = this;
    categoryListModel->listener = this;
    programTableModel->listener = this;

    jassert(dynamic_cast<plumo::ui::PlumoLookAndFeel*>(&getLookAndFeel()) != nullptr);
    const auto titleFont = kernedFont(14.0f, "Medium", false);
    const auto sectionFont = kernedFont(10.0f, "SemiBold", true);

    titleLabel = std::make_unique<juce::Label>();
    styleLabel(*titleLabel, juce::translate("PRESET BROWSER"), titleFont, juce::Justification::bottom);
    addAndMakeVisible(*titleLabel);

    collectionViewport = std::make_unique<juce::Viewport>();
    // The column is a raw pointer because the viewport takes ownership of it in setViewedComponent
    // below. The labels and lists placed on it stay owned by this editor, which is why the
    // destructor has to take them off first.
    auto* column = new juce::Component();
    collectionColumn = column;
    collectionsLabel = std::make_unique<juce::Label>();
    categoriesLabel = std::make_unique<juce::Label>();
    styleLabel(*collectionsLabel, juce::translate("COLLECTIONS"), sectionFont, juce::Justification::centredLeft);
    styleLabel(*categoriesLabel, juce::translate("CATEGORIES"), sectionFont, juce::Justification::centredLeft);
    column->addAndMakeVisible(*collectionsLabel);
    addAndMakeVisible(*collectionViewport);
    styleScrollBars(*collectionViewport);
    collectionViewport->setViewedComponent(column, true);

    browserLookAndFeel = std::make_unique<LookAndFeel_Browser>();
    bankListBox = std::make_unique<BankListBox>();
    categoryListBox = std::make_unique<CategoryListBox>();
    bankListBox->setModel(bankListModel.get());
    categoryListBox->setModel(categoryListModel.get());
    for (BrowserListBox* list : { static_cast<BrowserListBox*>(bankListBox.get()),
                                  static_cast<BrowserListBox*>(categoryListBox.get()) })
    {
        list->setLookAndFeel(browserLookAndFeel.get());
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        styleScrollBars(list->getViewport());
        // These two lists are laid out at full height and the surrounding viewport does the
        // scrolling. Their own bars are off, and the last two arguments also refuse scrolling
        // without bars, so the lists do not move inside the column.
        list->getViewport().setScrollBarsShown(false, false, false, false);
        list->getViewport().setScrollBarThickness(1);
    }
    column->addAndMakeVisible(*bankListBox);
    column->addAndMakeVisible(*categoriesLabel);
    column->addAndMakeVisible(*categoryListBox);

    programListBox = std::make_unique<ProgramListBox>();
    programListBox->setModel(programTableModel.get());
    programListBox->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    styleScrollBars(programListBox->getViewport());
    addAndMakeVisible(*programListBox);

    searchBackground.setImage(embeddedImage("browser_search_field_png"), juce::RectanglePlacement::centred);
    addAndMakeVisible(searchBackground);

    searchEditor = std::make_unique<juce::TextEditor>();
    searchEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    searchEditor->setColour(juce::TextEditor::textColourId, labelText);
    searchEditor->setColour(juce::TextEditor::highlightedTextColourId, labelText);
    searchEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    searchEditor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    searchEditor->setIndents(0, 0);
    searchEditor->setBorder({ 0, 0, 0, 0 });
    searchEditor->setJustification(juce::Justification::centredLeft);
    searchEditor->setMultiLine(false);
    searchEditor->setTextToShowWhenEmpty(juce::translate("Search"), juce::Colour(0x73b6b6b6));
    // The handler uses clearSearchButton, which is created further down; that works because it
    // first runs when the text changes, not during this setup.
    searchEditor->onTextChange = [this] {
        model->searchQuery = searchEditor->getText();
        clearSearchButton->setVisible(searchEditor->getText().isNotEmpty());
    };
    addAndMakeVisible(*searchEditor);

    clearSearchButton = makeIconButton(juce::Colours::transparentBlack, juce::Colour(0x73ffffff), juce::Colour(0x73b6b6b6));
    clearSearchButton->onClick = [this] {
        // Passing true asks for a change notification, so the onTextChange handler above empties
        // the query and hides this button. Without it the field would be blank while the old
        // filter stayed active.
        if (searchEditor->getText().isNotEmpty())
            searchEditor->setText({}, true);
    };
    // Added without being made visible, since the search field starts empty and there is nothing
    // to clear.
    addChildComponent(*clearSearchButton);

    closeButton = makeIconButton(juce::Colour(0x73ffffff), juce::Colour(0x73d4d4d4), juce::Colour(0x73b6b6b6));
    closeButton->onClick = [this] { close_(); };
    // The button is slightly faded at rest and fully opaque while hovered or pressed. The handler
    // runs only on a change of state, so the resting value is also set once below.
    closeButton->onStateChange = [this] {
        closeButton->setAlpha(closeButton->getState() == juce::Button::buttonNormal ? 0.8f : 1.0f);
    };
    closeButton->setAlpha(0.8f);
    addAndMakeVisible(*closeButton);

    // Registered after the models and widgets are built, because the listener callbacks use them.
    programOperator.addListener(this);

    model->bankIndex = 0;
    model->categoryIndex = 0;
    model->searchQuery = juce::String();
    // Stays at -1, meaning no selected program, unless the lookup by path supplies a number. All
    // the starting values are set before refreshAll so that the lists are built from a complete
    // state.
    int current = -1;
    programOperator.getDatasource().findSoundInfo(programOperator.getCurrentProgram().soundInfo.path, current);
    model->selectedProgramNumber = current;
    model->refreshAll();

    programListBox->getViewport().setScrollBarThickness(8);
    collectionViewport->setScrollBarThickness(8);
    programListBox->setNumColumns(2);
    bankListBox->setRowHeight(36);
    categoryListBox->setRowHeight(36);
    programListBox->setRowHeight(44);

    // Kept as a replaceable function; the popup menu tests that it is set before calling it.
    openEditDialog = [this](int number) { ProgramAttributeEditor::open(programOperator, number); };
}

ProgramBrowserEditor::~ProgramBrowserEditor()
{
    // A pending update would call updateView on widgets that are about to go. The look-and-feel
    // pointers are cleared next because components do not own them, and both listener
    // registrations are withdrawn before the members are destroyed.
    cancelPendingUpdate();
    bankListBox->setLookAndFeel(nullptr);
    categoryListBox->setLookAndFeel(nullptr);
    model->removeListener(this);
    programOperator.removeListener(this);
    for (auto* child : getChildren())
        child->setLookAndFeel(nullptr);
    popupLookAndFeel.reset();
    // The column's children go before the lists that the viewport would
    // otherwise delete with it.
    if (collectionColumn != nullptr)
        collectionColumn->removeAllChildren();
}

//==============================================================================
void ProgramBrowserEditor::resized()
{
    // Positions are fixed pixels, and the 36 matches the row height set in the constructor, so
    // both must change together. With 3 banks and 5 categories the bank list ends at 28 + 108 =
    // 136, the second caption sits at 156, its list at 184, and the column is 364 high, which fits
    // in 438. With 5 and 8 it is 544 high and scrolls. The column is 16 pixels narrower than the
    // viewport, leaving room for the scroll bar.
    const int nb = bankListModel->getNumRows();
    const int nc = categoryListModel->getNumRows();

    titleLabel->setBounds(79, 52, 219, 16);
    collectionViewport->setBounds(79, 87, 235, 438);
    collectionsLabel->setBounds(0, 0, 219, 28);
    bankListBox->setBounds(0, 28, 219, 36 * nb);
    categoriesLabel->setBounds(0, 36 * nb + 48, 219, 28);
    categoryListBox->setBounds(0, 36 * nb + 76, 219, 36 * nc);
    collectionColumn->setBounds(0, 0, 219, 36 * nb + 76 + 36 * nc);
    programListBox->setBounds(344, 87, 613, 441);
    searchBackground.setBounds(347, 49, 245, 24);
    searchEditor->setBounds(374, 53, 208, 15);
    // Must follow setBounds, because the font height is taken from the field's new height, here
    // 15.
    searchEditor->applyFontToAllText(FontProvider::retrieveMultilingualFont(static_cast<float>(searchEditor->getHeight())));
    clearSearchButton->setBounds(566, 52, 16, 16);
    closeButton->setBounds(939, 50, 16, 16);
}

void ProgramBrowserEditor::paint(juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;
    const auto background = embeddedImage("browser_background_png");
    // The size test protects the divisions below. The picture is stretched separately in each
    // direction, so it fills the editor without keeping its proportions.
    if (background.isValid() && background.getWidth() > 0 && background.getHeight() > 0)
    {
        const auto t = juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(background.getWidth()),
                                                    static_cast<float>(getHeight()) / static_cast<float>(background.getHeight()));
        g.drawImageTransformed(background, t);
    }
    else if (background.isValid())
    {
        g.drawImageAt(background, 0, 0);
    }
    // A faint white veil shows that a drop will be accepted. Child components are painted after
    // this method, so it lies under them.
    if (fileDragActive)
        g.fillAll(juce::Colour(0x26ffffff));
}

void ProgramBrowserEditor::mouseDown(const juce::MouseEvent&)
{
    // A press on the bare background drops the keyboard focus, for instance from the search field.
    juce::Component::unfocusAllComponents();
}

//==============================================================================
void ProgramBrowserEditor::updateView()
{
    // The lists must learn their new row counts before rows are selected, or a selection could
    // refer to a row they do not know yet.
    bankListBox->updateContent();
    categoryListBox->updateContent();
    programListBox->updateContent();

    // Makes a selection of one row or none. The range excludes its end, so row 4 becomes 4 to 5
    // and selects just row 4, while -1 gives an empty set and clears the selection.
    const auto only = [](int row) {
        juce::SparseSet<int> set;
        if (row >= 0)
            set.addRange({ row, row + 1 });
        return set;
    };
    bankListBox->setSelectedRows(only(model->bankIndex.get()));
    categoryListBox->setSelectedRows(only(model->categoryIndex.get()));
    programListBox->setSelectedRows(only(model->programTableIndex.get()));
    repaint();
}

void ProgramBrowserEditor::onUpdateEditorModel()
{
    updateView();
}

void ProgramBrowserEditor::handleAsyncUpdate()
{
    updateView();
}

//==============================================================================
void ProgramBrowserEditor::onCurrentProgramSaved()
{
    // Program numbers are positions in the library, so a save, reload or reorder can give the
    // current program another number. It is read again before the refresh so that the lists mark
    // the right row; the two data source callbacks below rely on the same steps.
    model->selectedProgramNumber = programOperator.getCurrentSoundIndex();
    model->refreshAll();
}

void ProgramBrowserEditor::onBrowserDataSourceReloaded()
{
    onCurrentProgramSaved();
}

void ProgramBrowserEditor::onBrowserDataSourceChanged()
{
    onCurrentProgramSaved();
}

void ProgramBrowserEditor::onCurrentProgramLoaded()
{
    // The notification may arrive on another thread, where the model must not be touched. The
    // index is then read when the posted call runs rather than now, and the safe pointer turns the
    // call into a no-op if the browser has been deleted by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        model->selectedProgramNumber = programOperator.getCurrentSoundIndex();
        return;
    }
    juce::Component::SafePointer<ProgramBrowserEditor> safe(this);
    juce::MessageManager::callAsync([safe] {
        if (safe != nullptr)
            safe->model->selectedProgramNumber = safe->programOperator.getCurrentSoundIndex();
    });
}

void ProgramBrowserEditor::onFilterStateChanged()
{
    model->selectedProgramNumber = programOperator.getCurrentSoundIndex();
    const int f = programOperator.getFilterState();
    const auto rows = static_cast<unsigned>(model->categories.size());
    // Row 0 stands for all categories, so category f is shown in row f + 1: filter 2 selects row 3
    // if there are at least 4 rows. The unsigned comparison also rejects negative values, which
    // become very large, and those fall back to row 0.
    model->categoryIndex = (f != SoundDatasource::allCategories && static_cast<unsigned>(f + 1) < rows) ? f + 1 : 0;
    model->refreshAll();
}

//==============================================================================
void ProgramBrowserEditor::onSelectionChanged(ABrowserUIModel* source, int row)
{
    if (source == bankListModel.get())
    {
        model->bankIndex = row;
    }
    else if (source == categoryListModel.get())
    {
        auto& library = programOperator.getDatasource();
        bool changed = false;
        // The reverse of the mapping in onFilterStateChanged: row 3 sets filter 2, and row 0 or no
        // row sets all categories. A row beyond the library's categories leaves the filter alone.
        if (row <= 0)
        {
            programOperator.setFilterState(SoundDatasource::allCategories);
            changed = true;
        }
        else if (library.getNumCategories() > 0 && row - 1 < library.getNumCategories())
        {
            programOperator.setFilterState(row - 1);
            changed = true;
        }
        // This editor is itself a listener, so its own onFilterStateChanged is among the callbacks
        // reached from here.
        if (changed)
            programOperator.callListeners(&ProgramOperator::Listener::onFilterStateChanged);
        model->categoryIndex = row;
    }
    else if (source == programTableModel.get())
    {
        if (row >= 0 && row < static_cast<int>(model->displayedProgramTable.size()))
        {
            // The old row is remembered before it is overwritten, because openPopupMenu_ uses it
            // to undo a selection made by a right click.
            model->lastProgramTableIndex = model->programTableIndex.get();
            model->programTableIndex = row;
        }
    }
}

void ProgramBrowserEditor::onItemClicked(ABrowserUIModel* source, int row, const juce::MouseEvent& event)
{
    if (source != programTableModel.get())
        return;
    if (auto* rc = programListBox->getViewport().getComponentForRow(row))
        rc->repaint();
    // A popup click returns before the indexes are touched. Only a plain click falls through and
    // sets both to the clicked row, which makes that row the one a later popup goes back to.
    if (event.mods.isRightButtonDown() || event.mods.isCtrlDown())
    {
        openPopupMenu_(row, event.eventComponent);
        return;
    }
    model->lastProgramTableIndex = row;
    model->programTableIndex = row;
}

void ProgramBrowserEditor::onItemDoubleClicked(ABrowserUIModel* source, int, const juce::MouseEvent&)
{
    // A double click only closes the browser; loading happens in onProgramSelectTriggered.
    if (source == programTableModel.get())
        close_();
}

void ProgramBrowserEditor::onProgramSelectTriggered(ABrowserUIModel* source)
{
    if (source == programTableModel.get())
        loadSelectedProgram_();
}

void ProgramBrowserEditor::loadSelectedProgram_()
{
    auto& library = programOperator.getDatasource();
    const int row = model->programTableIndex.get();
    // The row is checked against the displayed table because filtering can shorten it; with no
    // valid row n is -1 and the first lookup is expected to find nothing.
    const int n = (row >= 0 && row < static_cast<int>(model->displayedProgramTable.size()))
                      ? model->displayedProgramTable[static_cast<size_t>(row)].number
                      : -1;
    SoundInfo info;
    if (library.getSoundInfo(n, info) && info.number >= 0)
        model->selectedProgramNumber = info.number;

    SoundInfo selected;
    // Works from the selected number, not from the row, so if the row gave no program the earlier
    // selection is the one loaded. An entry without an absolute path is not loaded.
    if (library.getSoundInfo(model->selectedProgramNumber.get(), selected) && isAbsolutePath(selected.path))
        programOperator.loadToCurrentProgram(juce::File(juce::String::fromUTF8(selected.path.c_str())));
}

void ProgramBrowserEditor::close_()
{
    // A second call does nothing. Menus are dismissed before the flag is cleared so that none
    // stays open over a browser that is going away.
    if (!presentBrowser.get())
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    presentBrowser = false;
}

//==============================================================================
// Popup menus and the program-change table

bool ProgramBrowserEditor::programInLibrary_(int number) const
{
    return number >= 0 && number < programOperator.getDatasource().getNumSounds();
}

void ProgramBrowserEditor::notifyTableChanged_()
{
    programOperator.callListeners(&ProgramOperator::Listener::onBrowserDataSourceChanged);
}

void ProgramBrowserEditor::emptySlot_(int slot)
{
    // The value -1 marks a slot as empty; the menus and the removal code depend on it.
    programOperator.getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange).set(slot, -1);
    notifyTableChanged_();
}

void ProgramBrowserEditor::assignToSlot_(int number, int slot)
{
    if (!programInLibrary_(number))
        return;
    auto& table = programOperator.getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange);
    // Keeps a program in at most one slot by clearing its old places before the new one is set;
    // the other order would erase the new entry too. Assigning 7 to slot 1 of {7, 3, 7} gives {-1,
    // 3, -1} and then {-1, 7, -1}, so program 3 loses its slot.
    for (int j = 0; j < table.size(); ++j)
        if (table.get(j) == number)
            table.set(j, -1);
    table.set(slot, number);
    notifyTableChanged_();
}

void ProgramBrowserEditor::removeFromSlots_(int number)
{
    if (!programInLibrary_(number))
        return;
    auto& table = programOperator.getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange);
    // Every pass empties the first slot found, so the loop ends when no slot holds the number. The
    // check above matters here: with -1 the search would keep finding the empty slots it writes.
    for (int j = table.indexOf(number); j >= 0; j = table.indexOf(number))
        table.set(j, -1);
    notifyTableChanged_();
}

juce::PopupMenu ProgramBrowserEditor::createProgramPopupMenu(int programNumber)
{
    auto& library = programOperator.getDatasource();
    auto& table = library.getSoundReferenceTable(SoundDatasource::tableProgramChange);
    // The menu is shown asynchronously and can outlast this editor, so each action holds a safe
    // pointer and tests it before doing anything.
    juce::Component::SafePointer<ProgramBrowserEditor> safe(this);

    juce::PopupMenu assign;
    addActionItem(assign, 1, juce::translate("No Assign"), true, false, [safe, programNumber] {
        if (safe != nullptr)
            safe->removeFromSlots_(programNumber);
    });
    for (int s = 0; s < table.size(); ++s)
    {
        SoundInfo held;
        const bool filled = library.getSoundInfo(table.get(s), held);
        const auto text = ProgramTableModel::createProgramChangeIdentifier(s) + " "
                          + (filled ? juce::String::fromUTF8(held.name.c_str()) : juce::String());
        // Id 1 belongs to "No Assign", so slot 0 gets id 2, slot 1 gets id 3 and so on. The action
        // captures the slot number itself and does not depend on the id.
        addActionItem(assign, s + 2, text, true, false, [safe, programNumber, s] {
            if (safe != nullptr)
                safe->assignToSlot_(programNumber, s);
        });
    }

    const bool editable = programOperator.checkEditableProgram(programNumber);
    juce::PopupMenu menu;
    // A submenu is taken by value, so it must be filled completely before it is added.
    menu.addSubMenu(juce::translate("Add to Program Change"), assign);
    addActionItem(menu, 0, juce::translate("Edit this preset file"), editable, false, [safe, programNumber] {
        if (safe != nullptr && safe->openEditDialog)
            safe->openEditDialog(programNumber);
    });
    addActionItem(menu, 0, juce::translate("Delete this preset file"), editable, false, [safe, programNumber] {
        if (safe != nullptr)
            safe->programOperator.openDeleteDialog(programNumber);
    });
    return menu;
}

juce::PopupMenu ProgramBrowserEditor::createProgramChangeAssignPopupMenu(int slot)
{
    auto& library = programOperator.getDatasource();
    const int held = library.getSoundReferenceTable(SoundDatasource::tableProgramChange).get(slot);
    auto& favorites = library.getSoundReferenceTable(SoundDatasource::tableFavorites);
    juce::Component::SafePointer<ProgramBrowserEditor> safe(this);

    juce::PopupMenu menu;
    // Ticked when the slot is empty, just as the program held by the slot is ticked in the
    // submenus below.
    addActionItem(menu, 1, juce::translate("No Assign"), true, held < 0, [safe, slot] {
        if (safe != nullptr)
            safe->emptySlot_(slot);
    });

    const int count = library.getNumSounds();
    if (count <= 0)
        return menu;

    // The outer lambda captures by reference and is used only while this method runs. The inner
    // action outlives it, so it copies the program number and the slot.
    const auto addProgram = [&](juce::PopupMenu& to, int n) {
        SoundInfo info;
        library.getSoundInfo(n, info);
        addActionItem(to, n + 2, juce::String::fromUTF8(info.name.c_str()), true, n == held, [safe, n, slot] {
            if (safe != nullptr)
                safe->assignToSlot_(n, slot);
        });
    };

    juce::PopupMenu all, favorite, byCategory;
    for (int n = 0; n < count; ++n)
    {
        addProgram(all, n);
        if (favorites.contains(n))
            addProgram(favorite, n);
    }
    for (int c = 0; c < library.getNumCategories(); ++c)
    {
        juce::PopupMenu sub;
        for (int n : library.getCategoryFilteredProgramNumbers(c))
            addProgram(sub, n);
        // A category without programs gets no submenu, and the same test below drops the
        // favourites and category entries when they would be empty.
        if (sub.getNumItems() > 0)
        {
            const auto name = library.getCategoryName(c);
            byCategory.addSubMenu(name.empty() ? juce::String("Uncategorized") : juce::String::fromUTF8(name.c_str()), sub);
        }
    }
    menu.addSubMenu(juce::translate("Select from all programs"), all);
    if (favorite.getNumItems() > 0)
        menu.addSubMenu(juce::translate("Select from favorite programs"), favorite);
    if (byCategory.getNumItems() > 0)
        menu.addSubMenu(juce::translate("Select from category"), byCategory);
    return menu;
}

void ProgramBrowserEditor::openPopupMenu_(int row, juce::Component* target)
{
    if (row < 0 || row >= static_cast<int>(model->displayedProgramTable.size()))
        return;
    int number = -1;
    // The number is looked up by path instead of being read from the displayed row. If it remains
    // -1, the assign and remove actions ignore it through programInLibrary_.
    programOperator.getDatasource().findSoundInfo(model->displayedProgramTable[static_cast<size_t>(row)].path, number);

    juce::PopupMenu menu;
    if (model->bankIndex.get() == ProgramBrowserEditorModel::viewProgramChange)
    {
        const auto& slots = model->displayedProgramTableSlots;
        // In this view a row stands for a slot, and the two can differ: if the shown slots are 3
        // and 8, row 1 opens the menu for slot 8.
        menu = createProgramChangeAssignPopupMenu(row < slots.size() ? slots[row] : 0);
    }
    else
    {
        // Puts the selection back where it was before the right click. If row 2 was selected and
        // the press moved it to row 5, the index returns to 2, while popupMenuIndex marks row 5 as
        // the row the menu belongs to.
        if (model->lastProgramTableIndex.get() >= 0)
            model->programTableIndex = model->lastProgramTableIndex.get();
        model->popupMenuIndex = row;
        menu = createProgramPopupMenu(number);
    }

    // Created on first use and kept as a member, because the menu does not own it and is still
    // open after this method returns.
    if (popupLookAndFeel == nullptr)
        popupLookAndFeel = std::make_unique<plumo::ui::PlumoLookAndFeel>();
    menu.setLookAndFeel(popupLookAndFeel.get());

    juce::Component::SafePointer<ProgramBrowserEditor> safe(this);
    auto options = juce::PopupMenu::Options().withDeletionCheck(*this).withMaximumNumColumns(1);
    if (target != nullptr)
        options = options.withTargetComponent(target);
    // The callback also runs when the menu is dismissed without a choice. It clears the mark only
    // if it still names this row, so a menu opened meanwhile on another row keeps its own.
    menu.showMenuAsync(options, [safe, row](int) {
        if (safe != nullptr && safe->model->popupMenuIndex.get() == row)
            safe->model->popupMenuIndex = -1;
    });
}

//==============================================================================
// Drop import

juce::File ProgramBrowserEditor::userRoot_() const
{
    return programOperator.getBrowserDatasource().getFolders().userRoot;
}

bool ProgramBrowserEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    // One folder or .xml file is enough to accept the whole drag; unsuitable items in a mixed drop
    // are sorted out during the import.
    for (const auto& path : files)
    {
        const juce::File f(path);
        if (f.isDirectory() || path.endsWithIgnoreCase(".xml"))
            return true;
    }
    return false;
}

void ProgramBrowserEditor::fileDragEnter(const juce::StringArray&, int, int)
{
    fileDragActive = true;
    repaint();
}

void ProgramBrowserEditor::fileDragExit(const juce::StringArray&)
{
    fileDragActive = false;
    repaint();
}

void ProgramBrowserEditor::filesDropped(const juce::StringArray& paths, int, int)
{
    // A drop is not followed by fileDragExit, so the veil has to be switched off here as well.
    fileDragActive = false;
    repaint();

    juce::StringArray folders, files;
    for (const auto& p : paths)
        (juce::File(p).isDirectory() ? folders : files).add(p);

    if (!files.isEmpty())
        importFiles_(files);
    if (!folders.isEmpty())
        importFolders_(folders);
}

void ProgramBrowserEditor::afterImport_()
{
    // The order matters: listeners read program numbers from the library, so it is reloaded and
    // the current program's cached data updated before they are told.
    programOperator.getDatasource().reload();
    programOperator.updateCurrentProgramCache();
    programOperator.callListeners(&ProgramOperator::Listener::onBrowserDataSourceReloaded);
}

void ProgramBrowserEditor::importFiles_(const juce::StringArray& files)
{
    const auto saveFolder = BrowserDatasource::getProgramSaveDirectory(userRoot_());
    saveFolder.createDirectory();
    // Chosen before the loop because this file is loaded at the end. The list must not be empty,
    // which filesDropped ensures.
    const auto firstTarget = freeTarget(saveFolder, juce::File(files[0]).getFileName());
    const auto currentPath = programOperator.getCurrentProgram().soundInfo.path;

    int imported = 0;
    bool currentRewritten = false;
    juce::StringArray failed;
    for (int i = 0; i < files.size(); ++i)
    {
        const juce::File source(files[i]);
        // Later names are chosen in their own turn, after earlier files were written. Two dropped
        // files both called Pad.xml therefore end up as "Pad.xml" and "Pad (2).xml".
        const auto target = i == 0 ? firstTarget : freeTarget(saveFolder, source.getFileName());
        auto program = ProgramFile::readFromFile(source, &programOperator.getInitProgram().programFile);
        if (!program)
        {
            // An unreadable .xml file is reported to the user, while a file of another type is
            // passed over silently.
            if (source.hasFileExtension("xml"))
                failed.add(source.getFileName());
            continue;
        }
        try
        {
            program->writeToFile(target);
        }
        catch (const std::exception&)
        {
            failed.add(source.getFileName());
            continue;
        }
        ++imported;
        // Since targets are free names, this matches when the current program's file was missing
        // from disk and the import has just taken its path. The program in use is then loaded
        // again from the new contents.
        if (target.getFullPathName().toStdString() == currentPath)
            currentRewritten = true;
    }

    if (imported > 0)
        afterImport_();
    if (currentRewritten && isAbsolutePath(currentPath))
        programOperator.loadToCurrentProgram(juce::File(juce::String::fromUTF8(currentPath.c_str())));
    // Runs after the library reload, so the new file is already listed. If the first file was not
    // written nothing is loaded here, even when later ones succeeded.
    if (firstTarget.existsAsFile())
        programOperator.loadToCurrentProgram(firstTarget);
    if (!failed.isEmpty())
        programOperator.showAlert(juce::translate("Import"),
                                  juce::translate("These files could not be imported:") + "\n" + failed.joinIntoString("\n"));
}

void ProgramBrowserEditor::importFolders_(const juce::StringArray& folders)
{
    const auto root = userRoot_();
    root.createDirectory();
    juce::StringArray refused;
    for (const auto& path : folders)
    {
        const juce::File source(path);
        const auto target = freeTarget(root, source.getFileName());
        // A folder link, or a folder that holds the user presets (the copy would
        // land inside what it copies), is not imported.
        if (source.isSymbolicLink() || target.isAChildOf(source) || root == source)
        {
            refused.add(source.getFileName());
            continue;
        }
        // Files copied before a failure stay in place, so a folder named in the alert may have
        // been imported in part.
        if (!copyXmlFilesRecursive(source, target))
            refused.add(source.getFileName());
    }
    // Reloads even if some folders were refused, because others, or parts of a failed one, may
    // have been copied.
    afterImport_();
    if (!refused.isEmpty())
        programOperator.showAlert(juce::translate("Import"),
                                  juce::translate("These folders could not be imported:") + "\n" + refused.joinIntoString("\n"));
}

} // namespace plumo::juce_plugin_template
