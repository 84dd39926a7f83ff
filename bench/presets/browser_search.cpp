// The browser's search over a large library: every keystroke matches the
// query against every program name, so a hostile query must stay cheap.
#include "presets/browser/WildcardMatcher.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BrowserSearchHostileQuery(benchmark::State& state)
{
    juce::StringArray names;
    juce::Random random(7);
    for (int i = 0; i < 1000; ++i)
    {
        juce::String name;
        for (int c = 0; c < 40; ++c)
            name += juce::String::charToString(static_cast<juce::juce_wchar>(random.nextBool() ? 'a' : 'A' + random.nextInt(26)));
        names.add(name);
    }
    const juce::String pattern = "**a*a*a*a*a*a*a*ab*"; // the query "*a*a*a*a*a*a*a*ab" as the browser wraps it
    int matches = 0;
    for (auto _ : state)
    {
        matches = 0;
        for (const auto& n : names)
            matches += plumo::juce_plugin_template::matchesWildcard(n, pattern, true) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_BrowserSearchHostileQuery)->Unit(benchmark::kMillisecond);

} // namespace
