// The processor as a JACK client for a given time: the audio callback runs
// the heaviest rig with a bass tone, controllers and program changes, while
// the message thread automates knobs, switches pedals, reorders the chain and
// loads user impulse responses. Reports the callbacks, the JACK xruns and the
// engine's own cost per callback (CPU time of the audio thread, so another
// program's load on the machine does not count against the engine).
//
// Fails when more than one callback in a thousand used more CPU time than its
// period (the engine alone would drop out again and again), when an output
// sample is not finite, or when JACK ran far fewer callbacks than the elapsed
// time asks for. A single callback over its period is reported, not failed:
// on a shared or virtual machine the thread's CPU time now and then takes in
// time that is not the engine's (a fixed dummy load shows the same outliers).
//
// Usage: quillon_jack_soak <seconds>   (JACK_DEFAULT_SERVER picks the server)
#include "host/StompBoxConst.h"
#include "processor/PluginProcessor.h"

#include <jack/jack.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sys/resource.h>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;

namespace {

constexpr long long kWarmUpCallbacks = 100;

struct Soak
{
    PluginProcessor* processor = nullptr;
    jack_port_t* input = nullptr;
    jack_port_t* outputs[2]{};
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double periodSeconds = 0.0;
    double phase = 0.0;
    double phaseStep = 0.0;
    std::minstd_rand random{ 3 };

    std::atomic<long long> callbacks{ 0 };
    std::atomic<long long> lateCallbacks{ 0 };
    std::atomic<long long> nonFinite{ 0 };
    std::atomic<double> worstCpu{ 0.0 };
    std::atomic<double> totalCpu{ 0.0 };
    std::atomic<int> xruns{ 0 };
    // The worst callback: when it ran, and the page faults and MIDI in it.
    std::atomic<long long> worstAt{ 0 };
    std::atomic<long> worstFaults{ 0 };
    std::atomic<int> worstMidi{ 0 };
};

long threadPageFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

int process(jack_nframes_t frames, void* arg)
{
    auto& s = *static_cast<Soak*>(arg);
    const double start = threadCpuSeconds();
    const long faults = threadPageFaults();
    const int n = static_cast<int>(frames);
    if (n > s.buffer.getNumSamples())
        return 0;
    s.buffer.setSize(2, n, false, false, true);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(s.input, frames));
    float* left = s.buffer.getWritePointer(0);
    for (int i = 0; i < n; ++i)
    {
        left[i] = in[i] + static_cast<float>(0.3 * std::sin(s.phase) + 0.1 * std::sin(3.0 * s.phase));
        s.phase += s.phaseStep;
    }
    s.phase = std::fmod(s.phase, 2.0 * M_PI);
    s.buffer.clear(1, 0, n);
    s.midi.clear();
    if (s.random() % 8 == 0)
    {
        const juce::uint8 cc[] = { 0xb0, static_cast<juce::uint8>(s.random() % 128),
                                   static_cast<juce::uint8>(s.random() % 128) };
        s.midi.addEvent(cc, 3, static_cast<int>(s.random() % frames));
    }
    if (s.random() % 256 == 0)
    {
        const juce::uint8 pc[] = { 0xc0, static_cast<juce::uint8>(s.random() % 128) };
        s.midi.addEvent(pc, 2, static_cast<int>(s.random() % frames));
    }
    const int midiEvents = s.midi.getNumEvents();
    s.processor->processBlock(s.buffer, s.midi);
    long long bad = 0;
    for (int c = 0; c < 2; ++c)
    {
        auto* out = static_cast<float*>(jack_port_get_buffer(s.outputs[c], frames));
        const float* data = s.buffer.getReadPointer(c);
        for (int i = 0; i < n; ++i)
        {
            bad += std::isfinite(data[i]) ? 0 : 1;
            out[i] = data[i];
        }
    }
    const double cpu = threadCpuSeconds() - start;
    s.nonFinite += bad;
    s.totalCpu.store(s.totalCpu.load() + cpu);
    if (cpu > s.worstCpu.load() && s.callbacks.load() >= kWarmUpCallbacks)
    {
        s.worstCpu.store(cpu);
        s.worstAt.store(s.callbacks.load());
        s.worstFaults.store(threadPageFaults() - faults);
        s.worstMidi.store(midiEvents);
    }
    // The first callbacks touch cold caches and pages; judged from then on.
    if (cpu > s.periodSeconds && s.callbacks.load() >= kWarmUpCallbacks)
        ++s.lateCallbacks;
    ++s.callbacks;
    return 0;
}

