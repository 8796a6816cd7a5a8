// Main's voice list: loading, copy marks, the search, sorting, ticks, removal and the summaries.

#include "app/MainComponent.h"
#include "app/NaturalOrder.h"
#include "synth/EveryCore.h"
#include "synth/FileReading.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>

namespace
{
const juce::String bankWildcards = "*.syx;*.SYX";

bool matchesBankWildcard (const juce::String& fileName)
{
    static const auto patterns = juce::StringArray::fromTokens (bankWildcards, ";", {});
    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    for (const auto& pattern : patterns)
        if (fileName.matchesWildcard (pattern, ignoreCase))
            return true;
    return false;
}

/** Every file under folder named like a bank, following symbolic links; a folder reached twice
    (a link cycle, or two links to one place) is searched once. Whether each is a regular file is
    left to its reader. Folders that cannot be listed go to unlisted. */
void collectBanks (const juce::File& folder, juce::Array<juce::File>& found, std::set<std::string>& seen,
                   std::set<juce::String>& unlisted)
{
    std::error_code error;
    const auto path = folder.getFullPathName().toStdString();
    const auto real = std::filesystem::canonical (path, error);
    if (! seen.insert (error ? path : real.string()).second)
        return;

    // The names as the framework's directory iterator makes them, but without its stat of each
    // file: the listing tells a file from a folder.
    const auto prefix = juce::File::addTrailingSeparator (folder.getFullPathName());
    for (std::filesystem::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
    {
        const auto name = juce::String::fromUTF8 (it->path().filename().c_str());
        if (name.containsOnly ("."))
            continue;
        const auto file = juce::File::createFileWithoutCheckingPath (prefix + name);
        std::error_code unreachable; // not a folder then
        if (it->is_directory (unreachable))
            collectBanks (file, found, seen, unlisted);
        else if (matchesBankWildcard (name))
            found.add (file);
    }
    if (error)
    {
        found.add (folder);
        unlisted.insert (folder.getFullPathName());
    }
}

/** The files in the framework's order (by full path), comparing plain ASCII paths a byte at a
    time, which gives the same answers faster. */
std::vector<juce::File> inFileOrder (const juce::Array<juce::File>& files)
{
    struct Item
    {
        const juce::File* file;
        const char* path;
        bool ascii;
    };
    std::vector<Item> items;
    items.reserve ((size_t) files.size());
    for (const auto& f : files)
    {
        const char* path = f.getFullPathName().toRawUTF8();
        items.push_back ({ &f, path, std::all_of (path, path + std::strlen (path), [] (char c) { return (unsigned char) c < 128; }) });
    }

    std::sort (items.begin(), items.end(), [] (const Item& a, const Item& b)
    {
        return a.ascii && b.ascii ? std::strcmp (a.path, b.path) < 0 : *a.file < *b.file;
    });

    std::vector<juce::File> sorted;
    sorted.reserve (items.size());
    for (const auto& item : items)
        sorted.push_back (*item.file);
    return sorted;
}

/** The search text, with a fast path for plain ASCII text over ASCII names; the answers are those
    of juce::String::containsIgnoreCase. */
class Needle
{
public:
    explicit Needle (const juce::String& t) : text (t)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c >= 128)
            {
                // folded is incomplete from here on, which does no harm because foundIn leaves it
                // alone once ascii is false.
                ascii = false;
                return;
            }
            folded.push_back (lower ((char) c));
        }
    }

    bool isEmpty() const { return text.isEmpty(); }

    // Tries the folded needle at each position of the name, without making a folded copy of the
    // name.
    bool foundIn (const juce::String& hay) const
    {
        if (! ascii)
            return hay.containsIgnoreCase (text);

        const char* h = hay.getCharPointer().getAddress();
        const size_t n = folded.size();
        for (const char* s = h; *s != 0; ++s)
        {
            // The inner loop treats such a byte as a mismatch. Nothing is lost by that, since the
            // outer loop reaches the same byte here, unless a match came first, and hands over the
            // whole name.
            if ((unsigned char) *s >= 128)
                return hay.containsIgnoreCase (text);

            size_t k = 0;
            while (k < n && s[k] != 0 && (unsigned char) s[k] < 128 && lower (s[k]) == folded[k])
                ++k;
            if (k == n)
                return true;
        }
        return false;
    }

