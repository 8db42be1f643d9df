// What a host or a saved project can get wrong at the plug-in's VST3 boundary, fed through the bare interfaces:
// states whose trailer lies about its size, and blocks longer than the maximum announced in setupProcessing.
// Run under AddressSanitizer too, where reading or writing past a buffer stops the test.
#include "HostInstance.h"

#include <cstddef>
#include <cstdint>
#include <limits>

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
// The component state JUCE's client writes: the plug-in's own bytes, an 8-byte zero, the client's private
// data, its 8-byte little-endian size, and this marker at the very end.
const std::string privateMarker = "JUCEPrivateData";

std::vector<char> withTrailerSize (std::vector<char> state, uint64_t size)
{
    const auto at = state.size() - privateMarker.size() - sizeof (uint64_t);
    for (size_t i = 0; i < sizeof (uint64_t); ++i)
        state[at + i] = (char) ((size >> (8 * i)) & 0xff);
    return state;
}

uint64_t trailerSize (const std::vector<char>& state)
{
    const auto at = state.size() - privateMarker.size() - sizeof (uint64_t);
    uint64_t size = 0;
    for (size_t i = 0; i < sizeof (uint64_t); ++i)
        size |= (uint64_t) (unsigned char) state[at + i] << (8 * i);
    return size;
}

// The state with its private data replaced by `data` (and its size field to match).
std::vector<char> withPrivateData (const std::vector<char>& state, const std::vector<char>& data)
{
    const auto sizeAt = state.size() - privateMarker.size() - sizeof (uint64_t);
    const auto size = trailerSize (state);
    std::vector<char> result (state.begin(), state.begin() + (std::ptrdiff_t) (sizeAt - size));
    result.insert (result.end(), data.begin(), data.end());
    for (size_t i = 0; i < sizeof (uint64_t); ++i)
        result.push_back ((char) ((data.size() >> (8 * i)) & 0xff));
    result.insert (result.end(), privateMarker.begin(), privateMarker.end());
    return result;
}

std::vector<char> privateDataOf (const std::vector<char>& state)
{
    const auto sizeAt = state.size() - privateMarker.size() - sizeof (uint64_t);
    const auto size = trailerSize (state);
    return { state.begin() + (std::ptrdiff_t) (sizeAt - size), state.begin() + (std::ptrdiff_t) sizeAt };
}

tresult setState (Instance& instance, const std::vector<char>& bytes)
{
    MemoryStream stream;
    stream.bytes = bytes;
    return instance.component->setState (&stream);
}

std::vector<char> stateAtProgram (Instance& instance, int program)
{
    onHostThread ([&]
    {
        instance.hostSets (instance.programId, instance.programValue (program));
        instance.process();
    });
    return instance.componentState();
}

// Both channels of `count` samples of a tone, with a little noise, starting at sample `from`.
void fillTone (float* left, float* right, int from, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto n = (double) (from + i);
        left[i] = 0.3f * (float) std::sin (0.031 * n);
        right[i] = 0.3f * (float) std::sin (0.017 * n + 1.0) + 0.01f * (float) std::sin (n * n);
    }
}
} // namespace

// A size before the marker that does not fit inside the state with the marker and both size fields makes the
// whole state refused: the instance keeps its values and its preset, and a good state is taken afterwards.
// Sizes that do fit are read from inside the block.
TEST (HostileInput, StateWithALyingTrailerSizeIsRefusedWhole)
{
    Instance source, target;
    std::string error;
    ASSERT_TRUE (source.create (error)) << error;
    ASSERT_TRUE (target.create (error)) << error;

    const auto saved = stateAtProgram (source, 3);
    const auto before = stateAtProgram (target, 7);
    ASSERT_GT (saved.size(), privateMarker.size() + 16);
    ASSERT_EQ (std::string (saved.end() - (std::ptrdiff_t) privateMarker.size(), saved.end()), privateMarker);

    const auto truthful = trailerSize (saved);
    const uint64_t largestFitting = saved.size() - privateMarker.size() - 2 * sizeof (uint64_t);
    ASSERT_LE (truthful, largestFitting);

    const uint64_t lies[] = {
        largestFitting + 1, largestFitting + 8, saved.size(), 0x7fffffffu, 0xfffffff0u, 0xffffffffu,
        0x100000000u, std::numeric_limits<uint64_t>::max() - 15, std::numeric_limits<uint64_t>::max(),
    };
    for (const auto lie : lies)
    {
        SCOPED_TRACE ("trailer size " + std::to_string (lie));
        onHostThread ([&] { setState (target, withTrailerSize (saved, lie)); });
        const auto after = target.componentState();
        EXPECT_EQ (stateValues (after), stateValues (before));
        EXPECT_EQ (rootAttribute (after, "preset"), rootAttribute (before, "preset"));
    }

    // Sizes inside the block: read from there, whatever they make of the bytes.
    for (const auto fitting : { (uint64_t) 0, truthful - 1, truthful + 1, largestFitting })
    {
        SCOPED_TRACE ("fitting trailer size " + std::to_string (fitting));
        onHostThread ([&] { setState (target, withTrailerSize (saved, fitting)); });
    }

    onHostThread ([&] { EXPECT_EQ (setState (target, saved), kResultTrue); });
    EXPECT_EQ (stateValues (target.componentState()), stateValues (saved));
    EXPECT_EQ (rootAttribute (target.componentState(), "preset"), rootAttribute (saved, "preset"));
}

