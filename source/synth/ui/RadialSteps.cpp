/*
 * Draws a two-colour radial gradient over an opaque colour by table lookup, with still shapes laid
 * on top in the same pass. SolidOverlay::measure() finds how its layers change each pixel and
 * numbers the different changes by how common they are. RadialSteps::fill() keeps each pixel's
 * gradient step and the blended colours between calls, and rebuilds only what its keys show to be
 * out of date. Steps depend on geometry, tables also on colours and overlay, and the per-pixel
 * codes on steps and overlay. An overlay has to be measured for the image's exact size before it
 * is passed to fill(), which otherwise ignores it.
 */
#include "synth/ui/RadialSteps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

namespace Orb::UI
{

void SolidOverlay::measure (juce::Rectangle<int> size, const std::vector<std::function<void (juce::Graphics&)>>& layers)
{
    // Shared by all overlays, so that no two measures get the same number and a cache can tell
    // them apart by it. Counting starts at 1, which leaves 0 to mean no overlay.
    static std::atomic<juce::uint32> measures { 0 };
    generation = ++measures;
    measured = size;
    const auto numPixels = (size_t) size.getWidth() * (size_t) size.getHeight();
    // Each pixel starts with blends that change nothing, so a layer that isn't given has no
    // effect.
    std::vector<Kind> blends (numPixels);

    for (size_t l = 0; l < layers.size() && l < maxLayers; ++l)
    {
        juce::Image black (juce::Image::RGB, size.getWidth(), size.getHeight(), false);
        juce::Image white (juce::Image::RGB, size.getWidth(), size.getHeight(), false);
        black.clear (black.getBounds(), juce::Colours::black);
        white.clear (white.getBounds(), juce::Colours::white);
        {
            // The contexts end with this block, so the drawing is finished before the pixels are
            // read.
            juce::Graphics gb (black), gw (white);
            layers[l] (gb);
            layers[l] (gw);
        }
        const juce::Image::BitmapData b (black, juce::Image::BitmapData::readOnly), w (white, juce::Image::BitmapData::readOnly);
        size_t i = 0;
        for (int y = 0; y < size.getHeight(); ++y)
            for (int x = 0; x < size.getWidth(); ++x, ++i)
            {
                const auto* over0 = (const juce::PixelRGB*) b.getPixelPointer (x, y);
                const auto* over255 = (const juce::PixelRGB*) w.getPixelPointer (x, y);
                auto& blend = blends[i][l];
                // Over black nothing of the pixel below remains, so what is seen there is the
                // added colour itself. A red of 40 over black and 167 over white gives add 40 and
                // keep 128, and a red of 100 below then becomes 40 + 50 = 90. An untouched pixel
                // reads 0 and 255, which gives the neutral add 0 and keep 256. Red alone is enough
                // for keep, as one scale serves all three channels.
                blend.add = { over0->getRed(), over0->getGreen(), over0->getBlue() };
                // 255 scaled by keep, in eighths of bits: keep - 1, for keep from 1 to 256.
                blend.keep = (juce::uint16) (over255->getRed() - over0->getRed() + 1);
            }
    }

    // Kinds by how many pixels have them; pixels come in runs of one kind.
    std::map<Kind, size_t> count;
    // Goes run by run, so the map is searched once for each run and not for each pixel.
    for (size_t i = 0; i < numPixels;)
    {
        size_t j = i + 1;
        while (j < numPixels && blends[j] == blends[i])
            ++j;
        count[blends[i]] += j - i;
        i = j;
    }
    const Kind none {};
    // The unchanged kind is taken out of the ranking because it has number 0 however common it is,
    // even if no pixel has it.
    count.erase (none);
    std::vector<std::pair<size_t, Kind>> others;
    for (const auto& [k, n] : count)
        others.emplace_back (n, k);
    // Commonest first, so that number 1 goes to the kind that gets its own table in fill(). Ties
    // keep the map's order, which makes the numbering repeatable.
    std::stable_sort (others.begin(), others.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    kinds = { none };
    std::map<Kind, juce::uint16> index { { none, 0 } };
    for (const auto& [n, k] : others)
    {
        index[k] = (juce::uint16) kinds.size();
        kinds.push_back (k);
    }

    kindOf.resize (numPixels);
    for (size_t i = 0; i < numPixels;)
    {
        const auto id = index[blends[i]];
        size_t j = i;
        // The first pixel of a run always matches itself, so each round moves forward by at least
        // one.
        do
            kindOf[j++] = id;
        while (j < numPixels && blends[j] == blends[i]);
        i = j;
    }
}

juce::PixelRGB SolidOverlay::apply (const Kind& kind, juce::PixelRGB in)
{
    juce::uint32 c[3] = { in.getRed(), in.getGreen(), in.getBlue() };
    // Layers apply in the order they were measured, the second working on the result of the first.
    for (const auto& blend : kind)
        for (int i = 0; i < 3; ++i)
            c[i] = juce::jmin (255u, blend.add[(size_t) i] + ((c[i] * blend.keep) >> 8));
    juce::PixelRGB out;
    out.setARGB (255, (juce::uint8) c[0], (juce::uint8) c[1], (juce::uint8) c[2]);
    return out;
}

// The renderer's own steps for a radial fill, as its gradient iterators take them: a pixel's
// distance from the centre, through the inverse transform when the transform scales, in the
// same precision, rounded to a step of the table.
void RadialSteps::measure (const juce::ColourGradient& g, const juce::AffineTransform& t, int lastStep)
{
    const auto area = measured;
    steps.resize ((size_t) area.getWidth() * (size_t) area.getHeight());
    // The codes are made from the steps, so new steps must force fill() to make them again.
    codesFor = ~0u;

    const double gx1 = g.point1.x, gy1 = g.point1.y;
    const auto diff = g.point1 - g.point2;
    // This is the radius squared, so pixels outside the circle are settled without a square root.
    // If both points coincide it is 0, every pixel takes the last step and the infinite scale
    // below goes unused.
    const double maxDist = diff.x * diff.x + diff.y * diff.y;
    // Turns a distance into a step: with a radius of 100 and a last step of 255 the scale is 2.55,
    // and a pixel 40 from the centre gets step 102.
    const double invScale = lastStep / std::sqrt (maxDist);
    const bool plain = t.isIdentity();
    const auto inverse = t.inverted();
    const double tM10 = inverse.mat10, tM00 = inverse.mat00;

    auto* out = steps.data();
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        double dy = y - gy1;
        dy *= dy;
        const auto floatY = (float) y;
        // The parts of the inverse transform that stay the same along a row are worked out once
        // here, with the centre already subtracted.
        const double lineYM01 = inverse.mat01 * floatY + inverse.mat02 - gx1;
        const double lineYM11 = inverse.mat11 * floatY + inverse.mat12 - gy1;

        for (int px = area.getX(); px < area.getRight(); ++px)
        {
            double d;
            if (plain)
            {
                const double x = px - gx1;
                d = x * x + dy;
            }
            else
            {
                double x = px;
                const auto yy = tM10 * x + lineYM11;
                x = tM00 * x + lineYM01;
                d = x * x + yy * yy;
            }
            *out++ = (juce::uint8) (d >= maxDist ? lastStep : juce::jmin (lastStep, juce::roundToInt (std::sqrt (d) * invScale)));
        }
    }
}

void RadialSteps::fill (juce::Image& image, juce::Rectangle<int> area, const juce::ColourGradient& gradient,
                        const juce::AffineTransform& transform, juce::Colour under, const SolidOverlay* overlay)
{
    // Clipping first keeps every later index inside the per-pixel arrays, which cover the whole
    // image. A single-channel image has no colours to write and is left alone.
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || image.getFormat() == juce::Image::SingleChannel)
        return;