private:
    static char lower (char c) { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }

    juce::String text;
    std::string folded;
    bool ascii = true;
};

/** A rank per entry such that comparing ranks compares the texts in natural order, ignoring case.
    Each distinct text is compared only with others, so many repeated names sort quickly. */
template <typename TextOf>
std::vector<int> naturalRanks (const std::vector<Entry>& entries, TextOf textOf)
{
    // Each distinct text gets an id in order of first appearance, which is also its index in
    // distinct. The ids are exchanged for ranks at the end.
    std::unordered_map<juce::String, int> idOf;
    std::vector<juce::String> distinct;
    std::vector<int> ids (entries.size());
    const void* lastText = nullptr;  // the voices of one file share one bank text
    int lastId = -1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& text = textOf (entries[i]);
        const void* address = text.getCharPointer().getAddress();
        // The same address means the same text, so the map lookup is skipped. Different addresses
        // may still hold equal texts, which the map then brings together under one id.
        if (address != lastText)
        {
            auto found = idOf.try_emplace (text, (int) distinct.size());
            if (found.second)
                distinct.push_back (text);
            lastText = address;
            lastId = found.first->second;
        }
        ids[i] = lastId;
    }

    // A merge sort, which stays safe whatever the comparison does with odd texts.
    std::vector<int> order (distinct.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(),
                      [&] (int a, int b) { return naturalCompare (distinct[(size_t) a], distinct[(size_t) b]) < 0; });

    std::vector<int> rankOfId (distinct.size());
    int rank = 0;
    for (size_t k = 0; k < order.size(); ++k)
    {
        // The rank rises only where neighbours really differ. "Bass 1" and "BASS 1" are distinct
        // texts but compare equal, so they share a rank and the caller's tie-break decides between
        // them.
        if (k > 0 && naturalCompare (distinct[(size_t) order[k - 1]], distinct[(size_t) order[k]]) < 0)
            ++rank;
        rankOfId[(size_t) order[k]] = rank;
    }

    for (auto& id : ids)
        id = rankOfId[(size_t) id];
    return ids;
}

juce::String plural (int n, const juce::String& one, const juce::String& many)
{
    return juce::String (n) + " " + (n == 1 ? one : many);
}

/** Where a file to read comes from. */
enum class Origin
{
    named,         // named by the user: tried whatever it is
    foundInFolder, // found by a folder walk: passed over without a word unless a regular file
    unlistedFolder // a folder that could not be listed: nothing to read, one log line
};

/** What reading one file gives the list: its entries but for their serials and sounds, the
    entries' sound keys, and the file's log line. */
struct ReadFile
{
    std::vector<Entry> entries;
    std::vector<SoundKey> keys;
    juce::String logLine;
    bool passedOver = false; // found by a folder walk but not a regular file: no log line
};

/** Reads f into result. Its lists keep their room from one file to the next, so that reading
    many files leaves each reading thread no more memory than one file takes. */
void readFile (const juce::File& f, Origin origin, ReadFile& result)
{
    result.entries.clear();
    result.keys.clear();
    result.passedOver = origin == Origin::foundInFolder && ! Orb::isRegularFile (f);
    if (result.passedOver)
        return;
    if (origin == Origin::unlistedFolder)
    {
        result.logLine = f.getFileName() + ": Couldn't open the folder";
        return;
    }

    juce::String error;
    auto voices = DX::read (f, error);
    if (voices.empty())
    {
        result.logLine = f.getFileName() + ": " + error;
        return;
    }

    const auto bank = f.getFileNameWithoutExtension();
    result.entries.resize (voices.size());
    result.keys.resize (voices.size());
    for (size_t k = 0; k < voices.size(); ++k)
    {
        auto& e = result.entries[k];
        e.voice = std::move (voices[k]);
        e.bank = bank;
        e.number = (int) k + 1;
        e.report = DX::assess (e.voice);
        result.keys[k] = soundKey (e.voice);
    }
    result.logLine = f.getFileName() + ": " + plural ((int) voices.size(), "voice", "voices");
}

