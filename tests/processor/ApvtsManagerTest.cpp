#include "ProcessorTestSupport.h"
#include "processor/ApvtsManager.h"

#include <gtest/gtest.h>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;

// The pedal pages reach a pedal's values by its place in the chain: position
// q is the slot that the routing puts there. Routing 5760 chains slots 2, 0,
// 1, 3, ...; 40319 chains 7 down to 0; a routing outside 0..40319 is the
// identity. A position that no slot holds names no parameter.
TEST(ApvtsManager, PedalParametersFollowTheChainPosition)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    auto& m = *p.apvtsManager;
    auto* routing = m.getProgramParameter(quillon_plugin::PedalRouting);
    ASSERT_NE(routing, nullptr);

    struct Case { float routing; int position, value, index; };
    const Case cases[] = {
        { 0, 2, 0, 141 },              // the identity: position 2 is slot 2
        { 40319, 0, 0, 411 },          // slot 7 first
        { 40319, 7, 1, 34 },           // slot 0 last
        { 5760, 0, 5, 33 + 108 + 5 },  // slot 2 first
        { 5760, 1, 1, 34 },            // then slot 0
        { 5760, 2, 53, 33 + 54 + 53 }, // then slot 1, its last value
        { 5760, 1, 54, 87 },           // past a slot's values: the next slot's type
        { 5760, 3, 0, 195 },
        { 40320, 0, 0, 33 },           // outside the ranks: the identity
        { 0, 8, 0, -1 },
        { 5760, -1, 1, -1 },
    };
    for (const auto& c : cases)
    {
        routing->setValueNotifyingHost(routing->convertTo0to1(c.routing));
        EXPECT_EQ(m.getPedalParameterIndex(c.position, c.value), c.index)
            << c.routing << " " << c.position << " " << c.value;
        auto* parameter = m.getPedalParameter(c.position, c.value);
        if (c.index < 0)
        {
            EXPECT_EQ(parameter, nullptr);
            continue;
        }
        ASSERT_NE(parameter, nullptr) << c.index;
        EXPECT_EQ(parameter->getParameterID().toStdString(),
                  m.getProgramParameterIdFromParamIndex(static_cast<unsigned>(c.index)));
    }

    // The pedal types live in the private tree, the rest in the public one.
    routing->setValueNotifyingHost(routing->convertTo0to1(5760.0f));
    EXPECT_EQ(m.getPedalParameter(0, 0)->getParameterID(), "3__Pedal_Type");
    EXPECT_EQ(m.getPedalParameter(0, 0), m.getPrivateTree().getParameter("3__Pedal_Type"));
    EXPECT_EQ(m.getPedalParameter(1, 1)->getParameterID(), "1__Pedal_OnOff");
}
