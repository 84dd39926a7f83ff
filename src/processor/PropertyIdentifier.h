#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Properties of the editor-state trees the user interface binds to.
namespace plumo::juce_plugin_template::PropertyIdentifier {

static const juce::Identifier ViewScaling{ "ViewScaling" };

static const juce::Identifier PresentBrowser{ "PresentBrowser" };
static const juce::Identifier PresentPageIndex{ "PresentPageIndex" };
static const juce::Identifier Main_PresentTuner{ "Main::PresentTuner" };
static const juce::Identifier AmpPage_AmpCabinetComposition{ "AmpPage::AmpCabinetComposition" };
static const juce::Identifier AmpPage_AmpSelection{ "AmpPage::AmpSelection" };
static const juce::Identifier AmpPage_CabinetSelection{ "AmpPage::CabinetSelection" };
static const juce::Identifier AmpPage_AmpStatus{ "AmpPage::AmpStatus" };
static const juce::Identifier AmpPage_PresentAmpBrowser{ "AmpPage::PresentAmpBrowser" };
static const juce::Identifier AmpPage_PresentCabinetBrowser{ "AmpPage::PresentCabinetBrowser" };
static const juce::Identifier AmpPage_FadeAnimationDurationMsec{ "AmpPage::FadeAnimationDurationMsec" };
static const juce::Identifier PedalPage_PresentPedalBrowser{ "PedalPage::PresentPedalBrowser" };
static const juce::Identifier PedalPage_UserSelectedStompModel{ "PedalPage::UserSelectedStompModel" };
static const juce::Identifier PedalPage_Stomp_FadeAnimationDurationMsec{ "PedalPage::Stomp::FadeAnimationDurationMsec" };
static const juce::Identifier PedalPage_PedalBoard_ReorderAnimationDurationMsec{
    "PedalPage::PedalBoard::ReorderAnimationDurationMsec"
};
static const juce::Identifier PedalPage_PedalBoard_Stomp_ReorderCollisionRatio{
    "PedalPage::PedalBoard::Stomp::ReorderCollisionRatio"
};
static const juce::Identifier PedalPage_PedalBoard_ScrollBar_ReorderCollisionRatio{
    "PedalPage::PedalBoard::ScrollBar::ReorderCollisionRatio"
};
static const juce::Identifier Main_PresentDialog{ "Main::PresentDialog" };
// The text of the error alert; the alert's usual text when empty.
static const juce::Identifier Main_DialogMessage{ "Main::DialogMessage" };
// Why the program's user impulse response could not be loaded; empty when it
// loaded or there is none.
static const juce::Identifier AmpPage_UserIrProblem{ "AmpPage::UserIrProblem" };

} // namespace plumo::juce_plugin_template::PropertyIdentifier
