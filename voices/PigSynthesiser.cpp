#include "voices/PigSynthesiser.h"

#include "voices/VoiceBankKernel.h"

PigSynthesiser::PigSynthesiser()
    : bank (std::make_unique<pig::VoiceBank>())
{
}

void PigSynthesiser::prepareBank (const pig::SharedControls& sharedControls)
{
    shared = &sharedControls;
    bank->setRecordings (sharedControls);
    setVoiceEngine (engine);
}

void PigSynthesiser::setVoiceEngine (pig::VoiceEngine newEngine)
{
    allNotesOff (0, false);
    for (int lane = 0; lane < pig::VoiceBank::numLanes; ++lane)
        bank->silence (lane);

    engine = newEngine;
    joinVoices (engine == pig::VoiceEngine::fast && shared != nullptr && pig::bank::vectorLanes() > 0);
}

void PigSynthesiser::joinVoices (bool join)
{
    const juce::ScopedLock sl (lock);
    inBank = join && getNumVoices() <= pig::VoiceBank::numLanes;
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<PigSynthVoice*> (getVoice (i)))
            voice->joinBank (inBank ? bank.get() : nullptr);
}

void PigSynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
    bank->setSampleRate (static_cast<float> (newRate));
}

bool PigSynthesiser::isBankSounding() const noexcept
{
    for (int lane = 0; lane < pig::VoiceBank::numLanes; ++lane)
        if (bank->isSounding (lane))
            return true;
    return false;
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

    for (int i = 0; ended != 0 && i < getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<PigSynthVoice*> (getVoice (i)))
            if (voice->getLane() >= 0 && ((ended >> voice->getLane()) & 1u) != 0)
                voice->laneEnded();
}
