#pragma once

#include <atomic>
#include <cstddef>

namespace plumo::SwirlodonSpace {

// Triangle LFO (integrator and Schmitt trigger), exponential converter and
// two smoothing one-poles: the clock frequency of the delay line, per frame.
// The knob setters may run on another thread than Process, which reads what
// they computed once per block.
class ClockLfo
{
public:
    ClockLfo() noexcept;

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;

    void SetSpeed(float position) noexcept;     // 0..1
    void SetWidth(float position) noexcept;     // 0..1
    void SetIntensity(float position) noexcept; // 0..1

    void Process(float* clock, std::size_t n) noexcept;

    // The LFO in registers for one block, a frame at a time, so that a block
    // loop can run it beside other sections; Save puts the state back. The
    // knob values are read once, when the run starts.
    struct Run
    {
        explicit Run(const ClockLfo& l) noexcept;
        float Step() noexcept;
        void Save(ClockLfo& l) const noexcept;

        float qScale, gR, iScale, invGI, hS, depth, centre;
        float u, i, v, a, b, vi;
    };

    float Depth() const noexcept { return mDepth.load(std::memory_order_relaxed); }
    float Centre() const noexcept { return mCentre.load(std::memory_order_relaxed); }
    // Integrator voltage of the last frame (the triangle wave).
    float TriangleVoltage() const noexcept { return mVi; }

private:
    void UpdateDepthAndCentre_() noexcept;
    void UpdateSmoothing_() noexcept;

    std::atomic<float> mR1{ 50000.0f };
    std::atomic<float> mR2{ 52750.0f };
    std::atomic<float> mW{ 0.5f };
    std::atomic<float> mE{ 0.75f };
    std::atomic<float> mHS{ 0.0f };
    std::atomic<float> mFs{ 96000.0f };
    std::atomic<float> mDepth{ 0.0f };
    std::atomic<float> mCentre{ 0.0f };
    float mGR = 0.0f; // 9.4 uF
    float mGI = 0.0f; // 200 nF
    float mU = 0.0f;
    float mI = 0.0f;
    float mV = kSquare;
    float mA = 0.0f;
    float mB = 0.0f;
    float mVi = 0.0f;

    static constexpr float kSquare = 3.05f;
    static constexpr float kThreshold = 2.154468f;
};

} // namespace plumo::SwirlodonSpace