// Splits the ticked voices into full banks and a remainder: 70 at size 32 gives "3 banks: 2 x 32 +
// 6" followed by the suffix, and 32 gives "1 bank: 32". The size must be above zero, and the
// suffix appears only with a remainder.
juce::String summary (int ticked, int size, const juce::String& suffix)
{
    if (ticked == 0)
        return "Nothing ticked";

    const int full = ticked / size, rest = ticked % size;
    const int banks = full + (rest > 0 ? 1 : 0);
    juce::String text = juce::String (banks) + " bank" + (banks == 1 ? "" : "s") + ": ";
    if (full > 0)
        text << (full == 1 ? juce::String (size) : juce::String (full) + " x " + juce::String (size));
    if (rest > 0)
        text << (full > 0 ? " + " : "") << rest << suffix;
    return text;
}
} // namespace

size_t Main::SoundKeyHash::operator() (const SoundKey& key) const noexcept
{
    // Word by word: the keys are many and long, and only need to spread well.
    juce::uint64 h = 0x9e3779b97f4a7c15ull;
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8)
    {
        juce::uint64 word;
        // Copied instead of read through a cast pointer, which would need suitable alignment and
        // break the aliasing rules.
        std::memcpy (&word, key.data() + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    // The last one to seven bytes, if the length is no multiple of 8.
    for (; i < key.size(); ++i)
        h = (h ^ key[i]) * 0x100000001b3ull;
    // Brings the high half into the low bits, which are the ones kept where size_t has 32 bits.
    h ^= h >> 32;
    return (size_t) h;
}

//==============================================================================
/** A file to read, or a folder that could not be listed, in its place among the files. */
struct Main::BankFile
{
    juce::File file;
    Origin origin = Origin::named;
};

void Main::filesOf (const juce::File& f, std::vector<BankFile>& files)
{
    if (! Orb::isFolder (f))
    {
        files.push_back ({ f, Origin::named });
        return;
    }

    juce::Array<juce::File> found;
    std::set<std::string> seen;
    std::set<juce::String> unlisted;
    collectBanks (f, found, seen, unlisted);
    for (const auto& file : inFileOrder (found))
        files.push_back ({ file, unlisted.count (file.getFullPathName()) > 0 ? Origin::unlistedFolder : Origin::foundInFolder });
}

void Main::add (const juce::File& f)
{
    LogBatch batch (*this);
    std::vector<BankFile> files;
    filesOf (f, files);
    addFiles (files);
}

void Main::load (const juce::Array<juce::File>& files)
{
    LogBatch batch (*this);
    const bool wasEmpty = entries.empty();
    std::vector<BankFile> all;
    for (const auto& f : files)
        filesOf (f, all);
    addFiles (all);
    changed();
    if (wasEmpty && ! view.empty())
        table.selectRow (0);
}

void Main::addFiles (const std::vector<BankFile>& files)
{
    // The files are read and assessed a group at a time on the load threads, and taken into the
    // list one by one in their order, exactly as if each had been read in its turn. Reading runs
    // at most groupsAhead groups ahead of taking, so that what was read and not yet taken stays
    // small beside the list.
    std::vector<const BankFile*> unread;
    for (const auto& f : files)
        if (loadedPaths.count (f.file.getFullPathName()) == 0)
            unread.push_back (&f);

    // The most voices that unread[u] onwards can hold, for the list's reservations: a file over
    // the reader's limit is not read, and every voice takes some bytes of its file.
    std::vector<size_t> mostVoicesFrom (unread.size() + 1, 0);
    for (auto u = unread.size(); u-- > 0;)
    {
        const auto bytes = juce::jlimit ((juce::int64) 0, DX::maxFileBytes, unread[u]->file.getSize());
        mostVoicesFrom[u] = mostVoicesFrom[u + 1] + (size_t) (bytes / DX::leastBytesPerVoice);
    }

    constexpr size_t groupSize = 8;
    constexpr int groupsAhead = 4;
    std::vector<ReadFile> read (groupSize * (size_t) groupsAhead); // file u is read into read[u % size]
    const auto groupOf = [&] (int group)
    {
        const auto first = (size_t) group * groupSize;
        return std::make_pair (first, std::min (unread.size(), first + groupSize));
    };

    size_t voicesTaken = 0;
    std::vector<juce::String> firstNames; // by sound, the first name met in this load
    const auto take = [&] (size_t u)
    {
        auto& r = read[u % read.size()];
        const auto path = unread[u]->file.getFullPathName();
        if (r.passedOver || loadedPaths.count (path) > 0)
            return;
        if (r.entries.empty())
        {
            log (r.logLine);
            return;
        }

        // Room for the files still to come at the voices per file so far, so that the list is
        // not moved late, when moving it holds it twice; room it never uses takes no memory.
        // One large file first must not promise as much of every small one after it.
        voicesTaken += r.entries.size();
        const auto need = entries.size() + r.entries.size();
        if (need > entries.capacity())
        {
            const auto expected = voicesTaken * (unread.size() - u - 1) / (u + 1);
            const auto ahead = std::min (expected + expected / 8, mostVoicesFrom[u + 1]);
            entries.reserve (std::max (need + ahead, 2 * entries.capacity()));
        }

        loadedFiles.add (path);
        loadedPaths.insert (path);
        for (size_t v = 0; v < r.entries.size(); ++v)
        {
            auto& e = r.entries[v];
            e.serial = nextSerial++;
            e.sound = soundOf (r.keys[v], e.report);

            // Copies of a voice mostly keep its name, and then share its text.
            if ((size_t) e.sound >= firstNames.size())
                firstNames.resize (soundReports.size());
            auto& first = firstNames[(size_t) e.sound];
            if (first.isEmpty())
                first = e.voice.name;
            else if (first == e.voice.name)
                e.voice.name = first;

            entries.push_back (std::move (e));
        }
        log (r.logLine);
    };

    Orb::onEveryCoreInOrder ((int) ((unread.size() + groupSize - 1) / groupSize), loadThreads, groupsAhead,
                             [&] (int group)
                             {
                                 const auto [first, end] = groupOf (group);
                                 for (auto u = first; u < end; ++u)
                                     readFile (unread[u]->file, unread[u]->origin, read[u % read.size()]);
                             },
                             [&] (int group)
                             {
                                 const auto [first, end] = groupOf (group);
                                 for (auto u = first; u < end; ++u)
                                     take (u);
                             });
}

int Main::soundOf (const SoundKey& key, const DX::Report& report)
{
    // Voices that sound the same are assessed alike, so the first report stands for all of them.
    auto found = soundNumbers.try_emplace (key, (int) soundReports.size());
    if (found.second)
        soundReports.push_back (report);
    return found.first->second;
}

void Main::markCopies()
{
    for (auto& e : entries)
        if (e.sound < 0)
            e.sound = soundOf (soundKey (e.voice), DX::assess (e.voice));

    // One pass in list order, by sound number. Each first entry's reference is made at most once
    // (a copy's mark that already reads right is taken as it is), and the copies share it.
    std::vector<int> firstOf (soundReports.size(), -1);
    std::vector<juce::String> references (soundReports.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& e = entries[i];
        auto& first = firstOf[(size_t) e.sound];
        if (first < 0)
        {
            first = (int) i;
            e.copyOf.clear();
            continue;
        }
        auto& reference = references[(size_t) e.sound];
        if (reference.isEmpty())
        {
            const auto& original = entries[(size_t) first];
            reference = original.isNamedBy (e.copyOf) ? e.copyOf : original.reference();
        }
        if (e.copyOf.getCharPointer() != reference.getCharPointer())
            e.copyOf = reference;
    }
}

void Main::changed()
{
    // The serial is looked up through view, which still has to match entries. Code that reorders
    // or removes entries must therefore read it beforehand and pass it to the other overload, as
    // sortOrderChanged does.
    changed (highlightedSerial());
}

void Main::changed (int keepSerial)
{
    markCopies();
    rebuildView (keepSerial);  // ends with updateSummaries()
    table.repaint();
    repaint();
}

void Main::rebuildView()
{
    rebuildView (highlightedSerial());
}

void Main::rebuildView (int keepSerial)
{
    // Deselect while the rows still mean what they meant, so nothing unrelated is highlighted
    // on the way and no selection outlives its row.
    table.deselectAllRows();

    const Needle needle (searchField.getText().trim());
    view.clear();
    view.reserve (entries.size());
    if (needle.isEmpty())
    {
        for (size_t i = 0; i < entries.size(); ++i)
            view.push_back ((int) i);
    }
    else
    {
        // The voices of one file share their bank text, so it is searched once for all of them.
        const void* lastBank = nullptr;
        bool bankMatches = false;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& e = entries[i];
            const void* bank = e.bank.getCharPointer().getAddress();
            if (bank != lastBank)
            {
                lastBank = bank;
                bankMatches = needle.foundIn (e.bank);
            }
            if (bankMatches || needle.foundIn (e.voice.name))
                view.push_back ((int) i);
        }
    }

    table.updateContent();
    fitNumberColumns();

    if (keepSerial >= 0)
    {
        for (size_t row = 0; row < view.size(); ++row)
        {
            if (entries[(size_t) view[row]].serial == keepSerial)
            {
                table.selectRow ((int) row);
                break;
            }
        }
    }

    // Rows kept at the old scroll position would open the new ones partway down, the first
    // hidden above with nothing to hint at them.
    if (table.getNumSelectedRows() == 0)
    {
        table.scrollToEnsureRowIsOnscreen (0);
        showHighlight();
    }

    // The count says how many rows are shown, so it follows every rebuild, searches included.
    updateSummaries();
}

