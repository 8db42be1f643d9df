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

