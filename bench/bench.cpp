// Offline benchmark of the whole processor: cost per row, block-time spread, silence cost, prepare memory, and
// the time to read or refuse hostile states and preset files.
#include "AllocationMeter.h"
#include "VoiceSignal.h"

#include "dsp/Delay.h"
#include "dsp/Filter.h"
#include "dsp/Focus.h"
#include "dsp/Motion.h"
#include "dsp/Noise.h"
#include "dsp/Nova.h"
#include "dsp/Orbit.h"
#include "dsp/Reverb.h"
#include "dsp/Saturate.h"
#include "dsp/Warp.h"
#include "processor/InputChecks.h"
#include "processor/VeltraProcessor.h"
#include "tests/unit/NameFloods.h"
#include "tests/unit/Utf16Bytes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <time.h>

using namespace veltra;

namespace
{
// The order matches makeModule's cases and the indices passed to moduleOnParamId, and the names
// form the "module:<Name>" rows.
const char* const moduleNames[numModules] = { "Saturate", "Orbit", "Warp", "Delay", "Reverb",
                                              "Nova", "Filter", "Motion", "Focus", "Noise" };

struct Options
{
    bool quick = false;
    juce::String row;        // empty: every row
    double rate = 48000.0;
    int block = 512;
    double seconds = 10.0;
    juce::File wav;
};

struct Result
{
    // cpuPercent and nsPerSample come from thread CPU time. The three budget fields are per-block
    // wall-clock times divided by the block's real-time length.
    double cpuPercent = 0, nsPerSample = 0, medianBudget = 0, p99Budget = 0, maxBudget = 0;
};

// This counts only CPU time spent by the calling thread, so time the thread spends waiting or
// descheduled is excluded.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

// The value is given in the parameter's own units and converted to 0..1 before it is set. An id
// with no parameter is ignored.
void setRaw (VeltraProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.apvts.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Master controls are set to zero and width to 1, so that a module row measures the module rather
// than the master section.
void neutralMaster (VeltraProcessor& p)
{
    for (const char* id : { "m_route", "m_color", "m_space", "m_low", "m_high", "m_vol", "m_bypass" })
        setRaw (p, id, 0.0f);
    setRaw (p, "m_width", 1.0f);
}

void onlyModule (VeltraProcessor& p, int module)
{
    for (int i = 0; i < numModules; ++i)
        setRaw (p, moduleOnParamId (i), i == module ? 1.0f : 0.0f);
    neutralMaster (p);
}

void everythingOn (VeltraProcessor& p)
{
    // Every module is switched on, and the master section gets nonzero settings as well, so the
    // "all" rows also exercise it.
    for (int i = 0; i < numModules; ++i)
        setRaw (p, moduleOnParamId (i), 1.0f);
    neutralMaster (p);
    setRaw (p, "m_space", 0.4f);
    setRaw (p, "m_color", 0.3f);
    setRaw (p, "m_width", 1.3f);
    setRaw (p, "m_low", 0.2f);
    setRaw (p, "m_high", 0.2f);
}

// Processes the signal (looped) for the given length and measures it; silenceAfter adds a silent tail
// measured on its own.
Result measure (const std::function<void (VeltraProcessor&)>& setup, double rate, int block,
                const juce::AudioBuffer<float>& signal, double seconds, bool silent = false)
{
    // setup runs before prepareToPlay, so the chosen parameters are already set when the processor
    // prepares.
    VeltraProcessor p;
    setup (p);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int readPos = 0;
    // The signal is read in a loop. readPos wraps at the signal's length and advances even when
    // silence is written, so a 6 s signal at 48 kHz repeats every 288000 samples.
    auto nextBlock = [&] (bool silence)
    {
        for (int i = 0; i < block; ++i)
        {
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, silence ? 0.0f : signal.getSample (c, readPos));
            readPos = (readPos + 1) % signal.getNumSamples();
        }
    };

    // Warm up with signal so that tails are full when a silent run starts.
    const int warmBlocks = (int) (rate * (silent ? 3.0 : 0.5) / block);
    // Example: 48000 * 0.5 / 512 gives 46 warm-up blocks for a normal run, and 3 s gives 281 for a
    // silent run.
    for (int b = 0; b < warmBlocks; ++b)
    {
        nextBlock (false);
        p.processBlock (buffer, midi);
    }

    // This is at least one block. For 10 s at 48 kHz with 512-sample blocks, it gives 937 blocks.
    const int blocks = std::max (1, (int) (rate * seconds / block));
    std::vector<double> blockNs ((size_t) blocks);
    // CPU time covers the whole loop, including filling the buffer. The per-block times cover
    // processBlock alone.
    const double cpuStart = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        nextBlock (silent);
        const auto t0 = std::chrono::steady_clock::now();
        p.processBlock (buffer, midi);
        blockNs[(size_t) b] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - t0).count();
    }
    const double cpu = threadCpuSeconds() - cpuStart;

    const double audioSeconds = (double) blocks * block / rate;
    // One block's real-time budget in ns, for example 512 / 48000 s ≈ 10.67 ms.
    const double budgetNs = block / rate * 1e9;
    std::sort (blockNs.begin(), blockNs.end());
    Result r;
    // Example: 0.1 s of CPU over 937 blocks of 512 samples (≈ 9.99 s of audio at 48 kHz) gives
    // about 1 % of a core.
    r.cpuPercent = cpu / audioSeconds * 100.0;
    r.nsPerSample = cpu * 1e9 / ((double) blocks * block);
    r.medianBudget = blockNs[blockNs.size() / 2] / budgetNs;
    // With 937 sorted times the index is (size_t) 927.63 = 927. The min keeps the index in range
    // for very short runs.
    r.p99Budget = blockNs[std::min (blockNs.size() - 1, (size_t) (0.99 * (double) blockNs.size()))] / budgetNs;
    r.maxBudget = blockNs.back() / budgetNs;
    return r;
}

