/*
 * Puts a TuningProblem into words, in German or in English. The kind picks the sentence, and for
 * some kinds the field's name is set into it by germanField or englishField. The line number is
 * not part of the text, so a caller that wants to show it adds it. German reasons are full
 * sentences, English ones fragments without a capital or a full stop, fit to follow a prefix. A
 * new kind or field needs a text in both languages.
 */
#include "voices/tuning/TuningProblem.h"

namespace pig
{
namespace
{
using Kind = TuningProblem::Kind;
using Field = TuningProblem::Field;

// Returns a std::string so that germanReason can join it to literals with +, which two literals
// alone do not allow. The names start in lower case because they stand inside a sentence.
std::string germanField (Field field)
{
    switch (field)
    {
        case Field::degreeCount: return "die Zahl der Stufen";
        // The u8 prefix fixes the umlauts as UTF-8 whatever character set the compiler uses for
        // plain literals. It converts to std::string only while such literals are made of char, as
        // they are before C++20.
        case Field::mapSize: return u8"die Größe der Belegung";
        case Field::firstKey: return "die erste Taste";
        case Field::lastKey: return "die letzte Taste";
        case Field::middleKey: return "die Mitteltaste";
        case Field::referenceKey: return "die Bezugstaste";
        case Field::referenceFrequency: return "die Bezugsfrequenz";
        case Field::octaveDegree: return "die Oktavstufe";
        case Field::none: break;
    }
    // Reached for Field::none, so a problem reported without a field still gives a readable
    // sentence. With no default in the switch, compilers that warn about unhandled enumerators can
    // point out a field added without a name.
    return "ein Wert";
}

std::string englishField (Field field)
{
    switch (field)
    {
        case Field::degreeCount: return "the number of degrees";
        case Field::mapSize: return "the map size";
        case Field::firstKey: return "the first key";
        case Field::lastKey: return "the last key";
        case Field::middleKey: return "the middle key";
        case Field::referenceKey: return "the reference key";
        case Field::referenceFrequency: return "the reference frequency";
        case Field::octaveDegree: return "the octave degree";
        case Field::none: break;
    }
    return "a value";
}

// The limit as text, shared by both languages and by the scale and mapping messages, so these
// follow mostScaleDegrees when it changes. It is built during static initialisation, so no other
// static initialiser may ask for a reason.
const std::string mostDegrees = std::to_string (mostScaleDegrees);
} // namespace

std::string germanReason (const TuningProblem& problem)
{
    switch (problem.kind)
    {
        // The size is written out here and in the English text; both have to be changed by hand
        // along with largestTuningFile.
        case Kind::fileTooLarge: return u8"Die Datei ist größer als 1 MB.";
        case Kind::notText: return "Steuerzeichen: Das ist keine Textdatei.";
        case Kind::missingLine: return "Die Datei endet vor " + germanField (problem.field) + ".";
        case Kind::badNumber: return "Hier steht keine ganze Zahl ab 0 für " + germanField (problem.field) + ".";
        case Kind::noDegrees: return "Eine Skala braucht mindestens eine Stufe.";
        case Kind::tooManyDegrees: return "Mehr als " + mostDegrees + " Stufen.";
        case Kind::badPitch: return u8"Weder Cent (mit Punkt) noch ein Verhältnis wie 3/2.";
        case Kind::ratioNotPositive: return u8"Ein Verhältnis muss größer als null sein.";
        case Kind::numberTooLarge: return u8"Die Zahl ist zu groß.";
        // "Diese Zeile" relies on the problem carrying the line of the degree count, which
        // readScalaScale passes, and not the line where the text ends.
        case Kind::tooFewPitches: return "Es folgen weniger Stufen, als diese Zeile angibt.";
        case Kind::tooManyPitches: return "Mehr Stufen, als die Zahl der Stufen angibt.";
        case Kind::keyOutOfRange: return "Hier liegt " + germanField (problem.field) + " nicht zwischen 0 und 127.";
        case Kind::tooManyKeys: return "Mehr als " + mostDegrees + " Tasten in der Belegung.";
        case Kind::badFrequency: return u8"Die Bezugsfrequenz muss eine Zahl über 0 Hz sein.";
        case Kind::lastBelowFirst: return "Die letzte Taste liegt unter der ersten.";
        case Kind::badMapEntry: return "Weder eine Stufe (ganze Zahl ab 0) noch x.";
        case Kind::tooManyMapEntries: return u8"Mehr Einträge, als die Belegung Tasten hat.";
        case Kind::referenceUnmapped: return "Die Bezugstaste ist nicht belegt (x).";
    }
    // Only a value outside the enumeration gets here, and its reason is empty.
    return {};
}

std::string englishReason (const TuningProblem& problem)
{
    switch (problem.kind)
    {
        case Kind::fileTooLarge: return "larger than 1 MB";
        case Kind::notText: return "control characters: not a text file";
        case Kind::missingLine: return "ends before " + englishField (problem.field);
        // With Field::firstKey this reads "the first key is not a whole number from 0".
        case Kind::badNumber: return englishField (problem.field) + " is not a whole number from 0";
        case Kind::noDegrees: return "a scale needs at least one degree";
        case Kind::tooManyDegrees: return "more than " + mostDegrees + " degrees";
        case Kind::badPitch: return "neither cents (with a point) nor a ratio such as 3/2";
        case Kind::ratioNotPositive: return "a ratio must be above zero";
        case Kind::numberTooLarge: return "number too large";
        case Kind::tooFewPitches: return "fewer degrees follow than this line says";
        case Kind::tooManyPitches: return "more degrees than the number of degrees says";
        // The bounds 0 and 127 are part of the text in both languages and do not follow any
        // constant.
        case Kind::keyOutOfRange: return englishField (problem.field) + " is outside 0..127";
        case Kind::tooManyKeys: return "more than " + mostDegrees + " keys in the map";
        case Kind::badFrequency: return "the reference frequency must be a number above 0 Hz";
        case Kind::lastBelowFirst: return "the last key lies below the first";
        case Kind::badMapEntry: return "neither a degree (a whole number from 0) nor x";
        case Kind::tooManyMapEntries: return "more entries than the map has keys";
        case Kind::referenceUnmapped: return "the reference key is unmapped (x)";
    }
    return {};
}

} // namespace pig
