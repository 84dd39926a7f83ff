// How long the product window takes to open, to switch pages and to open each
// browser, and the longest stretch the message thread is busy while the pages
// sit idle (budget: 16 ms, one frame at 60 Hz).
//
// Measured in wall time on the message thread of this program, with the real
// editor of a processor on the factory presets and the built skins, shown in
// a window on the display (run it under Xvfb on a machine without one):
//  - an action (open the window, set the page or a browser's property in the
//    editor-state tree, as the header and the pages' buttons do) counts from
//    its start until the messages it posted have run (a marker message posted
//    behind them has run, twice, for the messages those post) and the window
//    has painted what changed (the peer's pending repaints done at once);
//  - idle: a thread posts a stamped message every 2 ms; the delay until the
//    message thread runs it is how long the thread was busy with something
//    else (a timer, a repaint). The longest delay over a few seconds is the
//    longest frame, to the probe's 2 ms resolution.
// Each action runs several rounds; the median and the worst are printed, and
// the same for an action that changes nothing (the message loop's own waits,
// about 2 ms, are in every figure). A
// browser whose page is a stand-in shows nothing: the visible component count
// tells, and the line says so.
//
// Usage: quillon_ui_bench [rounds] [idle seconds per page]
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using plumo::juce_plugin_template::PluginProcessor;
using plumo::juce_plugin_template::ProcessorPaths;
namespace Ids = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Runs the message loop until the messages posted so far, and those they
// post in turn, have run; then paints what is pending in every window.
void settle()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        bool reached = false;
        juce::MessageManager::callAsync([&reached] { reached = true; });
        while (!reached)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        juce::ComponentPeer::getPeer(i)->performAnyPendingRepaintsNow();
}

int countVisible(const juce::Component& c)
{
    if (!c.isVisible())
        return 0;
    int n = 1;
    for (auto* child : c.getChildren())
        n += countVisible(*child);
    return n;
}

struct Figures
{
    std::vector<double> ms;
    double median() const
    {
        auto v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
    double worst() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
};

void print(const char* what, const Figures& f, const char* note = "")
{
    std::printf("  %-38s median %7.2f ms   worst %7.2f ms%s\n", what, f.median(), f.worst(), note);
}

// The longest delay of stamped messages posted every 2 ms for the given time.
struct IdleProbe
{
    double longest = 0.0;
    std::vector<double> delays;

    void run(double seconds)
    {
        std::atomic<bool> stop{ false };
        auto self = this;
        std::thread poster([&stop, self] {
            while (!stop)
            {
                const double posted = nowMs();
                juce::MessageManager::callAsync([self, posted] { self->delays.push_back(nowMs() - posted); });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(seconds * 1000.0));
        stop = true;
        poster.join();
        settle();
        for (double d : delays)
            longest = std::max(longest, d);
    }

    double percentile(double p) const
    {
        auto v = delays;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double idleSeconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 3.0;

    juce::ScopedJuceInitialiser_GUI gui;
    XSetErrorHandler(ignoreXErrors);
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::fprintf(stderr, "no display: run it under xvfb-run\n");
        return 1;
    }

    const juce::File data(QUILLON_BENCH_DATA_DIR);
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("quillon_ui_bench", "", false);
    home.createDirectory();
    ProcessorPaths paths;
    paths.preferenceFolder = home.getChildFile("preferences");
    paths.userPresets = home.getChildFile("Presets");
    paths.skinsFolder = data.getChildFile("Skins");
    paths.factoryPresets = data.getChildFile("Presets");
    auto processor = std::make_unique<PluginProcessor>(paths);
    processor->prepareToPlay(48000.0, 128);
    auto& temporary = processor->temporaryState;

    std::printf("Product window at 100 %% (1024 x 578), %d rounds an action, wall time on the message thread\n",
                rounds);

    Figures open, close;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    for (int r = 0; r < rounds; ++r)
    {
        const double t0 = nowMs();
        editor.reset(processor->createEditor());
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        settle();
        open.ms.push_back(nowMs() - t0);
        if (r + 1 == rounds)
            break;
        const double t1 = nowMs();
        editor = nullptr;
        settle();
        close.ms.push_back(nowMs() - t1);
    }
    print("open the window (editor built, shown)", open);
    print("close the window", close);

    // One property write of the temporary editor-state tree, timed.
    auto timeProperty = [&](const juce::Identifier& id, const juce::var& value, Figures& f) {
        const double t0 = nowMs();
        temporary.setProperty(id, value, nullptr);
        settle();
        f.ms.push_back(nowMs() - t0);
    };

    // The measurement's own cost: a property nothing listens for.
    Figures floor;
    for (int r = 0; r < rounds; ++r)
        timeProperty("QuillonUiBenchNothing", r, floor);
    print("nothing (the measurement's own cost)", floor);

    Figures toPedals, toAmp;
    for (int r = 0; r < rounds; ++r)
    {
        timeProperty(Ids::PresentPageIndex, 1, toPedals);
        timeProperty(Ids::PresentPageIndex, 0, toAmp);
    }
    print("switch to the pedal board page", toPedals);
    print("switch to the amplifier page", toAmp);

    struct Browser
    {
        const char* name;
        juce::Identifier property;
        int page;
    };
    const Browser browsers[] = { { "preset browser", Ids::PresentBrowser, 0 },
                                 { "amplifier browser", Ids::AmpPage_PresentAmpBrowser, 0 },
                                 { "cabinet browser", Ids::AmpPage_PresentCabinetBrowser, 0 },
                                 { "pedal browser", Ids::PedalPage_PresentPedalBrowser, 1 } };
    for (const auto& b : browsers)
    {
        temporary.setProperty(Ids::PresentPageIndex, b.page, nullptr);
        settle();
        Figures shown, hidden;
        bool appeared = false;
        for (int r = 0; r < rounds; ++r)
        {
            const int before = countVisible(*editor);
            timeProperty(b.property, true, shown);
            appeared = appeared || countVisible(*editor) != before;
            timeProperty(b.property, false, hidden);
        }
        const auto label = juce::String("open the ") + b.name;
        print(label.toRawUTF8(), shown, appeared ? "" : "   (nothing shown: the page is a stand-in)");
        print((juce::String("close the ") + b.name).toRawUTF8(), hidden);
    }

    std::printf("Longest message-thread frame while idle (stamped messages every 2 ms, %.1f s a page):\n",
                idleSeconds);
    bool within = true;
    for (int page : { 0, 1 })
    {
        temporary.setProperty(Ids::PresentPageIndex, page, nullptr);
        settle();
        IdleProbe probe;
        probe.run(idleSeconds);
        within = within && probe.longest <= 16.0;
        std::printf("  %-38s longest %6.2f ms   99th percentile %6.2f ms   (%zu messages)%s\n",
                    page == 0 ? "amplifier page" : "pedal board page", probe.longest, probe.percentile(0.99),
                    probe.delays.size(), probe.longest <= 16.0 ? "" : "   OVER the 16 ms budget");
    }

    editor = nullptr;
    settle();
    processor = nullptr;
    home.deleteRecursively();
    std::printf("idle frames %s the 16 ms budget\n", within ? "within" : "over");
    return 0;
}
