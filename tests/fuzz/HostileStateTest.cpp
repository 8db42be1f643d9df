// Hostile plug-in states fed to the built plug-in through the bare VST3 interfaces, as a host restoring a
// project feeds them (IComponent::setState, then IEditController::setComponentState): the faults found in
// the state restore, each as it was found, and a bounded fuzzer of mutations of real states. After every
// input the plug-in must have returned, hold legal parameters, give finite output within ±1 and still take a
// good state.
#include "FuzzRun.h"
#include "tests/hostseq/HostInstance.h"

#include <cstdio>

using namespace veltra::fuzz;
using veltra::hostseq::Instance;

namespace
{
// A component state as JUCE's VST3 client writes it: the plug-in's block ("VC2!", the length of the XML
// text, the text, a zero byte), then the client's own trailer.
struct StateParts
{
    Bytes block, trailer;
};

StateParts split (const Bytes& state)
{
    const size_t length = (size_t) state[4] | (size_t) state[5] << 8 | (size_t) state[6] << 16 | (size_t) state[7] << 24;
    const auto end = state.begin() + (std::ptrdiff_t) (9 + length);
    return { Bytes (state.begin(), end), Bytes (end, state.end()) };
}

Bytes join (Bytes block, const Bytes& trailer)
{
    block.insert (block.end(), trailer.begin(), trailer.end());
    return block;
}

std::string textOf (const Bytes& block)
{
    return std::string (block.begin() + 8, block.end() - 1);
}

// A block made from XML text, as copyXmlToBinary makes it.
Bytes blockOf (const std::string& text)
{
    Bytes block { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        block.push_back ((unsigned char) (text.size() >> (8 * i)));
    block.insert (block.end(), text.begin(), text.end());
    block.push_back (0);
    return block;
}

// The text with the first occurrence of find replaced.
std::string replaced (std::string text, const std::string& find, const std::string& replacement)
{
    const auto at = text.find (find);
    EXPECT_NE (at, std::string::npos) << find;
    return at == std::string::npos ? text : text.replace (at, find.size(), replacement);
}

// The number of attributes of the root element of a component state.
int rootAttributeCount (const Bytes& state)
{
    const auto text = textOf (split (state).block);
    const auto root = text.find ("<VELTRA ");
    const auto end = text.find ('>', root);
    int count = 0;
    for (auto at = text.find ("=\"", root); at < end; at = text.find ("=\"", at + 1))
        ++count;
    return count;
}

// A project's state restored as a host does it: the bytes to the component, then to the controller.
void restore (Instance& instance, const Bytes& state)
{
    instance.restoreState (state);
    // What the handler records is not looked at; it must not grow over a long run.
    instance.handler.clear();
}

Bytes componentState (const Instance& instance)
{
    const auto bytes = instance.componentState();
    return Bytes (bytes.begin(), bytes.end());
}

// One block of a quiet tone: false when an output sample is not finite or beyond ±1.
bool sounds (Instance& instance)
{
    instance.process();
    instance.handler.clear();
    for (const auto& channel : instance.channels)
        for (const float sample : channel)
            if (! std::isfinite (sample) || std::abs (sample) > 1.0f)
                return false;
    return true;
}

// The controller's value of every parameter but the program selector (which no state holds): the host's
// view of the plug-in.
std::vector<double> values (const Instance& instance)
{
    std::vector<double> result;
    for (const auto& [id, value] : instance.hostValues())
        if (id != instance.programId)
            result.push_back (value);
    return result;
}

bool legal (const std::vector<double>& values)
{
    for (const double v : values)
        if (! std::isfinite (v) || v < 0.0 || v > 1.0)
            return false;
    return true;
}

bool sameValues (const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (! (std::abs (a[i] - b[i]) <= 1.0e-6))
            return false;
    return true;
}

// Makes a real state: a program picked and a few knobs turned by the host, a block after each step.
Bytes realState (Instance& instance, int program, Random& random)
{
    instance.hostSets (instance.programId, instance.programValue (program));
    sounds (instance);
    for (int n = 0; n < 8; ++n)
        instance.hostSets (instance.ids[random.below (instance.ids.size())], (double) (random.next() % 1001) / 1000.0);
    sounds (instance);
    return componentState (instance);
}

class HostileState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE (instance.create (error)) << error;
        fresh = componentState (instance);
        freshValues = values (instance);
        Random random (22);
        saved = realState (instance, 5, random);
        // As the plug-in holds it: a switch or a choice the host set between its steps reads back on a step.
        restore (instance, saved);
        sounds (instance);
        savedValues = values (instance);
    }

