/*
 * Runs a JUCE audio plugin: it moves audio between host and DSP, keeps host parameters, value
 * trees and DSP in agreement, and stores programs, session state and preferences. In processBlock
 * a block passes input gain, rate converter, program-change fade and output gain, while
 * OnFsConvProcessBlock runs the DSP in segments cut at MIDI events. Host changes enter through
 * parameterChanged; changes on the DSP side set a dirty bit that syncAllProgramParameters_ carries
 * to the host parameter. Atomics link the threads, for program requests, gain targets and the
 * fade. prepareToPlay must run again after a channel count change, since processBlock outputs
 * silence until the converter matches.
 */
#include "processor/PluginProcessor.h"

#include "presets/BoundedFileReader.h"
#include "processor/PreferenceFiles.h"
#include "io/OutsideValues.h"
#include "io/XmlReader.h"
#include "processor/PropertyIdentifier.h"
#include "processor/SavedState.h"
#include "ui/editor/PluginEditor.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {

using quillon_plugin::ApvtsManager;
using quillon_plugin::DspProcessor;

namespace {

constexpr unsigned kNumProgram = DspProcessor::kNumProgramParams;
constexpr unsigned kNumGlobal = DspProcessor::kNumGlobalParams;

void raisePeak(std::atomic<float>& peak, float value) noexcept
{
    const float held = peak.load(std::memory_order_relaxed);
    peak.exchange(std::max(held, value));
}

// Creates a missing folder first, so a first save works in a fresh preference location. False
// means that either the folder could not be made or the write failed.
bool writeXml(const juce::XmlElement& xml, const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory())
        return false;
    return xml.writeTo(file);
}

// Null means the file gave no XML. Both loaders then ask mayReplaceUnreadable whether the file may
// be overwritten at exit.
std::unique_ptr<juce::XmlElement> readXml(const juce::File& file)
{
    return XmlReader::readFile(file).element;
}

// The plain value a file gives a parameter, when it is usable: a finite
// number inside the parameter's range (a rounding's width outside counts as
// the end it lies beside).
std::optional<float> usablePlainValue(const juce::RangedAudioParameter& p, const juce::var& stored)
{
    const auto number = OutsideValues::finiteNumber(stored);
    if (!number)
        return std::nullopt;
    const auto& range = p.getNormalisableRange();
    // The slack grows with the range but is at least 1e-6. For a range of 0 to 100 it is 0.0001,
    // so 100.00005 is accepted and becomes 100, while 100.001 is refused.
    const double slack = 1.0e-6 * std::max(1.0, std::abs(static_cast<double>(range.end - range.start)));
    if (*number < range.start - slack || *number > range.end + slack)
        return std::nullopt;
    return juce::jlimit(range.start, range.end, static_cast<float>(*number));
}

} // namespace

void PluginProcessor::UndoClearTimer::timerCallback()
{
    // A JUCE timer repeats until stopped, so stopping first makes this a one-shot that
    // timerCallback can start again.
    stopTimer();
    if (owner.undoManager)
        owner.undoManager->clearUndoHistory();
}

PluginProcessor::PluginProcessor() : PluginProcessor(ProcessorPaths::defaults()) {}

// The DSP and the undo manager are built in the initialiser list because the body passes raw
// pointers to them on. The steps in the body depend on each other: parameters are registered
// before any program is read or loaded, and the preset side comes after the default program has
// been captured.
PluginProcessor::PluginProcessor(const ProcessorPaths& folders)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      isStandalone(juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone),
      dspProcessor(std::make_unique<DspProcessor>(0, 0)),
      undoManager(std::make_unique<juce::UndoManager>(30000, 30)),
      inputPeakLevels(2),
      outputPeakLevels(2),
      paths(folders)
{
    dspInputChannels = 2;
    dspOutputChannels = 2;
    apvtsManager = std::make_unique<ApvtsManager>(*this, dspProcessor.get(), undoManager.get());
    undoRecorder = std::make_unique<ParameterUndoRecorder>(*undoManager);
    undoRecorder->watch(apvtsManager->getPublicTree());
    undoRecorder->watch(apvtsManager->getPrivateTree());
    undoRecorder->watch(apvtsManager->getGlobalTree());

    undoManager->addChangeListener(this);

    namespace id = PropertyIdentifier;
    // 100 is the fallback that stays in place when the preference file is missing or holds a
    // scaling the editor does not offer.
    editorState.setProperty(id::ViewScaling, 100, nullptr);
    editorState.addListener(this);
    loadPreferences_(); // view scaling now, the global values after the program

    temporaryState.setProperty(id::PresentBrowser, false, nullptr);
    temporaryState.setProperty(id::PresentPageIndex, 0, nullptr);
    temporaryState.setProperty(id::Main_PresentTuner, false, nullptr);
    temporaryState.setProperty(id::AmpPage_AmpCabinetComposition, 0, nullptr);
    temporaryState.setProperty(id::AmpPage_AmpSelection, 0, nullptr);
    temporaryState.setProperty(id::AmpPage_CabinetSelection, 0, nullptr);
    temporaryState.setProperty(id::AmpPage_AmpStatus, 0, nullptr);
    temporaryState.setProperty(id::AmpPage_PresentAmpBrowser, false, nullptr);
    temporaryState.setProperty(id::AmpPage_PresentCabinetBrowser, false, nullptr);
    temporaryState.setProperty(id::AmpPage_FadeAnimationDurationMsec, 150, nullptr);
    temporaryState.setProperty(id::PedalPage_PresentPedalBrowser, false, nullptr);
    temporaryState.setProperty(id::PedalPage_UserSelectedStompModel, -1, nullptr);
    temporaryState.setProperty(id::PedalPage_Stomp_FadeAnimationDurationMsec, 150, nullptr);
    temporaryState.setProperty(id::PedalPage_PedalBoard_ReorderAnimationDurationMsec, 500, nullptr);
    temporaryState.setProperty(id::PedalPage_PedalBoard_Stomp_ReorderCollisionRatio, 0.1, nullptr);
    temporaryState.setProperty(id::PedalPage_PedalBoard_ScrollBar_ReorderCollisionRatio, 0.1, nullptr);
    temporaryState.setProperty(id::Main_PresentDialog, false, nullptr);
    temporaryState.addListener(this);

    // Fills the id-to-index maps and attaches the listeners. getProgram and loadProgram_ look ids
    // up in these maps, so a program handled before this point would find no parameters.
    registerParameters_(kNumProgram, true);
    registerParameters_(kNumGlobal, false);
    apvtsManager->getPrivateTree().state.addListener(this);

    // MIDI controller assignments, kept in the preference folder.
    midiCCProcessor = std::make_unique<MidiCCProcessor>(*this);
    midiCCProcessor->setSettingsFolder(paths.preferenceFolder);
    midiCCProcessor->loadDefaultSettingFile();

    // The program the DSP holds after its construction, then the preset side
    // with its library and the first program.
    defaultProgram = std::make_unique<ProgramFile>();
    // Taken before the startup program loads; afterwards the DSP would hold that program's values
    // and getDefaultProgram would hand those out instead.
    getProgram(*defaultProgram);
    programOperator = std::make_unique<ProgramOperator>(*this, PresetFolders::from(paths));
    programOperator->loadStartupProgram();

    loadGlobalPreferences_();

    // Works off the dirty bits set so far, so host parameters show the DSP's values before the
    // timer has ticked.
    syncAllProgramParameters_();
    resetFsConverter();
    startTimer(kTimerPeriodMs);
    skinManager = std::make_shared<SkinManager>(paths.skinsFolder);

    // Sized once here, so processSegment_ can fill the entries on the audio thread without
    // allocating.
    dspInputPointers.assign(static_cast<std::size_t>(dspInputChannels), nullptr);
    dspOutputPointers.assign(static_cast<std::size_t>(dspOutputChannels), nullptr);
}

