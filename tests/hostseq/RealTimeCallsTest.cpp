// What the audio thread's calls into the built plug-in do in the C library: heap memory taken or given back,
// locks taken. This program defines the allocation functions and pthread's lock functions itself, counting
// on the calling thread while a call is armed, and exports them, so that the loaded module's calls (operator
// new's too, which calls malloc) bind to them. Where they cannot take the C library's place the calls still
// run, uncounted: AddressSanitizer brings its own malloc, and the Windows module links its C runtime
// statically.
#include "HostInstance.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__linux__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define VELTRA_COUNTS_CALLS 1
 #include <atomic>
 #include <cerrno>
 #include <cstdlib>
 #include <dlfcn.h>
 #include <malloc.h>
 #include <pthread.h>
#endif

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
struct Counts
{
    int allocations = 0, releases = 0, locks = 0;
};

std::ostream& operator<< (std::ostream& out, const Counts& c)
{
    return out << c.allocations << " allocations, " << c.releases << " releases, " << c.locks << " locks";
}

// Plain ints of this program's own thread-local block: reading them needs no initialisation call, which
// matters inside malloc.
thread_local bool armed = false;
thread_local int allocations = 0, releases = 0, locks = 0;

const char* whyNotCounted()
{
#if VELTRA_COUNTS_CALLS
    return nullptr;
#elif defined(_WIN32)
    return "the Windows module links its C runtime statically: its allocations and locks cannot be seen from the host";
#else
    return "the sanitizer's runtime brings its own malloc, which takes the place of this program's counters";
#endif
}

// What the calling thread did in the C library's allocation and lock functions while `work` ran.
template <typename Work>
Counts countOnThisThread (Work&& work)
{
    const Counts before { allocations, releases, locks };
    armed = true;
    work();
    armed = false;
    return { allocations - before.allocations, releases - before.releases, locks - before.locks };
}
} // namespace

#if VELTRA_COUNTS_CALLS
// glibc's own entry points, under the names it exports for programs that define malloc themselves.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void* __libc_valloc (size_t);
extern "C" void* __libc_pvalloc (size_t);
extern "C" void __libc_free (void*);

namespace
{
void* allocated (void* p)
{
    if (armed)
        ++allocations;
    return p;
}

// The C library's definition of a lock function, found once without taking a lock or an initialisation guard.
template <typename Signature>
struct NextLock;

template <typename... Args>
struct NextLock<int (Args...)>
{
    const char* name;
    std::atomic<int (*) (Args...)> function { nullptr };

    int operator() (Args... args)
    {
        if (armed)
            ++locks;
        auto* f = function.load (std::memory_order_relaxed);
        if (f == nullptr)
        {
            f = reinterpret_cast<int (*) (Args...)> (dlsym (RTLD_NEXT, name));
            function.store (f, std::memory_order_relaxed);
        }
        return f (args...);
    }
};

NextLock<int (pthread_mutex_t*)> nextMutexLock { "pthread_mutex_lock" };
NextLock<int (pthread_mutex_t*)> nextMutexTryLock { "pthread_mutex_trylock" };
NextLock<int (pthread_mutex_t*, const timespec*)> nextMutexTimedLock { "pthread_mutex_timedlock" };
NextLock<int (pthread_rwlock_t*)> nextReadLock { "pthread_rwlock_rdlock" };
NextLock<int (pthread_rwlock_t*)> nextWriteLock { "pthread_rwlock_wrlock" };
NextLock<int (pthread_rwlock_t*)> nextReadTryLock { "pthread_rwlock_tryrdlock" };
NextLock<int (pthread_rwlock_t*)> nextWriteTryLock { "pthread_rwlock_trywrlock" };
} // namespace

