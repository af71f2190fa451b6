#pragma once
// The weighing of a filtered walk against a sorted scan of its table: when
// a walk that finds its rows far apart goes over to a scan, how large the
// scan's batches are, and what a scan costs whole or in parts. Plain
// functions of what the cursor has counted; none of them runs SQL, so the
// progress report of a running step may ask them.
#include "platform/dao/dao.h"

namespace dao::detail {

// How many steps of SQLite's virtual machine pass between two reports of a walk's progress.
int StepsBetweenReports(const ReadSettings& settings);

// What a walk has done so far, and what it means to do.
struct WalkProgress {
    long long steps = 0; // of SQLite's virtual machine, as reported
    long long rows = 0; // returned
    long long expected = 0; // meant to return in all
};

// The limit of the first batch of a scan that finishes a walk.
int FirstScanLimit(const WalkProgress& walk, const ReadSettings& settings);

// How many parts a scan runs in at most.
int ScanWays(const ReadSettings& settings);

// Whether a table spanning `tableRows` rowids is large enough to scan in parts.
bool LargeEnoughForParts(long long tableRows, const ReadSettings& settings);

// Whether a batch of `limit` rows is small enough to pick again from what the parts found.
bool SmallEnoughForParts(int limit);

// What a scan of the whole table costs against one on this thread alone:
// less where it will run in parts side by side (`inParts`, as weighed
// before the walk's watched step), whole otherwise.
double ScanShare(bool inParts, int limit, const ReadSettings& settings);

// Whether the walk, at its progress so far, should go over to a scan of a
// table of `tableRows` rows; asked from SQLite's progress report.
bool TurnToScan(const WalkProgress& walk, long long tableRows, double share, const ReadSettings& settings);

// Below how many rows ahead of the walk the rest of its range costs less
// walked than one scan of the table.
long long FewRowsAhead(long long tableRows, double share);

} // namespace dao::detail
