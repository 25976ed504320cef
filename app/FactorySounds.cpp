/*
 * Turns the resources built into the program into the list of factory sounds and finds sounds in
 * it by name. The first call of all() reads the tab-separated list, derives each state file's name
 * from the sound's name and copies that file's bytes. The resource's file name must therefore be
 * exactly what fileNameFor makes of the listed name, or the sound ends up with an empty state.
 */
#include "app/FactorySounds.h"

#include "BinaryData.h"

namespace factorySounds
{
namespace
{
juce::MemoryBlock resourceNamed (const juce::String& fileName)
{
    // The two BinaryData arrays run in parallel: the original file name gives the index, and the
    // entry there is the identifier getNamedResource wants.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i])
        {
            int size = 0;
            if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size))
                return { data, static_cast<size_t> (size) };
        }
    return {};
}

std::vector<Sound> readList()
{
    std::vector<Sound> sounds;
    const auto list = juce::String::fromUTF8 (BinaryData::werksklaenge_tsv, BinaryData::werksklaenge_tsvSize);

    for (const auto& line : juce::StringArray::fromLines (list))
    {
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        Sound sound;
        // Only the first tab separates; without one the whole line is the name and the description
        // stays empty.
        sound.name = line.upToFirstOccurrenceOf ("\t", false, false);
        sound.description = line.fromFirstOccurrenceOf ("\t", false, false);
        sound.fileName = fileNameFor (sound.name);
        sound.state = resourceNamed (sound.fileName);
        sounds.push_back (std::move (sound));
    }
    return sounds;
}

// Case folding that also knows the umlauts, whatever the C library's locale.
juce::String folded (const juce::String& text)
{
    return text.toLowerCase().replace (juce::CharPointer_UTF8 ("\xc3\x84"), juce::CharPointer_UTF8 ("\xc3\xa4"))
        .replace (juce::CharPointer_UTF8 ("\xc3\x96"), juce::CharPointer_UTF8 ("\xc3\xb6"))
        .replace (juce::CharPointer_UTF8 ("\xc3\x9c"), juce::CharPointer_UTF8 ("\xc3\xbc"));
}
} // namespace

const std::vector<Sound>& all()
{
    // Never changed after this first read, so the pointers named() returns stay valid.
    static const std::vector<Sound> sounds = readList();
    return sounds;
}

const Sound* named (const juce::String& nameOrFileName)
{
    const auto wanted = folded (nameOrFileName.trim());
    // File names are lower case already, so only the sound's name needs folding.
    for (const auto& sound : all())
        if (folded (sound.name) == wanted || sound.fileName == wanted
            || sound.fileName.upToLastOccurrenceOf (".", false, false) == wanted)
            return &sound;
    return nullptr;
}

juce::String listOfNames()
{
    juce::StringArray names;
    for (const auto& sound : all())
        names.add (sound.name.quoted());
    return names.joinIntoString (", ");
}

juce::String fileNameFor (const juce::String& name)
{
    // Folding comes first, so only the small umlauts need spelling out.
    const auto spelledOut = folded (name)
                                .replace (juce::CharPointer_UTF8 ("\xc3\xa4"), "ae")
                                .replace (juce::CharPointer_UTF8 ("\xc3\xb6"), "oe")
                                .replace (juce::CharPointer_UTF8 ("\xc3\xbc"), "ue")
                                .replace (juce::CharPointer_UTF8 ("\xc3\x9f"), "ss");
    juce::String stem;
    bool gap = false;
    for (const auto c : spelledOut)
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            // A hyphen is written only when another letter or digit follows a gap, so none stands
            // at either end: " Ton (2)" becomes "ton-2.state".
            if (gap && stem.isNotEmpty())
                stem << '-';
            stem << juce::String::charToString (c);
            gap = false;
        }
        else
        {
            gap = true;
        }
    }
    return stem + ".state";
}
} // namespace factorySounds