// Timers and the pending async update are stopped first, so no callback runs into the teardown.
// Preferences are written while the parameter trees still exist, and the program operator, which
// was given a reference to this object, goes while the other members are still there.
PluginProcessor::~PluginProcessor()
{
    stopTimer();
    undoClearTimer.stopTimer();
    cancelPendingUpdate();
    writePreferences_();
    editorState.removeListener(this);
    temporaryState.removeListener(this);
    if (apvtsManager)
        apvtsManager->getPrivateTree().state.removeListener(this);
    undoManager->removeChangeListener(this);
    programOperator.reset();
}

//==============================================================================
// Preferences

namespace {

// After a preference file could not be read: whether it may be replaced at
// exit, with a word to the user when something was there.
bool mayReplaceUnreadable(const juce::File& file, UserNotices& notices)
{
    // A symbolic link whose target is missing reports that it does not exist. The second test
    // catches it, so such a link is not taken for an absent file and replaced.
    if (!file.exists() && !file.isSymbolicLink())
        return true;
    juce::File copy;
    // The copy's name is filled in by the call. If replacing is allowed but no copy was made, the
    // user gets no notice.
    const bool mayReplace = PreferenceFiles::keepCopyOfUnreadable(file, &copy);
    const auto title = juce::translate("Preference file not read");
    if (mayReplace && copy != juce::File())
        notices.post(title, juce::translate("FLNM could not be read. A copy of it was kept as CPNM.")
                                .replace("FLNM", file.getFullPathName())
                                .replace("CPNM", copy.getFileName()));
    else if (!mayReplace)
        notices.post(title, juce::translate("FLNM could not be read and is left as it is; settings of this "
                                            "session are not saved into it.")
                                .replace("FLNM", file.getFullPathName()));
    return mayReplace;
}

} // namespace

std::optional<int> PluginProcessor::usableViewScaling_(const juce::var& stored) const
{
    // The list is in ascending order, so its ends give the accepted integer range. The search
    // afterwards refuses values in the gaps: 110 lies between 60 and 160 but is not offered.
    const auto list = retrieveViewScalingList();
    const auto scaling = OutsideValues::integer(stored, list.front(), list.back());
    if (!scaling || std::find(list.begin(), list.end(), *scaling) == list.end())
        return std::nullopt;
    return scaling;
}

void PluginProcessor::loadPreferences_()
{
    const auto file = paths.preferenceFolder.getChildFile("screen.xml");
    if (auto xml = readXml(file))
    {
        const auto tree = juce::ValueTree::fromXml(*xml);
        if (const auto scaling = usableViewScaling_(tree.getProperty(PropertyIdentifier::ViewScaling)))
            editorState.setProperty(PropertyIdentifier::ViewScaling, *scaling, nullptr);
        // A readable file counts as handled even when its scaling is unusable: the default stays,
        // and the file remains writable, so exit replaces the bad value.
        return;
    }
    screenFileWritable = mayReplaceUnreadable(file, notices);
}

// Applies global.xml through the parameters themselves, so listeners hear each changed value as
// they would a host change. When this fails, globalFileWritable decides whether writePreferences_
// may touch the file at exit.
void PluginProcessor::loadGlobalPreferences_()
{
    const auto file = paths.preferenceFolder.getChildFile("global.xml");
    // A tree this version cannot apply (another version, no tree at all) is
    // kept like an unreadable file: it may hold what a newer version wrote.
    auto& globals = apvtsManager->getGlobalTree();
    if (auto xml = readXml(file); xml != nullptr
        && applyParameterTree_(juce::ValueTree::fromXml(*xml), globals,
                               [&](const juce::String& pid) { return globals.getParameter(pid); }))
        return;
    globalFileWritable = mayReplaceUnreadable(file, notices);
}

namespace {

// Builds the layout applyParameterTree_ reads back: a root of the given type with an "Attribute"
// child holding version 0, then the "Data" child with its PARAM entries. The data tree is attached
// itself, not copied, so it must not already have a parent.
juce::ValueTree makeParameterTree(const juce::String& type, const juce::ValueTree& data)
{
    juce::ValueTree tree(type);
    juce::ValueTree attribute("Attribute");
    attribute.setProperty("version", 0, nullptr);
    tree.appendChild(attribute, nullptr);
    tree.appendChild(data, nullptr);
    return tree;
}

juce::ValueTree makeParam(const juce::RangedAudioParameter& p, const juce::ValueTree& source)
{
    juce::ValueTree param("PARAM");
    param.setProperty("id", p.getParameterID(), nullptr);
    // Stores the plain value, not the 0 to 1 one. The reading side converts back with the
    // parameter's own range.
    param.setProperty("value", static_cast<double>(p.convertFrom0to1(p.getValue())), nullptr);
    if (source.hasProperty("path"))
        param.setProperty("path", source.getProperty("path"), nullptr);
    return param;
}

} // namespace

