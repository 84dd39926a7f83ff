/*
 * Hosts four cabinet pages behind a tab bar and turns their choices into parameter and path
 * changes. The pages report through callbacks: a series page leads to chooseCabinet_, the user
 * page to chooseUserIr_, and a close request to close_. The visible page depends on pageId alone,
 * which the tabs write and valueChanged answers by calling updateView. Changes to the cabinet
 * selection or the presence flag queue the same updateView but do not switch the page.
 */
#include "ui/cabinet/CabinetBrowser.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/ChoiceDialogLook.h"
#include "ui/foundation/SkinElementIds.h"

namespace plumo::quillon_plugin::ui {

namespace {

using namespace juce_plugin_template;

constexpr unsigned kCabinetType = 28;
// One index serves this table, the tab labels and the pages array in updateView, so their orders
// must match: index 1 is wn_series, the WN Series tab and wnPage.
const char* const kPageIds[4] = { "jm_series", "wn_series", "xf_series", "user_ir" };

} // namespace

// The ranges are inclusive and do not follow the tab order: 6 gives wn_series, 7 gives jm_series,
// 13 gives user_ir and 14 gives xf_series. A type below 0 or above 19 gives an empty id.
juce::String CabinetBrowser::pageIdFor(int type)
{
    if (type >= 0 && type <= 6)
        return "wn_series";
    if (type >= 7 && type <= 12)
        return "jm_series";
    if (type == 13)
        return "user_ir";
    if (type >= 14 && type <= 19)
        return "xf_series";
    return {};
}

CabinetBrowser::CabinetBrowser(PluginProcessor& p) : processor(p), temporaryState(p.temporaryState)
{
    juce::WeakReference<CabinetBrowser> weak(this);
    auto wireSeries = [weak](cabinet::CabinetSeriesPage& page) {
        page.onCabinetSelected = [weak](cabinet::CabinetTypes type) {
            if (auto* b = weak.get())
                b->chooseCabinet_(static_cast<int>(type));
        };
        page.onCloseRequested = [weak] {
            if (auto* b = weak.get())
                b->close_();
        };
    };
    jmPage = std::make_unique<cabinet::CabinetBrowserPage_JMSeries>(processor);
    wireSeries(*jmPage);
    // Pages are added hidden and updateView shows one of them. They go in before the header, tab
    // bar and close button, which therefore draw above them.
    addChildComponent(*jmPage);
    wnPage = std::make_unique<cabinet::CabinetBrowserPage_WNSeries>(processor);
    wireSeries(*wnPage);
    addChildComponent(*wnPage);
    xfPage = std::make_unique<cabinet::CabinetBrowserPage_XFSeries>(processor);
    wireSeries(*xfPage);
    addChildComponent(*xfPage);

    auto entry = processor.apvtsManager->getPrivateTree().state.getChildWithProperty(
        "id", juce::String(quillon_plugin::UserIrParam));
    // Binding comes before the user page is built, so the page is handed a value already tied to
    // the stored property. Writes then go through the undo manager. Without a path property the
    // value stays unbound, and writes to it do not reach the tree.
    if (entry.hasProperty("path"))
        userIrPath.referTo(entry.getPropertyAsValue("path", processor.undoManager.get(), true));

    userPage = std::make_unique<cabinet::CabinetBrowserPage_UserIR>(processor, userIrPath);
    userPage->onUserIrSelected = [weak](const juce::String& path, bool continuesStep) {
        if (auto* b = weak.get())
            b->chooseUserIr_(path, continuesStep);
    };
    userPage->onCloseRequested = [weak] {
        if (auto* b = weak.get())
            b->close_();
    };
    addChildComponent(*userPage);

    headerLabel = std::make_unique<juce::Label>();
    choice::styleTitleLabel(*headerLabel, "BASS CABINET BROWSER", 14.0f);
    addAndMakeVisible(*headerLabel);

    tabBar = std::make_unique<SegmentedControl>(std::vector<std::string>{ "JM Series", "WN Series", "XF Series",
                                                                          "User IR" });
    tabBar->onChange = [weak](int index) {
        // The range check protects the kPageIds lookup. Writing pageId is enough, since its
        // listener switches the page.
        if (auto* b = weak.get(); b != nullptr && index >= 0 && index < 4)
            b->pageId = kPageIds[index];
    };
    addAndMakeVisible(*tabBar);

    closeButton = choice::makeCloseButton(processor.skinManager, [weak] {
        if (auto* b = weak.get())
            b->close_();
    });
    addAndMakeVisible(*closeButton);

    // JUCE delivers Value changes asynchronously, so the constructor calls updateView itself to
    // have the first page showing at once.
    pageId = "jm_series";
    pageId.addListener(this);
    temporaryState.addListener(this);
    cabinetSelection.referTo(temporaryState, PropertyIdentifier::AmpPage_CabinetSelection, nullptr, 0);
    presentCabinetBrowser.referTo(temporaryState, PropertyIdentifier::AmpPage_PresentCabinetBrowser, nullptr, false);

    if (auto* parameter = processor.apvtsManager->getProgramParameter(
            processor.apvtsManager->getProgramParameterIdFromParamIndex(kCabinetType)))
    {
        cabinetTypeAttachment =
            std::make_unique<juce::ParameterAttachment>(*parameter, [](float) {}, processor.undoManager.get());
        cabinetTypeAttachment->sendInitialUpdate();
    }
    updateView();
}

CabinetBrowser::~CabinetBrowser()
{
    pageId.removeListener(this);
    temporaryState.removeListener(this);
}

void CabinetBrowser::resized()
{
    for (juce::Component* page : { (juce::Component*) jmPage.get(), (juce::Component*) wnPage.get(),
                                   (juce::Component*) xfPage.get(), (juce::Component*) userPage.get() })
        page->setBounds(32, 32, 960, 512);
    headerLabel->setBounds(52, 52, 240, 16);
    // Half of the 316 width is 158, which centres the bar: at a width of 1024 it runs from 354 to
    // 670.
    tabBar->setBounds(getWidth() / 2 - 158, 51, 316, 27);
    closeButton->setBounds(949, 50, 12, 16);
}

void CabinetBrowser::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryState)
        return;
    if (property == PropertyIdentifier::AmpPage_CabinetSelection)
        cabinetSelection.forceUpdateOfCachedValue();
    else if (property == PropertyIdentifier::AmpPage_PresentCabinetBrowser)
        presentCabinetBrowser.forceUpdateOfCachedValue();
    else
        return;
    triggerAsyncUpdate();
}

