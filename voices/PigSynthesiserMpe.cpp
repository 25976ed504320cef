// PigSynthesiser's MPE: what a zone's channels mean to the notes on them. Outside the zones, and
// with no zone at all, every message goes to juce::Synthesiser as it always has.
#include "voices/PigSynthesiser.h"

// The channel is asked first: it is a plain field, while whether a voice sounds is a virtual call,
// and bends and pressure come by the thousand each second.
template <typename Reached, typename Action>
void PigSynthesiser::forEachSounding (Reached&& reached, Action&& action)
{
    for (auto* pig : pigVoices)
        if (reached (pig->getChannel()) && pig->isVoiceActive())
            action (*pig);
}

void PigSynthesiser::setMpeLayout (const MpeLayout& layout)
{
    const juce::ScopedLock sl (lock);
    const auto before = mpe.getLayout();
    mpe.setLayout (layout);
    followLayout (before);
}

void PigSynthesiser::followLayout (const MpeLayout& before)
{
    const auto& now = mpe.getLayout();
    forEachSounding ([] (int) { return true; }, [&] (PigSynthVoice& voice) {
        const int channel = voice.getChannel();
        if (before.roleOf (channel) != now.roleOf (channel))
        {
            // Its bend and pressure would mean something else from now on: the note ends as if let go.
            voice.setKeyDown (false);
            voice.stopNote (1.0f, true);
        }
        else if (mpe.isInZone (channel))
        {
            voice.bendTo (voice.getOwnWheel(), mpe.bendOf (channel, voice.getOwnWheel()));
        }
    });
}

// RPN 6 and RPN 0 change the zones; every wheel is kept, as a member's note may take it up later.
void PigSynthesiser::followZoneMessage (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();
    if (message.isController())
    {
        const auto before = mpe.getLayout();
        if (mpe.handleController (channel, message.getControllerNumber(), message.getControllerValue()))
            followLayout (before);
    }
    else if (message.isPitchWheel())
    {
        mpe.setWheel (channel, message.getPitchWheelValue());
    }
}

void PigSynthesiser::handlePitchWheel (int midiChannel, int wheelValue)
{
    if (! mpe.isInZone (midiChannel))
    {
        juce::Synthesiser::handlePitchWheel (midiChannel, wheelValue);
        return;
    }

    // A member's wheel bends the notes held on its channel; a note let go keeps its bend, so the
    // next note given the same channel bends alone. A master's wheel moves every note of its zone.
    const juce::ScopedLock sl (lock);
    const bool master = mpe.isMasterChannel (midiChannel);
    const auto reached = [&] (int channel) { return mpe.wheelReaches (midiChannel, channel); };
    forEachSounding (reached, [&] (PigSynthVoice& voice) {
        const int channel = voice.getChannel();
        if (channel == midiChannel && (master || voice.isKeyDown()))
            voice.bendTo (wheelValue, mpe.bendOf (channel, wheelValue));
        else if (master)
            voice.bendTo (voice.getOwnWheel(), mpe.bendOf (channel, voice.getOwnWheel()));
    });
}

void PigSynthesiser::handleChannelPressure (int midiChannel, int channelPressureValue)
{
    if (! mpe.isMemberChannel (midiChannel))
    {
        juce::Synthesiser::handleChannelPressure (midiChannel, channelPressureValue);
        return;
    }

    // Pressure shapes the notes held on its channel; with none held it waits for the next one.
    const juce::ScopedLock sl (lock);
    bool held = false;
    forEachSounding ([&] (int channel) { return channel == midiChannel; }, [&] (PigSynthVoice& voice) {
        if (voice.isKeyDown())
        {
            voice.pressTo (pig::pressureGainFor (channelPressureValue));
            held = true;
        }
    });
    mpe.setWaitingPressure (midiChannel, held ? -1 : channelPressureValue);
}

// In a zone the modulation wheel is the notes' own, as their bends are: a member's reaches the notes
// held on its channel, a master's every note of its zone. Outside the zones the processor hands the
// block's wheel to every note, as without MPE.
void PigSynthesiser::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    constexpr int modulationWheel = 1;
    if (controllerNumber == modulationWheel)
    {
        const float wheel = static_cast<float> (controllerValue) / 127.0f;
        mpe.setModulation (midiChannel, wheel);
        if (mpe.isInZone (midiChannel))
        {
            const juce::ScopedLock sl (lock);
            const bool master = mpe.isMasterChannel (midiChannel);
            forEachSounding ([&] (int channel) { return mpe.wheelReaches (midiChannel, channel); }, [&] (PigSynthVoice& voice) {
                if (master || voice.isKeyDown())
                    voice.modulateTo (wheel);
            });
        }
    }
    juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
}

// A master channel's message goes to every channel of its zone, any other channel's to that channel.
template <typename Handle>
void PigSynthesiser::forZoneOf (int midiChannel, Handle&& handle)
{
    if (mpe.isMasterChannel (midiChannel))
        MpeZones::forEachChannel (*mpe.getLayout().zoneOf (midiChannel), handle);
    else
        handle (midiChannel);
}

void PigSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    forZoneOf (midiChannel, [&] (int channel) { juce::Synthesiser::allNotesOff (channel, allowTailOff); });
}

void PigSynthesiser::handleSustainPedal (int midiChannel, bool isDown)
{
    forZoneOf (midiChannel, [&] (int channel) { juce::Synthesiser::handleSustainPedal (channel, isDown); });
}

void PigSynthesiser::handleSostenutoPedal (int midiChannel, bool isDown)
{
    forZoneOf (midiChannel, [&] (int channel) { juce::Synthesiser::handleSostenutoPedal (channel, isDown); });
}
