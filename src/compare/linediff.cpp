// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/linediff.h"

#include "compare/linecompare.h"

#include <QHashFunctions>

#include <algorithm>
#include <thread>
#include <vector>

namespace line_diff {

namespace {

// A vector position from int arithmetic on line and unit numbers: each sum is a position inside
// a vector whose size fits int, so it cannot overflow before it is widened.
constexpr size_t ix(int i)
{
    return size_t(i);
}

using line_compare::is_trailing_space;
using line_compare::trimmed_end;

// Thrown by Guard::tick once the deadline has passed; align() catches it and falls back to pairing
// by number.
struct OverBudget
{};
// Thrown by Guard::report when the progress callback returns false; align() and pair_by_number()
// catch it, set `*cancelled` and return an empty result.
struct Cancelled
{};

// The code points of a line as the options compare them, with where each starts.
class Reader
{
public:
    // The reader keeps a view of the text and a reference to the options, so both must outlive it.
    Reader(QStringView line, const Options &options)
        : _line(trimmed_end(line))
        , _options(options)
    {}

    // The next code point, or -1 at the end; `at` is where it starts.
    qint32 next(qsizetype *at = nullptr)
    {
        // Loops so that a skipped white-space character leads on to the code point after it rather
        // than ending the read.
        while (_i < _line.size()) {
            const qsizetype start = _i;
            char32_t c = _line[_i].unicode();
            ++_i;
            // A surrogate pair becomes one code point and moves `_i` by two; a surrogate without
            // its partner goes through as a code point of its own.
            if (QChar::isHighSurrogate(c) && _i < _line.size() && _line[_i].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), _line[_i++].unicode());
            if (_options.ignore_all_space && c <= 0xFFFF && is_trailing_space(QChar(char16_t(c))))
                continue;
            // Folding comes after the pair is joined, so that letters outside the BMP fold too. It
            // maps one code point to one, so no folded letter changes the number of code points.
            if (_options.ignore_case)
                c = QChar::toCaseFolded(c);
            if (at)
                *at = start;
            return qint32(c);
        }
        if (at)
            *at = _line.size();
        return -1;
    }

private:
    QStringView _line;
    const Options &_options;
    qsizetype _i = 0;
};

// Trailing white space is dropped in both modes, and ignore_blank_lines decides which lines take
// part, not how two of them compare, so neither matters here. line_hash() and same_line() must
// branch on this same condition.
bool plain(const Options &options)
{
    return !options.ignore_all_space && !options.ignore_case;
}

// Must agree with same_line(): lines that compare equal have to hash equal, or the Interner would
// give them different ids and they could never be matched. Both read the text through
// trimmed_end() or Reader, so a change to one needs the same change in the other.
size_t line_hash(QStringView line, const Options &options)
{
    if (plain(options))
        return qHash(trimmed_end(line));
    // FNV-1a over the code points as compared.
    quint64 h = 1469598103934665603ULL;
    Reader reader(line, options);
    for (qint32 c = reader.next(); c >= 0; c = reader.next()) {
        h ^= quint64(c);
        h *= 1099511628211ULL;
    }
    // Mixes the high bits into the low ones, since the Interner picks its slot from the low bits.
    return size_t(h ^ (h >> 29));
}

bool is_blank(QStringView line)
{
    return trimmed_end(line).isEmpty();
}

// Checks the clock and the cancel request every few thousand steps.
class Guard
{
public:
    // The time runs from construction. The progress callback is held by reference and must outlive
    // the guard.
    Guard(const Budget &budget, const Progress &progress, qsizetype total)
        : _deadline(std::chrono::steady_clock::now() + budget.time)
        , _progress(progress)
        , _total(total)
    {}

    // Adds up work and reads the clock once per 4096 steps or so. The first call reads it at once:
    // tick(1) takes `_count` from 0 to 1, which is past `_next` = 0, and the following check waits
    // for 4097. May throw OverBudget, so callers must be ready to be left midway.
    void tick(qsizetype steps = 1)
    {
        _count += steps;
        if (_count < _next)
            return;
        _next = _count + 4096;
        if (std::chrono::steady_clock::now() > _deadline)
            throw OverBudget();
    }

