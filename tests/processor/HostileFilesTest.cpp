// Files from outside, written as a hostile user would: the program refuses
// them with a message or loads what is sound in them, keeps its program and
// state, never changes the files, and starts quickly whatever lies in its folders.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <zlib.h>

using namespace plumo;
using namespace plumo::juce_plugin_template;

namespace {

// The tests write presets by id and read the DSP side by index, so these two indices must stay
// those of "_QV_Gain" and "_NoiseGate_Intensity".
constexpr unsigned kQvGain = 5;  // a knob of the amplifier active by default
constexpr unsigned kGate = 466;

// The length is passed explicitly, so zero bytes inside a compressed file survive the comparison.
std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// The folder is created first, since files are also placed in folders that do not exist yet.
// Writing by size keeps binary content whole.
void writeText(const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(text.data(), text.size());
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The processor's present program as preset text, with the given values
// written as raw attribute text.
std::string presetText(PluginProcessor& p, std::map<juce::String, std::string> values = {})
{
    // The loop's child is a ValueTree handle to the same node, not a copy of its data, so setting
    // the property changes the file itself. Ids in the map that the program does not hold are
    // ignored.
    ProgramFile file;
    p.getProgram(file);
    for (auto child : file.parameters)
        if (const auto it = values.find(child.getProperty("id").toString()); it != values.end())
            child.setProperty("value", juce::String::fromUTF8(it->second.c_str()), nullptr);
    return file.createXml()->toString().toStdString();
}

// Separates the two ways the operator speaks to the user: alerts for a load that was refused, of
// which the title is kept, and message boxes for a load that went through with remarks. The
// presenters capture this object's address, so it must not be moved or copied once attached.
struct Recorder
{
    juce::StringArray loadErrors;
    std::vector<ProgramOperator::CommandBox> messages;

    void attach(ProgramOperator& op)
    {
        op.setAlertPresenter([this](const juce::String& title, const juce::String&) { loadErrors.add(title); });
        op.setMessagePresenter([this](const ProgramOperator::CommandBox& box) { messages.push_back(box); });
    }
};

// Converts the normalised default to the parameter's own range, the scale in which the DSP side
// reports its values. The id must exist, as the pointer is not checked.
float plainDefault(PluginProcessor& p, const char* id)
{
    auto* parameter = p.apvtsManager->getProgramParameter(id);
    return parameter->convertFrom0to1(parameter->getDefaultValue());
}

} // namespace

TEST(HostileFiles, PresetValuesThatAreNoUsableNumbersLoadAsDefaultsAndTheUserIsTold)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    Recorder recorder;
    recorder.attach(*p.getProgramOperator());
    const float gainDefault = plainDefault(p, "_QV_Gain");

    // The values fail in different ways: "1e999" overflows to infinity when parsed, "1e30" is
    // finite but far too large for a knob, and "0.5abc" begins like a number and then goes on. The
    // gate's sound 0.7 in the same preset must load regardless.
    for (const std::string bad : { "nan", "-inf", "1e999", "1e30", "0.5abc", "" })
    {
        SCOPED_TRACE("value \"" + bad + "\"");
        recorder.messages.clear();
        const auto file = folders.base.getChildFile("outside/Bad.xml");
        writeText(file, presetText(p, { { "_QV_Gain", bad }, { "_NoiseGate_Intensity", "0.7" } }));
        const auto before = bytesOf(file);
        // The gain is moved off its default first. Otherwise finding the default after the load
        // would prove nothing, because a load that skipped the value would leave the same result.
        p.dspProcessor->setProgramParameter(kQvGain, gainDefault + 1.0f);

        p.getProgramOperator()->loadToCurrentProgram(file);

        EXPECT_EQ(p.getProgramOperator()->getCurrentProgram().soundInfo.path, file.getFullPathName().toStdString());
        EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(kQvGain), gainDefault);
        EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(kGate), 0.7f);
        // One message per load, naming the replaced parameter and not its sound neighbour. The
        // path check above shows that the preset still became the current program.
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_TRUE(recorder.messages[0].message.contains("_QV_Gain"));
        EXPECT_FALSE(recorder.messages[0].message.contains("_NoiseGate_Intensity"));
        EXPECT_TRUE(recorder.loadErrors.isEmpty());
        EXPECT_EQ(bytesOf(file), before);
    }

    // A sound preset says nothing.
    recorder.messages.clear();
    const auto good = folders.base.getChildFile("outside/Good.xml");
    writeText(good, presetText(p));
    p.getProgramOperator()->loadToCurrentProgram(good);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(HostileFiles, NoValueOfAPresetTheProcessorWroteCountsAsUnusable)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    juce::Random random(21);
    for (int round = 0; round < 4; ++round)
    {
        int moved = 0;
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
                if (!ranged->getParameterID().startsWith("Global:"))
                {
                    // Round 0 puts the parameters at the top of their ranges and round 1 at the
                    // bottom, where a rounding step in the conversion could land just outside.
                    // Rounds 2 and 3 take random points between.
                    ranged->setValueNotifyingHost(round == 0 ? 1.0f : round == 1 ? 0.0f : random.nextFloat());
                    ++moved;
                }
        ASSERT_GT(moved, 400);
        ProgramFile file;
        p.getProgram(file);
        ASSERT_TRUE(p.setProgram(file));
        EXPECT_EQ(p.getUnusableValues().joinIntoString(", "), "") << "round " << round;
    }
}