    // The block (with the trailer of a real state when given) changes nothing, and the plug-in goes on.
    void expectRefused (const Bytes& block, const std::string& what, bool withTrailer = true)
    {
        SCOPED_TRACE (what);
        const auto before = componentState (instance);
        restore (instance, withTrailer ? join (block, split (saved).trailer) : block);
        EXPECT_TRUE (sounds (instance) && sounds (instance));
        EXPECT_TRUE (componentState (instance) == before) << "the state changed";
        EXPECT_TRUE (sameValues (values (instance), savedValues)) << "the parameters changed";
        expectGoodStateLoads (what);
    }

    void expectGoodStateLoads (const std::string& what)
    {
        restore (instance, fresh);
        EXPECT_TRUE (sounds (instance));
        EXPECT_TRUE (sameValues (values (instance), freshValues)) << what << ": a good state after it";
        restore (instance, saved);
        EXPECT_TRUE (sounds (instance));
        EXPECT_TRUE (sameValues (values (instance), savedValues)) << what << ": a good state after it";
    }

    Instance instance;
    Bytes fresh, saved;
    std::vector<double> freshValues, savedValues;
};
} // namespace

// One byte that is not UTF-8 anywhere in the text (the first one in the order, where it once corrupted the
// heap) refuses the whole state; so does a zero byte inside the text.
TEST_F (HostileState, TextThatIsNotUtf8IsRefused)
{
    const auto text = textOf (split (saved).block);
    struct Case
    {
        const char* what;
        std::string find, replacement;
    };
    const Case cases[] = {
        { "0xAC for the order's first comma", "order=\"sat,orb", "order=\"sat\xAC" "orb" },
        { "a lone continuation byte in the name", "preset=\"", "preset=\"\x80" },
        { "an overlong '<'", "<PARAM", "\xC0\xBCPARAM" },
        { "an overlong zero in the name", "preset=\"", "preset=\"\xC0\x80" },
        { "a surrogate in the name", "preset=\"", "preset=\"\xED\xA0\x80" },
        { "a code point beyond U+10FFFF", "preset=\"", "preset=\"\xF4\x90\x80\x80" },
        { "a byte that is never UTF-8 in an id", "id=\"", "id=\"\xFF" },
        { "a sequence cut short by the quote", "\" version=", "\xE2\x82\" version=" },
        { "a sequence cut short at the end", "</VELTRA>", "</VELTRA>\xF0\x9F\x8E" },
        { "a zero byte inside the text", " version=", std::string ("\0version=", 9) },
    };
    for (const auto& c : cases)
        expectRefused (blockOf (replaced (text, c.find, c.replacement)), c.what);

    // Well-formed characters of two, three and four bytes load, and are written back as references.
    const auto named = replaced (textOf (split (fresh).block), "preset=\"Deep Space Vocal\"",
                                 "preset=\"A\xC3\xB1o \xE2\x80\x94 \xF0\x9F\x8E\xA4\"");
    restore (instance, join (blockOf (named), split (fresh).trailer));
    EXPECT_TRUE (sounds (instance));
    EXPECT_TRUE (sameValues (values (instance), freshValues));
    EXPECT_NE (textOf (split (componentState (instance)).block).find ("preset=\"A&#241;o &#8212; &#127908;\""), std::string::npos);
}

