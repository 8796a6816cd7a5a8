// The render path must not allocate: this program replaces the global operator new and counts
// every allocation made on the rendering thread while the engine plays everything it can play.

#include "../synth/EngineTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// The count is shared, but the flag below is per thread, so allocations that other threads make at
// the same time stay out of the count.
std::atomic<long> allocations { 0 };
thread_local bool counting = false;

// malloc may return null for a size of zero even when it succeeds. Asking for one byte instead
// means that null here stands for failure alone, which becomes bad_alloc.
void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// posix_memalign takes only alignments that are powers of two and multiples of the pointer size,
// so a smaller request is raised to sizeof (void*). It reports failure through its return value.
// Its memory can be given to std::free, which lets the aligned deletes below share one release
// function with the plain ones.
void* allocateAligned (std::size_t size, std::size_t alignment)
{
    if (counting)
        ++allocations;
    void* p = nullptr;
    if (posix_memalign (&p, std::max (alignment, sizeof (void*)), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}

/** Counts allocations on this thread while it lives. */
struct Counting
{
    Counting() { counting = true; }
    ~Counting() { counting = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms must report failure by returning null. They call malloc directly because
// allocate throws, and an exception leaving a noexcept function ends the program.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, (std::size_t) a); }
// Each delete form below ends in std::free, matching the malloc and posix_memalign behind the new
// forms. A different allocator in one of them would need both sides changed together.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

using namespace EngineTest;

namespace
{
/** Sixteen instances of all four types, links with cycles and self links, all paths fed, the ring live. */
Patch everything (int filterOffset)
{
    Patch p;
    for (int d = 0; d < 8; ++d)
    {
        // Two definitions fall on each type: d = 1 and d = 5 both give type 1, but with different
        // waves and materials.
        auto& def = p.def (d);
        def.type = d % 4;
        def.wave = d * 7;
        def.mat = d;
        def.lp = 0.5f;
        def.la = 0.3f;
        def.lt = 0.3f;
        def.ams = 0.5f;
    }
    for (int s = 0; s < 16; ++s)
        p.op (s % 8, s % 4);
    // The steps close into rings: 0 pairs with 1, 1 with 8, 8 with 57 % 16 = 9, and 9 with 64 % 16
    // = 0 again. From k = 16 on the same pairs are added a second time.
    for (int k = 0; k < 32; ++k)
        p.link (k % 16, (k * 7 + 1) % 16, 0.3f);
    for (int k = 0; k < 4; ++k)
    {
        auto& path = p.path (k);
        // The four paths and the ring path take five consecutive filter types, wrapped at the
        // number of types. Offset 0 asks for 0 to 4 and offset 3 for 3 to 7, so the four patches
        // of the test move through the list.
        path.ft = (k + filterOffset) % Orb::numFilterTypes;
        path.drive = 3.0f;
        path.lfo[0].amt = 0.4f;
        path.lfo[0].dest = k;
        path.lfo[1].amt = 0.2f;
        path.lfo[1].shape = 5;
    }
    p.settings.ringPath.ft = (4 + filterOffset) % Orb::numFilterTypes;
    p.settings.ring.on = true;
    p.settings.ring.inA = 0;
    p.settings.ring.inB = 1;
    p.settings.mlfo.pmd = 0.5f;
    p.settings.mlfo.amd = 0.5f;
    p.settings.mlfo.wave = 5;
    auto& m = p.settings.morph;
    m.pon = true;
    m.pmode = filterOffset % 2;
    m.voice = true;
    m.sync = false;
    m.rate = 2.0f;
    m.len = 0.5f;
    p.layout.points = { { 0.0f, 0.1f, 0.1f }, { 0.3f, 0.9f, 0.2f }, { 0.6f, 0.7f, 0.9f }, { 0.9f, 0.2f, 0.6f } };
    p.layout.loopStart = 1;
    p.layout.loopEnd = 3;
    for (int slot = 0; slot < 16; ++slot)
    {
        auto& fx = p.settings.fx[(size_t) slot];
        // The remainder runs from 0 to numFxTypes - 2, so adding 1 keeps the type in range and
        // never gives 0.
        fx.type = 1 + (slot + filterOffset) % (Orb::numFxTypes - 1);
        fx.mix = 0.5f;
        fx.seconds = 0.2f;
    }
    // Compiling comes after the last setting, since the test hands both the settings and the
    // routing to the engine.
    p.compile();
    return p;
}
} // namespace

TEST (EngineAllocation, rendering_notes_and_every_feature_allocates_nothing)
{
    // The rig, the buffers and the patches allocate while they are built, so all of them must
    // exist before counting starts.
    auto rig = std::make_unique<Rig> (48000.0, 512);
    std::vector<float> left (512), right (512);
    Patch patches[] = { everything (0), everything (1), everything (2), everything (3) };

    allocations = 0;
    {
        const Counting counting;
        for (auto& patch : patches)
        {
            // The first star reaches the Rig and the second is the Rig's own operator. One engine
            // plays all four patches, so its state carries over from one to the next.
            auto& e = **rig;
            for (int n = 0; n < 20; ++n)
                e.noteOn (36 + 3 * n, 0.8f, patch.settings, *patch.routing);
            e.bend = 1.5f;
            e.wheel = 0.5f;
            e.pressure = 0.3f;
            // Block lengths jump about within 1 to 512, the size of the buffers: b = 1 gives 38, b
            // = 13 gives 482 and b = 14 gives 7.
            for (int b = 0; b < 40; ++b)
                e.render (left.data(), right.data(), 1 + (b * 37) % 512, patch.settings, *patch.routing);
            // Twenty notes from 36 to 93 were started and ten, 36 to 63, are released, so held and
            // released notes are rendered together.
            for (int n = 0; n < 10; ++n)
                e.noteOff (36 + 3 * n);
            for (int b = 0; b < 20; ++b)
                e.render (left.data(), right.data(), 512, patch.settings, *patch.routing);
            e.allNotesOff();
            e.render (left.data(), right.data(), 512, patch.settings, *patch.routing);
        }
    }
    // The check stands outside the counted scope, so whatever the test framework allocates does
    // not matter.
    EXPECT_EQ (allocations.load(), 0);

    // The counter itself works.
    {
        const Counting counting;
        auto* probe = new std::vector<float> (16);
        delete probe;
    }
    // The count was zero before the probe. The vector and its floats would make two allocations,
    // but a compiler may merge or drop such pairs, so one is enough.
    EXPECT_GE (allocations.load(), 1);
}
