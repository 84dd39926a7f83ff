/*
 * Gives vectors storage of a chosen alignment through the aligned operator new, and frees it with
 * the delete that takes the same alignment.
 */
#pragma once

#include "Float32x2.h"

#include <cstddef>
#include <new>
#include <vector>

namespace plumo {

// Standard allocator that hands out storage aligned to Alignment bytes.
template <typename T, std::size_t Alignment = 16>
struct AlignedAllocator
{
    using value_type = T;
    static_assert(Alignment >= alignof(T), "alignment below the type's own");

    // Has to be spelled out: the automatic rebind of allocator_traits handles only type
    // parameters, and Alignment is a value.
    template <typename U>
    struct rebind { using other = AlignedAllocator<U, Alignment>; };

    AlignedAllocator() noexcept = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U, Alignment>&) noexcept {}

    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(Alignment)));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(Alignment)); }

    // No state is held, so storage from one instance may be freed through another of the same
    // Alignment.
    template <typename U>
    bool operator==(const AlignedAllocator<U, Alignment>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const AlignedAllocator<U, Alignment>&) const noexcept { return false; }
};

// A block buffer of stereo frames, 16-byte aligned.
using FrameBuffer = std::vector<float32x2_k, AlignedAllocator<float32x2_k, 16>>;

} // namespace plumo