    // The deadline is checked before the callback is asked, so a run out of time ends as
    // OverBudget even if the callback would have cancelled. An empty callback is skipped.
    void report(qsizetype done)
    {
        tick();
        if (_progress && !_progress(std::min(done, _total), _total))
            throw Cancelled();
    }

private:
    std::chrono::steady_clock::time_point _deadline;
    const Progress &_progress;
    qsizetype _total;
    qsizetype _count = 0;
    qsizetype _next = 0;
};

// The lines of one side that take part, as ids equal for lines that compare equal.
struct Sequence
{
    // Runs parallel to `lines` where sequence_of() fills it; pair_by_number() leaves it empty,
    // because Builder reads `lines` alone.
    std::vector<int> ids;
    std::vector<int> lines; // document line of each id
};

// Gives each distinct line (as compared) an id; an open-addressing table keyed by the hash,
// checked against one line of each id so that a collision never pairs two different lines.
class Interner
{
public:
    // `lines` must be at least the number of distinct texts to come, as the table never grows. The
    // capacity is a power of two, so that the mask can replace a modulo, and at least twice
    // `lines`: 10 lines give 32 slots. At most half the slots are ever taken, which guarantees
    // that a probe in id() meets a free one.
    Interner(qsizetype lines, const Options &options)
        : _options(options)
    {
        size_t capacity = 16;
        while (capacity < size_t(lines) * 2)
            capacity *= 2;
        _slots.assign(capacity, Slot{});
        _mask = capacity - 1;
        _owners.reserve(size_t(lines));
    }

    // `hash` is line_hash(text); the table keeps 32 bits of it beside each id, eight bytes a
    // slot, so that a lookup mostly touches one cache line before it compares the texts.
    int id(QStringView text, size_t hash)
    {
        const quint32 tag = quint32(hash >> 32) ^ quint32(hash);
        // Linear probing: entries are never removed, so the first free slot proves that the text
        // has not been seen.
        for (size_t i = hash & _mask;; i = (i + 1) & _mask) {
            Slot &slot = _slots[i];
            if (slot.id < 0) {
                // The id is the position the text is about to take in `_owners`, so ids run from 0
                // without holes and the Aligner can use them as vector indexes.
                slot = {tag, int(_owners.size())};
                _owners.push_back(text);
                return slot.id;
            }
            if (slot.tag == tag && same_line(text, _owners[size_t(slot.id)], _options))
                return slot.id;
        }
    }

    int count() const { return int(_owners.size()); }

private:
    struct Slot
    {
        quint32 tag = 0;
        int id = -1;
    };

    const Options &_options;
    std::vector<Slot> _slots;
    // Views, not copies: the strings given to id() must stay alive and unchanged as long as the
    // table is used.
    std::vector<QStringView> _owners;
    size_t _mask = 0;
};

// A run of equal elements: a[a, a + len) against b[b, b + len).
struct Match
{
    int a;
    int b;
    int len;
};

// Myers' greedy search for the shortest edit script of a[0, n) against b[0, m), giving up
// after `max_cost` edits. `equal(i, j)` compares a[i] with b[j]. Returns the matching runs, or
// false when the cost cap was reached.
template<typename Equal>
bool myers(int n, int m, int max_cost, Equal equal, std::vector<Match> &out, Guard *guard)
{
    // n + m edits always suffice (drop all of a, insert all of b), so a larger cap would only
    // waste memory.
    const int cap = std::min(n + m, max_cost);
    // Shifts diagonal k = x - y to an index from 0. Round d reads k - 1 and k + 1, so `v` needs
    // one entry beyond the cap at each end, hence 2 * cap + 3.
    const int offset = cap + 1;
    std::vector<int> v(size_t(2 * cap + 3), 0);
    std::vector<std::vector<int>> trace;
    for (int d = 0; d <= cap; ++d) {
        // Taken before the round changes `v`, so trace[d] holds the furthest x per diagonal after
        // d - 1 edits, which is what the walk back needs. The copies make memory grow with the
        // rounds times the cap.
        trace.push_back(v);
        // After d edits the reachable diagonals have the parity of d. Stepping by two therefore
        // leaves the neighbours k - 1 and k + 1 as the previous round wrote them, and one array is
        // enough.
        for (int k = -d; k <= d; k += 2) {
            // Reaches diagonal k either from k + 1 by taking an element of b (x stays) or from k -
            // 1 by taking one of a (x grows by one), whichever gets further. In round 0 this reads
            // the zero at k = 1 and starts at x = 0.
            int x = (k == -d || (k != d && v[ix(offset + k - 1)] < v[ix(offset + k + 1)]))
                        ? v[ix(offset + k + 1)]
                        : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && equal(x, y)) {
                ++x;
                ++y;
            }
            // Charges the distance gained since this diagonal was last written, so long equal runs
            // count towards the clock check too.
            if (guard)
                guard->tick(x - (v[ix(offset + k)]) + 1);
            v[ix(offset + k)] = x;
            if (x < n || y < m)
                continue;
            // Walk back through the snapshots, collecting each step's diagonal run.
            for (int e = d; e > 0; --e) {
                const std::vector<int> &before = trace[size_t(e)];
                const int kk = x - y;
                // Must repeat the choice made on the way forward, on the same snapshot, or the
                // path would leave the one that was found.
                const bool down
                    = kk == -e
                      || (kk != e && before[ix(offset + kk - 1)] < before[ix(offset + kk + 1)]);
                const int prev_k = down ? kk + 1 : kk - 1;
                const int prev_x = before[ix(offset + prev_k)];
                const int prev_y = prev_x - prev_k;
                // The point just after the edit; from here to x the path is a diagonal, that is, a
                // run of matches. For "ab" against "b", round 1 on k = 1 drops 'a', so mid is (1,
                // 0), x is 2, and the run is {1, 0, 1}.
                const int mid_x = down ? prev_x : prev_x + 1;
                const int mid_y = mid_x - kk;
                if (x > mid_x)
                    out.push_back({mid_x, mid_y, x - mid_x});
                x = prev_x;
                y = prev_y;
            }
            // What is left is the diagonal of round 0, from the origin. Runs thus come out last
            // first; callers must not count on ascending order.
            if (x > 0)
                out.push_back({0, 0, x});
            return true;
        }
    }
    // `out` is still untouched here, since runs are added only after the end has been reached.
    return false;
}