extern "C"
{
void* malloc (size_t size) noexcept { return allocated (__libc_malloc (size)); }
void* calloc (size_t count, size_t size) noexcept { return allocated (__libc_calloc (count, size)); }
void* realloc (void* p, size_t size) noexcept { return allocated (__libc_realloc (p, size)); }
void* memalign (size_t alignment, size_t size) noexcept { return allocated (__libc_memalign (alignment, size)); }
void* aligned_alloc (size_t alignment, size_t size) noexcept { return allocated (__libc_memalign (alignment, size)); }
void* valloc (size_t size) noexcept { return allocated (__libc_valloc (size)); }
void* pvalloc (size_t size) noexcept { return allocated (__libc_pvalloc (size)); }

int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = allocated (__libc_memalign (alignment, size));
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void free (void* p) noexcept
{
    if (armed && p != nullptr)
        ++releases;
    __libc_free (p);
}

int pthread_mutex_lock (pthread_mutex_t* m) noexcept { return nextMutexLock (m); }
int pthread_mutex_trylock (pthread_mutex_t* m) noexcept { return nextMutexTryLock (m); }
int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* t) noexcept { return nextMutexTimedLock (m, t); }
int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept { return nextReadLock (l); }
int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept { return nextWriteLock (l); }
int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) noexcept { return nextReadTryLock (l); }
int pthread_rwlock_trywrlock (pthread_rwlock_t* l) noexcept { return nextWriteTryLock (l); }
}
#endif

namespace
{
constexpr int32 maxBlock = 256;

struct Layout
{
    const char* name;
    Vst::SpeakerArrangement in, out;
};

// Every layout the plug-in takes (a test below checks that it takes no other of mono and stereo).
const Layout layouts[] = {
    { "stereo to stereo", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo },
    { "mono to mono", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono },
    { "mono to stereo", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo },
};

enum class Changes
{
    none,
    parameters,   // several parameters, several points each, one of them not a number
    program,      // the program the host has just set on the controller
    bypassOn,
    bypassOff,
};

struct Block
{
    const char* what;
    int32 samples;
    Changes changes;
    bool withBuses, withContext;
};

const Block blocks[] = {
    { "a block", maxBlock, Changes::none, true, false },
    { "the host's position", maxBlock, Changes::none, true, true },
    { "parameter changes", 64, Changes::parameters, true, true },
    { "a program change", maxBlock, Changes::program, true, true },
    { "the host's bypass on", maxBlock, Changes::bypassOn, true, true },
    { "a bypassed block", 100, Changes::none, true, true },
    { "the host's bypass off", maxBlock, Changes::bypassOff, true, true },
    { "longer than the announced maximum", 4 * maxBlock + 37, Changes::parameters, true, true },
    { "one sample", 1, Changes::none, true, false },
    { "no samples", 0, Changes::none, true, false },
    { "changes without audio", 0, Changes::parameters, false, false },
};

// One layout and sample size, set up as a host changes a track's: stopped, arranged, prepared, started.
bool configure (Instance& instance, const Layout& layout, int32 sampleSize, std::string& error)
{
    instance.processor->setProcessing (false);
    instance.component->setActive (false);
    auto in = layout.in, out = layout.out;
    if (instance.processor->setBusArrangements (&in, 1, &out, 1) != kResultTrue)
        return (error = "bus arrangement refused"), false;
    Vst::ProcessSetup setup { Vst::kRealtime, sampleSize, maxBlock, sampleRate };
    if (instance.processor->setupProcessing (setup) != kResultOk)
        return (error = "setupProcessing refused"), false;
    instance.component->setActive (true);
    instance.processor->setProcessing (true);
    return true;
}

// The host's side of the blocks: channels, changes and position, all made before a block, so that the plug-in's
// calls back into them during process take nothing either.
template <typename Sample>
struct HostBlocks
{
    std::vector<Sample> channels[4];   // input left and right, output left and right
    ParameterChanges input, output;
    Vst::ProcessContext context {};
    int64 played = 0;

    explicit HostBlocks (size_t numParameters) : input (numParameters + 1), output (numParameters + 1)
    {
        for (auto& channel : channels)
            channel.resize (8 * maxBlock);   // the longest block fits
        for (auto* changes : { &input, &output })
            for (auto& queue : changes->queues)
                queue.points.reserve (16);
    }

    void queueChanges (Instance& instance, Changes changes, int32 samples, int program)
    {
        auto add = [this] (Vst::ParamID id, int32 offset, double value)
        {
            int32 index = 0, point = 0;
            if (auto* queue = input.addParameterData (id, index))
                queue->addPoint (offset, value, point);
        };
        const auto last = std::max (0, samples - 1);
        switch (changes)
        {
            case Changes::none:
                break;
            case Changes::parameters:
                for (const char* id : { "sat_drive", "rev_mix", "dly_on", "m_vol", "flt_type" })
                {
                    const auto index = (size_t) (&specOf (id) - veltra::getParamSpecs().data());
                    for (const auto& [offset, value] : { std::pair { 0, 0.2 }, { last / 2, 0.7 }, { last, 0.4 } })
                        add (instance.ids[index], offset, value);
                }
                add (instance.ids[0], last, std::numeric_limits<double>::quiet_NaN());
                break;
            case Changes::program:
                add (instance.programId, 0, instance.programValue (program));
                break;
            case Changes::bypassOn:
            case Changes::bypassOff:
                add (instance.bypassId, 0, changes == Changes::bypassOn ? 1.0 : 0.0);
                break;
        }
    }

