/*
 * Holds the parameter tables that DspProcessor shows its host to fixed values. Descriptions are
 * looked up by index in two separate tables, program and global, and a null description marks an
 * index past the end of its table. One test compares current values with the described defaults,
 * one walks a text file of expected identifiers, and the last calls the text conversions stored in
 * the descriptions. No audio is processed.
 */
#include "host/DspProcessor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

using plumo::quillon_plugin::DspProcessor;

namespace {
std::string goldenPath()
{
    // The source folder comes from the build: __FILE__ may be relative when the
    // compiler cache rewrites paths.
    return std::string(QUILLON_TEST_SOURCE_DIR) + "/dsp/host/golden/host_identifiers.txt";
}
} // namespace

TEST(DspProcessor, ConstructionAppliesEveryDefault)
{
    DspProcessor dsp;
    for (unsigned i = 0; i < DspProcessor::kNumProgramParams; ++i)
    {
        const auto* d = dsp.getProgramParamDescription(i);
        // Indices 0 to 466 are described. From 467 up to kNumProgramParams a value can still be
        // read, but it is 0 and has no description.
        if (i >= 467)
        {
            EXPECT_EQ(d, nullptr) << i;
            EXPECT_EQ(dsp.getProgramParameter(i), 0.0f) << i;
        }
        else
        {
            ASSERT_NE(d, nullptr) << i;
            EXPECT_EQ(dsp.getProgramParameter(i), d->defaultValue) << i;
        }
    }
    EXPECT_EQ(dsp.getGlobalParameter(0), 64.0f);
    EXPECT_EQ(dsp.getGlobalParameter(9), 0.5f);
    EXPECT_EQ(dsp.getGlobalParamDescription(10), nullptr);
    ASSERT_NE(dsp.getGlobalParamDescription(9), nullptr);
    EXPECT_EQ(dsp.getGlobalParamDescription(9)->id, "Tuner_StandardPitch");
    EXPECT_EQ(dsp.getGlobalParamDescription(7)->name, "User IR F ");
}

// The identifiers are keys of every preset and saved state: they must match
// the golden list exactly, index by index.
TEST(HostIdentifiers, MatchTheGoldenList)
{
    DspProcessor dsp;
    std::ifstream in(goldenPath());
    ASSERT_TRUE(in.good()) << goldenPath();
    std::string line;
    int programs = 0, globals = 0;
    std::set<std::string> seen;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind;
        unsigned index = 0;
        fields >> kind >> index;
        std::string id;
        std::getline(fields, id);
        id.erase(0, 1); // the separating space; identifiers may hold spaces
        const auto* d = kind == "program" ? dsp.getProgramParamDescription(index) : dsp.getGlobalParamDescription(index);
        ASSERT_NE(d, nullptr) << line;
        EXPECT_EQ(d->id, id) << kind << " " << index;
        // The kind is part of the key, so a program and a global parameter may share an
        // identifier, but two in the same table may not.
        EXPECT_TRUE(seen.insert(kind + d->id).second) << "duplicate " << d->id;
        (kind == "program" ? programs : globals)++;
    }
    // Without these totals an emptied or shortened list would pass, since the loop checks just the
    // lines it finds.
    EXPECT_EQ(programs, 467);
    EXPECT_EQ(globals, 10);
    EXPECT_EQ(dsp.getProgramParamDescription(467), nullptr);
    EXPECT_EQ(dsp.getProgramParamDescription(468), nullptr);
}

TEST(HostIdentifiers, TextsAcrossTheTables)
{
    DspProcessor dsp;
    struct Case { bool program; unsigned index; float value; const char* text; };
    // Slots are 54 apart from index 33, so 411 is 33 + 7 * 54, the type of the eighth slot, and
    // 465 is the first index after the slots.
    const Case cases[] = {
        { true, 0, 2.0f, "WN380" },          { true, 1, 0.0f, "Off" },
        { true, 29, -36.05f, "-inf dB" },    { true, 29, -6.0f, "-6.0 dB" },
        { true, 33, 11.4f, "HVN Compressor DLX" }, { true, 411, 9.0f, "HVN Compressor" },
        { true, 466, 0.5f, "0.50" },         { true, 465, 1.0f, "On" },
        { false, 0, 65.0f, "0.4" },          { false, 1, 0.0f, "-24.0" },
        { false, 9, 0.5f, "0.50" },
    };
    for (const auto& c : cases)
    {
        const auto* d = c.program ? dsp.getProgramParamDescription(c.index) : dsp.getGlobalParamDescription(c.index);
        ASSERT_NE(d, nullptr) << c.index;
        ASSERT_TRUE(static_cast<bool>(d->strFunc)) << c.index;
        EXPECT_EQ(d->strFunc(c.value, 32), c.text) << c.index << " " << c.value;
    }
    // The level figures fit 0.375 per unit around 64: 65 gives 0.375, printed as 0.4, and 6 /
    // 0.375 is 16, so the text 6 parses to 80.
    const auto* level = dsp.getGlobalParamDescription(0);
    ASSERT_TRUE(static_cast<bool>(level->floatFunc));
    EXPECT_EQ(level->floatFunc("6"), 80.0f);
    EXPECT_FALSE(static_cast<bool>(dsp.getGlobalParamDescription(2)->strFunc));
    // Display names stay unprefixed; the slots share them.
    EXPECT_EQ(dsp.getProgramParamDescription(33)->name, "Pedal Type");
    EXPECT_EQ(dsp.getProgramParamDescription(33 + 54)->name, "Pedal Type");
}
