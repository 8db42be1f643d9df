#pragma once

// The host's side of the VST3 interfaces, as small as the host sequence needs: a memory stream, parameter
// changes with their value queues, a component handler that behaves like a host holding its own lock across
// its calls into the plug-in, and the host application object. All of them live on the host's stack or in its members and outlive every plug-in
// object that holds them, so reference counting only counts.
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#if SMTG_OS_LINUX
 #include <poll.h>
#endif

namespace veltra::hostseq
{
using namespace Steinberg;

// FUnknown for an object with the listed interfaces; never deletes itself.
template <typename Self, typename... Interfaces>
struct HostObject : Interfaces...
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            return found (static_cast<FUnknown*> (static_cast<FirstInterface*> (this)), obj);
        tresult result = kNoInterface;
        ((result == kNoInterface && FUnknownPrivate::iidEqual (iid, Interfaces::iid)
              ? (void) (result = found (static_cast<Interfaces*> (this), obj))
              : (void) 0),
         ...);
        if (result == kNoInterface)
            *obj = nullptr;
        return result;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++refs; }
    uint32 PLUGIN_API release() override { return (uint32) --refs; }

private:
    using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    template <typename I>
    tresult found (I* p, void** obj)
    {
        p->addRef();
        *obj = p;
        return kResultOk;
    }

    std::atomic<int> refs { 1 };
};

struct MemoryStream : HostObject<MemoryStream, IBStream>
{
    std::vector<char> bytes;
    int64 position = 0;

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = std::max<int64> (0, (int64) bytes.size() - position);
        const auto n = (int32) std::min<int64> (std::max (numBytes, 0), available);
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if ((size_t) (position + numBytes) > bytes.size())
            bytes.resize ((size_t) (position + numBytes));
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }
};

struct ValueQueue : HostObject<ValueQueue, Vst::IParamValueQueue>
{
    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };

    Vst::ParamID id = 0;
    std::vector<Point> points;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;
        offset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.push_back ({ offset, value });
        return kResultTrue;
    }
};

// Room for every parameter is made before processing, so the plug-in's additions never move a queue.
struct ParameterChanges : HostObject<ParameterChanges, Vst::IParameterChanges>
{
    std::vector<ValueQueue> queues;
    int32 used = 0;

    explicit ParameterChanges (size_t capacity) : queues (capacity) {}

    void clear()
    {
        for (auto& q : queues)
            q.points.clear();
        used = 0;
    }

    int32 PLUGIN_API getParameterCount() override { return used; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < used ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < used; ++i)
            if (queues[(size_t) i].id == id)
            {
                index = i;
                return &queues[(size_t) i];
            }
        if (used >= (int32) queues.size())
            return nullptr;
        index = used++;
        queues[(size_t) index].id = id;
        return &queues[(size_t) index];
    }
};

