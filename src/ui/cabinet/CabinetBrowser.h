#pragma once

#include "ui/cabinet/CabinetBrowserPage_UserIR.h"
#include "ui/cabinet/CabinetSeriesPages.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The in-window dialog that chooses the program's cabinet: four tabs (the
// JM, WN and XF series and the user impulse responses), the page of the tab
// shown by `pageId`, and a close button. A choice on a page becomes the
// cabinet type (and, for a user response, the program's file) as one undo
// step.
class CabinetBrowser : public juce::Component,
                       public juce::ValueTree::Listener,
                       public juce::Value::Listener,
                       public juce::AsyncUpdater
{
public:
    explicit CabinetBrowser(juce_plugin_template::PluginProcessor& processor);
    ~CabinetBrowser() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueChanged(juce::Value& value) override;
    void handleAsyncUpdate() override { updateView(); }

    void updateView();

    // The page that holds a cabinet type: "wn_series", "jm_series",
    // "xf_series", "user_ir", or empty.
    static juce::String pageIdFor(int cabinetType);

    // The page shown, written by the tabs and by the page that opens the
    // browser.
    juce::Value pageId;

    cabinet::CabinetBrowserPage_JMSeries& getJMPage() const noexcept { return *jmPage; }
    cabinet::CabinetBrowserPage_WNSeries& getWNPage() const noexcept { return *wnPage; }
    cabinet::CabinetBrowserPage_XFSeries& getXFPage() const noexcept { return *xfPage; }
    cabinet::CabinetBrowserPage_UserIR& getUserPage() const noexcept { return *userPage; }
    SegmentedControl& getTabBar() const noexcept { return *tabBar; }
    juce::Button& getCloseButton() const noexcept { return *closeButton; }

private:
    void chooseCabinet_(int type);
    void chooseUserIr_(const juce::String& path, bool continuesStep);
    void close_();

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<cabinet::CabinetBrowserPage_JMSeries> jmPage;
    std::unique_ptr<cabinet::CabinetBrowserPage_WNSeries> wnPage;
    std::unique_ptr<cabinet::CabinetBrowserPage_XFSeries> xfPage;
    std::unique_ptr<cabinet::CabinetBrowserPage_UserIR> userPage;
    std::unique_ptr<juce::Label> headerLabel;
    std::unique_ptr<SegmentedControl> tabBar;
    std::unique_ptr<SkinnedButton> closeButton;
    juce::ValueTree temporaryState;
    juce::CachedValue<int> cabinetSelection;
    juce::CachedValue<bool> presentCabinetBrowser;
    juce::Value userIrPath;
    std::unique_ptr<juce::ParameterAttachment> cabinetTypeAttachment;

    JUCE_DECLARE_WEAK_REFERENCEABLE(CabinetBrowser)
    JUCE_DECLARE_NON_COPYABLE(CabinetBrowser)
};

} // namespace plumo::quillon_plugin::ui
