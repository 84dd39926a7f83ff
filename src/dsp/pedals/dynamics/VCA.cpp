#include "VCA.h"

namespace plumo {

template class VCA<float32x2_k>;

} // namespace plumo
