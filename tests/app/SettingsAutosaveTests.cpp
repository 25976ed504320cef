/*
 * Drives SettingsAutosave with a clock that the tests move by hand, and checks when the settings
 * file is written, what it then holds and what is reported when writing fails. A change made to
 * the processor reaches the file by way of the callback that stores its state under "filterState".
 * Time passes only through check(), and finishWriting() has to follow before the file is looked
 * at. startAutosave comes first in the tests that use the autosave, since it loads the stored
 * state and creates the object; the last test exercises SettingsWriter alone.
 */
#include "app/MpeMenuItem.h"
#include "app/OptionsMenu.h"
#include "app/SettingsAutosave.h"
#include "app/SettingsFile.h"
#include "app/SettingsWriter.h"
#include "app/StateFile.h"
#include "support/ProcessorFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

using namespace testing_support;

namespace
{
// A settings file in a folder of its own, kept by a SettingsAutosave as the program keeps it: the
// processor's state gathered into "filterState" as the standalone wrapper puts it there. Time is
// the test's: it calls check() as the timer would, every checkInterval.
class AutosaveFixture : public ::testing::Test
{
public:
    // The block size matches the buffer that render() passes in.
    void SetUp() override { processor.prepareToPlay (48000.0, 256); }

    juce::File file() const { return settingsFolder.getChildFile ("Borstenharfe.settings"); }

    // The start time is a parameter so that a test can begin shortly before the counter wraps.
    void startAutosave (juce::uint32 startTime = 0)
    {
        settings = std::make_unique<juce::PropertiesFile> (file(), settingsFile::options());
        now = startTime;
        // The wrapper loads the state it finds before anything else runs.
        juce::MemoryBlock stored;
        // With no stored state, or one that does not decode, the processor keeps its defaults.
        if (stored.fromBase64Encoding (settings->getValue ("filterState")) && stored.getSize() > 0)
            processor.setStateInformation (stored.getData(), (int) stored.getSize());
        // Created after the state has been loaded, so loading does not happen under its eyes as a
        // change. The second callback collects the reports of failed and recovered writes.
        autosave = std::make_unique<SettingsAutosave> (*settings, [this]
        {
            settings->setValue ("filterState", saveState (processor).toBase64Encoding());
        }, [this] (bool written) { reports.add (written); });
    }

    // Lets time pass in the timer's steps; true if the file was written meanwhile (it is then
    // removed, so the next write shows as well).
    bool pass (juce::uint32 milliseconds)
    {
        bool written = false;
        for (juce::uint32 t = 0; t < milliseconds; t += SettingsAutosave::checkInterval)
        {
            now += SettingsAutosave::checkInterval;
            autosave->check (now);
            // Without this the check for the file could come before the write handed over by
            // check() is done.
            autosave->finishWriting();
            if (file().existsAsFile())
            {
                written = true;
                // Has to be read before the file is removed two lines further on.
                lastWritten = storedState();
                ++writes;
                file().deleteFile();
            }
        }
        return written;
    }

    // Opens the file anew, so it shows what is on disk and not what the settings object still
    // holds in memory.
    juce::MemoryBlock storedState() const
    {
        juce::PropertiesFile stored (file(), settingsFile::options());
        juce::MemoryBlock blob;
        blob.fromBase64Encoding (stored.getValue ("filterState"));
        return blob;
    }

    void render (const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        // renderBlock gets a buffer of its own, as the caller's is const.
        auto copy = midi;
        renderBlock (processor, buffer, copy);
    }