// Lines whose edit script costs more than this are left as one changed block.
constexpr int line_cost_cap = 1024;
// The histogram step only splits on lines that occur at most this often in the span.
constexpr int rare_limit = 64;

// Matches two id sequences by working off a stack of spans. _solve() trims the common ends of a
// span, then splits it with _patience() or, failing that, _histogram(), which push the gaps
// between their matches back on the stack; myers() finishes a span neither can split. Spans never
// overlap or cross, and each split matches at least one line, so the work ends.
class Aligner
{
public:
    Aligner(const std::vector<int> &a, const std::vector<int> &b, int ids, Guard &guard)
        : _a(a)
        , _b(b)
        , _count_a(size_t(ids), 0)
        , _count_b(size_t(ids), 0)
        , _where_a(size_t(ids), 0)
        , _guard(guard)
    {}

    std::vector<Match> run()
    {
        // An explicit stack rather than recursion, so that the depth of splitting is not bound by
        // the call stack.
        _pending.push_back({0, int(_a.size()), 0, int(_b.size())});
        qsizetype done = 0;
        while (!_pending.empty()) {
            const Span span = _pending.back();
            _pending.pop_back();
            _solve(span);
            done += 1;
            if (done % 256 == 0)
                _guard.report(_matched);
        }
        // Spans are solved last gap first, so matches arrive out of order. As they never cross,
        // sorting by `a` puts `b` in order as well, which the walk in align() relies on.
        std::sort(_matches.begin(), _matches.end(), [](const Match &x, const Match &y) {
            return x.a < y.a;
        });
        // Moves the result out, so run() is good for one call per Aligner.
        return std::move(_matches);
    }

private:
    struct Span
    {
        int a0, a1, b0, b1;
    };

    void _match(int a, int b, int len)
    {
        if (len <= 0)
            return;
        _matches.push_back({a, b, len});
        _matched += len;
    }

    // A span with lines on one side only is still pushed; _solve() returns from it early and its
    // lines stay unmatched.
    void _gap(int a0, int a1, int b0, int b1)
    {
        if (a0 < a1 || b0 < b1)
            _pending.push_back({a0, a1, b0, b1});
    }