// Turns the selected rows into indexes of entries, in row order. They hold only until entries is
// reordered or shortened, so callers use them before that.
std::vector<int> Main::highlighted() const
{
    std::vector<int> result;
    const auto rows = table.getSelectedRows();
    for (int k = 0; k < rows.getNumRanges(); ++k)
    {
        const auto range = rows.getRange (k);
        // The table's selection can reach past a view that has just become shorter, so rows
        // outside it are dropped.
        for (int row = range.getStart(); row < range.getEnd() && row < (int) view.size(); ++row)
            if (row >= 0)
                result.push_back (view[(size_t) row]);
    }
    return result;
}

int Main::highlightedEntry() const
{
    const int row = table.getLastRowSelected();
    if (row < 0 || row >= (int) view.size())
        return -1;
    const int index = view[(size_t) row];
    return index < (int) entries.size() ? index : -1;
}

int Main::highlightedSerial() const
{
    const int index = highlightedEntry();
    return index >= 0 ? entries[(size_t) index].serial : -1;
}

//==============================================================================
void Main::sortOrderChanged (int columnId, bool isForwards)
{
    // Column 1 holds the ticks, and 0 is JUCE's id for no column; neither gives an order.
    if (columnId == 0 || columnId == 1)
        return;

    // Read before anything moves, as view would lead to other voices once entries is reordered.
    const int keep = highlightedSerial();
    table.deselectAllRows();

    std::vector<int> key;
    switch (columnId)
    {
        case 3: key = naturalRanks (entries, [] (const Entry& e) -> const juce::String& { return e.voice.name; }); break;
        case 4: key = naturalRanks (entries, [] (const Entry& e) -> const juce::String& { return e.bank; }); break;
        // Column ids without a case of their own fall through to the serial, which restores the
        // order of loading.
        default:
            key.resize (entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const auto& e = entries[i];
                key[i] = columnId == 5 ? e.number
                       : columnId == 6 ? e.voice.algorithm
                       : columnId == 7 ? e.severity()
                                       : e.serial;
            }
            break;
    }

    // Serials are unique, so (key, serial) orders completely: backwards is the exact reverse.
    std::vector<std::pair<juce::int64, int>> order (entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = { ((juce::int64) key[i] << 32) + (juce::int64) (juce::uint32) entries[i].serial, (int) i };
    std::sort (order.begin(), order.end());
    if (! isForwards)
        std::reverse (order.begin(), order.end());

    // Put each entry in its place along the cycles of the permutation, moving each one once.
    std::vector<int> source (order.size());
    // source[i] is the present index of the entry that belongs at i.
    for (size_t i = 0; i < order.size(); ++i)
        source[i] = order[i].second;
    std::vector<bool> placed (entries.size(), false);
    for (size_t start = 0; start < entries.size(); ++start)
    {
        if (placed[start])
            continue;
        // Lifting out the first entry leaves a gap, which is filled from its source until the
        // cycle closes. With source {2, 0, 1}, entry 2 moves to 0, entry 1 to 2, and the held
        // entry 0 to 1.
        auto held = std::move (entries[start]);
        size_t to = start;
        for (;;)
        {
            placed[to] = true;
            const auto from = (size_t) source[to];
            if (from == start)
                break;
            entries[to] = std::move (entries[from]);
            to = from;
        }
        entries[to] = std::move (held);
    }

    changed (keep);
}

//==============================================================================
void Main::ticksChanged()
{
    // Ticks affect neither the order, the copy marks nor the search, so the view is not rebuilt.
    table.repaint();
    updateSummaries();
    repaint();
}

void Main::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    if (columnId == 1)
        tickClicked (row);
}

