/*
 * Plays notes on pig voices and mixes them through one shared voice bank or voice by voice.
 * prepareVoices must run before the bank can be used, since it collects the voices and supplies
 * the shared controls. A MIDI event is tried as a tuning message first, then shown to the MPE
 * zones and passed to juce::Synthesiser, which calls back into noteOn, findVoiceToSteal and
 * renderVoices. The inBank flag, set under the lock, decides which way renderVoices goes.
 */
#include "voices/PigSynthesiser.h"

#include "voices/bank/BankKernel.h"

#include <algorithm>

PigSynthesiser::PigSynthesiser()
    : bank (std::make_unique<pig::VoiceBank>())
{
}

void PigSynthesiser::prepareVoices (const pig::SharedControls& sharedControls)
{
    // Set before setVoiceEngine below, which joins no voice to the bank while this pointer is
    // null. Only the address is kept, so the controls must outlive the rendering.
    shared = &sharedControls;
    pigVoices.clear();
    for (auto* voice : voices)
        if (auto* pig = dynamic_cast<PigSynthVoice*> (voice))
        {
            pig->followZones (&mpe);
            pigVoices.push_back (pig);
        }
    stealOrder.reserve (static_cast<size_t> (getNumVoices()));
    bank->setRecordings (sharedControls);
    setVoiceEngine (engine);
}

void PigSynthesiser::setVoiceEngine (pig::VoiceEngine newEngine)
{
    // Channel 0 means all channels to juce::Synthesiser. Notes stop without a tail before the
    // voices change over, so no sounding call has to move between a lane and a voice's own
    // generator.
    allNotesOff (0, false);
    for (int lane = 0; lane < pig::VoiceBank::numLanes; ++lane)
        bank->silence (lane);

    engine = newEngine;
    // Called before prepareVoices, this just records the engine; prepareVoices calls again with
    // the stored choice.
    joinVoices (engine == pig::VoiceEngine::fast && shared != nullptr && pig::bank::vectorLanes() > 0);
}

void PigSynthesiser::joinVoices (bool join)
{
    const juce::ScopedLock sl (lock);
    // Voices added after prepareVoices would have no lane: then every voice plays exactly.
    inBank = join && static_cast<size_t> (getNumVoices()) == pigVoices.size() && getNumVoices() <= pig::VoiceBank::numLanes;
    // All the voices join or none do, because renderVoices takes one path for the whole set.
    for (auto* pig : pigVoices)
        pig->joinBank (inBank ? bank.get() : nullptr);
}

void PigSynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
    // The bank is not one of the base class's voices, so it has to be given the rate separately.
    bank->setSampleRate (static_cast<float> (newRate));
}

void PigSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // Leaving here also keeps the channel's waiting pressure for the next note that does sound.
    if (liveTuning != nullptr && ! liveTuning->keys().soundsAt (midiNoteNumber))
        return;
    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
    // The new note has taken the pressure its channel sent before it.
    mpe.setWaitingPressure (midiChannel, -1);
}

void PigSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    if (liveTuning == nullptr || ! liveTuning->retune (message.getRawData(), message.getRawDataSize(), retuning))
    {
        // Zones first: the base class hands the same message to handlers that ask the zones about
        // its channel.
        followZoneMessage (message);
        juce::Synthesiser::handleMidiEvent (message);
        return;
    }

    if (! retuning.realTime)
        return;

    // One key may sound in several voices, released ones included, so the search goes on after a
    // match.
    for (int i = 0; i < retuning.count; ++i)
        for (auto* pig : pigVoices)
            if (pig->isVoiceActive() && pig->getCurrentlyPlayingNote() == retuning.key[i])
                pig->retune (retuning.pitch[i]);
}

void PigSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    if (! inBank)
    {
        juce::Synthesiser::renderVoices (outputAudio, startSample, numSamples);
        return;
    }

    // Without channels the voices are not rendered and stand still, as the exact voices do.
    const int numChannels = outputAudio.getNumChannels();
    if (numChannels == 0 || numSamples <= 0)
        return;

    float* left = outputAudio.getWritePointer (0, startSample);
    float* right = numChannels >= 2 ? outputAudio.getWritePointer (1, startSample) : nullptr;
    const uint32_t ended = bank->render (shared->controls, shared->modWheel, left, right, numSamples);

    if (ended == 0)
        return;
    // Bit n of the mask stands for lane n: a mask of 10 frees the voices on lanes 1 and 3. The
    // lane is tested first because -1 is no valid shift.
    for (auto* pig : pigVoices)
        if (pig->getLane() >= 0 && ((ended >> pig->getLane()) & 1u) != 0)
            pig->laneEnded();
}

juce::SynthesiserVoice* PigSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const
{
    // Voices added after prepareVoices have no room kept for them: JUCE's own choice then.
    if (stealOrder.capacity() < static_cast<size_t> (voices.size()))
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    // The lowest and highest notes still held (even if only by the pedal) are stolen last.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    // Clearing keeps the capacity checked above, so the additions below do not allocate.
    stealOrder.clear();
    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        stealOrder.push_back (voice);
        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    std::sort (stealOrder.begin(), stealOrder.end(), [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    const auto unprotected = [&] (const juce::SynthesiserVoice* voice) { return voice != low && voice != top; };
    const auto oldest = [&] (auto&& wanted) -> juce::SynthesiserVoice* {
        const auto found = std::find_if (stealOrder.begin(), stealOrder.end(), wanted);
        return found != stealOrder.end() ? *found : nullptr;
    };

    // The lowest and highest notes are not spared here, as the new note takes over the same key.
    if (auto* voice = oldest ([&] (const juce::SynthesiserVoice* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return voice;
    if (auto* voice = oldest ([&] (const juce::SynthesiserVoice* v) { return unprotected (v) && v->isPlayingButReleased(); }))
        return voice;
    if (auto* voice = oldest ([&] (const juce::SynthesiserVoice* v) { return unprotected (v) && ! v->isKeyDown(); }))
        return voice;
    // With keys 40, 52 and 64 held down and key 70 arriving, the search gets this far and takes
    // 52.
    if (auto* voice = oldest (unprotected))
        return voice;

    // Only the protected voices are left: the highest note goes before the bass.
    return top != nullptr ? top : low;
}
