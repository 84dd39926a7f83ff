// The application's device handling against a real JACK server (dummy
// driver, a name of its own per test): the framework's plug-in holder with the
// processor, as the application builds it, and the device watchdog. A JACK
// client of the test plays a tone into the program's input and records its
// output.
#include "app/DeviceWatchdog.h"
#include "app/StandaloneFilterApp.h"
#include "processor/PluginProcessor.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp so that jackd inherits the variables SetUp has put into the test's
// environment.
extern char** environ;

using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;

namespace
{

// The client name under which Probe looks for the program's ports. If the program registers under
// another name, the connections fail and ready() stays false.
constexpr const char* kProgramClient = "Quillon Plugin Suite";

// Runs the message loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, double seconds)
{
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // time of zero. Between tests the message loop runs for up to 20 ms, which lets JUCE timers
    // and asynchronous callbacks of the program do their work, and the wait can overrun by about
    // that much.
    const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

// Waits on a condition that never holds, so the message loop keeps running all the while; a plain
// sleep would stall the program under test.
void runFor(double seconds)
{
    waitFor([] { return false; }, seconds);
}

// jackd with the dummy driver, started and stopped by the test.
class DummyServer
{
public:
    explicit DummyServer(std::string serverName) : name(std::move(serverName)) {}
    ~DummyServer() { stop(); }

    // Returns true only once a client could connect, as a spawned process is not yet a server that
    // accepts clients. It gives up after 200 tries 50 ms apart, about 10 s. In that case pid stays
    // set, so stop() or the destructor still ends the process.
    bool start(int rate, int period)
    {
        const std::string r = std::to_string(rate), p = std::to_string(period);
        const char* argv[] = {"jackd", "-n", name.c_str(), "-d", "dummy", "-r", r.c_str(), "-p", p.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawnp(&pid, "jackd", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
        {
            // After a failed spawn the value of pid is not defined; -1 keeps stop() from
            // signalling some other process.
            pid = -1;
            return false;
        }
        for (int i = 0; i < 200; ++i)
        {
            jack_status_t status{};
            // JackNoStartServer stops the library from launching a server of its own, which would
            // make this check succeed without the one spawned above.
            if (auto* client = jack_client_open("quillon_wait", jack_options_t(JackNoStartServer | JackServerName),
                                                &status, name.c_str()))
            {
                jack_client_close(client);
                return true;
            }
            usleep(50000);
        }
        return false;
    }

    // May be called repeatedly or without a running server. The guard matters, since kill with -1
    // would signal every process the user may signal. Waiting for the exit reaps the child and
    // makes sure the old server is gone before another starts under the same name.
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

    const std::string name;

private:
    pid_t pid = -1;
};

// Magnitudes of the first harmonics of f0 over whole periods.
std::array<double, 6> harmonics(const std::vector<float>& x, double rate, double f0)
{
    // Cutting to whole periods keeps the other harmonics and any constant offset from leaking into
    // a result. At 48 kHz and 120 Hz a period is 400 samples, so 2500 samples are cut to 2400. The
    // input must hold at least one period, or the division by n has no meaning.
    const auto period = static_cast<std::size_t>(std::lround(rate / f0));
    const std::size_t n = x.size() / period * period;
    std::array<double, 6> m{};
    for (std::size_t h = 1; h <= m.size(); ++h)
    {
        // Correlating with both cosine and sine and taking the hypotenuse makes the result
        // independent of where in the period the window starts. The factor 2/n scales it to the
        // peak amplitude: a sine of peak 0.25 gives 0.25.
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double w = 2.0 * M_PI * double(h) * f0 * double(i) / rate;
            re += x[i] * std::cos(w);
            im += x[i] * std::sin(w);
        }
        m[h - 1] = 2.0 * std::hypot(re, im) / double(n);
    }
    return m;
}

// A JACK client that plays a sine into the program's first input and records
// the program's first output.
class Probe
{
public:
    explicit Probe(const std::string& server)
    {
        jack_status_t status{};
        client = jack_client_open("quillon_probe", jack_options_t(JackNoStartServer | JackServerName), &status,
                                  server.c_str());
        if (client == nullptr)
            return;
        // Read before any tone is set, as setTone divides by it.
        rate = jack_get_sample_rate(client);
        out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // The callbacks are installed before the client is activated, and the ports are connected
        // after it, because JACK connects only ports of active clients. A failure in either
        // connection leaves connected false, which the tests read through ready().
        jack_set_process_callback(client, process, this);
        jack_on_shutdown(client, onShutdown, this);
        jack_activate(client);
        const auto programIn = std::string(kProgramClient) + ":in_1";
        const auto programOut = std::string(kProgramClient) + ":out_1";
        connected = jack_connect(client, "quillon_probe:out", programIn.c_str()) == 0 &&
                    jack_connect(client, programOut.c_str(), "quillon_probe:in") == 0;
    }

    ~Probe()
    {
        // After the server went away the client is only freed.
        if (client != nullptr && !serverGone.load())
        {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }

    bool ready() const { return client != nullptr && connected; }

    // Callable while the client runs: the two values are atomics that the JACK thread picks up at
    // its next callback. The phase carries on, so a change of frequency causes no jump in phase.
    void setTone(double frequency, double amplitude)
    {
        step.store(2.0 * M_PI * frequency / rate);
        level.store(amplitude);
    }

    // Harmonics of the settled output. Once settled, every whole-period
    // window gives the same values; a window that lost a period to a late
    // callback on a loaded machine does not. Short windows are taken until
    // two of them agree.
    std::array<double, 6> settledHarmonics(double f0)
    {
        std::vector<std::array<double, 6>> windows;
        for (int i = 0; i < 150; ++i)
        {
            // Each window lasts 0.05 s, six periods of 120 Hz, and 150 of them cover 7.5 s of
            // audio. A new window is compared with all earlier ones, so a spoiled one in between
            // does no harm. For a harmonic of 0.25 the tolerance is 3.5e-5. If no two agree the
            // result is all zeros, which the callers' checks reject.
            const auto next = harmonics(record(0.0, 0.05), rate, f0);
            for (const auto& earlier : windows)
            {
                bool same = true;
                for (std::size_t h = 0; h < next.size(); ++h)
                    same = same && std::abs(next[h] - earlier[h]) <= 1e-5 + 1e-4 * earlier[h];
                if (same)
                    return next;
            }
            windows.push_back(next);
        }
        return {};
    }

    // Lets the program settle, then records.
    std::vector<float> record(double settleSeconds, double seconds)
    {
        runFor(settleSeconds);
        // The buffer is sized and the counter reset before armed is set, because from then on the
        // JACK thread writes to both. If the time runs out, the part not yet recorded stays zero.
        recording.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
        written.store(0);
        armed.store(true);
        waitFor([this] { return written.load() >= recording.size(); }, seconds + 5.0);
        armed.store(false);
        return recording;
    }

    double rate = 0.0;

private:
    // Runs on JACK's real-time thread, so it takes no lock and allocates nothing; record() has
    // sized the buffer beforehand.
    static int process(jack_nframes_t frames, void* arg)
    {
        auto& p = *static_cast<Probe*>(arg);
        auto* o = static_cast<float*>(jack_port_get_buffer(p.out, frames));
        const auto* i = static_cast<const float*>(jack_port_get_buffer(p.in, frames));
        const double s = p.step.load(), a = p.level.load();
        for (jack_nframes_t n = 0; n < frames; ++n)
        {
            o[n] = static_cast<float>(a * std::sin(p.phase));
            // Wrapping the phase keeps the argument of the sine small, so its precision does not
            // fall over a long run.
            p.phase = std::fmod(p.phase + s, 2.0 * M_PI);
        }
        if (p.armed.load())
        {
            // The counter is stored only after the samples are in place, so when record() sees the
            // full count the data is complete. The last callback may be used in part: 2400 samples
            // in blocks of 128 take 18 full blocks and 96 frames of the next.
            std::size_t w = p.written.load();
            for (jack_nframes_t n = 0; n < frames && w < p.recording.size(); ++n)
                p.recording[w++] = i[n];
            p.written.store(w);
        }
        return 0;
    }

    static void onShutdown(void* arg) { static_cast<Probe*>(arg)->serverGone.store(true); }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    bool connected = false;
    std::atomic<double> step{0.0}, level{0.0};
    // Touched only by the process callback, hence not atomic.
    double phase = 0.0;
    std::vector<float> recording;
    std::atomic<std::size_t> written{0};
    std::atomic<bool> armed{false}, serverGone{false};
};

class DeviceRecovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A temporary home keeps the test away from the user's own settings. XDG_CONFIG_HOME has
        // to go as well, since it would take precedence over HOME. All variables are set before
        // the server and the program start, so both see them.
        home = juce::File::createTempFile("quillon-devices");
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // Process id and test name keep tests that run at the same time on separate servers.
        // Characters other than letters and digits become underscores.
        serverName = "quillon_devices_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (auto& c : serverName)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        // Leads JACK clients that name no server to the test's server; the test's own clients pass
        // the name explicitly.
        setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        server = std::make_unique<DummyServer>(serverName);
        DeviceWatchdog::quietenJackMessages();
    }

    void TearDown() override
    {
        // The watchdog goes first because it was given the holder's device manager and player. The
        // server goes last, once the program has let go of it.
        watchdog.reset();
        holder.reset();
        server.reset();
        home.deleteRecursively();
    }

    // The program as the application starts it: saved JACK setup, input on.
    void startProgram()
    {
        auto setup = juce::parseXML(R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"
            audioInputDeviceName="system" audioDeviceRate="48000.0" audioDeviceBufferSize="128"/>)");
        settings.setValue("audioSetup", setup.get());
        settings.setValue("shouldMuteInput", false);
        // The holder gets a pointer to settings and does not own it, so settings is a fixture
        // member declared before the holder and outlives it.
        holder = std::make_unique<juce::StandalonePluginHolder>(
            &settings, false, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
            false);
        watchdog = std::make_unique<DeviceWatchdog>(holder->deviceManager, &holder->player);
    }

    bool running() const { return watchdog->getStatus().state == AudioDeviceStatus::State::running; }
    PluginProcessor& processor() { return *dynamic_cast<PluginProcessor*>(holder->processor.get()); }
    juce::AudioDeviceManager::AudioDeviceSetup deviceSetup() const
    {
        juce::AudioDeviceManager::AudioDeviceSetup s;
        holder->deviceManager.getAudioDeviceSetup(s);
        return s;
    }

    // Leaves the tuner switched on and the probe on the new tone. The 1.5 s give the reading time
    // to settle.
    float tunerReading(Probe& probe, double frequency)
    {
        processor().dspProcessor->setGlobalParameter(DspProcessor::kTunerOn, 1.0f);
        probe.setTone(frequency, 0.3);
        runFor(1.5);
        return processor().dspProcessor->getTunerFrequency();
    }

    // Starts the server and the program and measures the program's output.
    std::array<double, 6> freshStart(int rate)
    {
        // Each failure returns zeros, which the caller's check on the fundamental catches. The
        // probe is closed on return, but program and server keep running, so the caller must stop
        // them.
        if (!server->start(rate, 128))
            return {};
        startProgram();
        if (!waitFor([this] { return running(); }, 10.0))
            return {};
        Probe probe(serverName);
        if (!probe.ready())
            return {};
        probe.setTone(kTone, 0.25);
        return probe.settledHarmonics(kTone);
    }

    // Keeps the DummyServer object, so the next start uses the same server name.
    void stopProgramAndServer()
    {
        watchdog.reset();
        holder.reset();
        server->stop();
    }

    static constexpr double kTone = 120.0; // whole periods at 48 and 96 kHz

    juce::File home;
    std::string serverName;
    std::unique_ptr<DummyServer> server;
    juce::PropertySet settings;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<DeviceWatchdog> watchdog;
};

// The server goes away for three seconds and comes back, at the same rate or
// another one: the program notices, reconnects by itself within ten seconds
// with the same devices, block size and channels, is prepared for the server's
// rate, plays as a fresh start at that rate does, and its tuner reads a tone.
TEST_F(DeviceRecovery, ServerAwayAndBack)
{
    // The reference for each rate has to be measured before the restarts below, which are compared
    // with it.
    std::map<int, std::array<double, 6>> fresh;
    for (const int rate : {48000, 96000})
    {
        fresh[rate] = freshStart(rate);
        stopProgramAndServer();
        ASSERT_GT(fresh[rate][0], 1e-3) << "a fresh start at " << rate << " Hz plays nothing";
        std::printf("fresh start at %d Hz: fundamental %.4f, 2nd %.4f, 3rd %.4f\n", rate, fresh[rate][0],
                    fresh[rate][1], fresh[rate][2]);
    }

    for (const int restartRate : {48000, 96000})
    {
        SCOPED_TRACE("restarted at " + std::to_string(restartRate));
        // Starts at 48 kHz in both passes, so the second pass brings the server back at another
        // rate.
        ASSERT_TRUE(server->start(48000, 128));
        startProgram();
        ASSERT_TRUE(waitFor([this] { return running(); }, 10.0));
        const auto before = deviceSetup();

        server->stop();
        runFor(3.0);
        EXPECT_EQ(watchdog->getStatus().state, AudioDeviceStatus::State::stopped);
        EXPECT_TRUE(watchdog->getStatus().headline().contains("Audio stopped"));

        ASSERT_TRUE(server->start(restartRate, 128));
        // Counted from the moment the server accepts clients, as start() returns only then.
        const double back = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE(waitFor([this] { return running(); }, 10.0)) << "no reconnection within 10 s";
        std::printf("reconnected %.1f s after the server came back at %d Hz\n",
                    (juce::Time::getMillisecondCounterHiRes() - back) / 1000.0, restartRate);

        const auto after = deviceSetup();
        EXPECT_EQ(after.inputDeviceName, before.inputDeviceName);
        EXPECT_EQ(after.outputDeviceName, before.outputDeviceName);
        EXPECT_EQ(after.bufferSize, before.bufferSize);
        EXPECT_EQ(after.inputChannels, before.inputChannels);
        EXPECT_EQ(after.outputChannels, before.outputChannels);
        EXPECT_EQ(after.sampleRate, double(restartRate));
        // The device and the processor are checked separately: the device could run at the new
        // rate while the processor is still prepared for the old one.
        EXPECT_EQ(processor().getSampleRate(), double(restartRate));

        {
            // The enclosing scope closes the probe before the server is stopped.
            Probe probe(serverName);
            ASSERT_TRUE(probe.ready());
            probe.setTone(kTone, 0.25);
            const auto again = probe.settledHarmonics(kTone);
            const auto& reference = fresh[restartRate];
            // The tolerance is 0.1 % of the fundamental for every harmonic, so a very weak
            // harmonic is not held to its own tiny level.
            for (std::size_t h = 0; h < reference.size(); ++h)
                EXPECT_NEAR(again[h], reference[h], 1e-3 * reference[0]) << "harmonic " << h + 1;

            const float reading = tunerReading(probe, 110.0);
            std::printf("tuner at %d Hz reads %.3f Hz for 110 Hz\n", restartRate, reading);
            // The error is in cents; 2 cents at 110 Hz are about 0.13 Hz. A reading of 0, no
            // pitch, gives minus infinity and fails.
            EXPECT_NEAR(1200.0 * std::log2(reading / 110.0), 0.0, 2.0) << "tuner reads " << reading << " Hz";
        }
        stopProgramAndServer();
    }
}

// The server's block size changes while the program runs: the program is
// prepared again for the new size and keeps playing.
TEST_F(DeviceRecovery, BlockSizeChangeIsANewPrepareStep)
{
    ASSERT_TRUE(server->start(48000, 128));
    startProgram();
    ASSERT_TRUE(waitFor([this] { return running(); }, 10.0));
    EXPECT_EQ(processor().getBlockSize(), 128);

    Probe probe(serverName);
    ASSERT_TRUE(probe.ready());
    jack_status_t status{};
    // The block size belongs to the server, so any client can change it for all; this one is
    // needed for that call alone.
    auto* control = jack_client_open("quillon_control", jack_options_t(JackNoStartServer | JackServerName), &status,
                                     serverName.c_str());
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(jack_set_buffer_size(control, 256), 0);
    jack_client_close(control);

    EXPECT_TRUE(
        waitFor([this] { return processor().getBlockSize() == 256 && watchdog->getStatus().blockSize == 256; }, 5.0));
    // The tone is set after the change, so the measurement shows that sound passes at the new
    // block size.
    probe.setTone(120.0, 0.25);
    EXPECT_GT(probe.settledHarmonics(120.0)[0], 1e-3) << "the program plays nothing";
}

} // namespace