// Collects the global parameters in index order. An index with an empty id or without a parameter
// is left out, and the tree's matching child is looked up for its "path".
juce::ValueTree PluginProcessor::getState_(const juce::String& type) const
{
    juce::ValueTree data("Data");
    auto& globals = apvtsManager->getGlobalTree();
    for (unsigned i = 0; i < kNumGlobal; ++i)
    {
        const juce::String pid(apvtsManager->getGlobalParameterIdFromParamIndex(i));
        if (auto* p = pid.isEmpty() ? nullptr : globals.getParameter(pid))
            data.appendChild(makeParam(*p, globals.state.getChildWithProperty("id", pid)), nullptr);
    }
    return makeParameterTree(type, data);
}

// Values come from the host parameters, unlike getProgram, which asks the DSP. Paths come from the
// private tree's children.
juce::ValueTree PluginProcessor::getProgramState_() const
{
    juce::ValueTree data("Data");
    auto& privateTree = apvtsManager->getPrivateTree();
    for (unsigned i = 0; i <= kNumProgram; ++i)
    {
        const juce::String pid(apvtsManager->getProgramParameterIdFromParamIndex(i));
        if (auto* p = pid.isEmpty() ? nullptr : apvtsManager->getProgramParameter(pid))
            data.appendChild(makeParam(*p, privateTree.state.getChildWithProperty("id", pid)), nullptr);
    }
    return makeParameterTree("Program", data);
}

// Returns false only for an invalid tree or a version other than 0, before anything has been
// changed. After that, entries with unknown ids or unusable values are skipped one by one and the
// result is still true, so true does not mean that every entry was applied.
bool PluginProcessor::applyParameterTree_(
    const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& pathTree,
    const std::function<juce::RangedAudioParameter*(const juce::String&)>& find)
{
    if (!tree.isValid())
        return false;
    // A missing "Attribute" or "version" reads as version 0.
    if (OutsideValues::version(tree.getChildWithName("Attribute").getProperty("version")) != 0)
        return false;
    for (const auto& param : tree.getChildWithName("Data"))
    {
        const auto pid = param.getProperty("id").toString();
        auto* p = find(pid);
        if (p == nullptr)
            continue;
        // A missing value restores the plain value 0 (clamped into the range);
        // one that is not a finite number inside the range is not applied.
        const auto stored = param.getProperty("value");
        const auto plain = stored.isVoid() ? std::optional<float>(0.0f) : usablePlainValue(*p, stored);
        if (!plain)
            continue;
        const float v = p->convertTo0to1(*plain);
        // An equal value is not sent again, which spares listeners a notification that changes
        // nothing.
        if (v != p->getValue())
        {
            p->setValue(v);
            p->sendValueChangedMessageToListeners(v);
        }
        if (param.hasProperty("path"))
        {
            auto child = pathTree.state.getChildWithProperty("id", pid);
            // Writing the property notifies the tree's listeners, and for the private tree
            // valueTreePropertyChanged then loads the response. An unchanged path fires no
            // notification, so the file is not read again.
            if (child.hasProperty("path"))
                child.getPropertyAsValue("path", nullptr) = param.getProperty("path").toString();
        }
    }
    return true;
}

void PluginProcessor::setGlobalState_(const juce::ValueTree& tree)
{
    auto& globals = apvtsManager->getGlobalTree();
    applyParameterTree_(tree, globals, [&](const juce::String& pid) { return globals.getParameter(pid); });
}

void PluginProcessor::setProgramState_(const juce::ValueTree& tree)
{
    applyParameterTree_(tree, apvtsManager->getPrivateTree(),
                        [&](const juce::String& pid) { return apvtsManager->getProgramParameter(pid); });
}

// Refreshes the stored path just before saving. The returned tree shares its data with the
// operator's own tree, so a change to it would show there too.
juce::ValueTree PluginProcessor::programOperatorState_()
{
    auto& tree = programOperator->getStateTree();
    tree.setProperty(ProgramOperator::propertyLastLoadedProgramPath,
                     juce::String::fromUTF8(programOperator->getCurrentProgram().soundInfo.path.c_str()), nullptr);
    return tree;
}

void PluginProcessor::restoreProgramOperator_(const juce::ValueTree& tree)
{
    const auto path = tree.getProperty(ProgramOperator::propertyLastLoadedProgramPath).toString();
    // Only an absolute path or one starting at the home folder is loaded. An empty or relative
    // path leaves the current program alone, as juce::File expects a full path.
    if (path.startsWithChar('/') || path.startsWithChar('~'))
        programOperator->loadToCurrentProgram(juce::File(path));
}

std::unique_ptr<juce::XmlElement> PluginProcessor::controlChangeAssignXml_() const
{
    return midiCCProcessor != nullptr ? midiCCProcessor->createXml() : nullptr;
}

void PluginProcessor::restoreControlChangeAssign_(const juce::XmlElement& xml)
{
    if (midiCCProcessor != nullptr)
        midiCCProcessor->loadFromXml(xml);
}

// Each part is turned into XML text and stored as an attribute of one PluginState element, which
// JUCE then packs into binary. The controller assignments are left out when there is no XML for
// them, and setStateInformation allows for their absence.
void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement state("PluginState");
    auto text = [](const juce::ValueTree& tree) {
        auto xml = tree.createXml();
        return xml != nullptr ? xml->toString() : juce::String();
    };
    state.setAttribute("ProgramOperator", text(programOperatorState_()));
    state.setAttribute("ProgramParameters", text(getProgramState_()));
    state.setAttribute("GlobalParameters", text(getState_("Global")));
    if (auto cc = controlChangeAssignXml_())
        state.setAttribute("ControlChangeAssign", cc->toString());
    state.setAttribute("EditorState", text(editorState));
    copyXmlToBinary(state, destData);
}