void printHeader()
{
    std::printf ("%-34s %8s %9s %9s %9s %9s\n", "row", "% core", "ns/smp", "median", "p99", "max");
}

void printRow (const juce::String& name, const Result& r)
{
    std::printf ("%-34s %8.3f %9.1f %9.4f %9.4f %9.4f\n", name.toRawUTF8(), r.cpuPercent, r.nsPerSample,
                 r.medianBudget, r.p99Budget, r.maxBudget);
    std::fflush (stdout);
}

// Indices 0 to 8 map to the cases in moduleNames order, and any other index gives Noise.
std::unique_ptr<dsp::Module> makeModule (int index)
{
    switch (index)
    {
        case 0: return std::make_unique<dsp::Saturate>();
        case 1: return std::make_unique<dsp::Orbit>();
        case 2: return std::make_unique<dsp::Warp>();
        case 3: return std::make_unique<dsp::Delay>();
        case 4: return std::make_unique<dsp::Reverb>();
        case 5: return std::make_unique<dsp::Nova>();
        case 6: return std::make_unique<dsp::Filter>();
        case 7: return std::make_unique<dsp::Motion>();
        case 8: return std::make_unique<dsp::Focus>();
        default: return std::make_unique<dsp::Noise>();
    }
}

void printMemory()
{
    std::printf ("\nmemory allocated in prepare (KiB)      48 kHz   192 kHz\n");
    for (int i = 0; i < numModules; ++i)
    {
        double kib[2] = {};
        int k = 0;
        for (double rate : { 48000.0, 192000.0 })
        {
            // A fresh module is built for each rate, and the meter starts after construction, so
            // only what prepare allocates is counted. The module is freed at the end of each pass.
            auto m = makeModule (i);
            AllocationMeter meter;
            m->prepare (rate, 512);
            kib[k++] = (double) meter.bytes() / 1024.0;
        }
        std::printf ("  %-34s %9.1f %9.1f\n", moduleNames[i], kib[0], kib[1]);
    }

    double constructed = 0, at192 = 0;
    {
        // This meter starts before construction. meter192 starts after construction, so it reports
        // only the growth caused by prepareToPlay at 192 kHz. The processor is freed when the
        // block closes.
        AllocationMeter meter;
        VeltraProcessor p;
        constructed = (double) meter.bytes() / 1024.0;
        AllocationMeter meter192;
        p.prepareToPlay (192000.0, 512);
        at192 = (double) meter192.bytes() / 1024.0;
    }
    std::printf ("  %-34s %9.1f %9s\n", "processor (construction)", constructed, "");
    std::printf ("  %-34s %9s %9.1f\n", "processor (prepareToPlay, net growth)", "", at192);
}

