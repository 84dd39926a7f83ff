/*
 * Builds three parameter trees from the DSP's descriptions and resolves DSP indices to their
 * parameters. The public tree belongs to the host's processor; the private and global trees belong
 * to an internal processor, so their parameters do not appear in the host's list.
 * Index-to-identifier maps are filled while the layouts are built, and lookups go from index to
 * identifier to tree. Pedal lookups first decode the current routing value to find which slot
 * holds a position.
 */
#include "processor/ApvtsManager.h"

#include "dsp/host/DspProcessor.h"
#include "dsp/host/PedalRouting.h"
#include "processor/ParamDescConversion.h"

#include <array>
#include <cmath>

namespace plumo::quillon_plugin {

const char* const NumberOfPedals = "Number_Of_Pedals";
const char* const PedalRouting = "Pedal_Routing";
const char* const UserIrParam = "User_IR_Param";

namespace {

struct ExtraParam
{
    const char* name;
    const char* id;
    int min, max, defaultValue;
};

const std::array<ExtraParam, 3>& extraPrivateParams()
{
    static const std::array<ExtraParam, 3> table{ {
        { "Number of Pedals", NumberOfPedals, 0, 8, 0 },
        { "Pedal Routing", PedalRouting, 0, 40320, 0 },
        { "User IR", UserIrParam, 0, 1, 0 },
    } };
    return table;
}

// True for 33, 87, 141 and so on up to 411, the first index of each block of 54. The constructor
// keeps these out of the public tree and adds them to the private one.
bool isPedalTypeIndex(unsigned i) { return i >= 33 && i <= 411 && (i - 33) % 54 == 0; }

// Puts an empty path on the parameter's own child in the tree state, so a copy of that state
// carries it along with the value. It needs a finished tree, since the child comes into being with
// it. An unknown identifier is skipped.
void addPathProperty(juce::AudioProcessorValueTreeState& tree, const char* id)
{
    if (tree.getParameter(id) == nullptr)
        return;
    auto child = tree.state.getChildWithProperty("id", juce::String(id));
    if (child.isValid())
        child.setProperty("path", juce::String(), nullptr);
}

} // namespace

ApvtsManager::ApvtsManager(juce::AudioProcessor& processor, DspProcessor* dsp, juce::UndoManager* undoManager)
    : dspProcessor(dsp), privateProcessor(std::make_unique<PrivateProcessor>())
{
    // Returns null for an index without a description or with an empty range. The identifier is
    // recorded only when a parameter is made, so a skipped index later resolves to an empty
    // string.
    auto describedParameter = [&](unsigned i) -> std::unique_ptr<juce::RangedAudioParameter> {
        const auto* d = dspProcessor->getProgramParamDescription(i);
        if (d == nullptr || !(d->max > d->min))
            return nullptr;
        auto p = convertParamDescToJuceAudioParameter(*d, d->automatable);
        programParameterIds[i] = d->id;
        return p;
    };

    juce::AudioProcessorValueTreeState::ParameterLayout publicLayout;
    // Layout order becomes the order in which the host's processor lists the parameters, so
    // reordering this loop would renumber them.
    for (unsigned i = 0; i <= 466; ++i)
        if (!isPedalTypeIndex(i))
            if (auto p = describedParameter(i))
                publicLayout.add(std::move(p));
    publicTree = std::make_unique<juce::AudioProcessorValueTreeState>(processor, undoManager, kPublicTreeType,
                                                                      std::move(publicLayout));

    juce::AudioProcessorValueTreeState::ParameterLayout privateLayout;
    for (unsigned s = 0; s < 8; ++s)
        if (auto p = describedParameter(33 + 54 * s))
            privateLayout.add(std::move(p));
    // The extra parameters have no DSP index, so they take the ones after the highest index in
    // use. If that is 466, they get 467, 468 and 469. The map is unordered, hence the full scan,
    // and both earlier layouts must be complete by now.
    unsigned k = 0;
    for (const auto& [index, id] : programParameterIds)
        k = std::max(k, index);
    for (const auto& extra : extraPrivateParams())
    {
        ++k;
        privateLayout.add(std::make_unique<juce::AudioParameterInt>(
            juce::ParameterID(extra.id, 1), extra.name, extra.min, extra.max, extra.defaultValue,
            juce::AudioParameterIntAttributes().withAutomatable(false).withMeta(false)));
        programParameterIds[k] = extra.id;
    }
    privateTree = std::make_unique<juce::AudioProcessorValueTreeState>(*privateProcessor, undoManager,
                                                                       kPrivateTreeType, std::move(privateLayout));

    juce::AudioProcessorValueTreeState::ParameterLayout globalLayout;
    for (unsigned i = 0; i < DspProcessor::kNumGlobalParams; ++i)
    {
        const auto* d = dspProcessor->getGlobalParamDescription(i);
        if (d == nullptr || !(d->max > d->min))
            continue;
        globalLayout.add(convertParamDescToJuceAudioParameter(*d, false));
        // Global indices have their own map because they also start at 0 and would collide with
        // program indices.
        globalParameterIds[i] = d->id;
    }
    globalTree = std::make_unique<juce::AudioProcessorValueTreeState>(*privateProcessor, undoManager,
                                                                      kGlobalTreeType, std::move(globalLayout));

    addPathProperty(*privateTree, UserIrParam);
    for (const char* id : { "Global:UserIrA", "Global:UserIrB", "Global:UserIrC", "Global:UserIrD", "Global:UserIrE",
                            "Global:UserIrF" })
        addPathProperty(*globalTree, id);
}

// Members are destroyed in reverse order, so the trees go before the privateProcessor they refer
// to.
ApvtsManager::~ApvtsManager() = default;

std::string ApvtsManager::getProgramParameterIdFromParamIndex(unsigned index) const
{
    const auto it = programParameterIds.find(index);
    return it == programParameterIds.end() ? std::string() : it->second;
}

// Callers need not know which tree holds a program parameter. The result is null when neither
// does.
juce::RangedAudioParameter* ApvtsManager::getProgramParameter(juce::StringRef id) const
{
    if (auto* p = privateTree->getParameter(id))
        return p;
    return publicTree->getParameter(id);
}

juce::RangedAudioParameter* ApvtsManager::getProgramParameterByIndex(unsigned index) const
{
    const auto id = getProgramParameterIdFromParamIndex(index);
    return id.empty() ? nullptr : getProgramParameter(id.c_str());
}

std::string ApvtsManager::getGlobalParameterIdFromParamIndex(unsigned index) const
{
    const auto it = globalParameterIds.find(index);
    return it == globalParameterIds.end() ? std::string() : it->second;
}

juce::RangedAudioParameter* ApvtsManager::getGlobalParameter(juce::StringRef id) const
{
    return globalTree->getParameter(id);
}

// Inverts the decoded routing: d[s] is the position held by slot s, so the slot is searched by its
// content. With d starting 2, 0, 1, position 0 is in slot 1, and p = 3 gives 33 + 54 + 3 = 90. The
// range of p is not checked, and p = 54 would name the next slot's first index. The result holds
// only until the routing changes.
int ApvtsManager::getPedalParameterIndex(int position, int p) const
{
    int r = 0;
    // The parameter stores a float from 0 to 1, so the converted value is rounded, not truncated,
    // to reach the intended integer.
    if (auto* routing = privateTree->getParameter(PedalRouting))
        r = static_cast<int>(std::nearbyint(routing->convertFrom0to1(routing->getValue())));
    std::array<int, 8> d{};
    decodePedalRoutingValue(r, d);
    int slot = 8;
    for (int s = 0; s < 8; ++s)
        if (d[static_cast<std::size_t>(s)] == position)
        {
            slot = s;
            break;
        }
    // A position that no slot holds names no pedal.
    if (slot == 8)
        return -1;
    return 33 + 54 * slot + p;
}

juce::RangedAudioParameter* ApvtsManager::getPedalParameter(int position, int p) const
{
    // The -1 is caught before the cast, which would turn it into a huge unsigned index.
    const int index = getPedalParameterIndex(position, p);
    return index < 0 ? nullptr : getProgramParameterByIndex(static_cast<unsigned>(index));
}

} // namespace plumo::quillon_plugin