    Vst::ProcessContext* position (bool withContext, int32 samples)
    {
        if (! withContext)
            return nullptr;
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                      | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = played;
        context.tempo = 96.0;
        context.projectTimeMusic = (double) played / sampleRate * context.tempo / 60.0;
        context.timeSigNumerator = 3;
        context.timeSigDenominator = 4;
        played += samples;
        return &context;
    }

    // The block's call to process, counted, with the layout's channels of a quiet tone.
    Counts run (Instance& instance, const Layout& layout, const Block& block, tresult& result)
    {
        const auto inChannels = Vst::SpeakerArr::getChannelCount (layout.in);
        const auto outChannels = Vst::SpeakerArr::getChannelCount (layout.out);
        Sample* inPointers[2] {};
        Sample* outPointers[2] {};
        for (int c = 0; c < 2; ++c)
        {
            inPointers[c] = channels[c].data();
            outPointers[c] = channels[2 + c].data();
            for (int32 i = 0; i < block.samples; ++i)
                channels[c][(size_t) i] = (Sample) (0.1 * std::sin (0.05 * (double) (played + i) + c));
        }

        Vst::AudioBusBuffers in, out;
        in.numChannels = inChannels;
        out.numChannels = outChannels;
        if constexpr (std::is_same_v<Sample, float>)
        {
            in.channelBuffers32 = inPointers;
            out.channelBuffers32 = outPointers;
        }
        else
        {
            in.channelBuffers64 = inPointers;
            out.channelBuffers64 = outPointers;
        }

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = std::is_same_v<Sample, float> ? Vst::kSample32 : Vst::kSample64;
        data.numSamples = block.samples;
        data.numInputs = data.numOutputs = block.withBuses ? 1 : 0;
        data.inputs = block.withBuses ? &in : nullptr;
        data.outputs = block.withBuses ? &out : nullptr;
        data.inputParameterChanges = &input;
        data.outputParameterChanges = &output;
        data.processContext = position (block.withContext, block.samples);

        const auto counts = countOnThisThread ([&] { result = instance.processor->process (data); });
        input.clear();
        output.clear();
        return counts;
    }
};

struct Observed
{
    std::string where;
    Counts counts;
};

// A host's audio thread: never the one that created the plug-in, so its first use of the module's
// thread-locals comes inside process. The UI thread hands it one job at a time and waits until it is done.
class AudioThread
{
public:
    AudioThread() : thread ([this] { serve(); }) {}

    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    void run (const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> guard (lock);
        job = &work;
        changed.notify_all();
        changed.wait (guard, [this] { return job == nullptr; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> guard (lock);
        for (;;)
        {
            changed.wait (guard, [this] { return job != nullptr || stopping; });
            if (job == nullptr)
                return;
            guard.unlock();
            (*job)();
            guard.lock();
            job = nullptr;
            changed.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;
    bool stopping = false;
    std::thread thread;   // last, so that it starts once the rest is ready
};

// Every block of the table, three times over, for one layout and sample size. Each round's blocks are
// processed on a new audio thread of the host's (so that no thread's first block is left out); the host's
// other calls stay on its UI thread.
template <typename Sample>
void runBlocks (Instance& instance, const Layout& layout, const std::string& setting, std::vector<Observed>& observed)
{
    HostBlocks<Sample> host (instance.ids.size());
    for (int round = 0; round < 3; ++round)
    {
        AudioThread audio;
        const int program = (3 + round) % instance.numPrograms;   // another one each round
        for (const auto& block : blocks)
        {
            if (block.changes == Changes::program)   // the host picks it on its UI thread, then sends it along
                onHostThread ([&] { instance.selectProgram (instance.programValue (program)); });
            host.queueChanges (instance, block.changes, block.samples, program);

            const auto where = setting + ", " + block.what + ", round " + std::to_string (round);
            tresult result = kResultFalse;
            Counts counts;
            audio.run ([&] { counts = host.run (instance, layout, block, result); });
            EXPECT_EQ (result, kResultOk) << where;
            observed.push_back ({ where, counts });
        }
    }
}

// What every call to process did: every layout the plug-in takes, each sample size it takes (32-bit always,
// 64-bit when it says it takes them), every kind of block.
std::vector<Observed> processEverything()
{
    std::vector<Observed> observed;
    Instance instance;
    std::string error;
    if (! instance.create (error))
    {
        ADD_FAILURE() << error;
        return observed;
    }
    for (const auto sampleSize : { Vst::kSample32, Vst::kSample64 })
    {
        if (instance.processor->canProcessSampleSize (sampleSize) != kResultTrue)
        {
            EXPECT_NE (sampleSize, Vst::kSample32);
            continue;
        }
        for (const auto& layout : layouts)
        {
            const auto setting = std::string (layout.name) + (sampleSize == Vst::kSample32 ? ", 32-bit" : ", 64-bit");
            if (! configure (instance, layout, sampleSize, error))
            {
                ADD_FAILURE() << setting << ": " << error;
                continue;
            }
            if (sampleSize == Vst::kSample32)
                runBlocks<float> (instance, layout, setting, observed);
            else
                runBlocks<double> (instance, layout, setting, observed);
        }
    }
    return observed;
}
} // namespace

// The counters see the module's own calls: a text made by the plug-in's controller takes heap memory, and a
// host value set there notifies the parameter's listeners under JUCE's lock.
TEST (RealTimeCalls, TheCountersSeeThePlugInsOwnCalls)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error)) << error;
    if (const char* reason = whyNotCounted())
        GTEST_SKIP() << "no counts: " << reason;

