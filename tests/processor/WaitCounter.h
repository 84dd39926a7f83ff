#pragma once

#include <cstddef>

namespace plumo::test {

// Counts the calls that can block a thread (mutex lock, condition and
// semaphore waits) made on this thread while armed. The core test binary
// interposes those functions; under ThreadSanitizer, which interposes them
// itself, nothing is counted and available() is false.
struct WaitCounter
{
    static bool available() noexcept;
    static void arm() noexcept;
    static std::size_t disarm() noexcept; // the waits counted since arm()
};

} // namespace plumo::test