    void _solve(Span s)
    {
        int prefix = 0;
        while (s.a0 + prefix < s.a1 && s.b0 + prefix < s.b1
               && _a[ix(s.a0 + prefix)] == _b[ix(s.b0 + prefix)])
            ++prefix;
        _match(s.a0, s.b0, prefix);
        s.a0 += prefix;
        s.b0 += prefix;
        // Counted after the start has moved past the prefix, so no line is matched twice: [x, x]
        // against [x, x, x] has prefix 2 and suffix 0, leaving one line on the right.
        int suffix = 0;
        while (s.a1 - suffix > s.a0 && s.b1 - suffix > s.b0
               && _a[size_t(s.a1 - suffix - 1)] == _b[size_t(s.b1 - suffix - 1)])
            ++suffix;
        _match(s.a1 - suffix, s.b1 - suffix, suffix);
        s.a1 -= suffix;
        s.b1 -= suffix;
        _guard.tick(prefix + suffix + 1);
        if (s.a0 == s.a1 || s.b0 == s.b1)
            return;
        // _patience(), _histogram() and _shares_any() all read these counts, so they must run
        // between _count() and _uncount(). The tables are shared by all spans and have to be zero
        // again before the next one. If the guard throws in between they stay dirty, but the
        // exception ends run() as well.
        _count(s);
        const bool split = _patience(s) || _histogram(s);
        const bool shared = _shares_any(s);
        _uncount(s);
        // With nothing in common a search could find no match, so the span stays unmatched and
        // becomes part of a changed block.
        if (split || !shared)
            return;
        const int a0 = s.a0;
        const int b0 = s.b0;
        std::vector<Match> runs;
        // Reached when the lines shared in this span each occur more than `rare_limit` times on
        // the left. If the cost cap is hit, `runs` stays empty and the whole span is left as
        // changed.
        if (myers(
                s.a1 - s.a0,
                s.b1 - s.b0,
                line_cost_cap,
                [&](int i, int j) { return _a[ix(a0 + i)] == _b[ix(b0 + j)]; },
                runs,
                &_guard)) {
            for (const Match &m : runs)
                _match(a0 + m.a, b0 + m.b, m.len);
        }
    }

    // `_where_a` ends up with the last position of an id, which is its exact place just when the
    // count is 1, the one case in which _patience() reads it.
    void _count(const Span &s)
    {
        for (int i = s.a0; i < s.a1; ++i) {
            const size_t id = size_t(_a[size_t(i)]);
            ++_count_a[id];
            _where_a[id] = i;
        }
        for (int j = s.b0; j < s.b1; ++j)
            ++_count_b[size_t(_b[size_t(j)])];
        _guard.tick(s.a1 - s.a0 + s.b1 - s.b0);
    }

    // Clears the ids of this span rather than the whole tables, so that many small spans don't
    // each pay for all the ids of the document.
    void _uncount(const Span &s)
    {
        for (int i = s.a0; i < s.a1; ++i)
            _count_a[size_t(_a[size_t(i)])] = 0;
        for (int j = s.b0; j < s.b1; ++j)
            _count_b[size_t(_b[size_t(j)])] = 0;
    }

    bool _shares_any(const Span &s) const
    {
        for (int j = s.b0; j < s.b1; ++j) {
            if (_count_a[size_t(_b[size_t(j)])] > 0)
                return true;
        }
        return false;
    }

    // Lines once on each side, paired in the longest order both sides agree on; the gaps
    // between them are solved later.
    bool _patience(const Span &s)
    {
        std::vector<std::pair<int, int>> unique; // (a, b) in b order
        for (int j = s.b0; j < s.b1; ++j) {
            const size_t id = size_t(_b[size_t(j)]);
            if (_count_a[id] == 1 && _count_b[id] == 1)
                unique.push_back({_where_a[id], j});
        }
        if (unique.empty())
            return false;
        // Longest increasing run of a: patience sorting with back links.
        std::vector<int> tails;
        // tails[n] is the pair that ends an increasing run of n + 1 pairs with the smallest `a` so
        // far; back[i] is the pair before i in its run. With a = 5, 2, 3 in b order, tails goes
        // [0], [1], [1, 2] and back[2] = 1, so the run is 2, 3.
        std::vector<int> back(unique.size(), -1);
        for (int i = 0; i < int(unique.size()); ++i) {
            const int a = unique[size_t(i)].first;
            // The values of `a` are all different, as each line occurs once on the left, so the
            // run found is strictly increasing.
            const auto at = std::lower_bound(tails.begin(), tails.end(), a, [&](int t, int value) {
                return unique[size_t(t)].first < value;
            });
            if (at != tails.begin())
                back[size_t(i)] = *(at - 1);
            if (at == tails.end())
                tails.push_back(i);
            else
                *at = i;
        }
        _guard.tick(qsizetype(unique.size()));
        std::vector<std::pair<int, int>> anchors;
        // Following the links gives the anchors last to first, so the loop below works from the
        // end of the span towards its start, with a1 and b1 as the end of what is still open.
        for (int i = tails.back(); i >= 0; i = back[size_t(i)])
            anchors.push_back(unique[size_t(i)]);
        // Anchors next to each other make one run, and only gaps with lines wait to be solved:
        // a file of a million unique lines has as many anchors, but only a few thousand gaps.
        int a1 = s.a1;
        int b1 = s.b1;
        for (size_t i = 0; i < anchors.size();) {
            const auto [a, b] = anchors[i];
            int len = 1;
            // For anchors (7, 9), (6, 8), (3, 4) the first two join into the match (6, 8) of
            // length 2, and the next gap is [4, 6) against [5, 8).
            while (i + size_t(len) < anchors.size() && anchors[i + size_t(len)].first == a - len
                   && anchors[i + size_t(len)].second == b - len)
                ++len;
            _gap(a + 1, a1, b + 1, b1);
            _match(a - len + 1, b - len + 1, len);
            a1 = a - len + 1;
            b1 = b - len + 1;
            i += size_t(len);
        }
        // What lies before the first anchor.
        _gap(s.a0, a1, s.b0, b1);
        return true;
    }