TEST(HostileFiles, MalformedPresetsAreRefusedAndTheProgramStays)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    Recorder recorder;
    recorder.attach(*p.getProgramOperator());
    // The current program has the gate at 0.3, while the malformed files derived from the sound
    // text carry 0.9. A load that applied part of such a file before refusing it would show in the
    // gate value.
    const auto current = folders.base.getChildFile("outside/Current.xml");
    writeText(current, presetText(p, { { "_NoiseGate_Intensity", "0.3" } }));
    p.getProgramOperator()->loadToCurrentProgram(current);
    const auto sound = presetText(p, { { "_NoiseGate_Intensity", "0.9" } });

    std::string deepZlib(compressBound(600000), '\0');
    {
        const auto nested = "<Quillon_PluginSuite_Preset>" + repeat("<a>", 200000);
        // On return, size holds the compressed length, and the buffer is cut to it so that no
        // unused zero bytes follow the stream. The 200000 nested tags shrink to a small file, so
        // its size on disk says nothing about the depth inside.
        auto size = static_cast<uLongf>(deepZlib.size());
        compress(reinterpret_cast<Bytef*>(deepZlib.data()), &size, reinterpret_cast<const Bytef*>(nested.data()),
                 nested.size());
        deepZlib.resize(size);
    }
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "processing instruction in content", juce::String(sound).replace("<Data>", "<Data><?x?>").toStdString() },
        { "character reference cut off", sound.substr(0, sound.find("<Data>")) + "<Data>&#x" },
        { "deep nesting", "<Quillon_PluginSuite_Preset>" + repeat("<a>", 200000) },
        { "deep nesting, compressed", deepZlib },
        { "entity declarations", "<!DOCTYPE x [<!ENTITY a \"0.9\">]>" + sound.substr(sound.find("<Quillon")) },
        { "duplicate attribute", juce::String(sound).replace("<PARAM id=", "<PARAM value=\"1\" id=", false).toStdString() },
        { "invalid UTF-8", juce::String(sound).replace("<Data>", "").toStdString() + "\xff" },
        { "version too long for a number", juce::String(sound).replace("version=\"0\"", "version=\"99999999999999999999\"").toStdString() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        recorder.loadErrors.clear();
        const auto file = folders.base.getChildFile("outside/Hostile.xml");
        writeText(file, c.bytes);

        // The clock covers the load alone, not the writing of the file. Refusing has to be quick
        // as well as correct, or one bad preset could stall the message thread.
        const auto start = std::chrono::steady_clock::now();
        p.getProgramOperator()->loadToCurrentProgram(file);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);

        EXPECT_EQ(recorder.loadErrors.size(), 1);
        EXPECT_EQ(p.getProgramOperator()->getCurrentProgram().soundInfo.path, current.getFullPathName().toStdString());
        EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(kGate), 0.3f);
        EXPECT_EQ(bytesOf(file), c.bytes);
    }
}

