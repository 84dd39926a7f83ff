/*
 * Saves a processor's state to a block, loads it into a processor and checks what comes back, for
 * whole and for damaged blocks. The round trip sets program parameters, global parameters, a path
 * in the global tree and an editor property on one processor, then reads them from a second one.
 * The other test feeds a single processor a run of damaged blocks, then one that must load, then
 * one with mixed parts, so its later checks build on the gate value left by the earlier ones.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;

namespace {

// The host-facing setter takes a value from 0 to 1, so the plain value is converted first; plain()
// below is the inverse.
void setPlain(juce::RangedAudioParameter* p, float plain) { p->setValueNotifyingHost(p->convertTo0to1(plain)); }
float plain(juce::RangedAudioParameter* p) { return p->convertFrom0to1(p->getValue()); }

// Overwrites bytes 4 to 7, the length field after the magic number, low byte first: 1 << 30
// becomes 00 00 00 40. The block must hold at least 8 bytes.
void writeLength(juce::MemoryBlock& block, juce::uint32 length)
{
    auto* p = static_cast<unsigned char*>(block.getData()) + 4;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((length >> (8 * i)) & 0xff);
}

// Wraps any text, even broken XML, in a valid header: magic number, byte count, text, closing
// zero. The count leaves out the zero, so "<PluginState" gives a length of 12 in a block of 21
// bytes.
juce::MemoryBlock blockOf(const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(xmlText.getNumBytesAsUTF8()));
    out.write(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}

} // namespace

TEST(SavedState, RoundTripRestoresParametersGlobalsAndViewScaling)
{
    test::TempFolders folders;
    juce::MemoryBlock saved;
    {
        PluginProcessor p(folders.paths());
        auto& a = *p.apvtsManager;
        setPlain(a.getProgramParameter("_NoiseGate_Intensity"), 0.6f);
        setPlain(a.getProgramParameter("3__Pedal_Type"), 4.0f);
        setPlain(a.getProgramParameter("Pedal_Routing"), 5760.0f);
        setPlain(a.getGlobalParameter("Global:InputLevel"), 80.0f);
        // The path is a property of a child of the global tree, not a parameter value, so it is
        // set and read through the tree.
        a.getGlobalTree().state.getChildWithProperty("id", "Global:UserIrB").setProperty("path", "irs/room.wav", nullptr);
        p.editorState.setProperty("ViewScaling", 140, nullptr);
        p.getStateInformation(saved);
    }
    // The block is the framework's binary XML wrapper.
    ASSERT_GT(saved.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(saved.getData()), 0x21324356u);
    // The 9 bytes outside the text are the magic number (4), the length (4) and the closing zero
    // (1).
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(static_cast<const char*>(saved.getData()) + 4), saved.getSize() - 9);

    PluginProcessor q(folders.paths());
    q.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    auto& a = *q.apvtsManager;
    EXPECT_FLOAT_EQ(plain(a.getProgramParameter("_NoiseGate_Intensity")), 0.6f);
    // Asks the DSP processor by index, to show that the restored value reached it and not just the
    // host's parameter.
    EXPECT_FLOAT_EQ(q.dspProcessor->getProgramParameter(466), 0.6f);
    EXPECT_FLOAT_EQ(plain(a.getProgramParameter("3__Pedal_Type")), 4.0f);
    EXPECT_FLOAT_EQ(q.dspProcessor->getProgramParameter(468), 5760.0f);
    EXPECT_FLOAT_EQ(plain(a.getGlobalParameter("Global:InputLevel")), 80.0f);
    EXPECT_EQ(a.getGlobalTree().state.getChildWithProperty("id", "Global:UserIrB").getProperty("path").toString(),
              "irs/room.wav");
    EXPECT_EQ(static_cast<int>(q.editorState.getProperty("ViewScaling")), 140);
}

TEST(SavedState, BrokenBlocksRestoreNothingAndPartsAreIndependent)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    auto* gate = p.apvtsManager->getProgramParameter("_NoiseGate_Intensity");
    const float before = gate->getValue();

    juce::MemoryBlock good;
    {
        PluginProcessor other(folders.paths());
        setPlain(other.apvtsManager->getProgramParameter("_NoiseGate_Intensity"), 0.9f);
        other.getStateInformation(good);
    }
    // Copies the block, so each damaged variant starts from the same good bytes.
    auto bytes = [&](const juce::MemoryBlock& b) { return juce::MemoryBlock(b.getData(), b.getSize()); };

    juce::MemoryBlock reversed = bytes(good);
    std::reverse(static_cast<char*>(reversed.getData()), static_cast<char*>(reversed.getData()) + 4);
    juce::MemoryBlock invalidUtf8 = bytes(good);
    // Byte 40 lies in the text, past the 8-byte header, and 0xff occurs nowhere in valid UTF-8.
    static_cast<char*>(invalidUtf8.getData())[40] = static_cast<char>(0xff);
    juce::MemoryBlock zeroLength = bytes(good);
    writeLength(zeroLength, 0);

    // In order: a header with no text, a wrong magic number, bad UTF-8, a length of zero, XML that
    // ends inside a tag, and an empty block.
    const juce::MemoryBlock cases[] = { juce::MemoryBlock(good.getData(), 8), reversed, invalidUtf8, zeroLength,
                                        blockOf("<PluginState"), juce::MemoryBlock() };
    for (const auto& c : cases)
    {
        p.setStateInformation(c.getData(), static_cast<int>(c.getSize()));
        // The undamaged block carries 0.9 for this parameter, so a damaged one that was applied
        // after all would move the gate.
        EXPECT_EQ(gate->getValue(), before);
    }

    // A length beyond the text reads only the bytes present.
    juce::MemoryBlock longLength = bytes(good);
    writeLength(longLength, 1u << 30);
    p.setStateInformation(longLength.getData(), static_cast<int>(longLength.getSize()));
    EXPECT_NEAR(gate->convertFrom0to1(gate->getValue()), 0.9f, 1e-6f);

    // A program tree of another version is skipped; the other parts still apply.
    const juce::String program = R"(<?xml version="1.0" encoding="UTF-8"?>
<Program><Attribute version="1"/><Data><PARAM id="_NoiseGate_Intensity" value="0.1"/></Data></Program>)";
    const juce::String editor = R"(<?xml version="1.0" encoding="UTF-8"?>
<anything ViewScaling="70" Unknown="1"/>)";
    // The state holds each part as an attribute whose value is itself an XML text, here with no
    // global part at all.
    juce::XmlElement state("PluginState");
    state.setAttribute("ProgramParameters", program);
    state.setAttribute("EditorState", editor);
    juce::MemoryBlock mixed;
    juce::AudioProcessor::copyXmlToBinary(state, mixed);
    p.setStateInformation(mixed.getData(), static_cast<int>(mixed.getSize()));
    // Still the 0.9 from the block before, not the 0.1 in the skipped program tree.
    EXPECT_NEAR(gate->convertFrom0to1(gate->getValue()), 0.9f, 1e-6f);
    EXPECT_EQ(static_cast<int>(p.editorState.getProperty("ViewScaling")), 70);
    EXPECT_FALSE(p.editorState.hasProperty("Unknown"));
}