    TemporaryFolder temporary { "borstenharfe-autosave" };
    const juce::File& folder = temporary.folder;
    // Kept apart from the temporary folder so that a test can point it at an impossible place;
    // that must happen before startAutosave, which builds the path.
    juce::File settingsFolder = folder;
    BorstenharfeProcessor processor;
    std::unique_ptr<juce::PropertiesFile> settings;
    // Declared after the processor and the settings, so it is destroyed before them.
    std::unique_ptr<SettingsAutosave> autosave;
    juce::uint32 now = 0;
    juce::MemoryBlock lastWritten;
    int writes = 0;
    juce::Array<bool> reports;
};

// Puts the messages on sample 0 in the order given. MidiBuffer keeps that order for equal times,
// and the controller sequence for RPN 6 depends on it.
juce::MidiBuffer midiOf (const std::vector<juce::MidiMessage>& messages)
{
    juce::MidiBuffer midi;
    for (const auto& message : messages)
        midi.addEvent (message, 0);
    return midi;
}
} // namespace

TEST_F (AutosaveFixture, AnIdleProgramWritesNothing)
{
    startAutosave();
    EXPECT_FALSE (pass (60000));
    EXPECT_FALSE (file().exists());
}

TEST_F (AutosaveFixture, AnIdleStartWritesNothingWhenTheStateReadIsSpeltDifferently)
{
    // An older state: one parameter, no tuning, no MPE. Read back, it is written with all eleven.
    const auto oldState = stateBlobFromXml ("<BORSTENHARFE><PARAM id=\"gain\" value=\"-6\"/></BORSTENHARFE>");
    juce::PropertiesFile old (file(), settingsFile::options());
    old.setValue ("filterState", oldState.toBase64Encoding());
    ASSERT_TRUE (old.save());
    const auto before = file().loadFileAsString();

    startAutosave();
    ASSERT_FLOAT_EQ (rawValue (processor, "gain"), -6.0f);
    // Without a difference in spelling this test would prove nothing: an autosave that compares
    // its state with the stored text would then also stay idle.
    ASSERT_NE (saveState (processor), oldState);

    // A loop of its own, because pass() removes the file it finds and the file's text is needed
    // afterwards.
    for (int second = 0; second < 30; ++second)
    {
        now += 1000;
        autosave->check (now);
        autosave->finishWriting();
    }
    EXPECT_EQ (file().loadFileAsString(), before);
}

namespace
{
// Every way the sound changes in the standalone program: from the window and its menus on the
// message thread, and from MIDI on the audio thread.
struct Change
{
    const char* what;
    std::function<void (AutosaveFixture&, BorstenharfeProcessor&)> make;
};
} // namespace

// The parameter pairs an index into changes() with the clock's starting time.
class AutosaveChanges : public AutosaveFixture, public ::testing::WithParamInterface<std::tuple<int, juce::uint32>>
{
public:
    static const std::vector<Change>& changes();
};

const std::vector<Change>& AutosaveChanges::changes()
{
    // The test and the name generator both index this list, and the range in the instantiation
    // below counts its nine entries: a tenth needs that range raised, or it will not run. The
    // entries that use render() bring their change in as MIDI with an audio block; the others call
    // what the window or menu uses.
    static const std::vector<Change> all {
        { "a knob", [] (auto&, auto& p) { setValue (p, "release", 2.0f); } },
        { "the call", [] (auto&, auto& p) { setValue (p, "call", 2.0f); } },
        { "a factory sound", [] (auto&, auto& p) { optionsMenu::loadFactorySound (optionsMenu::firstFactorySound + 1, p); } },
        { "a state file", [] (auto&, auto& p) { stateFile::loadBlob (p, stateBlobFromXml ("<BORSTENHARFE><PARAM id=\"stall\" value=\"0.9\"/></BORSTENHARFE>"), "stall.state"); } },
        { "a scale", [] (auto&, auto& p) { p.getTuning().loadScale (justMajorText, "ptolemy.scl"); } },
        { "a keyboard mapping", [] (auto&, auto& p) { p.getTuning().loadMapping (whiteKeysText, "white.kbm"); } },
        { "MPE from the menu", [] (auto&, auto& p) { mpeMenuItem::choose (mpeMenuItem::item, p); } },
        { "MPE from the controller (RPN 6)", [] (auto& f, auto&) { f.render (midiOf ({ juce::MidiMessage::controllerEvent (1, 101, 0), juce::MidiMessage::controllerEvent (1, 100, 6), juce::MidiMessage::controllerEvent (1, 6, 7) })); } },
        { "a key retuned by MIDI", [] (auto& f, auto&)
          {
              const auto bytes = singleNoteTuningChange (true, { { 60, 60.5 } });
              f.render (midiOf ({ juce::MidiMessage (bytes.data(), (int) bytes.size()) }));
          } },
    };
    return all;
}