void Main::tickClicked (int row)
{
    if (row < 0 || row >= (int) view.size())
        return;

    auto& clicked = entries[(size_t) view[(size_t) row]];
    // A click outside the highlight, or with fewer than two rows highlighted, concerns the clicked
    // row alone. Otherwise all highlighted rows take the clicked row's new state, so a mixed
    // selection ends up uniform.
    if (! table.isRowSelected (row) || table.getNumSelectedRows() < 2)
    {
        clicked.ticked = ! clicked.ticked;
    }
    else
    {
        const bool ticked = ! clicked.ticked;
        for (auto i : highlighted())
            entries[(size_t) i].ticked = ticked;
    }
    ticksChanged();
}

void Main::toggleHighlighted()
{
    const auto chosen = highlighted();
    // A mixed selection is ticked as a whole first; calling this again unticks it.
    const bool anyUnticked = std::any_of (chosen.begin(), chosen.end(),
                                          [this] (int i) { return ! entries[(size_t) i].ticked; });
    for (auto i : chosen)
        entries[(size_t) i].ticked = anyUnticked;
    ticksChanged();
}

void Main::tickShown (bool ticked)
{
    // Goes through view, so voices hidden by the search keep their ticks.
    for (auto i : view)
        entries[(size_t) i].ticked = ticked;
    ticksChanged();
}