    // The rarest line both sides share, extended to the longest run around one of its pairs.
    bool _histogram(const Span &s)
    {
        int best_id = -1;
        for (int j = s.b0; j < s.b1; ++j) {
            const int id = _b[size_t(j)];
            // Rarity is judged by the left count alone; among equally rare lines the first in
            // right order wins, because the comparison is strict.
            const int count = _count_a[size_t(id)];
            if (count > 0 && count <= rare_limit
                && (best_id < 0 || count < _count_a[size_t(best_id)]))
                best_id = id;
        }
        if (best_id < 0)
            return false;
        Match best{0, 0, 0};
        int tried = 0;
        // Caps the right side too: at most 64 occurrences there against at most 64 on the left, so
        // no more than 4096 pairs are extended.
        for (int j = s.b0; j < s.b1 && tried < rare_limit; ++j) {
            if (_b[size_t(j)] != best_id)
                continue;
            ++tried;
            for (int i = s.a0; i < s.a1; ++i) {
                if (_a[size_t(i)] != best_id)
                    continue;
                int start = 0;
                while (i - start > s.a0 && j - start > s.b0
                       && _a[size_t(i - start - 1)] == _b[size_t(j - start - 1)])
                    ++start;
                // Starts at 1 for the pair itself, so `best` always gets a length of at least 1
                // and the two gaps are smaller than the span.
                int end = 1;
                while (i + end < s.a1 && j + end < s.b1 && _a[ix(i + end)] == _b[ix(j + end)])
                    ++end;
                if (start + end > best.len)
                    best = {i - start, j - start, start + end};
            }
            _guard.tick(s.a1 - s.a0);
        }
        _match(best.a, best.b, best.len);
        _gap(s.a0, best.a, s.b0, best.b);
        _gap(best.a + best.len, s.a1, best.b + best.len, s.b1);
        return true;
    }

    const std::vector<int> &_a;
    const std::vector<int> &_b;
    // Occurrences of each id within the span being solved; all zero between spans.
    std::vector<int> _count_a;
    std::vector<int> _count_b;
    std::vector<int> _where_a;
    std::vector<Span> _pending;
    std::vector<Match> _matches;
    qsizetype _matched = 0;
    Guard &_guard;
};

// The hashes of the lines that take part (0 for the others), computed apart from the table so
// that the two sides can be hashed at the same time.
std::vector<size_t> hashes_of(const QStringList &lines, const Options &options)
{
    // Lines skipped here keep 0, which is never looked up: sequence_of() skips them by the same
    // test.
    std::vector<size_t> hashes(size_t(lines.size()), 0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!(options.ignore_blank_lines && is_blank(lines[i])))
            hashes[size_t(i)] = line_hash(lines[i], options);
    }
    return hashes;
}