TEST(HostileFiles, SavedStateValuesThatAreNoUsableNumbersAreNotRestored)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    auto* gain = p.apvtsManager->getProgramParameter("_QV_Gain");
    auto* gate = p.apvtsManager->getProgramParameter("_NoiseGate_Intensity");
    // The saved block holds gain 0.25 and gate 0.7, then the live values move to 0.75 and 0.2.
    // After a restore, a gain of 0.75 means the bad value was skipped, neither restored nor
    // defaulted, and a gate of 0.7 means the rest was restored.
    gain->setValueNotifyingHost(0.25f);
    gate->setValueNotifyingHost(gate->convertTo0to1(0.7f));
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    gain->setValueNotifyingHost(0.75f);
    gate->setValueNotifyingHost(gate->convertTo0to1(0.2f));

    // The block's text with the knob's saved value replaced, the framework's
    // escaping of the inner document kept.
    auto text = juce::String::fromUTF8(static_cast<const char*>(saved.getData()) + 8,
                                       static_cast<int>(saved.getSize()) - 9);
    // The program is a document stored as an attribute of the outer one, so its quotes appear as
    // &quot;. The value to replace runs from the end of this pattern to the next &quot;.
    const auto pattern = juce::String("_QV_Gain&quot; value=&quot;");
    ASSERT_TRUE(text.contains(pattern));
    const auto valueStart = text.indexOf(pattern) + pattern.length();
    const auto valueEnd = text.indexOf(valueStart, "&quot;");
    for (const char* bad : { "nan", "inf", "1e999", "-1e30" })
    {
        SCOPED_TRACE(bad);
        const auto changed = text.replaceSection(valueStart, valueEnd - valueStart, bad);
        juce::MemoryBlock block;
        juce::MemoryOutputStream out(block, false);
        // Rebuilds the framing that was stripped above: two 4-byte integers, the text and a
        // closing zero, hence the offsets 8 and 9. The length is computed anew because the
        // replaced value changes the size of the text.
        out.writeInt(0x21324356);
        out.writeInt(static_cast<int>(changed.getNumBytesAsUTF8()) + 1);
        out.write(changed.toRawUTF8(), changed.getNumBytesAsUTF8() + 1);
        // The stream may have grown the block beyond what was written; flush() trims it, so that
        // getSize() below gives the true length.
        out.flush();

        p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        EXPECT_FLOAT_EQ(gain->getValue(), 0.75f);
        EXPECT_TRUE(std::isfinite(p.dspProcessor->getProgramParameter(kQvGain)));
        EXPECT_NEAR(gate->convertFrom0to1(gate->getValue()), 0.7f, 1e-6f);
        // Moves the gate away from 0.7 again, so that the next pass cannot succeed on the value
        // restored by this one. The last pass leaves 0.2, which the hostile block below must not
        // change.
        gate->setValueNotifyingHost(gate->convertTo0to1(0.2f));
    }

    // A block whose outer document is hostile changes nothing.
    const auto hostile = juce::String("<PluginState><?x?>b</PluginState>");
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(hostile.getNumBytesAsUTF8()) + 1);
    out.write(hostile.toRawUTF8(), hostile.getNumBytesAsUTF8() + 1);
    out.flush();
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_NEAR(gate->convertFrom0to1(gate->getValue()), 0.2f, 1e-6f);
}

TEST(HostileFiles, OutputStageTurnsNonFiniteSamplesIntoSilence)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    p.setRateAndBufferSizeDetails(48000.0, 128);
    p.prepareToPlay(48000.0, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    for (const float gain : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        // The bad gain goes straight into the output stage's target, so the input and the chain
        // stay finite and the gain is what brings in the non-finite numbers. Several blocks
        // follow, because a smoothed gain could carry the value on.
        p.outputGainTarget.store(gain);
        for (int block = 0; block < 3; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample(c, i, 0.1f * std::sin(0.05f * static_cast<float>(i)));
            p.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    ASSERT_TRUE(std::isfinite(buffer.getSample(c, i))) << c << " " << i;
        }
    }
}