// Order matters: the program is loaded first and the saved parameters go on top, so edits made
// after loading the program survive. The other way round, loading would overwrite them. Data that
// cannot be read as a state changes nothing.
void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto state = SavedState::read(data, sizeInBytes);
    if (!state)
        return;

    restoreProgramOperator_(state->programOperator);
    setProgramState_(state->programParameters);
    setGlobalState_(state->globalParameters);
    if (state->controlChangeAssign != nullptr)
        restoreControlChangeAssign_(*state->controlChangeAssign);
    // The editor state holds only the view scaling, and only one the editor offers is taken.
    if (const auto scaling = usableViewScaling_(state->editorState.getProperty(PropertyIdentifier::ViewScaling)))
        editorState.setProperty(PropertyIdentifier::ViewScaling, *scaling, nullptr);
}

std::vector<int> PluginProcessor::retrieveViewScalingList() const
{
    std::vector<int> list{ 60, 70, 80, 90, 100 };
    // The steps above 100 are 120, 140 and 160, or just 120 in Pro Tools. The list stays sorted,
    // which usableViewScaling_ relies on when it takes front and back as limits.
    const int maximum = juce::PluginHostType().isProTools() ? 120 : 160;
    for (int s = 120; s <= maximum; s += 20)
        list.push_back(s);
    return list;
}

// The two flags drop when a file could neither be read nor be given up for replacement at load
// time. Writing regardless would destroy what the user was told is left as it is.
void PluginProcessor::writePreferences_()
{
    if (screenFileWritable && editorState.hasProperty(PropertyIdentifier::ViewScaling))
    {
        juce::ValueTree screen("screen_size");
        screen.setProperty(PropertyIdentifier::ViewScaling,
                           static_cast<int>(editorState.getProperty(PropertyIdentifier::ViewScaling)), nullptr);
        if (auto xml = screen.createXml())
            writeXml(*xml, paths.preferenceFolder.getChildFile("screen.xml"));
    }
    if (globalFileWritable)
        if (auto xml = getState_("Global").createXml())
            writeXml(*xml, paths.preferenceFolder.getChildFile("global.xml"));
}

//==============================================================================
// Audio path

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // Accepts mono to mono, mono to stereo and stereo to stereo. Stereo to mono is refused.
    return (in == mono && (out == mono || out == stereo)) || (in == stereo && out == stereo);
}

// Remembers the channel counts the converter is built for; prepareToPlay and processBlock compare
// against them. A new converter knows no rates, so both are set again here.
void PluginProcessor::resetFsConverter()
{
    cachedInputChannels = getTotalNumInputChannels();
    cachedOutputChannels = getTotalNumOutputChannels();
    fsConverter = std::make_unique<CFsConverterWrapper>(*this, static_cast<unsigned>(cachedInputChannels),
                                                        static_cast<unsigned>(cachedOutputChannels));
    fsConverter->SetInternalSampleRate(DspProcessor::kInternalRate);
    fsConverter->SetHostSampleRate(hostSampleRate);
}

void PluginProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // The converter is rebuilt and its filters designed here, never on the
    // audio thread.
    if (getTotalNumInputChannels() != cachedInputChannels || getTotalNumOutputChannels() != cachedOutputChannels)
        resetFsConverter();
    // The comparison is made in float because that is how the rate is stored; comparing against
    // the double could report a change for a rate that has none.
    if (static_cast<float>(sampleRate) != hostSampleRate)
    {
        hostSampleRate = static_cast<float>(sampleRate);
        fsConverter->SetHostSampleRate(hostSampleRate);
    }
    fsConverter->Prepare(samplesPerBlock);

    // The exponent makes the fade independent of block size: the remaining gain falls by a factor
    // of 1000 in 37 ms. With 480 samples at 48 kHz, x is about -0.81, 10^x about 0.155 and the
    // coefficient about 0.845, so one block takes the gain from 1 to about 0.155.
    const float x = static_cast<float>((static_cast<float>(-3 * samplesPerBlock) / 0.037f) / sampleRate);
    outputFadeCoefficient = 1.0f - std::pow(10.0f, x);

    const unsigned maxInternal = fsConverter->MaxInternalFrames(static_cast<unsigned>(std::max(samplesPerBlock, 1)));
    dspProcessor->prepareToPlay(sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    // The converted frame count of a block can exceed the DSP's own estimate
    // by a frame; size both for the larger.
    const unsigned internalFrames = std::max(maxInternal, dspProcessor->getInternalBlockSize());
    // The second call repeats the preparation with the internal rate and the larger frame count.
    // It must follow the first call, whose block size estimate the test reads.
    if (internalFrames > dspProcessor->getInternalBlockSize())
        dspProcessor->prepareToPlay(DspProcessor::kInternalRate, static_cast<int>(internalFrames),
                                    getTotalNumInputChannels(), getTotalNumOutputChannels());
    // One buffer holds the DSP's input channels followed by its output channels. It gets 16 spare
    // frames, and OnFsConvProcessBlock later resizes it within this allocation.
    scratchBuffer.setSize(dspInputChannels + dspOutputChannels, static_cast<int>(internalFrames) + 16, false, true,
                          false);
    // Set last, once everything is sized. setProgram waits for the fade only while this flag is
    // true, because without running audio the published gain would not move.
    audioRunning.store(true);
}

void PluginProcessor::releaseResources()
{
    audioRunning.store(false);
    dspProcessor->releaseResources();
}

