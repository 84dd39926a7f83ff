#pragma once

#include "blocks/Float32x2.h"

#include <cstddef>

namespace plumo::SwirlodonSpace {

// One half of the chorus's compander chip: a rectifier-averager driving a
// variable gain cell. The compressor and the expander derive from it.
class SA571
{
public:
    virtual ~SA571() = default;
    virtual void Clear() = 0;
    virtual void Process(float32x2_k* buffer, std::size_t n) = 0; // in place
};

} // namespace plumo::SwirlodonSpace
