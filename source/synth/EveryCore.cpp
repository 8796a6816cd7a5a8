#include "synth/EveryCore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Orb
{
namespace
{
/** A thread that shares in the work until none is left. */
class Helper : public juce::Thread
{
public:
    explicit Helper (const std::function<void()>& f) : juce::Thread ("Voicewell helper"), work (f) {}
    ~Helper() override { waitForThreadToExit (-1); }

    void run() override { work(); }

private:
    const std::function<void()>& work;
};

/** Helpers running share until they return, so that the calling thread makes up the n-th. */
std::vector<std::unique_ptr<Helper>> startHelpers (int n, const std::function<void()>& share)
{
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int t = 1; t < n; ++t)
    {
        helpers.push_back (std::make_unique<Helper> (share));
        if (! helpers.back()->startThread())
            helpers.pop_back();
    }
    return helpers;
}

int threadsFor (int count, int threads)
{
    return std::min (count, threads > 0 ? threads : juce::SystemStats::getNumCpus());
}
} // namespace

void onEveryCore (int count, int threads, const std::function<void (int)>& work)
{
    std::atomic<int> next { 0 };
    const std::function<void()> share = [&]
    {
        for (int i = next++; i < count; i = next++)
            work (i);
    };

    auto helpers = startHelpers (threadsFor (count, threads), share);
    share();
    helpers.clear(); // each waits for its thread
}

void onEveryCoreInOrder (int count, int threads, int ahead, const std::function<void (int)>& work,
                         const std::function<void (int)>& take)
{
    ahead = std::max (1, ahead);
    std::mutex lock;
    std::condition_variable room, ready; // helpers wait for room ahead, the calling thread for the next result
    std::vector<char> done ((size_t) std::max (0, count), 0);
    int next = 0, taken = 0; // the next item to work on, and the next to take
    bool takerWaits = false;

    const auto mayStart = [&] { return next < count && next < taken + ahead; };
    const auto workOnNext = [&] (std::unique_lock<std::mutex>& held)
    {
        const int i = next++;
        if (next == count)
            room.notify_all(); // the helpers still waiting may go
        held.unlock();
        work (i);
        held.lock();
        done[(size_t) i] = 1;
        if (i == taken && takerWaits)
            ready.notify_one();
    };

    const std::function<void()> share = [&]
    {
        std::unique_lock<std::mutex> held (lock);
        for (;;)
        {
            room.wait (held, [&] { return next >= count || mayStart(); });
            if (next >= count)
                return;
            workOnNext (held);
        }
    };
    // No more than ahead items are ever worked on at once, the calling thread's among them.
    auto helpers = startHelpers (threadsFor (std::min (count, ahead + 1), threads), share);

    // The calling thread takes each result as soon as it is there, and works while it waits.
    // Whenever it waits, the item it waits for is in a helper's hands.
    {
        std::unique_lock<std::mutex> held (lock);
        while (taken < count)
        {
            if (done[(size_t) taken] != 0)
            {
                const int i = taken;
                held.unlock();
                take (i);
                held.lock();
                ++taken;
                room.notify_one(); // one more item may start
                continue;
            }
            if (mayStart())
            {
                workOnNext (held);
            }
            else
            {
                takerWaits = true;
                ready.wait (held);
                takerWaits = false;
            }
        }
    }
    helpers.clear();
}
} // namespace Orb