// Runs on the audio thread. Gain and fade targets arrive through atomics and are reached by a ramp
// across the block, so a jump in a target does not become a step in the signal.
void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (getTotalNumInputChannels() != cachedInputChannels || getTotalNumOutputChannels() != cachedOutputChannels)
    {
        // The layout changed without a prepare step: nothing sound can run.
        buffer.clear();
        return;
    }
    juce::ScopedNoDenormals noDenormals;

    const float inTarget = inputGainTarget.load(std::memory_order_relaxed);
    for (int c = 0; c < channels; ++c)
        buffer.applyGainRamp(c, 0, n, inputGain, inTarget);
    inputGain = inTarget;

    // Measured after the input gain, so the meter shows the level that enters the converter. An
    // empty block contributes 0 and leaves the held peak as it is.
    for (int c = 0; c < channels && c < static_cast<int>(inputPeakLevels.size()); ++c)
        raisePeak(inputPeakLevels[static_cast<std::size_t>(c)], n > 0 ? buffer.getMagnitude(c, 0, n) : 0.0f);

    fsConverter->Process(buffer, midi);

    const float fadeTarget = outputFadeTarget.load(std::memory_order_relaxed);
    // One step of exponential smoothing towards the target. With a coefficient of 0.845, a target
    // of 0 and a gain of 1, g1 is 0.155, and the next block reaches about 0.024.
    const float g1 = outputFadeCoefficient * fadeTarget + (1.0f - outputFadeCoefficient) * outputFadeGain;
    for (int c = 0; c < channels; ++c)
        buffer.applyGainRamp(c, 0, n, outputFadeGain, g1);
    outputFadeGain = g1;
    // Published after the ramp has been applied, so setProgram sees a low value only when this
    // block has really faded that far.
    publishedFadeGain.store(g1, std::memory_order_relaxed);

    const float outTarget = outputGainTarget.load(std::memory_order_relaxed);
    for (int c = 0; c < channels; ++c)
        buffer.applyGainRamp(c, 0, n, outputGain, outTarget);
    outputGain = outTarget;

    // Whatever went wrong upstream, no NaN or infinity reaches the device.
    for (int c = 0; c < channels; ++c)
    {
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(data[i]))
                data[i] = 0.0f;
    }

    // The clamp has to follow the loop above: a NaN passes through jlimit unchanged, and an
    // infinity would become a full-scale sample instead of silence.
    if (isStandalone)
    {
        for (int c = 0; c < channels; ++c)
        {
            float* data = buffer.getWritePointer(c);
            for (int i = 0; i < n; ++i)
                data[i] = juce::jlimit(-1.0f, 1.0f, data[i]);
        }
    }

    for (int c = 0; c < channels && c < static_cast<int>(outputPeakLevels.size()); ++c)
        raisePeak(outputPeakLevels[static_cast<std::size_t>(c)], n > 0 ? buffer.getMagnitude(c, 0, n) : 0.0f);
}

// Copies the converter's block into the scratch buffer, runs the DSP over it piece by piece and
// copies the result back. Cutting at events makes a controller change take effect at its sample
// position instead of at the start of the block.
void PluginProcessor::OnFsConvProcessBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int frames = buffer.getNumSamples();
    if (frames < 1)
        return;
    // Sized in the prepare step; this never allocates for blocks it planned.
    scratchBuffer.setSize(dspInputChannels + dspOutputChannels, frames, false, false, true);
    // Clearing matters for mono input: the DSP has two inputs, and the second would otherwise hold
    // leftovers from an earlier block.
    scratchBuffer.clear();

    const int inputs = std::min(dspInputChannels, getTotalNumInputChannels());
    for (int c = 0; c < inputs && c < buffer.getNumChannels(); ++c)
        scratchBuffer.copyFrom(c, 0, buffer, c, 0, frames);

    int start = 0;
    int remaining = frames;
    for (const auto event : midi)
    {
        if (event.numBytes < 1)
            continue;
        // With 64 frames and events at 16 and 40, the segments are 0 to 16, 16 to 40 and, after
        // the loop, 40 to 64. Events at the same position give a distance of 0 and are applied
        // together without a segment in between.
        const int d = std::max(0, event.samplePosition - start);
        if (d > 0 && start < frames)
            processSegment_(start, std::min(d, frames - start));
        applyMidiEvent_(event);
        // An event positioned past the end makes this negative. At 80 in a block of 64, the
        // segment is cut to 64 frames, the event is still applied, and the test after the loop
        // finds nothing left to run.
        remaining -= d;
        start += d;
    }
    if (remaining > 0 && start < frames)
        processSegment_(start, frames - start);
    // The events have been consumed here, so none are left in the buffer for whoever reads it
    // next.
    midi.clear();

    for (int c = 0; c < getTotalNumOutputChannels() && c < buffer.getNumChannels(); ++c)
    {
        if (c < dspOutputChannels)
            buffer.copyFrom(c, 0, scratchBuffer, dspInputChannels + c, 0, frames);
        else
            buffer.clear(c, 0, frames);
    }
}

// Points the DSP at the segment by offsetting each channel by the start frame, so no samples are
// moved. The caller keeps start plus frames within the scratch buffer.
void PluginProcessor::processSegment_(int start, int frames)
{
    for (int c = 0; c < dspInputChannels; ++c)
        dspInputPointers[static_cast<std::size_t>(c)] = scratchBuffer.getReadPointer(c, start);
    for (int c = 0; c < dspOutputChannels; ++c)
        dspOutputPointers[static_cast<std::size_t>(c)] = scratchBuffer.getWritePointer(dspInputChannels + c, start);
    dspProcessor->processReplacing(dspInputChannels > 0 ? dspInputPointers.data() : nullptr,
                                   dspOutputPointers.data(), static_cast<std::size_t>(frames), dspOutputChannels);
}

// Notes and program changes both set the same single slot, so when several arrive before the timer
// looks, the last one wins. Controllers are passed on directly.
void PluginProcessor::applyMidiEvent_(const juce::MidiMessageMetadata& event)
{
    const auto* data = event.data;
    // Masking off the low four bits drops the MIDI channel, so every channel is obeyed. The bytes
    // 0xc3 0x05, a program change on the fourth channel, request program 5.
    const int status = data[0] & 0xf0;
    if (data[0] >= 0xf0)
        return;
    // Preset requests are picked up by the message thread's timer: the audio
    // thread only stores the number.
    if (status == 0x90 && event.numBytes >= 3)
        programChangeRequest.store(data[1]);
    else if (status == 0xc0 && event.numBytes >= 2)
        programChangeRequest.store(data[1]);
    else if (status == 0xb0 && event.numBytes >= 3 && data[1] < MidiCCProcessor::kNumLearnable && midiCCProcessor)
        midiCCProcessor->processControlChange(data[1], data[2]);
}

//==============================================================================
// Synchronisation

float PluginProcessor::levelToGain(float level) noexcept
{
    // Rounds to a whole step and keeps it within 1 to 127. The formula below gives 0 dB at 64,
    // about +24 dB (a gain of 15.8) at 127 and about -24 dB (0.063) at 1.
    const float l = std::min(127.0f, std::max(1.0f, std::nearbyint(level)));
    return std::pow(10.0f, ((l - 64.0f) * 0.3809524f) / 20.0f);
}