    Vst::String128 text {};
    const auto textCounts = countOnThisThread ([&] { instance.controller->getParamStringByValue (instance.ids[0], 0.37, text); });
    EXPECT_GT (textCounts.allocations, 0) << textCounts;
    const auto setCounts = countOnThisThread ([&] { instance.controller->setParamNormalized (instance.ids[0], 0.37); });
    EXPECT_GT (setCounts.locks, 0) << setCounts;
}

// The layouts the tests below play are all that the plug-in takes of mono and stereo.
TEST (RealTimeCalls, TheLayoutsPlayedAreAllThePlugInTakes)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error)) << error;
    instance.processor->setProcessing (false);
    instance.component->setActive (false);
    for (const auto in : { Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo })
        for (const auto out : { Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo })
        {
            auto i = in, o = out;
            const bool listed = std::any_of (std::begin (layouts), std::end (layouts),
                                             [&] (const Layout& l) { return l.in == in && l.out == out; });
            EXPECT_EQ (instance.processor->setBusArrangements (&i, 1, &o, 1) == kResultTrue, listed)
                << Vst::SpeakerArr::getChannelCount (in) << " to " << Vst::SpeakerArr::getChannelCount (out) << " channels";
        }
}

// No call to process takes or gives back heap memory, the first one on each thread included.
TEST (RealTimeCalls, ProcessTakesNoHeapMemory)
{
    const auto observed = processEverything();
    if (const char* reason = whyNotCounted())
        GTEST_SKIP() << "the calls ran, uncounted: " << reason;
    EXPECT_FALSE (observed.empty());
    for (const auto& [where, counts] : observed)
        EXPECT_TRUE (counts.allocations == 0 && counts.releases == 0) << where << ": " << counts;
}

// No call to process takes a lock. JUCE 7.0.5's client still takes some: the processor's callback lock around
// every piece of a block, and, for each parameter change it passes on, the listener locks of the parameter,
// the processor and the value tree state's adapter and the message manager's thread check. Run it with
// --gtest_also_run_disabled_tests.
TEST (RealTimeCalls, DISABLED_ProcessTakesNoLock)
{
    const auto observed = processEverything();
    if (const char* reason = whyNotCounted())
        GTEST_SKIP() << "the calls ran, uncounted: " << reason;
    EXPECT_FALSE (observed.empty());
    for (const auto& [where, counts] : observed)
        EXPECT_EQ (counts.locks, 0) << where << ": " << counts;
}