// Both sides must go through the same Interner, with hashes made under the same options, for equal
// ids to mean equal lines.
Sequence sequence_of(const QStringList &lines,
                     const std::vector<size_t> &hashes,
                     const Options &options,
                     Interner &interner,
                     Guard &guard)
{
    Sequence sequence;
    sequence.ids.reserve(size_t(lines.size()));
    sequence.lines.reserve(size_t(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        if (options.ignore_blank_lines && is_blank(lines[i]))
            continue;
        sequence.ids.push_back(interner.id(lines[i], hashes[size_t(i)]));
        sequence.lines.push_back(i);
        if ((i & 0xFFFF) == 0xFFFF)
            guard.report(i);
    }
    return sequence;
}

// Turns runs of lines that differ, in indexes of the sequences, into the result.
class Builder
{
public:
    Builder(const Sequence &left, const Sequence &right, int left_lines, int right_lines)
        : _left(left)
        , _right(right)
        , _left_lines(left_lines)
        , _right_lines(right_lines)
    {}

    // Lines [a, a + l) of the left against [b, b + r) of the right, indexes of the sequences;
    // the first of each side pair up, the rest are only on their side. `aligned`: mark where
    // one side lacks the other's lines.
    void add(Alignment &out, int a, int l, int b, int r, bool aligned)
    {
        // With l = 3 and r = 1, the first left line is Changed and the other two are Removed; when
        // aligned, the right side gets a place before the line that follows its one line.
        const int paired = std::min(l, r);
        Block block;
        block.left_start = _line(_left, a, _left_lines);
        block.left_count = l > 0 ? _left.lines[size_t(a + l - 1)] + 1 - block.left_start : 0;
        block.right_start = _line(_right, b, _right_lines);
        block.right_count = r > 0 ? _right.lines[size_t(b + r - 1)] + 1 - block.right_start : 0;
        out.blocks.append(block);
        for (int i = 0; i < l; ++i)
            out.left.lines.append(
                {_left.lines[ix(a + i)], i < paired ? Kind::Changed : Kind::Removed});
        for (int i = 0; i < r; ++i)
            out.right.lines.append(
                {_right.lines[ix(b + i)], i < paired ? Kind::Changed : Kind::Added});
        for (int i = 0; i < paired; ++i)
            out.pairs.append({_left.lines[ix(a + i)], _right.lines[ix(b + i)]});
        out.changed += paired;
        out.removed += l - paired;
        out.added += r - paired;
        if (!aligned)
            return;
        if (l > r)
            out.right.places.append({_line(_right, b + r, _right_lines), Kind::Removed});
        else if (r > l)
            out.left.places.append({_line(_left, a + l, _left_lines), Kind::Added});
    }

private:
    // An index past the last line that takes part maps to the document's line count, which is how
    // blocks and places say "after the last line".
    static int _line(const Sequence &sequence, int index, int line_count)
    {
        return index < int(sequence.lines.size()) ? sequence.lines[size_t(index)] : line_count;
    }

    const Sequence &_left;
    const Sequence &_right;
    int _left_lines;
    int _right_lines;
};

} // namespace

// With options on, both texts are read in step. The end is -1, which no code point equals, so a
// text that is a mere prefix of the other differs at that step.
bool same_line(QStringView a, QStringView b, const Options &options)
{
    if (plain(options))
        return trimmed_end(a) == trimmed_end(b);
    Reader x(a, options);
    Reader y(b, options);
    for (;;) {
        const qint32 c = x.next();
        if (c != y.next())
            return false;
        if (c < 0)
            return true;
    }
}