// Sixty-four flags share one atomic word. Index 70 lands in word 1, bit 6. The caller must pass an
// index below the program parameter count, as the array is not range-checked here.
void PluginProcessor::setDirty_(unsigned index) noexcept
{
    dirtyProgramParameters[index / 64].fetch_or(std::uint64_t(1) << (index % 64));
}

// Clears the bit and reports its former state in one atomic step, so of two threads asking at once
// just one gets true.
bool PluginProcessor::takeDirty_(unsigned index) noexcept
{
    const std::uint64_t bit = std::uint64_t(1) << (index % 64);
    return (dirtyProgramParameters[index / 64].fetch_and(~bit) & bit) != 0;
}

bool PluginProcessor::isDirty(unsigned index) const noexcept
{
    return (dirtyProgramParameters[index / 64].load() >> (index % 64)) & 1u;
}

bool PluginProcessor::setProgramValue_(unsigned index, float normalisedValue)
{
    auto* p = apvtsManager->getProgramParameterByIndex(index);
    return p != nullptr && setProgramValueFromController_(index, *p, normalisedValue);
}

// Writes to the DSP and leaves the host parameter alone. When the DSP reports a change, the dirty
// bit tells the next synchronisation to update the host side. The index test guards both the DSP
// call and the flag array.
bool PluginProcessor::setProgramValueFromController_(unsigned index, const juce::RangedAudioParameter& parameter,
                                                     float normalisedValue)
{
    if (index >= kNumProgram)
        return false;
    const bool changed = dspProcessor->setProgramParameter(index, parameter.convertFrom0to1(normalisedValue));
    if (changed)
        setDirty_(index);
    return changed;
}

// Reads the DSP, not the host parameter, and normalises the result. syncAllProgramParameters_
// needs this to tell the two apart.
float PluginProcessor::getProgramValue_(unsigned index) const
{
    auto* p = apvtsManager->getProgramParameterByIndex(index);
    if (p == nullptr)
        return 0.0f;
    return p->convertTo0to1(dspProcessor->getProgramParameter(index));
}

// Copies from DSP to host parameters, for marked indices only. False means another holder had the
// lock and nothing was done, so a caller that needs the update must keep its request alive.
bool PluginProcessor::syncAllProgramParameters_()
{
    if (!syncMutex.tryEnter())
        return false;
    for (unsigned i = 0; i < kNumProgram; ++i)
    {
        // The mark is taken before the value is read. A change that arrives in between sets it
        // again and is handled next time; clearing it afterwards would wipe out that mark.
        if (!takeDirty_(i))
            continue;
        auto* p = apvtsManager->getProgramParameterByIndex(i);
        if (p == nullptr)
            continue;
        const float v = getProgramValue_(i);
        const float current = p->getValue();
        if (v != current || std::isnan(v) || std::isnan(current))
        {
            p->setValue(v);
            p->sendValueChangedMessageToListeners(v);
        }
    }
    syncMutex.exit();
    return true;
}

// The host may call this on any thread, so it tries the lock and does not wait. The value argument
// is ignored in favour of the parameter's current one. Program parameters go to the DSP under the
// lock; global ones skip the lock.
void PluginProcessor::parameterChanged(const juce::String& parameterID, float)
{
    if (auto* p = apvtsManager->getProgramParameter(parameterID))
    {
        if (!parameterChangeMutex.tryEnter())
        {
            // Busy: mark the index so the next synchronisation makes DSP and
            // host parameter agree again instead of losing the change.
            const auto it = programParameterIndices.find(parameterID);
            if (it != programParameterIndices.end())
            {
                setDirty_(it->second);
                syncRequested.exchange(true);
            }
            return;
        }
        const auto it = programParameterIndices.find(parameterID);
        if (it != programParameterIndices.end())
        {
            // When the DSP reports no change there is nothing left to do. This also ends the round
            // trip in which a synchronisation notifies the host parameter and lands here again
            // with a value the DSP already holds.
            if (setProgramValue_(it->second, p->getValue()))
            {
                // The change came from the host parameter itself, so its own mark is dropped and
                // the value is not sent back. The call below then handles whatever other indices
                // are marked.
                takeDirty_(it->second);
                syncAllProgramParameters_();
            }
        }
        parameterChangeMutex.exit();
        return;
    }

    auto* g = apvtsManager->getGlobalParameter(parameterID);
    const auto it = globalParameterIndices.find(parameterID);
    if (g == nullptr || it == globalParameterIndices.end())
        return;
    const float v = g->convertFrom0to1(g->getValue());
    const unsigned o = it->second;
    // The two levels are gains applied in processBlock around the converter, so they set targets
    // there and are not sent to the DSP.
    if (o == DspProcessor::kInputLevel)
        inputGainTarget.store(levelToGain(v), std::memory_order_relaxed);
    else if (o == DspProcessor::kOutputLevel)
        outputGainTarget.store(levelToGain(v), std::memory_order_relaxed);
    else
        dspProcessor->setGlobalParameter(o, v);
}

// Maps each id to its index, gives the host parameter the DSP's starting value and only then
// attaches the listener. Indices without an id are skipped.
void PluginProcessor::registerParameters_(unsigned count, bool program)
{
    for (unsigned h = 0; h < count; ++h)
    {
        const auto idText = program ? apvtsManager->getProgramParameterIdFromParamIndex(h)
                                    : apvtsManager->getGlobalParameterIdFromParamIndex(h);
        if (idText.empty())
            continue;
        const juce::String pid(idText);
        (program ? programParameterIndices : globalParameterIndices)[pid] = h;
        auto* p = program ? apvtsManager->getProgramParameter(pid) : apvtsManager->getGlobalParameter(pid);
        if (p == nullptr)
            continue;
        p->setValue(program ? getProgramValue_(h) : p->convertTo0to1(dspProcessor->getGlobalParameter(h)));
        if (program)
        {
            // A program parameter lives in either the private or the public tree, and the listener
            // has to be attached to the tree that owns it.
            auto& tree = apvtsManager->getPrivateTree().getParameter(pid) != nullptr ? apvtsManager->getPrivateTree()
                                                                                      : apvtsManager->getPublicTree();
            tree.addParameterListener(pid, this);
        }
        else
        {
            apvtsManager->getGlobalTree().addParameterListener(pid, this);
        }
    }
}

