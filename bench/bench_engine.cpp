// The engine against raw SQLite prepared statements on the same file.
#include "bench_support.h"

#include "model/creation.h"
#include "model/reading.h"
#include "platform/dao/dao.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

using namespace benchsupport;

namespace {

// Every benchmark here works on the same million-reading file; the random seeks draw their indices
// below this count, and the appends start their indices at it.
const long kRows = 1000000;

// The engine's equality seek with the reading's thirteen fields read, and
// beside it, in the same iteration, the raw statement doing the same on a
// connection opened as the engine opens its own (read-write, busy timeout,
// rollback journal, full sync): the two alternate, so both see the same
// cache and the same machine load.
void SeekEqual(benchmark::State& state)
{
    const std::string file = ReadingsDatabase(kRows);
    auto db = dao::DefaultWorkspace().OpenDatabase(file);
    auto rs = db->OpenRecordset("BLOOD");
    rs->SetIndex("Readings");
    SQLite::Database raw(file, SQLite::OPEN_READWRITE, 2000);
    raw.exec("PRAGMA journal_mode=DELETE");
    raw.exec("PRAGMA synchronous=FULL");
    SQLite::Statement st(raw,
        "SELECT rowid, Bdate, Btime, Bsugar, Bpressure, Bpulse, Bweight, Bcomm, Dpressure, Instype, Insamt, Site, "
        "SPO2, Temp FROM BLOOD WHERE Bdate = ? AND Btime = ? ORDER BY Bdate, Btime, rowid LIMIT 1");
    // A fixed seed, so each run seeks the same sequence of readings and runs can be compared.
    std::mt19937 rng(1);
    double engine = 0, rawTime = 0;
    long n = 0;
    for (auto _ : state) {
        // The index always falls in 0 to kRows−1; for example, a draw of 3,456,789 gives reading
        // 456,789.
        const long i = long(rng() % kRows);
        const std::string date = DateOf(i), time = TimeOf(i);
        const double t = Seconds([&] {
            rs->Seek("=", { date, time });
            // Reads each field by name, as a caller showing a reading would; DoNotOptimize keeps
            // the compiler from dropping the reads.
            for (const auto& f : tellora::ReadingFields)
                benchmark::DoNotOptimize(rs->GetValue(f.name));
        });
        // Only the engine's time counts as the iteration's time; the raw time is summed apart and
        // reported as counters.
        state.SetIterationTime(t);
        rawTime += Seconds([&] {
            st.bind(1, date);
            st.bind(2, time);
            // Columns 1 to 13 skip the rowid in column 0, matching the engine's thirteen fields;
            // when no row matches, nothing is read.
            if (st.executeStep())
                for (int c = 1; c <= 13; ++c)
                    benchmark::DoNotOptimize(st.getColumn(c).getString());
            // A SQLite statement must be reset before it can be bound again on the next iteration.
            st.reset();
        });
        engine += t;
        ++n;
    }
    // With 30 µs per engine seek and 10 µs per raw one, raw_us is 10 and ratio is 3; a ratio above
    // 1 means the engine is slower.
    state.counters["raw_us"] = rawTime * 1e6 / double(n);
    state.counters["ratio"] = engine / rawTime;
}
BENCHMARK(SeekEqual)->UseManualTime()->Unit(benchmark::kMicrosecond);

void DaoMoveNext(benchmark::State& state)
{
    auto db = dao::DefaultWorkspace().OpenDatabase(ReadingsDatabase(kRows));
    auto rs = db->OpenRecordset("BLOOD");
    rs->SetIndex("Readings");
    // A date-only seek lands on the first reading of the middle date, far from both ends, so the
    // wrap to the other end is rare.
    rs->Seek(">=", { DateOf(kRows / 2) });
    for (auto _ : state) {
        rs->MoveNext();
        // Wrapping keeps each iteration a real move to a row rather than a step past the end.
        if (rs->EOF_()) rs->MoveFirst();
    }
}
BENCHMARK(DaoMoveNext);

void DaoMovePrevious(benchmark::State& state)
{
    auto db = dao::DefaultWorkspace().OpenDatabase(ReadingsDatabase(kRows));
    auto rs = db->OpenRecordset("BLOOD");
    rs->SetIndex("Readings");
    rs->Seek(">=", { DateOf(kRows / 2) });
    for (auto _ : state) {
        rs->MovePrevious();
        // The same wrap in the other direction: at the start, go to the newest reading.
        if (rs->BOF()) rs->MoveLast();
    }
}
BENCHMARK(DaoMovePrevious);

// The same keyed step, by hand: one prepared statement, rebound each move.
void RawMoveNext(benchmark::State& state)
{
    SQLite::Database db(ReadingsDatabase(kRows));
    SQLite::Statement st(db,
        "SELECT rowid, * FROM BLOOD WHERE (Bdate, Btime, rowid) > (?, ?, ?) "
        "ORDER BY Bdate, Btime, rowid LIMIT 1");
    std::string d = DateOf(kRows / 2), t = TimeOf(kRows / 2);
    int64_t rowid = 0;
    for (auto _ : state) {
        st.bind(1, d);
        st.bind(2, t);
        st.bind(3, rowid);
        if (st.executeStep()) {
            // The row just read becomes the next lower bound; the three-part key comparison steps
            // strictly past it, even when two rows share a date and time.
            rowid = st.getColumn(0).getInt64();
            std::vector<std::string> row;
            for (int c = 1; c <= 13; ++c)
                row.push_back(st.getColumn(c).getString());
            d = row[0];
            t = row[1];
        } else {
            d.clear();
            t.clear();
            rowid = 0;
        }
        st.reset();
    }
}
BENCHMARK(RawMoveNext);

void OpenMoveLastReadAll(benchmark::State& state)
{
    const std::string name = ReadingsDatabase(kRows);
    // Each iteration pays the whole path from opening the file to closing it, not only the move
    // and the read.
    for (auto _ : state) {
        auto db = dao::DefaultWorkspace().OpenDatabase(name);
        auto rs = db->OpenRecordset("BLOOD");
        rs->SetIndex("Readings");
        rs->MoveLast();
        benchmark::DoNotOptimize(tellora::Reading::From(*rs));
        rs->Close();
        db->Close();
    }
}
BENCHMARK(OpenMoveLastReadAll)->Unit(benchmark::kMillisecond);

void AppendDurable(benchmark::State& state)
{
    // Appends go to a copy, so the shared fixture keeps its million rows for the other benchmarks;
    // the copy is removed at the end.
    const std::string copy = ReadingsDatabase(kRows) + ".append";
    std::filesystem::copy_file(ReadingsDatabase(kRows), copy, std::filesystem::copy_options::overwrite_existing);
    auto db = dao::DefaultWorkspace().OpenDatabase(copy);
    auto rs = db->OpenRecordset("BLOOD");
    rs->SetIndex("Readings");
    // Indices continue from kRows, after the generated 0 to kRows−1, so each append gets a key of
    // its own.
    long i = kRows;
    for (auto _ : state) {
        rs->AddNew();
        tellora::Reading::NothingTaken(DateOf(i), TimeOf(i)).WriteTo(*rs);
        rs->Update(); // autocommit, synchronous=FULL
        ++i;
    }
    rs->Close();
    db->Close();
    std::filesystem::remove(copy);
}
BENCHMARK(AppendDurable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ReadingsDatabase(kRows); // build the fixture outside any timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Peak memory: %.1f MiB\n", PeakMemoryMiB());
    return 0;
}