Alignment pair_by_number(const QStringList &left,
                         const QStringList &right,
                         const Options &options,
                         const Progress &progress,
                         bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    Alignment out;
    // align() turns to this function when its own budget has run out, so the guard is here for
    // progress and cancelling, with a limit far beyond the work expected.
    const Budget unlimited{std::chrono::hours(24)};
    Guard guard(unlimited, progress, left.size() + right.size());
    const auto taking_part = [&options](const QStringList &lines) {
        Sequence sequence;
        for (int i = 0; i < int(lines.size()); ++i) {
            if (!(options.ignore_blank_lines && is_blank(lines[i])))
                sequence.lines.push_back(i);
        }
        return sequence;
    };
    const Sequence l = taking_part(left);
    const Sequence r = taking_part(right);
    Builder builder(l, r, int(left.size()), int(right.size()));
    const int nl = int(l.lines.size());
    const int nr = int(r.lines.size());
    const int count = std::max(nl, nr);
    try {
        int run = -1; // first pair of the run of differing pairs
        // Goes one step past the last pair: there `differs` stays false, which closes a run that
        // reaches the end.
        for (int k = 0; k <= count; ++k) {
            bool differs = false;
            if (k < count) {
                // Past the end of the shorter side an empty text stands in, so an extra blank line
                // on the longer side does not count as a difference.
                const QStringView a
                    = k < nl ? QStringView(left[l.lines[size_t(k)]]) : QStringView();
                const QStringView b
                    = k < nr ? QStringView(right[r.lines[size_t(k)]]) : QStringView();
                differs = !same_line(a, b, options);
            }
            if (differs && run < 0)
                run = k;
            if (!differs && run >= 0) {
                // Clamps the run to each side's length. With 3 left and 5 right lines and a run
                // from 2 to 5, the left gives [2, 3) and the right [2, 5): one Changed pair and
                // two Added lines.
                const int a_end = std::min(k, nl);
                const int b_end = std::min(k, nr);
                const int a = std::min(run, nl);
                const int b = std::min(run, nr);
                builder.add(out, a, a_end - a, b, b_end - b, false);
                run = -1;
            }
            if ((k & 0xFFFF) == 0xFFFF)
                guard.report(k);
        }
    } catch (const Cancelled &) {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    // As when nothing is aligned, a line that is empty or only white space is never marked.
    const auto drop_blank = [](QList<LineMark> &marks, const QStringList &lines) {
        marks.removeIf([&lines](const LineMark &mark) { return is_blank(lines[mark.line]); });
    };
    drop_blank(out.left.lines, left);
    drop_blank(out.right.lines, right);
    return out;
}

// Hashes both sides, numbers equal lines alike, matches the numbers with Aligner, and hands what
// lies between matches to Builder. Running out of time at any guard check drops the partial result
// and starts again with pair_by_number().
Alignment align(const QStringList &left,
                const QStringList &right,
                const Options &options,
                const Budget &budget,
                const Progress &progress,
                bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    try {
        Guard guard(budget, progress, (left.size() + right.size()) * 2);
        std::vector<size_t> right_hashes;
        // The thread writes `right_hashes`, which must not be touched before the join.
        std::thread hashing([&] { right_hashes = hashes_of(right, options); });
        std::vector<size_t> left_hashes;
        try {
            left_hashes = hashes_of(left, options);
        } catch (...) {
            // Joined on this path too: destroying a std::thread that is still joinable would
            // terminate the program.
            hashing.join();
            throw;
        }
        hashing.join();
        Interner interner(left.size() + right.size(), options);
        const Sequence l = sequence_of(left, left_hashes, options, interner, guard);
        const Sequence r = sequence_of(right, right_hashes, options, interner, guard);
        guard.report(left.size() + right.size());
        Aligner aligner(l.ids, r.ids, interner.count(), guard);
        const std::vector<Match> matches = aligner.run();
        Alignment out;
        out.aligned = true;
        Builder builder(l, r, int(left.size()), int(right.size()));
        int a = 0;
        int b = 0;
        // `a` and `b` are the first positions not yet covered. After a match {0, 0, 2}, a next
        // match {3, 2, 1} leaves left [2, 3) against nothing, so one line is Removed; matches that
        // touch on both sides leave no block.
        const auto gap = [&](int a_end, int b_end) {
            if (a_end > a || b_end > b)
                builder.add(out, a, a_end - a, b, b_end - b, true);
        };
        for (const Match &m : matches) {
            gap(m.a, m.b);
            a = m.a + m.len;
            b = m.b + m.len;
        }
        // The lines after the last match, or everything when there is none.
        gap(int(l.ids.size()), int(r.ids.size()));
        return out;
    } catch (const Cancelled &) {
        if (cancelled)
            *cancelled = true;
        return {};
    } catch (const OverBudget &) {
        // `aligned` stays false in this result. The fallback can itself be cancelled, and then
        // sets `*cancelled` while over_budget is still set.
        Alignment out = pair_by_number(left, right, options, progress, cancelled);
        out.over_budget = true;
        return out;
    }
}

int matching_line(const Alignment &alignment, int line, bool from_left)
{
    // Ends of the last block passed, on each side. Lines after it are level by their distance from
    // these ends, so the blocks must be in document order.
    int this_end = 0;
    int other_end = 0;
    for (const Block &block : alignment.blocks) {
        const int start = from_left ? block.left_start : block.right_start;
        const int count = from_left ? block.left_count : block.right_count;
        const int other_start = from_left ? block.right_start : block.left_start;
        const int other_count = from_left ? block.right_count : block.left_count;
        if (line < start)
            break;
        // With 2 lines on this side and 5 on the other, offset 1 stays 1; seen from the other
        // side, offset 4 is clamped to 1. If the other side has no lines, the result is its start,
        // which may be its line count.
        if (line < start + count)
            return other_start + std::min(line - start, std::max(other_count - 1, 0));
        this_end = start + count;
        other_end = other_start + other_count;
    }
    return std::max(0, other_end + (line - this_end));
}

InlineChanges inline_changes(QStringView left, QStringView right, const Options &options)
{
    // One code point as compared, with its offset and length in UTF-16 units, so that changes
    // found between code points can be turned back into positions in the line.
    struct Unit
    {
        qint32 c;
        int at;
        int size;
    };
    const auto units_of = [&options](QStringView line) {
        std::vector<Unit> units;
        Reader reader(line, options);
        qsizetype at = 0;
        for (qint32 c = reader.next(&at); c >= 0; c = reader.next(&at))
            units.push_back({c, int(at), c > 0xFFFF ? 2 : 1});
        return units;
    };
    InlineChanges out;
    const QStringView a = trimmed_end(left);
    const QStringView b = trimmed_end(right);
    if (a.size() > inline_limit || b.size() > inline_limit)
        return out;
    const std::vector<Unit> x = units_of(a);
    const std::vector<Unit> y = units_of(b);
    // Everything starts as changed and is cleared where a match is found, so giving up early errs
    // towards showing more.
    std::vector<bool> changed_x(x.size(), true);
    std::vector<bool> changed_y(y.size(), true);
    size_t prefix = 0;
    while (prefix < x.size() && prefix < y.size() && x[prefix].c == y[prefix].c)
        changed_x[prefix] = changed_y[prefix] = false, ++prefix;
    size_t suffix = 0;
    // Limited to what the prefix left over: "aa" against "aaa" has prefix 2 and suffix 0, so the
    // third letter is the change.
    while (suffix < x.size() - prefix && suffix < y.size() - prefix
           && x[x.size() - 1 - suffix].c == y[y.size() - 1 - suffix].c) {
        changed_x[x.size() - 1 - suffix] = changed_y[y.size() - 1 - suffix] = false;
        ++suffix;
    }
    if (prefix == x.size() && prefix == y.size())
        return out;
    const int n = int(x.size() - prefix - suffix);
    const int m = int(y.size() - prefix - suffix);
    std::vector<Match> runs;
    // A pair that needs more edits than this is shown changed from its first to its last
    // difference; the search costs O((n + m) * cap).
    constexpr int char_cost_cap = 256;
    // Run on the middle part alone, hence `prefix` added to the indexes. No guard is needed as
    // inline_limit bounds both lengths. When the cap is reached the flags stay set, and the middle
    // shows as changed.
    if (n > 0 && m > 0
        && myers(
            n,
            m,
            char_cost_cap,
            [&](int i, int j) { return x[prefix + size_t(i)].c == y[prefix + size_t(j)].c; },
            runs,
            nullptr)) {
        for (const Match &run : runs) {
            for (int k = 0; k < run.len; ++k) {
                changed_x[prefix + size_t(run.a + k)] = false;
                changed_y[prefix + size_t(run.b + k)] = false;
            }
        }
    }
    const auto ranges_of
        = [](QStringView line, const std::vector<Unit> &units, const std::vector<bool> &changed) {
              // One flag per UTF-16 unit. Characters the reader skipped have no Unit and stay
              // unmarked here.
              std::vector<bool> marked(size_t(line.size()), false);
              for (size_t i = 0; i < units.size(); ++i) {
                  if (changed[i]) {
                      for (int k = 0; k < units[i].size; ++k)
                          marked[ix(units[i].at + k)] = true;
                  }
              }
              // A word mostly changed reads better changed whole.
              const auto in_word = [&line](qsizetype i) {
                  // Surrogates count as word characters, so that widening never takes one half of
                  // a pair without the other.
                  return line[i].isLetterOrNumber() || line[i] == QLatin1Char('_')
                         || line[i].isSurrogate();
              };
              for (qsizetype i = 0; i < line.size();) {
                  if (!in_word(i)) {
                      ++i;
                      continue;
                  }
                  qsizetype end = i;
                  int hits = 0;
                  while (end < line.size() && in_word(end))
                      hits += marked[size_t(end++)];
                  // More than half is needed: 3 of 5 widens to the whole word, 2 of 4 does not.
                  if (hits > 0 && qsizetype(hits) * 2 > end - i)
                      std::fill(marked.begin() + i, marked.begin() + end, true);
                  i = end;
              }
              // With white space ignored, spaces between two changed stretches join them.
              QList<QPair<int, int>> ranges;
              // Neighbouring marked units merge into one range, whichever step marked them.
              for (qsizetype i = 0; i < line.size();) {
                  if (!marked[size_t(i)]) {
                      ++i;
                      continue;
                  }
                  qsizetype end = i;
                  while (end < line.size() && marked[size_t(end)])
                      ++end;
                  ranges.append({int(i), int(end - i)});
                  i = end;
              }
              return ranges;
          };
    out.left = ranges_of(a, x, changed_x);
    out.right = ranges_of(b, y, changed_y);
    return out;
}

} // namespace line_diff
