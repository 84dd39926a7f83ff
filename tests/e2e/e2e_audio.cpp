// Plays a fixed test signal into the application's inputs and records its
// outputs, through a JACK server. Two clients of this process, "e2e_play"
// (one output, connected to the application's first input) and "e2e_rec"
// (two inputs, connected from the application's outputs), so the graph runs
// play -> application -> record within one cycle and nothing is fed back.
//
// The signal starts in one cycle chosen by the player; the recorder starts in
// the same cycle (same frame time) and from then on both count their own
// callbacks. A cycle the server skips therefore shifts neither, and two
// renders of the same rig can be compared sample for sample. Run the server
// in synchronous mode (-S) so that no client ever reads a buffer the one
// before it has not finished.
//
// Usage: quillon_e2e_audio <out prefix> [application client name]
// Writes <prefix>-in.wav (mono, the signal as played) and <prefix>-out.wav
// (stereo, the application's outputs from the signal's first frame on), both
// 32-bit float at the server's rate, and prints one line of figures.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Two plucked bass notes (A1, then E2), each a decaying series of eight
// harmonics with a quick attack, the higher harmonics dying faster; then
// silence for the tails. About -10 dBFS at the peak.
std::vector<float> makeSignal(double rate, size_t& tailStart)
{
    const double noteSeconds[2] = { 1.0, 0.8 };
    const double pitches[2] = { 55.0, 82.40689 };
    const double tailSeconds = 1.5;
    std::vector<float> s;
    for (int note = 0; note < 2; ++note)
    {
        const auto n = static_cast<size_t>(noteSeconds[note] * rate);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += std::exp(-t * (1.5 + 1.2 * h)) / h * std::sin(2.0 * kPi * h * pitches[note] * t + 0.3 * h);
            // Raised-cosine edges (3 ms attack, 20 ms release) keep the signal
            // itself free of partials above its eighth harmonic.
            const double attack = t < 0.003 ? 0.5 - 0.5 * std::cos(kPi * t / 0.003) : 1.0;
            const double left = noteSeconds[note] - t;
            const double release = left < 0.02 ? 0.5 - 0.5 * std::cos(kPi * left / 0.02) : 1.0;
            s.push_back(static_cast<float>(0.22 * attack * release * v));
        }
    }
    tailStart = s.size();
    s.resize(s.size() + static_cast<size_t>(tailSeconds * rate), 0.0f);
    return s;
}

struct Shared
{
    std::vector<float> signal;
    std::vector<float> recorded; // interleaved stereo
    std::atomic<long long> startFrame{ -1 };   // frame time of the first signal cycle, set by the player
    std::atomic<long long> requestFrame{ -1 }; // the player starts at the first cycle at or after this
    std::atomic<size_t> played{ 0 };
    std::atomic<size_t> recordedFrames{ 0 };
    std::atomic<int> xruns{ 0 };
    std::atomic<long long> skippedFrames{ 0 };
    jack_client_t* play = nullptr;
    jack_client_t* rec = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in[2]{};
    long long lastRecFrame = -1;
};

int playProcess(jack_nframes_t frames, void* arg)
{
    auto& s = *static_cast<Shared*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(s.out, frames));
    std::memset(out, 0, sizeof(float) * frames);
    const long long now = jack_last_frame_time(s.play);
    if (s.startFrame.load() < 0)
    {
        const long long request = s.requestFrame.load();
        if (request < 0 || now < request)
            return 0;
        s.startFrame.store(now);
    }
    size_t pos = s.played.load(std::memory_order_relaxed);
    for (jack_nframes_t i = 0; i < frames && pos < s.signal.size(); ++i, ++pos)
        out[i] = s.signal[pos];
    s.played.store(pos);
    return 0;
}

int recProcess(jack_nframes_t frames, void* arg)
{
    auto& s = *static_cast<Shared*>(arg);
    const long long now = jack_last_frame_time(s.rec);
    if (s.lastRecFrame >= 0 && now - s.lastRecFrame != static_cast<long long>(frames))
        s.skippedFrames.fetch_add(now - s.lastRecFrame - frames);
    s.lastRecFrame = now;
    const long long start = s.startFrame.load();
    size_t pos = s.recordedFrames.load(std::memory_order_relaxed);
    if (start < 0 || (pos == 0 && now != start))
        return 0;
    const auto* a = static_cast<const float*>(jack_port_get_buffer(s.in[0], frames));
    const auto* b = static_cast<const float*>(jack_port_get_buffer(s.in[1], frames));
    const size_t total = s.recorded.size() / 2;
    for (jack_nframes_t i = 0; i < frames && pos < total; ++i, ++pos)
    {
        s.recorded[2 * pos] = a[i];
        s.recorded[2 * pos + 1] = b[i];
    }
    s.recordedFrames.store(pos);
    return 0;
}