void PluginProcessor::timerCallback()
{
    // Read before the requests are consumed below, since afterwards both would look empty and the
    // timer would slow down in the middle of activity.
    const bool requested = programChangeRequest.load() >= 0 || syncRequested.load();
    // Comes before the synchronisation because setProgram raises syncRequested; a program loaded
    // here through setProgram has its values shown in the same tick.
    applyProgramChangeRequest_();
    // The flag is cleared before the work starts, so a request raised during the synchronisation
    // stays set for the next tick. If the lock was taken, the request is put back.
    if (syncRequested.exchange(false))
    {
        if (syncAllProgramParameters_())
        {
            // Half a second after a completed synchronisation the undo history is cleared. A
            // running countdown is not restarted, so frequent synchronisations cannot postpone it
            // for ever.
            if (!undoClearTimer.isTimerRunning())
                undoClearTimer.startTimer(500);
        }
        else
        {
            syncRequested.exchange(true);
        }
    }

    // Every wake-up costs the idle application: after a second without a
    // request the timer ticks at the rest period, and the first request it
    // finds brings back the short one.
    if (requested)
    {
        quietTimerTicks = 0;
        if (getTimerInterval() != kTimerPeriodMs)
            startTimer(kTimerPeriodMs);
    }
    else if (quietTimerTicks < kQuietTicksBeforeRest && ++quietTimerTicks == kQuietTicksBeforeRest)
    {
        // With the editor supplying the slow ticks through lookForRequests, the timer can stop
        // altogether. The count stays at its limit afterwards, so this branch is entered once per
        // quiet spell.
        if (restTicksFromEditor)
            stopTimer();
        else
            startTimer(kRestTimerPeriodMs);
    }
}

// Hands the slow ticks over to the editor or takes them back. A timer at the short period is left
// running and settles by itself in timerCallback. Without the restart on the way back, a stopped
// timer would leave requests unanswered.
void PluginProcessor::setRestTicksFromEditor(bool fromEditor)
{
    restTicksFromEditor = fromEditor;
    if (fromEditor && getTimerInterval() == kRestTimerPeriodMs)
        stopTimer();
    else if (!fromEditor && !isTimerRunning())
        startTimer(kRestTimerPeriodMs);
}

// Does the timer's work while the timer is stopped. If a request is found, timerCallback starts
// the short period again, and further calls here do nothing until it rests.
void PluginProcessor::lookForRequests()
{
    if (!isTimerRunning())
        timerCallback();
}

// Handles the same requests as the timer without touching its pace. If the synchronisation lock is
// taken, the request is restored before another update is triggered, so the next run finds it.
void PluginProcessor::handleAsyncUpdate()
{
    applyProgramChangeRequest_();
    if (syncRequested.exchange(false) && !syncAllProgramParameters_())
    {
        syncRequested.exchange(true);
        triggerAsyncUpdate();
    }
}

void PluginProcessor::applyProgramChangeRequest_()
{
    // Takes the number and marks the slot empty in one step, -1 meaning no request. A separate
    // load and store could erase a number the audio thread writes in between.
    const int request = programChangeRequest.exchange(-1);
    if (request < 0)
        return;
    if (programOperator)
        programOperator->processMidiProgramChangeMessageOnMainThread(request);
}

void PluginProcessor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // This object also listens to the editor and temporary trees. The parent test lets through
    // just the direct children of the private tree, and of those only a changed "path" matters.
    if (!apvtsManager || tree.getParent() != apvtsManager->getPrivateTree().state || !tree.hasType("PARAM") ||
        property != juce::Identifier("path"))
        return;
    applyUserIrPath_(tree.getProperty("path").toString());
}

// Brings the DSP's user response in line with a path: an empty path removes it, a readable file
// replaces it, and a failed read removes it with a notice. The tree is not touched, so after a
// failure a saved state still names the file.
void PluginProcessor::applyUserIrPath_(const juce::String& path)
{
    // The pages show why the program's response did not load (read on the
    // message thread only, like the tree).
    auto publishProblem = [this](const juce::String& problem) {
        // The temporary tree belongs to the message thread, so a call from another thread still
        // changes the DSP but leaves the displayed problem as it was.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            return;
        if (problem.isEmpty())
            temporaryState.removeProperty(PropertyIdentifier::AmpPage_UserIrProblem, nullptr);
        else
            temporaryState.setProperty(PropertyIdentifier::AmpPage_UserIrProblem, problem, nullptr);
    };
    if (path.isEmpty())
    {
        dspProcessor->setProgramDataParameter(quillon_plugin::UserIrParam, std::string(), nullptr, 0);
        publishProblem({});
        return;
    }
    // A relative path is resolved from the user's home folder, so "IR/a.wav" means that file below
    // home. An absolute path is taken as it is, which is how getChildFile works.
    const auto file = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(path);
    const auto result = readIrFile(file);
    if (result.ok())
    {
        // The DSP is given the path as stored, not the resolved one, so it stays relative when it
        // was relative.
        dspProcessor->setProgramDataParameter(quillon_plugin::UserIrParam, path.toStdString(), result.samples.data(),
                                              result.samples.size());
        publishProblem({});
        return;
    }
    // The cabinet's user response falls silent, and the user hears why.
    dspProcessor->setProgramDataParameter(quillon_plugin::UserIrParam, std::string(), nullptr, 0);
    const auto reason = juce::translate(ImpulseResponseReader::describe(result.error));
    publishProblem(file.getFullPathName() + "\n" + reason);
    notices.post(juce::translate("Impulse response not loaded"), file.getFullPathName() + "\n" + reason);
}

ImpulseResponseReader::Result PluginProcessor::readIrFile(const juce::File& file)
{
    return ImpulseResponseReader::readFile(file.getFullPathName().toStdString());
}

std::optional<std::vector<float>> PluginProcessor::getIrData(const juce::File& file)
{
    auto result = readIrFile(file);
    if (!result.ok())
        return std::nullopt;
    // The explicit move is needed: samples is a member of a local object, and returning it plainly
    // would copy the whole vector.
    return std::move(result.samples);
}

//==============================================================================
// Programs

bool PluginProcessor::checkProgram(const ProgramFile& file)
{
    // A freshly constructed file supplies the expected vendor and product, so those names are kept
    // in one place. Version must be 0, the same one setProgram accepts.
    const ProgramFile reference;
    return file.vendor == reference.vendor && file.product == reference.product && file.parameters.isValid() &&
           file.version == 0;
}