TEST(HostileFiles, StartUpWithAHostileFileInEveryPlaceIsQuickAndLeavesTheFilesAlone)
{
    test::TempFolders folders;
    const auto paths = folders.paths();
    std::string goodPreset;
    {
        PluginProcessor reference(paths);
        goodPreset = presetText(reference);
    }
    // Removes what the reference processor left behind, after its destruction, so that nothing it
    // stores on closing can remain. The start measured below then meets the files written here.
    paths.preferenceFolder.deleteRecursively();

    const auto user = paths.userPresets.getChildFile("User");
    const auto settings = paths.userPresets.getParentDirectory().getChildFile("Settings");
    // The order matters: the last check of this test takes Favorite.json as files[6], so an entry
    // inserted before it shifts that index.
    const std::vector<std::pair<juce::File, std::string>> files = {
        { user.getChildFile("Good.xml"), goodPreset },
        { user.getChildFile("Deep.xml"), "<Quillon_PluginSuite_Preset>" + repeat("<a>", 1000000) },
        { user.getChildFile("Entities.xml"), "<Quillon_PluginSuite_Preset c=\"" + repeat("&amp;", 800000) + "\"/>" },
        { user.getChildFile("Instruction.xml"), "<Quillon_PluginSuite_Preset><?x?>b</Quillon_PluginSuite_Preset>" },
        { user.getChildFile("CutOff.xml"), goodPreset.substr(0, goodPreset.size() / 2) + "&#x" },
        { paths.factoryPresets.getChildFile("Bank/Deep.xml"), repeat("<a>", 1000000) },
        { settings.getChildFile("Favorite.json"), std::string(1000000, '[') },
        { settings.getChildFile("ProgramChange.json"), "[{\"index\": 1e999, \"path\": \"x\"}, {\"index\": 1e300}]" },
        { paths.preferenceFolder.getChildFile("global.xml"), "<Global><?x?></Global>" },
        { paths.preferenceFolder.getChildFile("screen.xml"), repeat("<a>", 1000000) },
        { paths.preferenceFolder.getChildFile("cc_map.xml"), "<m _QV_Gain=\"1e999\" _QV_Bass=\"99999999999999999999\"/>" },
        { paths.skinsFolder.getChildFile("Hostile/SkinPackage.json"), std::string(1000000, '{') },
    };
    for (const auto& [file, text] : files)
        writeText(file, text);

    const auto start = std::chrono::steady_clock::now();
    auto p = std::make_unique<PluginProcessor>(paths);
    p->skinManager->changeSkinPackage("");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("startSeconds", juce::String(seconds, 3).toStdString());
    EXPECT_LT(seconds, 1.0);

    // Only the sound preset is listed, and it is the program at start.
    auto& library = p->getProgramOperator()->getDatasource();
    // Six preset files lie in the user and factory folders, and a single one parses.
    ASSERT_EQ(library.getNumSounds(), 1);
    EXPECT_EQ(p->getProgramOperator()->getCurrentProgram().soundInfo.name, "Good");
    for (const auto& [file, text] : files)
        EXPECT_EQ(bytesOf(file), text) << file.getFullPathName();

    // It plays.
    p->setRateAndBufferSizeDetails(48000.0, 128);
    p->prepareToPlay(48000.0, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    // The finite check alone would pass on silence, so the peak is tracked too. The 200 blocks
    // make about 0.53 s at 48 kHz, long enough to get past the output's start-up fade, and the
    // sine runs on across block borders.
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                buffer.setSample(c, i, 0.2f * std::sin(0.02f * static_cast<float>(block * 128 + i)));
        p->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
            {
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
                peak = std::max(peak, std::abs(buffer.getSample(c, i)));
            }
    }
    EXPECT_GT(peak, 1.0e-3f);

    // The preset banks are never written; a list that did not parse is kept
    // in a copy before the library stores its lists.
    p.reset();
    // While the processor lived, all the files were compared. After its destruction the comparison
    // is limited to the preset folders, because the lists in Settings, which lies beside the user
    // presets and not inside them, may have been rewritten.
    for (const auto& [file, text] : files)
        if (file.isAChildOf(paths.userPresets) || file.isAChildOf(paths.factoryPresets))
            EXPECT_EQ(bytesOf(file), text) << file.getFullPathName();
    EXPECT_EQ(bytesOf(settings.getChildFile("Favorite.json.bak")), files[6].second);
}
