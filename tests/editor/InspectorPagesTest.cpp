// Every picture of snapshotPages, with the inspector's page of each.
#include "InspectorTestKit.h"

#include "synth/ParamId.h"
#include "synth/ui/Theme.h"

using namespace EditorTestKit;
using namespace InspectorTestKit;
namespace UI = Orb::UI;

namespace
{
TEST (InspectorPages, EveryPageNameIsTakenAndTheTabsAndTypesAreLeftAsTheyWere)
{
    OpenEditor open;
    richPatch (open.processor);
    pumpMessages (10);
    auto& tabs = UI::Details::rememberedTabs();
    tabs = { 1, 2 };
    const auto typeId = Orb::ParamId::op (0, "type");
    const float type = open.processor.getParam (typeId);

    // What each block page showed when its picture was taken, right after its selection.
    juce::StringArray characters;
    open.state().listeners.push_back ([&]
    {
        if (open.state().selection.kind == UI::Selection::Kind::Inst)
        {
            auto labels = knobLabels (*open.root().details.page());
            characters.add (labels.contains ("Brightness") ? "pluck"
                            : labels.contains ("Damping")  ? "modal"
                            : labels.contains ("Resonance") ? "wavefilter"
                                                            : "wave");
        }
    });

    const auto pages = open.editor->snapshotPages();
    open.state().listeners.pop_back();
    keepPictures (pages);

    juce::StringArray names;
    for (const auto& [name, image] : pages)
        names.add (name);
    for (const auto* name : { "start", "operator_clone", "link", "output_wire", "output_A_filter", "output_A_envelopes",
                              "output_A_lfo1", "output_A_lfo2", "output_A_effects", "output_C_effects", "ring_inputs",
                              "ring_filter", "ring_envelopes", "ring_lfo1", "matrix_lfo", "operator_type_wave",
                              "operator_type_wavefilter", "operator_type_pluck", "operator_type_modal" })
        EXPECT_TRUE (names.contains (name)) << name;

    // The clone's page, one page of each type, then the matrix's block picture with its type back.
    EXPECT_EQ (characters, juce::StringArray ({ "wave", "wave", "wavefilter", "pluck", "modal", "wave" }));
    EXPECT_EQ (tabs.output, 1);
    EXPECT_EQ (tabs.ring, 2);
    EXPECT_EQ (open.processor.getParam (typeId), type);
    EXPECT_EQ (open.state().selection, UI::Selection {});
    tabs = {};
}
} // namespace
