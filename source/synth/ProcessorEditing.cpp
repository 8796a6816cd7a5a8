// Editing a patch by code: parameters by identifier, instances, links, definitions, undo.

#include "synth/PluginProcessor.h"

#include "synth/ParamId.h"

namespace
{
constexpr int maxDefs = Orb::Layout::maxDefs;
constexpr int numSlots = Orb::Layout::numInsts;

// Tolerates null because getParameter returns null for an unknown identifier. The default is
// already normalised, so it needs no conversion.
void setToDefault (juce::AudioProcessorParameter* p)
{
    if (p != nullptr)
        p->setValueNotifyingHost (p->getDefaultValue());
}

// A slot just placed or re-pointed starts at multiplier 1, no detune and full trim.
void resetInstance (OrbalinProcessor& p, int slot)
{
    p.setParam (Orb::ParamId::inst (slot, "rmul"), 1.0f);
    p.setParam (Orb::ParamId::inst (slot, "detune"), 0.0f);
    p.setParam (Orb::ParamId::inst (slot, "trim"), 1.0f);
}
} // namespace

// Takes the value in the parameter's own units and converts it to the 0..1 scale the host sees. An
// unknown identifier is ignored here and reads as 0 in getParam.
void OrbalinProcessor::setParam (const juce::String& id, float plainValue)
{
    if (auto* p = params.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

float OrbalinProcessor::getParam (const juce::String& id) const
{
    if (auto* p = params.getParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

void OrbalinProcessor::resetAllParams()
{
    for (auto* p : getParameters())
        setToDefault (p);
}

// Changes the layout and parameters only: layoutChanged has to follow before the audio thread gets
// a routing with the new instance. A negative slot is handed back with no parameter touched.
int OrbalinProcessor::placeInstance (int def, int column, int row)
{
    const int slot = layout.addInst (def, column, row);

    if (slot >= 0)
        resetInstance (*this, slot);

    return slot;
}

bool OrbalinProcessor::replaceInstance (int slot, int def)
{
    if (slot < 0 || slot >= numSlots || ! layout.inst[(size_t) slot].used)
        return false;

    auto& in = layout.inst[(size_t) slot];

    if (def < 0 || def == in.def || def >= layout.numDefs)
        return false;

    in.def = def;
    resetInstance (*this, slot);
    return true;
}

// An existing link is returned with its amount untouched; only a new one gets a starting amount,
// lower when an instance feeds itself.
int OrbalinProcessor::connect (int from, int to)
{
    const int existing = layout.findLink (from, to);

    if (existing >= 0)
        return existing;

    const int k = layout.addLink (from, to);

    if (k >= 0)
        setParam (Orb::ParamId::link (k), from == to ? 0.25f : 0.4f);

    return k;
}

int OrbalinProcessor::addOperator()
{
    if (layout.numDefs >= maxDefs)
        return -1;

    const int n = layout.numDefs;
    layout.numDefs = n + 1;

    // The index may have been used before, so its parameters can still hold old values.
    for (const auto& name : Orb::opParamNames)
        setToDefault (params.getParameter (Orb::ParamId::op (n, name)));

    return n;
}

// Gives the slot a definition of its own. If slots 0 and 2 share definition 1 and numDefs is 3,
// unlinking slot 2 copies the parameters of 1 to 3 and points slot 2 there; slot 0 stays on 1.
bool OrbalinProcessor::unlinkInstance (int slot)
{
    if (slot < 0 || slot >= numSlots || ! layout.inst[(size_t) slot].used)
        return false;

    const int old = layout.inst[(size_t) slot].def;

    if (layout.countDef (old) <= 1 || layout.numDefs >= maxDefs)
        return false;

    const int n = layout.numDefs;
    layout.numDefs = n + 1;

    for (const auto& name : Orb::opParamNames)
        setParam (Orb::ParamId::op (n, name), getParam (Orb::ParamId::op (old, name)));

    layout.inst[(size_t) slot].def = n;
    return true;
}

// Call this before an edit, since it captures the state as it is now. At 31 entries the oldest one
// is dropped.
void OrbalinProcessor::pushUndo()
{
    undoStack.push_back (saveState());

    if ((int) undoStack.size() > maxUndo)
        undoStack.erase (undoStack.begin(), undoStack.end() - maxUndo);
}

bool OrbalinProcessor::undo()
{
    if (undoStack.empty())
        return false;

    const auto snapshot = undoStack.back();
    loadState (snapshot);
    undoStack.pop_back();
    return true;
}