TEST_P (AutosaveChanges, AreWrittenAboutASecondLater)
{
    const auto& change = changes()[(size_t) std::get<0> (GetParam())];
    startAutosave (std::get<1> (GetParam()));
    // Starting alone must not write. From 0xfffff000, 4096 ms before the wrap, these 2000 ms leave
    // 2096, so the counter wraps during the passes below.
    ASSERT_FALSE (pass (2000));

    change.make (*this, processor);
    // Taken before time moves on, so the file is compared with the state right after the change.
    const auto changed = saveState (processor);
    ASSERT_NE (changed, lastWritten) << change.what << " changed nothing in the state";

    // One step short of the quiet time there must be no write yet; the next line allows two more
    // steps for it to come.
    EXPECT_FALSE (pass (SettingsAutosave::quietTime - SettingsAutosave::checkInterval)) << change.what;
    EXPECT_TRUE (pass (2 * SettingsAutosave::checkInterval)) << change.what;
    EXPECT_EQ (lastWritten, changed) << change.what;
    EXPECT_FALSE (pass (30000)) << change.what << ": written again without a change";
    // A write that succeeds with no failure before it is not reported.
    EXPECT_TRUE (reports.isEmpty());
}

// Also starting just before the millisecond counter wraps round, as it does every 49.7 days.
INSTANTIATE_TEST_SUITE_P (EveryChange, AutosaveChanges,
                          ::testing::Combine (::testing::Range (0, 9), ::testing::Values (0u, 0xfffff000u)),
                          [] (const auto& info)
                          {
                              // Test names may hold only letters and digits, so other characters
                              // are dropped and the next letter is made a capital: "MPE from the
                              // controller (RPN 6)" becomes MPEFromTheControllerRPN6.
                              std::string name;
                              bool capital = true;
                              for (const char c : std::string (AutosaveChanges::changes()[(size_t) std::get<0> (info.param)].what))
                              {
                                  if (std::isalnum (static_cast<unsigned char> (c)))
                                      name += capital ? (char) std::toupper (static_cast<unsigned char> (c)) : c;
                                  capital = ! std::isalnum (static_cast<unsigned char> (c));
                              }
                              // The suffix keeps the names of the two starting times apart, as
                              // they must be unique.
                              return name + (std::get<1> (info.param) == 0 ? "" : "_BeforeTheClockWraps");
                          });

TEST_F (AutosaveFixture, AKnobTurnedForTenSecondsIsWrittenOnceOrTwiceEndingWithWhereItStopped)
{
    startAutosave();
    // A value every 50 ms, as a mouse drag sends them, from the knob's bottom to its top.
    auto& release = parameter (processor, "release");
    int firstWriteAt = -1;
    for (int step = 0; step <= 200; ++step)
    {
        release.setValueNotifyingHost (step / 200.0f);
        // Five steps of 50 ms make 250 ms, after which the clock moves on by one check. pass()
        // stands before the test of firstWriteAt on purpose: the other way round, time would stop
        // after the first write.
        if (step % 5 == 4 && pass (SettingsAutosave::checkInterval) && firstWriteAt < 0)
            firstWriteAt = step * 50;
    }
    const auto stoppedAt = saveState (processor);
    // Now the knob rests, which gives the last value time to be written.
    pass (3000);

    EXPECT_GE (writes, 1);
    EXPECT_LE (writes, 2);
    EXPECT_EQ (lastWritten, stoppedAt);
    // A crash while the knob still turns loses no more than the last few seconds.
    EXPECT_GE (firstWriteAt, 0);
    // The extra 250 ms allow for the longest delay running out between two checks.
    EXPECT_LE (firstWriteAt, (int) SettingsAutosave::longestDelay + 250);
}

