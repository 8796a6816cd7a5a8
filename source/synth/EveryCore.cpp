#include "synth/EveryCore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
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
} // namespace

void onEveryCore (int count, int threads, const std::function<void (int)>& work)
{
    const int n = std::min (count, threads > 0 ? threads : juce::SystemStats::getNumCpus());
    std::atomic<int> next { 0 };
    const std::function<void()> share = [&]
    {
        for (int i = next++; i < count; i = next++)
            work (i);
    };

    std::vector<std::unique_ptr<Helper>> helpers;
    for (int t = 1; t < n; ++t)
    {
        helpers.push_back (std::make_unique<Helper> (share));
        if (! helpers.back()->startThread())
            helpers.pop_back();
    }
    share();
    helpers.clear(); // each waits for its thread
}
} // namespace Orb
