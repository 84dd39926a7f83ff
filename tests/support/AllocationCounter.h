#pragma once

#include <cstddef>

namespace plumo::test {

// Counts operator new calls made on this thread while armed. The test
// binaries that link this replace the global operator new.
struct AllocationCounter
{
    static void arm();
    static std::size_t disarm(); // returns the allocations counted since arm()
};

class ScopedAllocationCheck
{
public:
    ScopedAllocationCheck() { AllocationCounter::arm(); }
    ~ScopedAllocationCheck()
    {
        if (!mDone)
            AllocationCounter::disarm();
    }
    std::size_t count()
    {
        mDone = true;
        return AllocationCounter::disarm();
    }

private:
    bool mDone = false;
};

} // namespace plumo::test