// The host's component handler, as a host that holds a lock of its own across each of its calls into the
// plug-in and takes it again in every handler method: instead of waiting on itself, it records a fault when a
// method is called while one of the host's calls into the controller, the component or the view is under way
// (`enterCall`, `leaveCall`), or from a thread other than the host's UI thread. The exceptions are the host's
// call that selects a program (`ProgramSelection`) and the one that hands the controller a restored component
// state (`StateRestore`): hosts take the values as edits during them, without their lock, so performEdit is
// allowed then. It records the edits and restarts it is sent, and on Linux it can offer its run loop, whose
// file descriptors and timers the host serves when it is idle.
struct LockHoldingHandler : HostObject<LockHoldingHandler, Vst::IComponentHandler, Vst::IComponentHandler2
                                      #if SMTG_OS_LINUX
                                       , Linux::IRunLoop
                                      #endif
                                       >
{
    struct Edit
    {
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    explicit LockHoldingHandler (std::thread::id uiThreadIn) : uiThread (uiThreadIn) {}

    bool offersRunLoop = false;

    void enterCall() { ++callsUnderWay; }
    void leaveCall() { --callsUnderWay; }

    // Marks one of the host's calls during which it takes edits, for as long as it lives.
    class EditsTaken
    {
    public:
        explicit EditsTaken (LockHoldingHandler& h) : handler (h) { ++handler.callsTakingEdits; }
        ~EditsTaken() { --handler.callsTakingEdits; }
        EditsTaken (const EditsTaken&) = delete;
        EditsTaken& operator= (const EditsTaken&) = delete;

    private:
        LockHoldingHandler& handler;
    };
    using ProgramSelection = EditsTaken;
    using StateRestore = EditsTaken;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
       #if SMTG_OS_LINUX
        if (! offersRunLoop && FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = nullptr;
            return kNoInterface;
        }
       #endif
        return HostObject::queryInterface (iid, obj);
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return called ("beginEdit"); }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return called ("endEdit"); }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        edits.push_back ({ id, value });
        return calledLocked ("performEdit", callsTakingEdits > 0);
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        restarts.push_back (flags);
        return calledLocked ("restartComponent");
    }

    tresult PLUGIN_API setDirty (TBool) override { return called ("setDirty"); }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return called ("requestOpenEditor"); }
    tresult PLUGIN_API startGroupEdit() override { return called ("startGroupEdit"); }
    tresult PLUGIN_API finishGroupEdit() override { return called ("finishGroupEdit"); }

   #if SMTG_OS_LINUX
    // The run loop keeps its file descriptors and timers and serves them when the host is idle (runLoopOnce).
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr || fd < 0)
            return kInvalidArgument;
        const std::lock_guard<std::mutex> guard (lock);
        watched.push_back ({ handler, fd });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto ofHandler = [handler] (const Watch& w) { return w.handler == handler; };
        watched.erase (std::remove_if (watched.begin(), watched.end(), ofHandler), watched.end());
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        const std::lock_guard<std::mutex> guard (lock);
        timers.push_back (handler);
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
        return kResultOk;
    }
   #endif

    // One round of the host's loop in its idle time, on its UI thread: each registered file descriptor that
    // is readable now (no wait) has its handler called, then every timer registered now fires once. One that
    // an earlier callback of the round unregistered is left out.
    void runLoopOnce()
    {
       #if SMTG_OS_LINUX
        std::vector<Watch> due;
        {
            const std::lock_guard<std::mutex> guard (lock);
            due = watched;
        }
        std::vector<pollfd> fds;
        for (const auto& w : due)
            fds.push_back ({ w.fd, POLLIN, 0 });
        if (! fds.empty() && poll (fds.data(), (nfds_t) fds.size(), 0) > 0)
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0 && stillWatched (due[i]))
                    due[i].handler->onFDIsSet (due[i].fd);

        std::vector<Linux::ITimerHandler*> dueTimers;
        {
            const std::lock_guard<std::mutex> guard (lock);
            dueTimers = timers;
        }
        for (auto* timer : dueTimers)
        {
            bool stillRegistered = false;
            {
                const std::lock_guard<std::mutex> guard (lock);
                stillRegistered = std::find (timers.begin(), timers.end(), timer) != timers.end();
            }
            if (stillRegistered)
                timer->onTimer();
        }
       #endif
    }

   #if SMTG_OS_LINUX
    // The timers the plug-in has registered on the run loop now.
    std::vector<Linux::ITimerHandler*> timersRegistered()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return timers;
    }
   #endif

    // How many file descriptors the plug-in has the run loop watch.
    size_t watchedDescriptors()
    {
       #if SMTG_OS_LINUX
        const std::lock_guard<std::mutex> guard (lock);
        return watched.size();
       #else
        return 0;
       #endif
    }

    // Whether a restart with all of `flags` came since the lists were last cleared.
    bool restartedWith (int32 flags)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::any_of (restarts.begin(), restarts.end(), [flags] (int32 f) { return (f & flags) == flags; });
    }

    std::vector<Edit> editsMade()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return edits;
    }

    // What the plug-in did that would have hung a host holding its lock, or that came from a foreign thread.
    std::vector<std::string> faults()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return faultList;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (lock);
        edits.clear();
        restarts.clear();
    }

private:
    tresult called (const char* method)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return calledLocked (method);
    }

    tresult calledLocked (const char* method, bool allowedInsideTheHostsCall = false)
    {
        if (callsUnderWay > 0 && ! allowedInsideTheHostsCall)
            faultList.push_back (std::string (method) + " was called inside one of the host's calls into the plug-in");
        if (std::this_thread::get_id() != uiThread)
            faultList.push_back (std::string (method) + " was called from a thread that is not the host's UI thread");
        return kResultOk;
    }

    const std::thread::id uiThread;
    std::atomic<int> callsUnderWay { 0 }, callsTakingEdits { 0 };
    std::mutex lock;
    std::vector<Edit> edits;
    std::vector<int32> restarts;
    std::vector<std::string> faultList;
   #if SMTG_OS_LINUX
    struct Watch
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    bool stillWatched (const Watch& w)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::any_of (watched.begin(), watched.end(),
                            [&w] (const Watch& other) { return other.handler == w.handler && other.fd == w.fd; });
    }

    std::vector<Watch> watched;
    std::vector<Linux::ITimerHandler*> timers;
   #endif
};

struct HostApplication : HostObject<HostApplication, Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "veltra host sequence";
        for (size_t i = 0; i < sizeof (text); ++i)
            name[i] = (Vst::TChar) text[i];
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

} // namespace veltra::hostseq