void Main::tickHighlighted (bool ticked)
{
    for (auto i : highlighted())
        entries[(size_t) i].ticked = ticked;
    ticksChanged();
}

void Main::untickCopies()
{
    int n = 0;
    // Covers the whole list, hidden voices included. A copy loses its tick even when its original
    // is not ticked.
    for (auto& e : entries)
    {
        if (e.ticked && e.copyOf.isNotEmpty())
        {
            e.ticked = false;
            ++n;
        }
    }
    ticksChanged();
    log ("Unticked " + plural (n, "copy.", "copies."));
}

//==============================================================================
void Main::removeHighlighted()
{
    // The indexes must be taken before the deselection below, which would leave nothing to remove.
    const auto chosen = highlighted();
    if (chosen.empty())
        return;

    table.deselectAllRows();

    // One pass that keeps the rest in order; erasing one by one would move the tail each time.
    std::vector<bool> gone (entries.size(), false);
    for (auto i : chosen)
        gone[(size_t) i] = true;

    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (gone[i])
            continue;
        // kept lags behind i once something is gone, so a move overwrites a slot already dealt
        // with. Removing index 1 of four moves 2 to 1 and 3 to 2, and the erase cuts off the last
        // slot. The test avoids moving an entry onto itself.
        if (kept != i)
            entries[kept] = std::move (entries[i]);
        ++kept;
    }
    entries.erase (entries.begin() + (std::ptrdiff_t) kept, entries.end());

    // The highlighted voices are gone, so there is no serial to keep. A copy whose original was
    // removed may now become the first of its sound.
    changed (-1);
    log ("Took " + plural ((int) chosen.size(), "voice", "voices") + " out of the list.");
}

