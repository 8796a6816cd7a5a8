#include "synth/PluginProcessor.h"

#include "synth/Params.h"

#include <algorithm>
#include <cmath>

OrbalinProcessor::OrbalinProcessor() : OrbalinProcessor (StartingBank::factory)
{
}

OrbalinProcessor::OrbalinProcessor (StartingBank startingBank)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      params (*this, nullptr, "Params", Orb::createParameterLayout())
{
    reader.bind (params);
    scratch.assign (512, 0.0f);

    // A processor built off the message thread (an export's) runs no timer of its own: its
    // callbacks would race with its destruction there. It frees old routings as it publishes.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    cleansOnPublish = ! onMessageThread;

    if (startingBank == StartingBank::factory)
        loadFactoryBank();
    else
        layoutChanged(); // the default patch, published as a loaded one would be

    if (onMessageThread)
        startTimerHz (2);
}

OrbalinProcessor::~OrbalinProcessor()
{
    stopTimer();
}

void OrbalinProcessor::MessageThreadRelease::operator() (OrbalinProcessor* processor) const noexcept
{
    if (processor == nullptr)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        delete processor;
        return;
    }

    // The callback owns the processor: it goes on the message thread once the message has been
    // delivered, or with the message if the queue is dropped at shut-down. When the message cannot
    // be posted at all, the message loop has ended and no timer can fire any more.
    // Nothing else may keep a reference, or the last one could drop here.
    std::shared_ptr<OrbalinProcessor> owner (processor);
    juce::MessageManager::callAsync ([owner = std::move (owner)] {});
}

OrbalinProcessor::WorkerPtr OrbalinProcessor::createForWorker()
{
    return WorkerPtr (new OrbalinProcessor (StartingBank::none));
}

juce::AudioProcessor* createPluginFilter()
{
    return new OrbalinProcessor();
}

//==============================================================================
const juce::String OrbalinProcessor::getName() const { return "Orbalin_X"; }

void OrbalinProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize);
    scratch.assign ((size_t) std::max (maximumBlockSize, 512), 0.0f);
}

void OrbalinProcessor::releaseResources() {}

double OrbalinProcessor::getTailLengthSeconds() const { return 3.0; }
bool OrbalinProcessor::acceptsMidi() const { return true; }
bool OrbalinProcessor::producesMidi() const { return false; }

int OrbalinProcessor::getNumPrograms() { return std::max (1, (int) bank.size()); }
int OrbalinProcessor::getCurrentProgram() { return currentProgram; }
const juce::String OrbalinProcessor::getProgramName (int index) { return patchName (index); }
void OrbalinProcessor::changeProgramName (int, const juce::String&) {}

bool OrbalinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

//==============================================================================
void OrbalinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto* r = acquireRouting();
    const int n = buffer.getNumSamples();

    settings.playing = false;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            // A tempo or position that is no usable number counts as not given: the engine
            // would turn it into rates and filter frequencies that are not numbers either.
            if (const auto bpm = position->getBpm(); bpm && std::isfinite (*bpm) && *bpm > 0.0)
                settings.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite (*ppq))
                settings.ppq = *ppq;
            settings.playing = position->getIsPlaying();
        }
    }

    hostBpm.exchange (settings.bpm);
    reader.read (settings);

    if (r == nullptr)
    {
        buffer.clear();
        return;
    }

    int rendered = 0;

    for (const auto event : midi)
    {
        const int position = juce::jlimit (0, n, event.samplePosition);

        if (rendered < position)
        {
            renderRange (buffer, rendered, position, *r);
            rendered = position;
        }

        handleMidi (event.data, event.numBytes, *r);
    }

    if (rendered < n)
        renderRange (buffer, rendered, n, *r);

    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);
}

void OrbalinProcessor::renderRange (juce::AudioBuffer<float>& buffer, int from, int to,
                                    const Orb::Routing& r) noexcept
{
    auto* left = buffer.getWritePointer (0);

    if (buffer.getNumChannels() > 1)
    {
        engine.render (left + from, buffer.getWritePointer (1) + from, to - from, settings, r);
        return;
    }

    // Mono: render the right channel into the scratch block piece by piece and fold it in.
    const int room = (int) scratch.size();

    for (int start = from; start < to; start += room)
    {
        const int len = std::min (room, to - start);
        auto* l = left + start;
        engine.render (l, scratch.data(), len, settings, r);

        for (int i = 0; i < len; ++i)
            l[i] = (l[i] + scratch[(size_t) i]) * 0.5f;
    }
}

void OrbalinProcessor::handleMidi (const juce::uint8* data, int numBytes, const Orb::Routing& r) noexcept
{
    if (numBytes < 1)
        return;

    // Data bytes carry seven bits; a malformed one must not reach the engine as note 200 or a
    // bend three times the range.
    const int status = data[0] & 0xf0;
    const int d1 = numBytes > 1 ? data[1] & 0x7f : 0;
    const int d2 = numBytes > 2 ? data[2] & 0x7f : 0;

    if (status == 0x90 && d2 > 0)
        engine.noteOn (d1, (float) d2 * (1.0f / 127.0f), settings, r);
    else if (status == 0x80 || status == 0x90)
        engine.noteOff (d1);
    else if (status == 0xb0 && (d1 == 123 || d1 == 120))
        engine.allNotesOff();
    else if (status == 0xe0)
        engine.bend = (float) ((d1 | (d2 << 7)) - 8192) / 8192.0f * settings.bendRange;
    else if (status == 0xb0 && d1 == 1)
        engine.wheel = (float) d2 / 127.0f;
    else if (status == 0xd0)
        engine.pressure = (float) d1 / 127.0f;
    else if (status == 0xa0)
        engine.pressure = (float) d2 / 127.0f;
}

//==============================================================================
void OrbalinProcessor::layoutChanged()
{
    ++layoutChangeCount;
    publish (layout.compile());
    sendChangeMessage();
}

void OrbalinProcessor::publish (std::unique_ptr<Orb::Routing> routing)
{
    if (routing == nullptr)
        return;

    const juce::ScopedLock sl (routingLock);
    live.exchange (routing.get());
    routings.push_back (std::move (routing));

    if (cleansOnPublish)
        freeUnusedRoutings();
}

const Orb::Routing* OrbalinProcessor::acquireRouting() noexcept
{
    for (;;)
    {
        auto* r = live.load();
        inUse.exchange (r);

        if (live.load() == r)
            return r;
    }
}

void OrbalinProcessor::freeUnusedRoutings()
{
    const juce::ScopedLock sl (routingLock);
    const auto* l = live.load();
    const auto* u = inUse.load();

    routings.erase (std::remove_if (routings.begin(), routings.end(),
                                    [l, u] (const auto& r) { return r.get() != l && r.get() != u; }),
                    routings.end());
}

int OrbalinProcessor::numRoutings() const
{
    const juce::ScopedLock sl (routingLock);
    return (int) routings.size();
}

void OrbalinProcessor::timerCallback()
{
    freeUnusedRoutings();
}