TEST_F (AutosaveFixture, AFailedWriteIsToldOnceRetriedAndToldWhenItWorksAgain)
{
    // The settings folder cannot be made: a file stands where it would be.
    const auto blocker = folder.getChildFile ("blocked");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // A path below a plain file, so the folder cannot be created until that file is gone.
    settingsFolder = blocker.getChildFile ("settings");

    startAutosave();
    setValue (processor, "gain", -3.0f);
    pass (SettingsAutosave::retryDelay);
    EXPECT_EQ (reports, juce::Array<bool> { false });

    setValue (processor, "gain", -4.0f);
    pass (SettingsAutosave::retryDelay);
    EXPECT_EQ (reports, juce::Array<bool> { false }) << "told once, not at every attempt";

    ASSERT_TRUE (blocker.deleteFile());
    // No further change is made: the write that now succeeds is a retry, and it must carry the
    // latest gain, -4.
    EXPECT_TRUE (pass (SettingsAutosave::retryDelay + SettingsAutosave::checkInterval));
    EXPECT_EQ (reports, (juce::Array<bool> { false, true }));
    EXPECT_EQ (lastWritten, saveState (processor));
}

TEST_F (AutosaveFixture, SaveNowWritesAtOnceAndOnlyWhatIsUnsaved)
{
    startAutosave();
    // True also when there was nothing to write; the missing file on the next line shows that no
    // write took place.
    EXPECT_TRUE (autosave->saveNow());
    EXPECT_FALSE (file().exists()) << "nothing was unsaved";

    setValue (processor, "snout", 0.7f);
    EXPECT_TRUE (autosave->saveNow());
    EXPECT_EQ (storedState(), saveState (processor));
}

TEST_F (AutosaveFixture, QuittingWhileAWriteIsUnderWayWritesTheNewestValuesLast)
{
    startAutosave();
    setValue (processor, "snout", 0.2f);
    // Runs past the quiet time without finishWriting(), so the write holding 0.2 may still be
    // going on when the next value is set.
    for (juce::uint32 t = 0; t <= SettingsAutosave::quietTime; t += SettingsAutosave::checkInterval)
        autosave->check (now += SettingsAutosave::checkInterval); // hands the write over, and goes on at once

    setValue (processor, "snout", 0.9f);
    EXPECT_TRUE (autosave->saveNow());
    EXPECT_FLOAT_EQ (rawValue (processor, "snout"), 0.9f);
    // If the earlier write could finish after the later one, the file would end up with 0.2.
    EXPECT_EQ (storedState(), saveState (processor));
}

TEST_F (AutosaveFixture, TheWrittenFileIsJucesPropertiesFileWithNoTemporaryLeftBeside)
{
    // Quotes, angle brackets and an ampersand are among the values because the file is XML: they
    // come back unchanged only if they were escaped.
    juce::StringPairArray values;
    values.set ("filterState", saveState (processor).toBase64Encoding());
    values.set ("audioSetup", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"/>");
    values.set ("windowX", "12");
    values.set ("lastStateFile", "/home/sau/Klang & <Stall>.state");
    ASSERT_TRUE (SettingsWriter::writeFile (file(), values));
    ASSERT_TRUE (SettingsWriter::writeFile (file(), values)); // over the old one

    juce::PropertiesFile read (file(), settingsFile::options());
    EXPECT_TRUE (read.isValidFile());
    // Read back through JUCE's own class, so the writer's format is checked against the reader the
    // program uses.
    EXPECT_EQ (read.getAllProperties(), values);
    // The settings file itself is the one entry; a temporary file left beside it would make two.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // The parent here is a file, so nothing can be created in it, and the failure must come back
    // as false.
    EXPECT_FALSE (SettingsWriter::writeFile (folder.getChildFile ("Borstenharfe.settings").getChildFile ("inside a file"), values));
}