int onXrun(void* arg)
{
    static_cast<Shared*>(arg)->xruns.fetch_add(1);
    return 0;
}

void put32(FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }
void put16(FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }

bool writeWav(const std::string& path, const float* data, size_t frames, int channels, uint32_t rate)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const uint32_t bytes = static_cast<uint32_t>(frames * channels * 4);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 3); // IEEE float
    put16(f, static_cast<uint16_t>(channels));
    put32(f, rate);
    put32(f, rate * channels * 4);
    put16(f, static_cast<uint16_t>(channels * 4));
    put16(f, 32);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    const bool ok = std::fwrite(data, 4, frames * channels, f) == frames * channels;
    return std::fclose(f) == 0 && ok;
}

bool connect(jack_client_t* c, const std::string& from, const std::string& to)
{
    const int r = jack_connect(c, from.c_str(), to.c_str());
    if (r != 0 && r != EEXIST)
    {
        std::fprintf(stderr, "cannot connect %s to %s\n", from.c_str(), to.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <out prefix> [application client name]\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1];
    const std::string app = argc > 2 ? argv[2] : "Quillon Plugin Suite";

    Shared s;
    s.play = jack_client_open("e2e_play", JackNoStartServer, nullptr);
    s.rec = jack_client_open("e2e_rec", JackNoStartServer, nullptr);
    if (s.play == nullptr || s.rec == nullptr)
    {
        std::fprintf(stderr, "no JACK server\n");
        return 1;
    }
    const double rate = jack_get_sample_rate(s.play);
    size_t tailStart = 0;
    s.signal = makeSignal(rate, tailStart);
    s.recorded.assign(2 * s.signal.size(), 0.0f);

    s.out = jack_port_register(s.play, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    s.in[0] = jack_port_register(s.rec, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    s.in[1] = jack_port_register(s.rec, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(s.play, playProcess, &s);
    jack_set_process_callback(s.rec, recProcess, &s);
    jack_set_xrun_callback(s.rec, onXrun, &s);
    if (jack_activate(s.play) != 0 || jack_activate(s.rec) != 0)
    {
        std::fprintf(stderr, "cannot activate the clients\n");
        return 1;
    }
    if (!connect(s.play, "e2e_play:out", app + ":in_1") || !connect(s.rec, app + ":out_1", "e2e_rec:in_1")
        || !connect(s.rec, app + ":out_2", "e2e_rec:in_2"))
        return 1;

    // A quarter second after the connections, so every client runs in the new
    // graph when the signal starts.
    s.requestFrame.store(jack_frame_time(s.play) + static_cast<long long>(rate / 4));
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::milliseconds(static_cast<int>(1000.0 * s.signal.size() / rate) + 10000);
    while (s.recordedFrames.load() < s.signal.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    jack_deactivate(s.play);
    jack_deactivate(s.rec);
    const size_t got = s.recordedFrames.load();
    jack_client_close(s.play);
    jack_client_close(s.rec);
    if (got < s.signal.size())
    {
        std::fprintf(stderr, "recorded %zu of %zu frames before the time ran out\n", got, s.signal.size());
        return 1;
    }
    if (!writeWav(prefix + "-in.wav", s.signal.data(), s.signal.size(), 1, static_cast<uint32_t>(rate))
        || !writeWav(prefix + "-out.wav", s.recorded.data(), s.signal.size(), 2, static_cast<uint32_t>(rate)))
    {
        std::fprintf(stderr, "cannot write %s-*.wav\n", prefix.c_str());
        return 1;
    }
    std::printf("rendered %zu frames at %.0f Hz (signal until frame %zu); xruns %d, frames skipped by the server %lld\n",
                s.signal.size(), rate, tailStart, s.xruns.load(), s.skippedFrames.load());
    return 0;
}
