#include "Brashford.h"

namespace plumo::juce_plugin_template {
// Placeholder: the model's knobs are described when the model is built.
const std::vector<ParamDescription> BrashfordParamDescriptor;
}
