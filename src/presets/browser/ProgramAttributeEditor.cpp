/*
 * Shows a modal dialog for editing a program's name, programmer, comment and category. open()
 * checks the number and launches the window; the constructor copies the program's data into info,
 * and the labels write each committed edit back into that copy. Save passes the copy to the
 * operator, whose callback closes the dialog, reloads the library and notifies the listeners;
 * Cancel just closes. The look-and-feel objects are shared by all dialogs and must be detached
 * before an editor's labels go.
 */
#include "presets/browser/ProgramAttributeEditor.h"

#include "ui/foundation/FontProvider.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include <cmath>

namespace plumo::juce_plugin_template {

namespace {

// The two look-and-feels every dialog shares, made on first use and kept until
// the program ends.
struct SharedLooks : juce::DeletedAtShutdown
{
    plumo::ui::PlumoLookAndFeel dialog;
    // Captions take 55 percent of their label's height as font height.
    LookAndFeel_ScalableLabelHeight captions { 0.55f };

    // Clears the singleton pointer, so it does not dangle once JUCE has deleted the object at
    // shutdown.
    ~SharedLooks() override { clearSingletonInstance(); }
    // Creation takes no lock, so getInstance belongs on the message thread.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(SharedLooks)
};
JUCE_IMPLEMENT_SINGLETON(SharedLooks)

const juce::Colour textColour { 0xd9ffffff };

} // namespace

// Replaces the height of the label's own font and keeps its typeface and style. Height is shared
// among the lines: at ratio 0.55 a label 26 high gives 14.3 for one line and 7.15 for two.
juce::Font LookAndFeel_ScalableLabelHeight::getLabelFont(juce::Label& label)
{
    const int lines = 1 + label.getText().retainCharacters("\n").length();
    auto font = label.getFont();
    font.setHeight(static_cast<float>(label.getHeight()) * ratio / static_cast<float>(lines));
    return font;
}

ProgramAttributeEditor::ProgramAttributeEditor(ProgramOperator& op, int number)
    : programOperator(op), programNumber(number)
{
    // A failed lookup may have left info partly filled, so it is reset to its defaults.
    if (!programOperator.getDatasource().getSoundInfo(programNumber, info))
        info = SoundInfo();
    editable = programOperator.checkEditableProgram(programNumber);

    auto& looks = *SharedLooks::getInstance();
    // Child components inherit this look; the captions override it with their own below.
    setLookAndFeel(&looks.dialog);

    juce::Font captionFont(13.5f);
    captionFont.setTypefaceStyle("Medium");
    const char* captionTexts[] = { "Name", "Programmer", "Comment", "Category" };
    for (size_t i = 0; i < captions.size(); ++i)
    {
        const auto text = juce::translate(captionTexts[i]);
        captions[i] = std::make_unique<juce::Label>(text, text);
        captions[i]->setLookAndFeel(&looks.captions);
        captions[i]->setFont(captionFont);
        captions[i]->setInterceptsMouseClicks(false, false);
        captions[i]->setColour(juce::Label::textColourId, textColour);
        addAndMakeVisible(*captions[i]);
    }

    // Same order as captionTexts: index i ties caption, label and field together, here and in
    // resized().
    std::string* fields[] = { &info.name, &info.programmer, &info.comment, &info.category };
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto& label = values[i];
        label = std::make_unique<juce::Label>();
        // A single click opens the editor, and losing focus keeps the typed text instead of
        // discarding it.
        label->setEditable(true, false, false);
        // The label and its text editor draw no background or outline, as paint() draws the boxes
        // behind them.
        for (auto id : { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId,
                         juce::Label::outlineColourId, juce::Label::outlineWhenEditingColourId })
            label->setColour(id, juce::Colours::transparentBlack);
        label->setColour(juce::Label::textColourId, textColour);
        label->setColour(juce::Label::textWhenEditingColourId, textColour);
        label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        label->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        label->setColour(juce::TextEditor::textColourId, textColour);
        label->setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xffdddfe0));
        label->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x33ffffff));
        auto* field = fields[i];
        auto* raw = label.get();
        // Both pointers lead to members of this component, so they stay valid as long as the label
        // can call back.
        label->onTextChange = [field, raw] { *field = raw->getText().toStdString(); };
        addAndMakeVisible(*label);
        label->addListener(this);
    }

    saveButton = std::make_unique<plumo::quillon_plugin::ui::RoundedFunctionToggleButton>(juce::translate("Save"));
    cancelButton = std::make_unique<plumo::quillon_plugin::ui::RoundedFunctionToggleButton>(juce::translate("Cancel"));
    for (auto* b : { saveButton.get(), cancelButton.get() })
    {
        b->colourStyle = 0;
        // The button class can toggle, but here it has to act as a plain push button.
        b->setClickingTogglesState(false);
        addAndMakeVisible(*b);
    }
    saveButton->onClick = [this] { save_(); };
    cancelButton->onClick = [this] { close_(); };

    // Without notification, so that filling the labels does not run onTextChange.
    values[0]->setText(juce::String::fromUTF8(info.name.c_str()), juce::dontSendNotification);
    values[1]->setText(juce::String::fromUTF8(info.programmer.c_str()), juce::dontSendNotification);
    values[2]->setText(juce::String::fromUTF8(info.comment.c_str()), juce::dontSendNotification);
    values[3]->setText(juce::String::fromUTF8(info.category.c_str()), juce::dontSendNotification);
    // Disabled labels still show their text but do not open an editor.
    for (auto& v : values)
        v->setEnabled(editable);

    // Stays last: it runs resized(), which uses every caption, label and button.
    setSize(350, 224);
}

