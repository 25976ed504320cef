#include "engine/StateTextScreen.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace testing_support;

namespace
{
std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::string gainParam = R"(<PARAM id="gain" value="-6"/>)";

// Each document sets gain to -6 dB if it is taken; the processor starts at -12 dB. The screen's
// verdict is asserted first, so that a document the parser would hang on never reaches it.
void expectTakenOrRefused (const std::string& xml, bool taken)
{
    const auto blob = stateBlobFromText (xml);
    ASSERT_EQ (state_screen::isSafeToParse (blob.getData(), static_cast<int> (blob.getSize())), taken);

    BorstenharfeProcessor processor;
    setValue (processor, "gain", -12.0f);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), taken ? -6.0f : -12.0f);
}
} // namespace

// Text that is no UTF-8 is refused whole, by a JUCE 8 build as by a JUCE 7 one; JUCE 8's own check
// would pass a Latin-1 letter that two ASCII letters follow.
TEST (StateScreen, TextThatIsNoUtf8IsRefused)
{
    const std::pair<const char*, bool> cases[] = {
        { "<BORSTENHARFE note=\"Ptolem\xe4isch\">", false },    // Latin-1
        { "<BORSTENHARFE note=\"Ptolem\xc3\xa4isch\">", true }, // UTF-8
        { "<BORSTENHARFE note=\"\xe2\x82\">", false },           // a character cut short
    };
    for (const auto& [start, taken] : cases)
    {
        SCOPED_TRACE (start);
        expectTakenOrRefused (start + gainParam + "</BORSTENHARFE>", taken);
    }
}

TEST (StateScreen, OnlyRealProcessingInstructionsRefuseADocument)
{
    // JUCE 7's parser loops for ever on a processing instruction followed by text inside an
    // element; where "<?" is only text, the document is taken.
    struct Case
    {
        const char* name;
        const char* xml;
        bool taken;
    };
    const Case cases[] = {
        { "in a comment", R"(<?xml version="1.0" encoding="UTF-8"?><BORSTENHARFE><!-- <? --><PARAM id="gain" value="-6"/></BORSTENHARFE>)", true },
        { "in a comment before the root", R"(<?xml version="1.0"?><!-- <?pig oink?> --><BORSTENHARFE><PARAM id="gain" value="-6"/></BORSTENHARFE>)", true },
        { "in a CDATA section before text", R"(<BORSTENHARFE><![CDATA[<?pig oink?>]]>text<PARAM id="gain" value="-6"/></BORSTENHARFE>)", true },
        { "in an attribute value", R"(<BORSTENHARFE><PARAM id="gain" value="-6" note="a <?pig oink?> b"/></BORSTENHARFE>)", true },
        { "in a single-quoted attribute value", R"(<BORSTENHARFE note='<?'><PARAM id="gain" value="-6"/></BORSTENHARFE>)", true },
        { "after the declaration", R"(<?xml version="1.0" encoding="UTF-8"?><?pig oink?><BORSTENHARFE><PARAM id="gain" value="-6"/></BORSTENHARFE>)", false },
        { "before text", R"(<BORSTENHARFE><?pig oink?>text<PARAM id="gain" value="-6"/></BORSTENHARFE>)", false },
        { "inside an element", R"(<BORSTENHARFE><PARAM id="gain" value="-6"/><?pig oink?></BORSTENHARFE>)", false },
        { "inside a start tag", R"(<BORSTENHARFE><PARAM <?pig?> id="gain" value="-6"/></BORSTENHARFE>)", false },
        // Quoted text the parser does not read as a value.
        { "after a quote that is no value", R"(<BORSTENHARFE><PIG "<?pig oink?>text"/><PARAM id="gain" value="-6"/></BORSTENHARFE>)", false },
        { "after a reference that swallows its quote", R"(<BORSTENHARFE><PIG a="&#x" b="><?pig oink?>text"/><PARAM id="gain" value="-6"/></BORSTENHARFE>)", false },
        { "in an entity name the parser reads as markup", R"(<BORSTENHARFE>&<a><?pig oink?>text</a>;<PARAM id="gain" value="-6"/></BORSTENHARFE>)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectTakenOrRefused (c.xml, c.taken);
        if (HasFatalFailure())
            return;
    }
}

// JUCE 7's parser reads on after an error, ends a tag early at an unquoted value, lets a character
// reference swallow a quote and parses entity expansions as markup; deep nesting or a processing
// instruction hidden by any of these still overflows its stack or hangs it. The screen follows
// the parser there, and still takes the odd documents the parser reads without harm.
TEST (StateScreen, FollowsTheParserToWhereItsFaultsHide)
{
    struct Case
    {
        const char* name;
        std::string xml;
        bool taken;
    };
    const auto deep = repeated ("<B>", 100000);
    const Case cases[] = {
        { "nesting after a quote that is no value", "<BORSTENHARFE><A \">" + gainParam + deep + "</BORSTENHARFE>", false },
        { "nesting inside an entity", "<!DOCTYPE B [<!ENTITY e \"" + deep + "\">]><BORSTENHARFE>&e;" + gainParam + "</BORSTENHARFE>", false },
        { "an entity that names itself", "<!DOCTYPE B [<!ENTITY a \"x&a;x\">]><BORSTENHARFE><PARAM id=\"gain\" value=\"&a;\"/></BORSTENHARFE>", false },
        { "a hexadecimal reference at the very end", "<BORSTENHARFE>" + gainParam + "&#x", false },
        { "the same after an entity without its ';'", "<BORSTENHARFE>" + gainParam + "&pig &#x", false },
        // In a UTF-8 locale the parser skips U+2003 as white space and reads the quoted value.
        { "a space only the locale knows before a value", "<BORSTENHARFE><A x=\u2003\"<B y=\" ><?pig?>text\"/>" + gainParam + "</BORSTENHARFE>", false },
        { "65 levels", "<BORSTENHARFE>" + gainParam + repeated ("<B>", 64) + repeated ("</B>", 64) + "</BORSTENHARFE>", false },
        { "64 levels", "<BORSTENHARFE>" + gainParam + repeated ("<B>", 63) + repeated ("</B>", 63) + "</BORSTENHARFE>", true },
        { "an unquoted value that ends its tag", "<BORSTENHARFE><PIG a=b/>" + gainParam + "</BORSTENHARFE>", true },
        { "an entity of the document type in a value", "<!DOCTYPE B [<!ENTITY g \"-6\">]><BORSTENHARFE><PARAM id=\"gain\" value=\"&g;\"/></BORSTENHARFE>", true },
        { "an end tag without its '>'", "<BORSTENHARFE>" + gainParam + "</BORSTENHARFE", true },
        { "a processing instruction after the root element, which the parser never reads", "<BORSTENHARFE>" + gainParam + "</BORSTENHARFE><?pig?>text", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectTakenOrRefused (c.xml, c.taken);
        if (HasFatalFailure())
            return;
    }
}