void CabinetBrowser::valueChanged(juce::Value& value)
{
    // The Value passed in may be a different object from the member, so the shared source is
    // compared.
    if (value.refersToSameSourceAs(pageId))
        updateView();
}

// Hides all the pages, then shows the one whose id matches pageId. An id that matches none leaves
// every page hidden and the tabs as they were. The tabs are set without notification so that this
// update does not count as a user's choice.
void CabinetBrowser::updateView()
{
    juce::Component* pages[4] = { jmPage.get(), wnPage.get(), xfPage.get(), userPage.get() };
    for (auto* page : pages)
        page->setVisible(false);
    const auto id = pageId.toString();
    for (int i = 0; i < 4; ++i)
    {
        if (id != kPageIds[i])
            continue;
        pages[i]->setVisible(true);
        for (int t = 0; t < (int) tabBar->segments.size(); ++t)
            tabBar->segments[(size_t) t]->setToggleState(t == i, juce::dontSendNotification);
    }
    repaint();
}

void CabinetBrowser::chooseCabinet_(int type)
{
    if (cabinetTypeAttachment != nullptr)
        cabinetTypeAttachment->setValueAsCompleteGesture(static_cast<float>(type));
}

// Sets the path and, if needed, the cabinet type as one undo step. With continuesStep the caller's
// open transaction is used: it is neither started nor closed here, so successive calls can share a
// step.
void CabinetBrowser::chooseUserIr_(const juce::String& path, bool continuesStep)
{
    auto& undo = *processor.undoManager;
    if (!continuesStep)
        undo.beginNewTransaction();
    userIrPath = path;
    // The type joins the path's undo step: no gesture, which would open a
    // step of its own.
    auto* type = processor.apvtsManager->getProgramParameter(
        processor.apvtsManager->getProgramParameterIdFromParamIndex(kCabinetType));
    // When the user type is already selected, only the path changes.
    if (type != nullptr && static_cast<int>(type->convertFrom0to1(type->getValue())) != CabinetConstant::kUser)
    {
        // The host call expects a value from 0 to 1, so the type number is converted first.
        // Recording comes after it, once the parameter has been given its new value.
        type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(CabinetConstant::kUser)));
        processor.undoRecorder->record(*type);
    }
    // Closes the step so that later edits do not join it.
    if (!continuesStep)
        undo.beginNewTransaction();
}

// Only writes the flag to the temporary state, outside undo; the component does not hide itself
// here.
void CabinetBrowser::close_() { presentCabinetBrowser = false; }

} // namespace plumo::quillon_plugin::ui
