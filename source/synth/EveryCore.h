#pragma once

#include <functional>

namespace Orb
{
/** Calls work (i) once for every i in [0, count), spread over up to threads threads (0 for one
    per core), the calling thread being one of them; returns when all calls have returned. Where
    a thread cannot be started, the others do its share. */
void onEveryCore (int count, int threads, const std::function<void (int)>& work);

/** As onEveryCore, and besides calls take (i) on the calling thread for every i in ascending
    order, each after work (i) has returned. No work starts more than ahead items beyond the next
    one to take, so at most ahead results wait to be taken. */
void onEveryCoreInOrder (int count, int threads, int ahead, const std::function<void (int)>& work,
                         const std::function<void (int)>& take);
} // namespace Orb
