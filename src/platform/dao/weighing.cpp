#include "weighing.h"

#include "parallel_scan.h"

#include <algorithm>

namespace dao::detail {

namespace {

// How often SQLite reports progress to a walk that may turn into a scan.
constexpr int StepsPerReport = 1000;
// A filtered walk costs SQLite about this many steps of its virtual machine
// for every row it passes through the index, and the lookup of each row
// makes that row cost about as much time as 4.5 rows of a scan.
constexpr long long StepsPerWalkedRow = 11;
constexpr double WalkedRowsPerScannedRow = 1 / 4.5;
// Below this many rows passed a walk never turns into a scan.
constexpr long long FewRows = 2000;
// The smallest batch a scan returns.
constexpr long long FewestScanRows = 32;
// A scan of a table spanning at least this many rowids runs in parts, while
// its batch is at most this many rows (the parts' rowids are picked by
// naming them all).
constexpr long long PartedScanRows = 65536;
constexpr int PartedBatchRows = 4096;
// What a scan in parts costs at least, against one on this connection alone.
constexpr double PartsFloor = 0.25;

int DefaultWays()
{
    // The processors this process may use, not those the machine has.
    static const int ways = std::min(8, UsableProcessors());
    return ways;
}

} // namespace

int StepsBetweenReports(const ReadSettings& settings)
{
    return settings.switchSteps ? int(std::min<long long>(settings.switchSteps, StepsPerReport)) : StepsPerReport;
}

int FirstScanLimit(const WalkProgress& walk, const ReadSettings& settings)
{
    const int limit = int(std::max<long long>(FewestScanRows, 2 * (walk.expected - walk.rows)));
    return settings.batch ? std::min(limit, settings.batch) : limit;
}

int ScanWays(const ReadSettings& settings)
{
    return settings.ways ? settings.ways : DefaultWays();
}

bool LargeEnoughForParts(long long tableRows, const ReadSettings& settings)
{
    return tableRows >= (settings.ways ? settings.partsFromRows : PartedScanRows);
}

bool SmallEnoughForParts(int limit)
{
    return limit <= PartedBatchRows;
}

double ScanShare(bool inParts, int limit, const ReadSettings& settings)
{
    // A scan that runs whole costs the whole scan.
    if (!inParts || !SmallEnoughForParts(limit)) return 1;
    const int ways = ScanWays(settings);
    // The parts share the machine's memory and caches, each opens the file
    // anew and their rows are picked again here: a little slower each, and
    // together never below a quarter of the scan on one connection (Previous
    // over a sparse measure ran 38 ms in parts against 27 ms on the index).
    return std::min(1.0, PartsFloor + 1.25 / ways);
}

bool TurnToScan(const WalkProgress& walk, long long tableRows, double share, const ReadSettings& settings)
{
    if (settings.switchSteps) return walk.steps >= settings.switchSteps;
    if (walk.steps < FewRows * StepsPerWalkedRow) return false;
    // What the rest of the walk would cost at the rate it finds rows so
    // far, against one scan of the whole table.
    const long long wanted = std::max<long long>(1, walk.expected - walk.rows);
    const long long ahead = walk.steps / (walk.rows + 1) * wanted;
    return double(ahead) > double(tableRows) * StepsPerWalkedRow * WalkedRowsPerScannedRow * share;
}

long long FewRowsAhead(long long tableRows, double share)
{
    return static_cast<long long>(double(tableRows) * WalkedRowsPerScannedRow * share);
}

} // namespace dao::detail
