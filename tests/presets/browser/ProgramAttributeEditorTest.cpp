/*
 * Runs ProgramAttributeEditor against a ProgramOperator that works on the fixture's preset tree.
 * Each test turns a preset file into its library number, builds an editor from the operator and
 * that number, then reads the captions, values and buttons or clicks Save. Saving is checked on
 * disk, by the file's new name. Messages the operator would show are collected in a vector, so no
 * test waits for a dialog.
 */
#include "presets/browser/ProgramAttributeEditor.h"

#include "presets/PresetLibraryFixture.h"

#include <gtest/gtest.h>

using namespace quillon_test;
using namespace plumo::juce_plugin_template;

namespace {

struct AttributeEditorTest : ::testing::Test
{
    PresetTree tree;
    ProgramOperator op { tree.io, tree.folders };
    std::vector<juce::String> messages;

    void SetUp() override
    {
        op.setAlertPresenter([this](const juce::String& t, const juce::String& m) { messages.push_back(t + m); });
        op.setMessagePresenter([this](const ProgramOperator::CommandBox& box) { messages.push_back(box.title); });
    }

    int number(const juce::File& f) { return numberOf(op.getBrowserDatasource(), f); }
};

} // namespace

TEST_F(AttributeEditorTest, LayoutAndFonts)
{
    ProgramAttributeEditor editor(op, number(tree.user("User/Mine.xml")));
    ASSERT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 350, 224));
    const int rows[] = { 13, 55, 97, 139 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(editor.getCaption(i).getBounds(), juce::Rectangle<int>(13, rows[i], 96, 26));
        EXPECT_EQ(editor.getValue(i).getBounds(), juce::Rectangle<int>(125, rows[i], 212, 26));
        EXPECT_NEAR(editor.getValue(i).getFont().getHeight(), 16.9f, 0.01f);
    }
    EXPECT_EQ(editor.getCancelButton().getBounds(), juce::Rectangle<int>(46, 191, 84, 25));
    EXPECT_EQ(editor.getSaveButton().getBounds(), juce::Rectangle<int>(220, 191, 84, 25));

    // The editor's text sits where the label's did: top indent 5 at height 26.
    juce::TextEditor field;
    // The size is that of a value label (212 by 26), so the indents set by editorShown can be
    // compared with the label's text position.
    field.setSize(212, 26);
    editor.editorShown(&editor.getValue(0), field);
    EXPECT_EQ(field.getTopIndent(), 5);
    EXPECT_EQ(field.getLeftIndent(), 5);

    // A two-line caption gets half the height.
    LookAndFeel_ScalableLabelHeight looks(0.55f);
    juce::Label caption("c", "Name");
    caption.setSize(96, 26);
    const float one = looks.getLabelFont(caption).getHeight();
    // The text height is the label height times the scale, 26 * 0.55 = 14.3, and the line break
    // halves it to 7.15.
    caption.setText("Two\nlines", juce::dontSendNotification);
    EXPECT_NEAR(looks.getLabelFont(caption).getHeight(), one / 2.0f, 1e-4f);
    EXPECT_NEAR(one, 26.0f * 0.55f, 1e-4f);
}

TEST_F(AttributeEditorTest, UserPresetsEditFactoryPresetsOnlyShow)
{
    ProgramAttributeEditor user(op, number(tree.user("User/Mine.xml")));
    EXPECT_EQ(user.getValue(0).getText(), "Mine");
    EXPECT_EQ(user.getValue(3).getText(), "Drive");
    EXPECT_TRUE(user.getValue(0).isEnabled());

    ProgramAttributeEditor factory(op, number(tree.factory("B/Zed.xml")));
    EXPECT_EQ(factory.getValue(0).getText(), "Zed");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(factory.getValue(i).isEnabled());
}

TEST_F(AttributeEditorTest, SaveWithoutReturnCommitsTheTypedName)
{
    // Value 0 is the name, and a rename must also move the file on disk, so both the old and the
    // new path are checked.
    auto editor = std::make_unique<ProgramAttributeEditor>(op, number(tree.user("User/Mine.xml")));
    juce::Component window;
    window.setSize(400, 300);
    window.addAndMakeVisible(*editor);
    auto& name = editor->getValue(0);
    name.showEditor();
    ASSERT_NE(name.getCurrentTextEditor(), nullptr);
    // Passing false sends no change message and no return key follows, so the new name exists only
    // in the open text field when Save is clicked.
    name.getCurrentTextEditor()->setText("Renamed", false);
    editor->getSaveButton().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the files are
    // checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(tree.user("User/Renamed.xml").existsAsFile());
    EXPECT_FALSE(tree.user("User/Mine.xml").exists());
    EXPECT_TRUE(messages.empty());
}

TEST_F(AttributeEditorTest, OpenRefusesNumbersOutsideTheLibrary)
{
    // One number lies below the range and one beyond the few presets of the tree; neither may
    // leave a modal component behind.
    ProgramAttributeEditor::open(op, -1);
    ProgramAttributeEditor::open(op, 1000);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
