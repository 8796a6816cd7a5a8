#pragma once

#include <functional>

namespace Orb
{
/** Calls work (i) once for every i in [0, count), spread over up to threads threads (0 for one
    per core), the calling thread being one of them; returns when all calls have returned. Where
    a thread cannot be started, the others do its share. */
void onEveryCore (int count, int threads, const std::function<void (int)>& work);
} // namespace Orb