    // As the renderer sets a gradient fill up: pixel centres, and a transform that only
    // moves the gradient applied to its points instead.
    auto g = gradient;
    auto t = transform.translated (-0.5f, -0.5f);
    // With the shift moved into the points, the transform becomes the identity and measure() can
    // take its shorter way.
    if (t.isOnlyTranslation())
    {
        g.point1.applyTransform (t);
        g.point2.applyTransform (t);
        t = {};
    }

    const bool rgb = image.getFormat() == juce::Image::RGB;
    // An overlay's pixels are found by the index of the image's own pixels, so one of another size
    // can't be used. Its blends are also meant for opaque RGB pixels only.
    if (overlay != nullptr && (! rgb || overlay->size() != image.getBounds()))
        overlay = nullptr;

    // Each step blended over the colour once, then looked up; the commonest overlaid kind
    // of pixel gets a table of its own too.
    auto bits = [] (float f)
    {
        juce::uint32 u;
        std::memcpy (&u, &f, sizeof (u));
        return u;
    };
    // Whatever the tables are made from, with floats held as their bits so that one array can also
    // hold colours and sizes. Of the gradient's colours only the first and last take part, which
    // suits a gradient of two.
    const std::array<juce::uint32, 17> tables { bits (g.point1.x), bits (g.point1.y), bits (g.point2.x), bits (g.point2.y),
                                                bits (t.mat00), bits (t.mat01), bits (t.mat02), bits (t.mat10), bits (t.mat11),
                                                bits (t.mat12), g.getColour (0).getPixelARGB().getNativeARGB(),
                                                g.getColour (g.getNumColours() - 1).getPixelARGB().getNativeARGB(),
                                                under.getARGB(), overlay != nullptr ? overlay->generation : 0u, rgb ? 1u : 0u,
                                                (juce::uint32) image.getWidth(), (juce::uint32) image.getHeight() };
    if (tables != tablesFor)
    {
        tablesFor = tables;
        juce::HeapBlock<juce::PixelARGB> table;
        // Two colours give at most 256 steps.
        const int lastStep = juce::jmin (255, g.createLookupTable (t, table) - 1);

        const std::array<float, 11> key { g.point1.x, g.point1.y, g.point2.x, g.point2.y, t.mat00, t.mat01, t.mat02,
                                          t.mat10, t.mat11, t.mat12, (float) lastStep };
        // Steps depend on geometry and table length alone, so a new colour or overlay rebuilds the
        // tables below without measuring every pixel again.
        if (key != measuredFor || image.getBounds() != measured)
        {
            // Has to be set before the call, since measure() takes the area to cover from it.
            measured = image.getBounds();
            measure (g, t, lastStep);
            measuredFor = key;
        }

        blended.assign ((size_t) lastStep + 1, under.getPixelARGB());
        plain.clear();
        covered.clear();
        for (int i = 0; i <= lastStep; ++i)
        {
            auto& b = blended[(size_t) i];
            b.blend (table[i]);
            juce::PixelRGB p;
            p.set (b);
            plain.push_back (p);
            // Without an overlaid kind this table stays empty, and no code will point into its
            // half of the packed table.
            if (overlay != nullptr && overlay->kinds.size() > 1)
                covered.push_back (SolidOverlay::apply (overlay->kinds[1], p));
        }
        // The plain colours start at entry 0 and the covered ones at 256, however many steps there
        // are. Step 10 is entry 10 on a bare pixel and entry 266 under the commonest kind.
        packedTable.assign (512, 0);
        for (size_t i = 0; i < plain.size(); ++i)
        {
            std::memcpy (&packedTable[i], &plain[i], sizeof (juce::PixelRGB));
            if (i < covered.size())
                std::memcpy (&packedTable[256 + i], &covered[i], sizeof (juce::PixelRGB));
        }
    }

