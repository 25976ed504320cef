#include "engine/StateTextScreen.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <string>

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
} // namespace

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
        const auto blob = stateBlobFromText (c.xml);
        ASSERT_EQ (state_screen::isSafeToParse (blob.getData(), static_cast<int> (blob.getSize())), c.taken);

        BorstenharfeProcessor processor;
        setValue (processor, "gain", -12.0f);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_FLOAT_EQ (rawValue (processor, "gain"), c.taken ? -6.0f : -12.0f);
    }
}
