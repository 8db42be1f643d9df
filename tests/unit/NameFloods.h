#pragma once

// Documents of names all different, in descending order, filled up to a size: every name is new to JUCE's
// sorted string pool and goes in at its front. A megabyte of them once held a host still for seconds.
#include <string>

namespace veltra::test
{
enum class NameFlood
{
    elements,     // empty elements side by side in the root
    attributes,   // attributes of the root
};

// The XML declaration, then the root element with its attributes (those in its start tag after them too) and
// what it holds.
inline std::string documentText (const std::string& rootTag, const std::string& rootAttributes,
                                 const std::string& moreAttributes, const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + rootTag + " " + rootAttributes + moreAttributes + ">"
           + content + "</" + rootTag + ">\r\n";
}

// The prefix and three characters of "0-9A-Za-z" for 0 <= number < 238 328: one width, so that the names
// sort as their numbers do.
inline std::string floodName (char prefix, int number)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string name (4, prefix);
    for (int i = 3; i > 0; --i, number /= 62)
        name[(size_t) i] = digits[number % 62];
    return name;
}

// A document of at most maxBytes bytes holding, besides the root's own attributes, as many different names
// of the kind as fit, from the highest down.
inline std::string nameFloodText (const std::string& rootTag, const std::string& rootAttributes, NameFlood kind,
                                  char prefix, size_t maxBytes)
{
    const size_t room = maxBytes - documentText (rootTag, rootAttributes, "", "").size();
    const size_t pieceBytes = kind == NameFlood::elements ? sizeof ("<xxxx/>") - 1 : sizeof (" xxxx=\"\"") - 1;
    const int count = (int) (room / pieceBytes);
    std::string names;
    names.reserve (room);
    for (int i = count; --i >= 0;)
        names += kind == NameFlood::elements ? "<" + floodName (prefix, i) + "/>" : " " + floodName (prefix, i) + "=\"\"";
    return kind == NameFlood::elements ? documentText (rootTag, rootAttributes, "", names)
                                       : documentText (rootTag, rootAttributes, names, "");
}

} // namespace veltra::test