int xrun(void* arg)
{
    ++static_cast<Soak*>(arg)->xruns;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    // Line by line, so a run that aborts while shutting down still shows its report.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto base = juce::File::createTempFile("quillon-soak");
    base.createDirectory();
    plumo::juce_plugin_template::ProcessorPaths paths;
    paths.preferenceFolder = base.getChildFile("prefs");
    paths.skinsFolder = base.getChildFile("skins");
    paths.factoryPresets = base.getChildFile("factory");
    paths.userPresets = base.getChildFile("user");
    int status = 0;
    {
        PluginProcessor processor(paths);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        processor.setBusesLayout(layout);

        jack_status_t jackStatus{};
        jack_client_t* client = jack_client_open("quillon_soak", JackNoStartServer, &jackStatus);
        if (client == nullptr)
        {
            std::fprintf(stderr, "no JACK server (status 0x%x)\n", unsigned(jackStatus));
            base.deleteRecursively();
            return 2;
        }
        const double rate = jack_get_sample_rate(client);
        const int period = static_cast<int>(jack_get_buffer_size(client));

        auto& dsp = *processor.dspProcessor;
        using namespace StompBoxConst;
        const int heaviest[] = { kSubtavoDeluxe, kGrindel, kScorra, kHVNCompressorDeluxe,
                                 kSwirlodon,     kDualvane, kOrbisel, kBrashford };
        for (unsigned s = 0; s < 8; ++s)
        {
            dsp.setProgramParameter(DspProcessor::kFirstPedal + 54 * s, float(heaviest[s]));
            dsp.setProgramParameter(DspProcessor::kFirstPedal + 54 * s + 1, 1.0f);
        }
        dsp.setProgramParameter(DspProcessor::kPreampType, 2.0f);
        dsp.setProgramParameter(DspProcessor::kPreampOn, 1.0f);
        dsp.setProgramParameter(DspProcessor::kCabinetOn, 1.0f);
        dsp.setProgramParameter(DspProcessor::kRoomLevel, 0.5f);
        processor.setRateAndBufferSizeDetails(rate, period);
        processor.prepareToPlay(rate, period);

        Soak soak;
        soak.processor = &processor;
        soak.buffer.setSize(2, period);
        soak.midi.ensureSize(4096);
        soak.periodSeconds = period / rate;
        soak.phaseStep = 2.0 * M_PI * 55.0 / rate;
        soak.input = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        soak.outputs[0] = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        soak.outputs[1] = jack_port_register(client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, process, &soak);
        jack_set_xrun_callback(client, xrun, &soak);
        if (jack_activate(client) != 0)
        {
            std::fprintf(stderr, "cannot activate the JACK client\n");
            jack_client_close(client);
            base.deleteRecursively();
            return 2;
        }
        jack_connect(client, "quillon_soak:out_1", "system:playback_1");
        jack_connect(client, "quillon_soak:out_2", "system:playback_2");

        // The message thread's share: automation, pedal switches, routing,
        // user responses, and the timers in between.
        auto& apvts = *processor.apvtsManager;
        std::vector<juce::RangedAudioParameter*> knobs;
        for (unsigned i = 0; i < DspProcessor::kNumProgramParams; ++i)
            if (auto* p = apvts.getProgramParameter(apvts.getProgramParameterIdFromParamIndex(i)))
                knobs.push_back(p);
        auto param = [&](unsigned index) {
            return apvts.getProgramParameter(apvts.getProgramParameterIdFromParamIndex(index));
        };
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<float> ir(2048);
        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        for (int round = 0; juce::Time::getMillisecondCounterHiRes() - startMs < seconds * 1000.0; ++round)
        {
            for (int k = 0; k < 8; ++k)
                knobs[random() % knobs.size()]->setValueNotifyingHost(unit(random));
            if (round % 50 == 0)
                if (auto* type = param(DspProcessor::kFirstPedal + 54 * (random() % 8)))
                    type->setValueNotifyingHost(unit(random));
            if (round % 70 == 0)
                if (auto* routing = param(DspProcessor::kPedalRouting))
                    routing->setValueNotifyingHost(unit(random));
            if (round % 200 == 0)
            {
                for (std::size_t j = 0; j < ir.size(); ++j)
                    ir[j] = std::exp(-0.004f * float(j)) * (unit(random) - 0.5f);
                dsp.setProgramDataParameter("User_IR_Param", "/tmp/soak.wav", ir.data(), ir.size());
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
        jack_deactivate(client);
        jack_client_close(client);

        const long long callbacks = soak.callbacks.load();
        const double expectedCallbacks = elapsed * rate / period;
        std::printf("JACK %.0f Hz, %d frames: %.1f s, %lld callbacks (%.0f expected), %d xruns reported\n", rate,
                    period, elapsed, callbacks, expectedCallbacks, soak.xruns.load());
        std::printf("engine CPU per callback: mean %.1f%%, worst %.1f%% of the period; %lld over the period\n",
                    callbacks > 0 ? 100.0 * soak.totalCpu.load() / double(callbacks) / soak.periodSeconds : 0.0,
                    100.0 * soak.worstCpu.load() / soak.periodSeconds, soak.lateCallbacks.load());
        std::printf("worst callback: %.1f s in, %ld page faults, %d MIDI events\n",
                    double(soak.worstAt.load()) * period / rate, soak.worstFaults.load(), soak.worstMidi.load());
        if (soak.lateCallbacks.load() > callbacks / 1000)
        {
            std::printf("FAIL: the engine overran its period again and again\n");
            status = 1;
        }
        if (soak.nonFinite.load() > 0)
        {
            std::printf("FAIL: %lld non-finite output samples\n", soak.nonFinite.load());
            status = 1;
        }
        if (double(callbacks) < 0.5 * expectedCallbacks)
        {
            std::printf("FAIL: the engine did not keep up with the server\n");
            status = 1;
        }
    }
    base.deleteRecursively();
    return status;
}