    const juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::writeOnly);
    if (! rgb)
    {
        for (int y = 0; y < area.getHeight(); ++y)
        {
            auto* line = data.getLinePointer (y);
            // The image lines begin at the area's corner but the steps at the image's, so both
            // offsets are added: in an image 200 wide, an area at (10, 5) starts at step 1010.
            const auto* step = steps.data() + (size_t) (area.getY() + y) * (size_t) measured.getWidth() + (size_t) area.getX();
            for (int x = 0; x < area.getWidth(); ++x)
                *(juce::PixelARGB*) (line + x * data.pixelStride) = blended[step[x]];
        }
        return;
    }

    // One lookup a pixel: its step, after the steps of the commonest overlaid kind when it
    // has that kind. Pixels of rarer kinds are put right afterwards.
    const juce::uint32 codesKey = overlay != nullptr ? overlay->generation : 0u;
    // Codes hold positions in the table, not colours, so they outlast a change of colour and are
    // made again only for new steps or another overlay.
    if (codesKey != codesFor || codes.size() != steps.size())
    {
        codesFor = codesKey;
        codes.assign (steps.begin(), steps.end());
        rare.clear();
        if (overlay != nullptr)
            for (size_t i = 0; i < codes.size(); ++i)
            {
                const auto kind = overlay->kindOf[i];
                if (kind == 1)
                    codes[i] = (juce::uint16) (codes[i] + 256);
                else if (kind > 1)
                    rare.push_back ((juce::uint32) i);
            }
    }
    const auto& table = packedTable;

    const int w = area.getWidth();
    const bool packed = data.pixelStride == (int) sizeof (juce::PixelRGB);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        auto* line = data.getLinePointer (y);
        const size_t first = (size_t) (area.getY() + y) * (size_t) measured.getWidth() + (size_t) area.getX();
        const auto* code = codes.data() + first;
        if (packed)
        {
            // Four bytes at a time, the fourth overwritten by the next pixel.
            for (int x = 0; x < w - 1; ++x)
                std::memcpy (line + 3 * x, &table[code[x]], 4);
            // The last pixel of the row is copied as three bytes, since no pixel follows to
            // overwrite a fourth and it could fall outside the area.
            std::memcpy (line + 3 * (w - 1), &table[code[w - 1]], 3);
        }
        else
            for (int x = 0; x < w; ++x)
                std::memcpy (line + x * data.pixelStride, &table[code[x]], 3);

        if (overlay != nullptr)
        {
            // The rare pixels were collected in rising order, so a binary search finds the first
            // one at or after the row's start, and the loop stops at the row's end within the
            // area. Each is worked out from the plain colour of its step, not from what was just
            // written to the image.
            const auto from = std::lower_bound (rare.begin(), rare.end(), (juce::uint32) first);
            for (auto i = from; i != rare.end() && *i < first + (size_t) w; ++i)
                *(juce::PixelRGB*) (line + (size_t) (*i - first) * (size_t) data.pixelStride)
                    = SolidOverlay::apply (overlay->kinds[overlay->kindOf[*i]], plain[steps[*i]]);
        }
    }
}

} // namespace Orb::UI