void Main::clear()
{
    table.deselectAllRows();
    entries.clear();
    loadedFiles.clear();
    loadedPaths.clear();
    // Emptied together with soundReports, since the numbers stored here are indexes into it.
    soundNumbers.clear();
    soundReports.clear();
    changed (-1);
    log ("Cleared the list.");
}

//==============================================================================
int Main::tickedCount() const
{
    return (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.ticked; });
}

int Main::bankSize() const
{
    return bankSizeFor (tickedCount());
}

int Main::bankSizeFor (int ticked) const
{
    const int id = bankSizeBox.getSelectedId();
    // Ids 1 to 5 give 32, 64, 128, 256 and 512. With another id all ticked voices go into one
    // bank, and the minimum of 1 keeps the size usable as a divisor when nothing is ticked.
    return (id >= 1 && id <= 5) ? 32 << (id - 1) : std::max (1, ticked);
}

void Main::updateSummaries()
{
    const int t = tickedCount();
    const int n = (int) entries.size();
    const int v = (int) view.size();

    countLabel.setText (juce::String (t) + " of " + juce::String (n) + " ticked"
                            + (v != n ? ", " + juce::String (v) + " shown" : juce::String()),
                        juce::dontSendNotification);

    bankSummaryLabel.setText (summary (t, bankSizeFor (t), {}), juce::dontSendNotification);

    const int rest = t % 32;
    // Tells how many places of the last 32-voice bank remain: 70 ticked leave a rest of 6, hence
    // "(+ 26 INIT VOICE)". A multiple of 32 gets no suffix.
    const auto suffix = rest != 0 ? " (+ " + juce::String (32 - rest) + " INIT VOICE)" : juce::String();
    sysexSummaryLabel.setText (summary (t, 32, suffix), juce::dontSendNotification);

    // A running export blocks this button but not the sysex one, which depends on the ticks alone.
    exportBanksButton.setEnabled (t > 0 && ! exportRunning());
    exportSysexButton.setEnabled (t > 0);
}

//==============================================================================
Main::LogBatch::LogBatch (Main& m) : main (m)
{
    ++main.logHolds;
}

Main::LogBatch::~LogBatch()
{
    // Just the outermost batch brings the count to zero, so inner ones ending early write nothing.
    if (--main.logHolds == 0)
        main.flushLog();
}

void Main::log (const juce::String& line)
{
    if (pendingLog.getDataSize() > 0 || ! logView.isEmpty())
        pendingLog << "\n";
    pendingLog << line;
    if (logHolds == 0)
        flushLog();
}

void Main::flushLog()
{
    if (pendingLog.getDataSize() == 0)
        return;
    logView.moveCaretToEnd();
    logView.insertTextAtCaret (pendingLog.toUTF8());
    pendingLog.reset();
}