// JUCE's reader loops for ever on a processing instruction in an element followed by text: only the XML
// declaration at the start is let through.
TEST_F (HostileState, ProcessingInstructionsInsideTheDocumentAreRefused)
{
    const auto tiny = blockOf ("<VELTRA><?x?>a</VELTRA>");
    ASSERT_EQ (tiny.size(), 32u);
    expectRefused (tiny, "the 32-byte state", false);
    expectRefused (tiny, "the 32-byte state with the client's trailer");

    const auto text = textOf (split (saved).block);
    const auto rootEnd = text.find ('>', text.find ("<VELTRA")) + 1;
    for (const char* inside : { "<?x?>a", "<?x?> <!-- c --> a", "a<?x?>b", "<?x?>&amp;", "<?x?>" })
        expectRefused (blockOf (text.substr (0, rootEnd) + inside + text.substr (rootEnd)), inside);

    // Comments and white space between the declaration and the root are read as they are.
    const auto declarationEnd = textOf (split (fresh).block).find ("?>") + 2;
    auto commented = textOf (split (fresh).block);
    commented.insert (declarationEnd, "\r\n<!-- a project note -->\r\n");
    restore (instance, join (blockOf (commented), split (fresh).trailer));
    EXPECT_TRUE (sounds (instance));
    EXPECT_TRUE (sameValues (values (instance), freshValues));
}

// Root attributes beyond the state's own are not kept in the plug-in, so they are not saved back; a text
// larger than any state, or of more different names than ours, is not parsed at all.
TEST_F (HostileState, OnlyTheStatesOwnRootAttributesAreKept)
{
    std::string many, manyNames;
    for (int i = 0; i < 50000; ++i)
    {
        many += " a" + std::to_string (i % 20) + "=\"x\"";
        manyNames += " a" + std::to_string (i) + "=\"x\"";
    }
    const auto text = textOf (split (fresh).block);
    const auto withMany = replaced (text, "<VELTRA ", "<VELTRA" + many + " ");
    restore (instance, join (blockOf (withMany), split (fresh).trailer));
    EXPECT_TRUE (sounds (instance));
    EXPECT_TRUE (sameValues (values (instance), freshValues));
    const auto after = componentState (instance);
    EXPECT_EQ (rootAttributeCount (after), 3);
    EXPECT_LE (after.size(), fresh.size() + 100);

    restore (instance, saved);
    sounds (instance);
    const auto huge = replaced (text, "</VELTRA>", "<!--" + std::string (1 << 20, 'x') + "--></VELTRA>");
    expectRefused (blockOf (huge), "a text over a megabyte");
    expectRefused (blockOf (replaced (text, "<VELTRA ", "<VELTRA" + manyNames + " ")), "50 000 different attribute names");
}

// Mutations of real states, the trailer of JUCE's VST3 client included, fed one after another to one
// instance.
TEST (StateFuzz, MutationsOfRealStates)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error)) << error;

    std::vector<Bytes> states;
    {
        Random random (fuzzSeed());
        states.push_back (componentState (instance));
        for (const int program : { 0, 3, 5, 9 })
            states.push_back (realState (instance, program, random));
    }
    const auto& good = states.back();
    restore (instance, good);
    sounds (instance);
    const auto goodValues = values (instance);

    const auto makeInput = [&] (Random& random)
    {
        auto input = states[random.below (states.size())];
        mutate (input, random, states, (5u << 20) / 4);
        return input;
    };
    const auto feed = [&] (const Bytes& input)
    {
        std::string problems;
        restore (instance, input);
        if (! (sounds (instance) && sounds (instance)))
            problems += " output not finite or beyond 1;";
        if (! legal (values (instance)))
            problems += " a parameter outside 0..1;";
        restore (instance, good);
        if (! (sounds (instance) && sameValues (values (instance), goodValues)))
            problems += " a good state not taken;";
        return problems;
    };
    runFuzzer ({ "state fuzzer", "state-fuzz-input.bin", 200 }, makeInput, feed);
}

int main (int argc, char** argv)
{
    // The tests run on the host's UI thread, the one that opened the module, which makes every call.
    return veltra::hostseq::runWithModule (argc, argv, [] { return RUN_ALL_TESTS(); });
}