// The client's private data (the host's bypass) is taken only in the form the client writes. A tree nested
// hundreds of thousands deep (which overflowed the stack of JUCE's reader) or one announcing two thousand
// million children is passed over: the plug-in's own state before it is restored all the same.
TEST (HostileInput, StatePrivateDataIsTakenOnlyInItsOwnForm)
{
    Instance source, target;
    std::string error;
    ASSERT_TRUE (source.create (error)) << error;
    ASSERT_TRUE (target.create (error)) << error;

    onHostThread ([&]
    {
        source.hostSets (source.programId, source.programValue (4));
        source.hostSets (source.bypassId, 1.0);
        source.process();
    });
    const auto saved = source.componentState();
    stateAtProgram (target, 8);

    std::vector<char> deep, wide { 'A', 0, 0, 4, -1, -1, -1, 0x7f };
    for (int level = 0; level < 400000; ++level)
        deep.insert (deep.end(), { 'A', 0, 0, 1, 1 });

    for (const auto* data : { &deep, &wide })
    {
        SCOPED_TRACE (data == &deep ? "deep" : "wide");
        onHostThread ([&] { setState (target, withPrivateData (saved, *data)); });
        EXPECT_EQ (stateValues (target.componentState()), stateValues (saved));
    }

    // The client's own form still brings the host's bypass back.
    const auto before = stateAtProgram (target, 8);
    ASSERT_NE (privateDataOf (before), privateDataOf (saved));
    onHostThread ([&] { setState (target, saved); });
    EXPECT_EQ (privateDataOf (target.componentState()), privateDataOf (saved));
}

// A block longer than the announced maximum (512) is processed whole, as that many blocks of the maximum
// would be: the same samples as a twin instance given the same signal in blocks of 512 and less, and nothing
// written past any buffer. A negative length is refused and leaves the buffers alone.
TEST (HostileInput, BlockLongerThanTheAnnouncedMaximumIsProcessedWhole)
{
    Instance oversized, regular;
    std::string error;
    ASSERT_TRUE (oversized.create (error)) << error;
    ASSERT_TRUE (regular.create (error)) << error;
    stateAtProgram (oversized, 1);
    stateAtProgram (regular, 1);

    onHostThread ([&]
    {
        int played = 0;
        for (const int length : { 4 * blockSize, 1500, blockSize + 1, 8 * blockSize + 7 })
        {
            SCOPED_TRACE ("block of " + std::to_string (length));
            std::vector<float> left ((size_t) length), right ((size_t) length);
            fillTone (left.data(), right.data(), played, length);
            std::vector<float> twinLeft (left), twinRight (right);

            ASSERT_EQ (oversized.processChannels (left.data(), right.data(), length), kResultTrue);
            for (int at = 0; at < length; at += blockSize)
            {
                const int n = std::min (blockSize, length - at);
                ASSERT_EQ (regular.processChannels (twinLeft.data() + at, twinRight.data() + at, n), kResultTrue);
            }
            oversized.output.clear();
            regular.output.clear();

            int differing = 0;
            bool sounding = false;
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "sample " << i;
                EXPECT_LE (std::max (std::abs (left[i]), std::abs (right[i])), 1.0f) << "sample " << i;
                differing += left[i] != twinLeft[i] || right[i] != twinRight[i];
                sounding = sounding || left[i] != 0.0f;
            }
            EXPECT_EQ (differing, 0) << "samples that differ from processing in blocks of the maximum";
            EXPECT_TRUE (sounding);
            played += length;
        }

        std::vector<float> left ((size_t) blockSize, 0.25f), right ((size_t) blockSize, 0.25f);
        EXPECT_NE (oversized.processChannels (left.data(), right.data(), -blockSize), kResultTrue);
        EXPECT_EQ (std::count (left.begin(), left.end(), 0.25f) + std::count (right.begin(), right.end(), 0.25f),
                   2 * blockSize);
    });
}

// A host that sends a value that is not a number, for any parameter and the program among them, through the
// controller and with a block: the plug-in and the host's view keep the values they had, and the sound goes on.
TEST (HostileInput, ParameterValuesThatAreNotNumbersAreIgnored)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error)) << error;
    stateAtProgram (instance, 1);

    onHostThread ([&]
    {
        const auto hostBefore = instance.hostValues();
        const auto pluginBefore = instance.pluginValues();
        const auto presetBefore = rootAttribute (instance.componentState(), "preset");

        for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity() })
        {
            for (auto id : instance.ids)
                instance.hostSets (id, bad);
            instance.hostSets (instance.programId, bad);
            const auto reported = instance.process();
            EXPECT_TRUE (reported.empty()) << "the plug-in reported changes it did not make";
        }

        EXPECT_EQ (instance.hostValues(), hostBefore);
        EXPECT_EQ (instance.pluginValues(), pluginBefore);
        EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), presetBefore);

        float loudest = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            instance.process();
            for (const auto& channel : instance.channels)
                for (const float x : channel)
                {
                    ASSERT_TRUE (std::isfinite (x));
                    loudest = std::max (loudest, std::abs (x));
                }
        }
        EXPECT_GT (loudest, 0.01f);
    });
}