// Fills the file from both parameter trees but takes the values from the DSP, because a tree can
// lag behind until the next synchronisation. The old entries are dropped first, so a reused file
// gathers no duplicates.
void PluginProcessor::getProgram(ProgramFile& file)
{
    file.version = 0;
    file.parameters.removeAllChildren(nullptr);
    const juce::Identifier type("type");
    for (auto* tree : { &apvtsManager->getPublicTree(), &apvtsManager->getPrivateTree() })
    {
        for (const auto& child : tree->state)
        {
            if (!child.hasType("PARAM"))
                continue;
            // Working on a copy lets the "type" property be removed without altering the live
            // tree.
            auto copy = child.createCopy();
            copy.removeProperty(type, nullptr);
            const auto pid = copy.getProperty("id").toString();
            const auto it = programParameterIndices.find(pid);
            if (it != programParameterIndices.end())
            {
                copy.setProperty("value", static_cast<double>(dspProcessor->getProgramParameter(it->second)), nullptr);
            }
            else if (pid != quillon_plugin::UserIrParam)
            {
                continue;
            }
            // The user impulse response travels with the program through its
            // "path"; its value carries nothing.
            file.parameters.appendChild(copy, nullptr);
        }
    }
}

// Fades the output down, loads and fades up again, so the switch is not heard as a click. It
// sleeps in 1 ms steps until the gain is at most 0.001 (-60 dB) or kFadeWaitMs steps have passed,
// which blocks the calling thread.
bool PluginProcessor::setProgram(const ProgramFile& file)
{
    unusableValues.clear();
    // A program that cannot be applied changes nothing at all.
    if (!file.parameters.isValid() || file.version != 0)
        return false;

    outputFadeTarget.store(0.0f);
    // Wait until the audio path has faded to silence (it closes 60 dB in
    // 37 ms); no wait when no device runs.
    for (int waited = 0; audioRunning.load() && publishedFadeGain.load() > 0.001f && waited < kFadeWaitMs; ++waited)
        juce::Thread::sleep(1);
    const bool ok = loadProgram_(file.parameters, file.version);
    // Restored whatever the load returned, as the output would otherwise stay silent.
    outputFadeTarget.store(1.0f);
    // The load marks changed indices as dirty; this request gets them copied to the host
    // parameters later, outside this call.
    syncRequested.exchange(true);
    IProgramIO::listeners.call([](IProgramIO::Listener& l) { l.onSetProgram(); });
    return ok;
}

void PluginProcessor::getDefaultProgram(ProgramFile& file) { file = *defaultProgram; }

// Works in two passes: everything is read from the tree first, then values are applied, then
// paths. Parameters the tree does not mention keep their present value, and the ids of unusable
// entries are collected in unusableValues.
bool PluginProcessor::loadProgram_(const juce::ValueTree& tree, int version)
{
    if (!tree.isValid() || version != 0)
        return false;
    std::vector<std::pair<juce::String, float>> values;
    std::vector<std::pair<juce::String, juce::String>> paths;
    unusableValues.clear();
    for (const auto& child : tree)
    {
        const auto pid = child.getProperty("id").toString();
        if (auto* p = apvtsManager->getProgramParameter(pid))
        {
            // A missing value is the plain value 0 (clamped into the range);
            // one that is not a finite number inside the range gives the default.
            const auto stored = child.getProperty("value");
            auto plain = stored.isVoid() ? std::optional<float>(0.0f) : usablePlainValue(*p, stored);
            if (!plain)
            {
                unusableValues.addIfNotAlreadyThere(pid);
                plain = p->convertFrom0to1(p->getDefaultValue());
            }
            values.emplace_back(pid, *plain);
        }
        if (child.hasProperty("path"))
            paths.emplace_back(pid, child.getProperty("path").toString());
    }
    // Values go straight to the DSP and mark their index; the host parameters follow at the next
    // synchronisation. An id listed twice is applied twice in tree order, so the later value
    // stands.
    for (const auto& [pid, v] : values)
    {
        auto* p = apvtsManager->getProgramParameter(pid);
        const auto it = programParameterIndices.find(pid);
        if (p == nullptr || it == programParameterIndices.end())
            continue;
        setProgramValue_(it->second, p->convertTo0to1(v));
    }
    for (const auto& [pid, path] : paths)
    {
        auto child = apvtsManager->getPrivateTree().state.getChildWithProperty("id", pid);
        if (pid == quillon_plugin::UserIrParam && child.isValid() && child.getProperty("path").toString() != path)
        {
            // The tree's listener loads the response, and the tree keeps the
            // path for the next save.
            child.setProperty("path", path, nullptr);
        }
        else
        {
            // An equal path would fire no property change and so never reach the listener. Calling
            // directly reads the file again, which picks up one that has changed or reappeared.
            applyUserIrPath_(path);
        }
        const auto it = programParameterIndices.find(pid);
        // A response load passes by setProgramValue_, so the index is marked here by hand.
        if (it != programParameterIndices.end())
            setDirty_(it->second);
    }
    return true;
}

void PluginProcessor::setCurrentProgram(int index)
{
    // Loading a program is message thread work, so it is started just there, and only once the
    // operator exists.
    if (juce::MessageManager::existsAndIsCurrentThread() && programOperator)
        programOperator->processMidiProgramChangeMessageOnMainThread(index);
    currentProgramIndex = index;
}

// Gives an empty name for an index outside 0 to 127, before the operator exists, and when the
// library has no entry for the reference found.
const juce::String PluginProcessor::getProgramName(int index)
{
    if (index < 0 || index > 127 || !programOperator)
        return {};
    auto& library = programOperator->getDatasource();
    SoundInfo info;
    if (!library.getSoundInfo(library.getSoundReferenceTable(2).get(index), info))
        return {};
    return juce::String::fromUTF8(info.name.c_str());
}

// Ownership passes to the caller, as JUCE deletes the editor it asked for.
juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new PluginEditor(*this, isStandalone); }

} // namespace plumo::juce_plugin_template

// The function JUCE's wrappers call to obtain a plugin instance; the wrapper owns the returned
// object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new plumo::juce_plugin_template::PluginProcessor(); }