// A state or a preset file is read on the host's UI thread (or the program's), which stands still meanwhile:
// anything inside the size limit must be read or refused within this.
constexpr double inputTargetMs = 100.0;
// 1 << 20 bytes is 1 MiB, printed as 1024 KiB.
constexpr size_t inputSizeLimit = 1 << 20;   // of a state's text and of a preset file

struct InputResult
{
    double ms = 0, cpuMs = 0;
    bool refused = false;
};

// Times one read, in wall-clock and in the thread's CPU time (which a machine busy with other work inflates
// less).
struct InputTimer
{
    // Both clocks start when the timer is declared. Each caller declares it after building its
    // processor, so construction is not timed.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();

    InputResult result (bool refused) const
    {
        return { std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count(),
                 (threadCpuSeconds() - cpuStart) * 1000.0, refused };
    }
};

// A state of the given text, as copyXmlToBinary makes it, restored into a fresh processor.
InputResult restoreState (const std::string& text)
{
    juce::MemoryBlock block;
    {
        // The stream writes straight into block. Closing it at the end of this scope trims the
        // block to the bytes written before the block is read. The header written here is the
        // value and size layout of copyXmlToBinary.
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    VeltraProcessor p;
    const InputTimer timer;
    p.setStateInformation (block.getData(), (int) block.getSize());
    // Every state root carries preset="Flood", so the name reads "Flood" only when the state was
    // taken, and any other name counts as refused.
    return timer.result (p.presets.currentPresetName != "Flood");
}

// A preset file of the given bytes, loaded into a fresh processor.
InputResult loadPreset (const juce::MemoryBlock& bytes)
{
    // The temporary file is removed when file leaves scope. If writing fails, the row reports
    // refused with zero times.
    const juce::TemporaryFile file (".qelp");
    if (! file.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        return { 0, 0, true };
    VeltraProcessor p;
    const InputTimer timer;
    const bool loaded = p.presets.loadPresetFile (file.getFile());
    return timer.result (! loaded);
}

juce::MemoryBlock bytesOf (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

void printInputRow (const char* name, const InputResult& r)
{
    std::printf ("  %-44s %9.1f %9.1f  %-7s%s\n", name, r.ms, r.cpuMs, r.refused ? "refused" : "read",
                 r.ms > inputTargetMs ? "  OVER THE TARGET" : "");
    std::fflush (stdout);
}

// A document filled up to the size limit with copies of one entry.
std::string entriesText (const std::string& rootTag, const std::string& rootAttributes, const std::string& entry,
                         size_t maxBytes)
{
    // room is what the size limit leaves beyond the empty document. Example: a room of 1000 and an
    // entry of 30 bytes give 33 copies (990 bytes), so the text never exceeds maxBytes.
    const auto room = maxBytes - test::documentText (rootTag, rootAttributes, "", "").size();
    std::string entries;
    for (size_t n = room / entry.size(); n > 0; --n)
        entries += entry;
    return test::documentText (rootTag, rootAttributes, "", entries);
}

void printInputs (const std::function<bool (const juce::String&)>& wanted)
{
    std::printf ("\nhostile inputs of up to %d KiB, on one thread (target: each within %.0f ms)\n"
                 "  %-44s %9s %9s\n",
                 (int) (inputSizeLimit / 1024), inputTargetMs, "input", "ms", "CPU ms");
    using test::NameFlood;
    const std::string stateRoot = "preset=\"Flood\" version=\"1.0.0\"";
    const std::string presetRoot = "product=\"VELTRA NIMBO\"";
    // Each row its own names, so that none finds another's already in the pool.
    const auto stateFlood = [&] (NameFlood kind, char prefix)
    {
        return restoreState (test::nameFloodText ("VELTRA", stateRoot, kind, prefix, inputSizeLimit));
    };
    const auto presetFlood = [&] (NameFlood kind, char prefix)
    {
        return loadPreset (bytesOf (test::nameFloodText ("QELPRESET", presetRoot, kind, prefix, inputSizeLimit)));
    };
    const auto stateEntries = [&] (const std::string& entry)
    {
        return restoreState (entriesText ("VELTRA", stateRoot, entry, inputSizeLimit));
    };
    // This entry includes a CRLF line break before the element, unlike the state entries.
    const std::string presetEntry = "\r\n  <P id=\"m_vol\" v=\"-3.0\"/>";
    const auto presetEntries = [&] (const std::string& entry)
    {
        return loadPreset (bytesOf (entriesText ("QELPRESET", presetRoot, entry, inputSizeLimit)));
    };
    // The most the check of the names does: every name compared in full with each of the others.
    std::string longNamesAlike;
    // Each name is 1000 'n' characters followed by a distinct flood name, so every pair differs
    // only after the long shared run.
    for (int i = 0; i < maxDistinctNames - 1; ++i)
        longNamesAlike += "<" + std::string (1000, 'n') + test::floodName ('n', i) + "/>";

    // Each row has its own name, selectable with --row, for example --row "inputs:state entries".
    if (wanted ("inputs:state element names"))
        printInputRow ("state, element names all different", stateFlood (NameFlood::elements, 'e'));
    if (wanted ("inputs:state attribute names"))
        printInputRow ("state, attribute names all different", stateFlood (NameFlood::attributes, 'a'));
    if (wanted ("inputs:state entries"))
        printInputRow ("state, real entries", stateEntries ("<PARAM id=\"m_vol\" value=\"-3.0\"/>"));
    if (wanted ("inputs:state empty elements"))
        printInputRow ("state, empty elements", stateEntries ("<P/>"));
    if (wanted ("inputs:state long names alike"))
        printInputRow ("state, long element names alike", stateEntries (longNamesAlike));
    if (wanted ("inputs:preset element names"))
        printInputRow ("preset file, element names all different", presetFlood (NameFlood::elements, 'E'));
    if (wanted ("inputs:preset attribute names"))
        printInputRow ("preset file, attribute names all different", presetFlood (NameFlood::attributes, 'A'));
    if (wanted ("inputs:preset entries"))
        printInputRow ("preset file, real entries", presetEntries (presetEntry));
    if (wanted ("inputs:preset empty elements"))
        printInputRow ("preset file, empty elements", presetEntries ("<P/>"));
    if (wanted ("inputs:preset entries utf-16"))
    {
        // Two bytes a character, and two of the mark.
        const auto text = entriesText ("QELPRESET", presetRoot, presetEntry, inputSizeLimit / 2 - 1);
        const auto units = test::utf16Units (juce::String::fromUTF8 (text.data(), (int) text.size()));
        printInputRow ("preset file, real entries, UTF-16", loadPreset (test::utf16Bytes (units, false)));
    }
}

Options parse (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        // next consumes the following argument, or yields an empty string at the end. An empty
        // value parses as 0, and the checks below then replace 0 with the default.
        auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (a == "--quick") o.quick = true;
        else if (a == "--row") o.row = next();
        else if (a == "--rate") o.rate = next().getDoubleValue();
        else if (a == "--block") o.block = next().getIntValue();
        else if (a == "--seconds") o.seconds = next().getDoubleValue();
        else if (a == "--help" || a == "-h")
        {
            std::printf ("usage: veltra_bench [--quick] [--row NAME] [--rate HZ] [--block N] [--seconds S] [FILE.wav]\n"
                         "rows: module:<Name>, preset:<0..9>, all, blocks, rates, silence, memory, inputs[:<what>]\n");
            std::exit (0);
        }
        else o.wav = juce::File::getCurrentWorkingDirectory().getChildFile (a);
    }
    // --quick overrides --seconds whatever their order on the command line.
    if (o.quick)
        o.seconds = 0.5;
    o.rate = o.rate > 0 ? o.rate : 48000.0;
    // The block size is clamped to 1..8192, and a value of zero or below falls back to 512.
    o.block = juce::jlimit (1, 8192, o.block > 0 ? o.block : 512);
    return o;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto opt = parse (argc, argv);
    // An empty row selects everything. Otherwise a row matches by exact name or as a prefix
    // followed by ":", so "module" selects every module:<Name> row.
    auto wanted = [&] (const juce::String& name) { return opt.row.isEmpty() || name == opt.row || name.startsWith (opt.row + ":"); };

    double wavRate = 0;
    // A WAV path is any argument that is not an option. A file that cannot be read ends the
    // program with status 1.
    const auto wav = opt.wav != juce::File() ? loadWav (opt.wav, wavRate) : juce::AudioBuffer<float>();
    if (opt.wav != juce::File() && wav.getNumSamples() == 0)
    {
        std::fprintf (stderr, "cannot read %s\n", opt.wav.getFullPathName().toRawUTF8());
        return 1;
    }
    // A loaded WAV is returned unchanged for every rate requested, while the synthetic voice is
    // generated as 6 s at that rate.
    auto signalAt = [&] (double rate) { return wav.getNumSamples() > 0 ? wav : makeVoiceSignal (rate, 6.0); };

#if defined(NDEBUG)
    const char* buildType = "Release";
#else
    const char* buildType = "Debug";
#endif
    std::printf ("VELTRA NIMBO benchmark: %u cores, %s build, input %s, %.1f s per row\n",
                 std::thread::hardware_concurrency(), buildType,
                 wav.getNumSamples() > 0 ? opt.wav.getFileName().toRawUTF8() : "synthetic voice", opt.seconds);
    std::printf ("cost as %% of one core; block times as fractions of the block's real-time budget\n\n");

    const auto signal = signalAt (opt.rate);
    printHeader();
    std::printf ("-- at %.0f Hz, %d samples per block\n", opt.rate, opt.block);

    for (int i = 0; i < numModules; ++i)
        if (wanted (juce::String ("module:") + moduleNames[i]))
            printRow (juce::String ("module:") + moduleNames[i],
                      measure ([i] (VeltraProcessor& p) { onlyModule (p, i); }, opt.rate, opt.block, signal, opt.seconds));

    {
        // This processor only provides the program count and names. Each measure builds its own
        // processor.
        VeltraProcessor names;
        for (int i = 0; i < names.getNumPrograms(); ++i)
            if (wanted ("preset:" + juce::String (i)))
                printRow ("preset:" + juce::String (i) + " " + names.getProgramName (i),
                          measure ([i] (VeltraProcessor& p) { p.setCurrentProgram (i); }, opt.rate, opt.block, signal, opt.seconds));
    }

    if (wanted ("all"))
        printRow ("all ten + master", measure (everythingOn, opt.rate, opt.block, signal, opt.seconds));

    if (wanted ("blocks"))
    {
        std::printf ("-- all ten + master at %.0f Hz by block size\n", opt.rate);
        for (int block : { 32, 64, 128, 256, 512, 1024 })
            printRow ("blocks:" + juce::String (block), measure (everythingOn, opt.rate, block, signal, opt.seconds));
    }

    if (wanted ("rates"))
    {
        std::printf ("-- all ten + master at %d samples by sample rate\n", opt.block);
        // Each rate gets its own signal from signalAt.
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
            printRow ("rates:" + juce::String (rate / 1000.0, 1) + " kHz",
                      measure (everythingOn, rate, opt.block, signalAt (rate), opt.seconds));
    }

    if (wanted ("silence"))
    {
        std::printf ("-- all ten + master: signal against silence after signal\n");
        printRow ("silence:signal", measure (everythingOn, opt.rate, opt.block, signal, opt.seconds));
        // The silent run warms up with 3 s of signal, then measures silence only.
        printRow ("silence:after signal", measure (everythingOn, opt.rate, opt.block, signal, opt.seconds, true));
    }

    if (wanted ("memory"))
        printMemory();

    // wanted("inputs") alone misses a row like "inputs:state entries", since "inputs" does not
    // start with that row plus ":". The second test sends such rows into printInputs, where wanted
    // matches them exactly.
    if (wanted ("inputs") || opt.row.startsWith ("inputs:"))
        printInputs (wanted);

    return 0;
}
