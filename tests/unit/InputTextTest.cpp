#include "Utf16Bytes.h"
#include "processor/InputChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A root element R with the given attributes, holding one empty element of each given name.
std::string document (const std::vector<std::string>& elementNames, const std::vector<std::string>& attributeNames,
                      const std::string& content = "")
{
    std::string text = "<R";
    for (const auto& name : attributeNames)
        text += " " + name + "=\"1\"";
    text += ">" + content;
    for (const auto& name : elementNames)
        text += "<" + name + "/>";
    return text + "</R>";
}

// count names: the prefix and a number.
std::vector<std::string> names (const char* prefix, int count)
{
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back (prefix + std::to_string (i));
    return result;
}

bool parsable (const std::string& text)
{
    return veltra::isParsableXmlText (juce::String::fromUTF8 (text.data(), (int) text.size()));
}
} // namespace

// Up to maxDistinctNames different element names (the root's included) and as many different attribute names
// are let through, however often each is used; one more of either kind refuses the text. Names are told
// apart by their bytes; what the reader does not take as a name (closing tags, anything after the root) is
// not counted.
TEST (XmlTextCheck, AFewDozenDifferentNamesOfEachKind)
{
    constexpr int most = veltra::maxDistinctNames;
    const auto elements = names ("e", most - 1);   // and R
    const auto attributes = names ("a", most);
    auto repeated = elements;
    for (int i = 0; i < 100; ++i)
        repeated.insert (repeated.end(), elements.begin(), elements.end());
    std::string closedByOthers;
    for (int i = 0; i < 2 * most; ++i)
        closedByOthers += "<e0></c" + std::to_string (i) + ">";

    struct Case
    {
        const char* what;
        std::string text;
        bool parsable;
    };
    const Case cases[] = {
        { "the most of each kind", document (elements, attributes), true },
        { "each used many times", document (repeated, attributes), true },
        { "element and attribute names alike, counted apart", document (elements, names ("e", most)), true },
        { "closing tags of other names", document (elements, attributes, closedByOthers), true },
        { "names after the root", document (elements, attributes) + document (names ("x", 2 * most), {}), true },
        { "one element name too many", document (names ("e", most), {}), false },
        { "one attribute name too many", document ({}, names ("a", most + 1)), false },
        { "one too many told apart by case", document ({ "E0" }, {}, document (elements, {})), false },
        { "attributes of every element together, the most", document ({}, names ("a", most - 1), "<e0 a0=\"1\" z=\"1\"/>"), true },
        { "attributes of every element together, one too many", document ({}, names ("a", most - 1), "<e0 z=\"1\"/><e0 y=\"1\"/>"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parsable (c.text), c.parsable) << c.what;
}

// Up to maxElements elements in all (the root and character-data sections included) are let through, side by
// side or nested; one more refuses the text.
TEST (XmlTextCheck, AtMostMaxElementsElements)
{
    constexpr int most = veltra::maxElements;
    const auto repeat = [] (const std::string& piece, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    std::string nested;
    for (int i = 0; i < 50; ++i)
        nested = "<e>" + nested + "</e>";
    const int nestedCount = 50;

    EXPECT_TRUE (parsable (document ({}, {}, repeat ("<e/>", most - 1))));
    EXPECT_FALSE (parsable (document ({}, {}, repeat ("<e/>", most))));
    EXPECT_TRUE (parsable (document ({}, {}, repeat ("<![CDATA[x]]>", most - 1))));
    EXPECT_FALSE (parsable (document ({}, {}, repeat ("<![CDATA[x]]>", most))));
    EXPECT_TRUE (parsable (document ({}, {}, nested + repeat ("<e/>", most - 1 - nestedCount))));
    EXPECT_FALSE (parsable (document ({}, {}, nested + repeat ("<e/>", most - nestedCount))));
    EXPECT_TRUE (parsable (document ({}, {}, repeat ("<!-- x -->", 2 * most) + "text")));   // comments are no elements
}

// UTF-16 with its mark, in either byte order, reads as the characters it holds; a surrogate out of its pair
// or a zero unit before the end refuses it, and so does anything that is not UTF-16 with a mark.
TEST (Utf16Text, WithItsMarkInEitherByteOrder)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint16> units;   // after the mark
        const char* utf8;                  // the text, or nullptr when refused
    };
    const Case cases[] = {
        { "markup", { '<', 'a', ' ', 'b', '=', '"', '1', '"', '/', '>' }, "<a b=\"1\"/>" },
        { "characters of two, three and four UTF-8 bytes", { 0xF1, 0x20AC, 0xD83C, 0xDFA4 }, "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x8E\xA4" },
        { "around the surrogates", { 0xD7FF, 0xE000, 0xFFFF }, "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF" },
        { "the first and the last pair", { 0xD800, 0xDC00, 0xDBFF, 0xDFFF }, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF" },
        { "nothing after the mark", {}, "" },
        { "zero units at the end", { 'a', 0, 0 }, "a" },
        { "a zero unit inside", { 'a', 0, 'b' }, nullptr },
        { "a zero unit first", { 0, 'a' }, nullptr },
        { "a high surrogate last", { 'a', 0xD800 }, nullptr },
        { "a high surrogate before a letter", { 0xDBFF, 'a' }, nullptr },
        { "two high surrogates", { 0xD800, 0xD800, 0xDC00 }, nullptr },
        { "a low surrogate alone", { 'a', 0xDC00, 'b' }, nullptr },
        { "a pair the wrong way round", { 0xDFFF, 0xDBFF }, nullptr },
    };
    for (const auto& c : cases)
        for (const bool bigEndian : { false, true })
        {
            const auto bytes = veltra::test::utf16Bytes (c.units, bigEndian);
            juce::String text ("unchanged");
            const bool taken = veltra::textFromUtf16 (bytes.getData(), bytes.getSize(), text);
            EXPECT_EQ (taken, c.utf8 != nullptr) << c.what << (bigEndian ? ", big-endian" : "");
            EXPECT_EQ (text, c.utf8 != nullptr ? juce::String::fromUTF8 (c.utf8) : "unchanged") << c.what;
        }

    struct ByteCase
    {
        const char* what;
        std::string bytes;
    };
    const ByteCase notUtf16[] = {
        { "an odd length", std::string ("\xFF\xFE" "a\0b", 5) },
        { "a mark cut short", "\xFF" },
        { "no mark", std::string ("a\0b\0", 4) },
        { "UTF-8", "\xEF\xBB\xBF<a/>" },
        { "UTF-32 with its mark", std::string ("\xFF\xFE\0\0a\0\0\0", 8) },
    };
    for (const auto& c : notUtf16)
    {
        juce::String text ("unchanged");
        EXPECT_FALSE (veltra::textFromUtf16 (c.bytes.data(), c.bytes.size(), text)) << c.what;
        EXPECT_EQ (text, "unchanged") << c.what;
    }
    juce::String text;
    EXPECT_FALSE (veltra::textFromUtf16 (nullptr, 4, text));
}