ProgramAttributeEditor::~ProgramAttributeEditor()
{
    for (auto& v : values)
        v->removeListener(this);
    // The captions hold a pointer to a shared look, which has to be dropped before they are
    // destroyed.
    for (auto& c : captions)
        c->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void ProgramAttributeEditor::resized()
{
    const auto area = getLocalBounds().reduced(5);
    // Five equal strips, four for the fields and one for the buttons. At 350 by 224 the area is
    // 214 high, so a strip is 42, the fields start at y 13, 55, 97 and 139, and each is 26 high.
    const int rowHeight = static_cast<int>(static_cast<float>(area.getHeight()) * 0.2f);
    const int captionWidth = std::min(112, area.getWidth());
    for (int i = 0; i < 4; ++i)
    {
        const int y = 13 + i * rowHeight;
        const int h = std::max(0, rowHeight - 16);
        captions[static_cast<size_t>(i)]->setBounds(13, y, std::max(captionWidth, 16) - 16, h);
        values[static_cast<size_t>(i)]->setBounds(captionWidth + 13, y, std::max(area.getWidth() - captionWidth, 16) - 16, h);
        auto& value = *values[static_cast<size_t>(i)];
        value.setFont(FontProvider::retrieveMultilingualFont(static_cast<float>(value.getHeight()) * valueFontRatio));
        // An editor that is open during a resize needs its indents computed again for the new
        // height.
        if (auto* editor = value.getCurrentTextEditor())
            editorShown(&value, *editor);
    }
    const int strip = std::min(rowHeight, getHeight());
    const int y = getHeight() - strip + strip / 2 - 12;
    const int w = getWidth();
    // The buttons are centred on three quarters and one quarter of the width: at 350 Save starts
    // at x 220 and Cancel at 46.
    saveButton->setBounds(w / 2 - 42 + w / 4, y, 84, 25);
    cancelButton->setBounds(w / 2 - 42 - w / 4, y, 84, 25);
}

// Called by the label when it opens an editor, and by resized(). Centres one line of text by
// putting half of the height the font leaves over above it, never less than zero.
void ProgramAttributeEditor::editorShown(juce::Label*, juce::TextEditor& editor)
{
    const double h = editor.getHeight();
    const int top = std::max(0, static_cast<int>(std::round((h - valueFontRatio * h) / 2.0)));
    editor.setIndents(5, top);
    editor.setBorder({ 0, 0, 0, 0 });
}

void ProgramAttributeEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff222c36));
    const auto base = isEnabled() ? juce::Colours::white : juce::Colour(0x80777777);
    for (auto& v : values)
    {
        auto box = v->getBounds().toFloat();
        // The box is 4 pixels wider on both sides than the label and 2 lower at top and bottom: a
        // label of 212 by 26 gets a box of 220 by 22.
        box = juce::Rectangle<float>(box.getX() - 4.0f, box.getY() + 2.0f, std::max(0.0f, box.getWidth() + 8.0f),
                                     std::max(0.0f, box.getHeight() - 4.0f));
        g.setColour(base.withMultipliedAlpha(0.06f));
        g.fillRoundedRectangle(box, 12.0f);
        g.setColour(base.withMultipliedAlpha(0.08f));
        // Half a pixel inwards, so that the one-pixel outline stays inside the box.
        g.drawRoundedRectangle(box.reduced(0.5f), 12.0f, 1.0f);
    }
}

void ProgramAttributeEditor::save_()
{
    // A field still being typed in commits its text first.
    for (auto& v : values)
        if (v->isBeingEdited())
            v->hideEditor(false);

    // The dialog may be gone when the callback runs. It is therefore reached through a
    // SafePointer, while the operator is captured directly and has to outlive the callback.
    juce::Component::SafePointer<ProgramAttributeEditor> safe(this);
    auto& op = programOperator;
    programOperator.editProgram(info, [safe, &op] {
        if (safe != nullptr)
            safe->close_();
        // The library is read again before the cache is updated and the listeners are told, so
        // both work on the new data.
        op.getDatasource().reload();
        op.updateCurrentProgramCache();
        op.callListeners(&ProgramOperator::Listener::onBrowserDataSourceReloaded);
    });
}

void ProgramAttributeEditor::close_()
{
    // Ends the modal state; the window launched by open() is then deleted later from the message
    // loop, together with this editor. Without a parent dialog nothing happens.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(0);
}

void ProgramAttributeEditor::open(ProgramOperator& op, int number)
{
    if (number < 0 || number >= op.getDatasource().getNumSounds())
        return;
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = juce::translate("Program Editor");
    options.dialogBackgroundColour = juce::Colour(0xffeeeeee);
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    // The window owns the editor and deletes it with itself.
    options.content.setOwned(new ProgramAttributeEditor(op, number));
    // Returns at once while the dialog stays open.
    auto* window = options.launchAsync();
    op.setOpenModalDialog(window);
}

} // namespace plumo::juce_plugin_template
