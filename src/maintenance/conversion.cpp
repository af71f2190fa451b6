/*
 * Converts an older readings database to a newer layout, each converter described as data: the
 * table layout to build, the fields read from each source row, and the fields written as the
 * missing mark. ConvertDatabase first has MakeScratchDatabase build an empty scratch database
 * whose BLOOD table has the target's text fields and the readings index. It then has
 * CopyIntoScratch copy every source row into that table inside one transaction and rename the
 * scratch database over the source. Any engine error along the way ends in the converter's failure
 * message, with the scratch database discarded and the source unchanged.
 */
#include "conversion.h"

#include "scratch.h"

#include "model/creation.h"

#include "platform/dao/dao.h"
#include "platform/dao/step_cursor.h"

#include <algorithm>
#include <memory>

namespace tellora {

using R = Reading;

// Eight fields are copied; Instype, Insamt and Site are filled with the missing mark. Fields are
// read by name, so the order of `copied` need not follow the table order of `target`.
const Conversion ToLayout350 {
    { R::Bdate, R::Btime, R::Bsugar, R::Bpressure, R::Bpulse, R::Bweight, R::Bcomm, R::Dpressure, R::Instype, R::Insamt,
        R::Site },
    { R::Bdate, R::Btime, R::Bsugar, R::Bpressure, R::Dpressure, R::Bpulse, R::Bweight, R::Bcomm },
    { R::Instype, R::Insamt, R::Site },
    "This database cannon be converted.",
};

// Eleven fields are copied; only SPO2 and Temp are filled with the missing mark.
const Conversion ToCurrentLayout {
    { R::Bdate, R::Btime, R::Bsugar, R::Bpressure, R::Bpulse, R::Bweight, R::Bcomm, R::Dpressure, R::Instype, R::Insamt,
        R::Site, R::SPO2, R::Temp },
    { R::Bdate, R::Btime, R::Bsugar, R::Bpressure, R::Dpressure, R::Bpulse, R::Bweight, R::Bcomm, R::Insamt, R::Instype,
        R::Site },
    { R::SPO2, R::Temp },
    "This database cannot be converted.",
};

namespace {

const QString scratchName = QString::fromLatin1(ConversionScratch);

// About a hundred steps of the progress bar, whatever the row count.
long progressStride(long count)
{
    // For example, 25,000 rows give a stride of 250, while 50 rows give 0, which is raised to 1 so
    // that every row is shown.
    return std::max(1L, count / 100);
}

} // namespace

void MakeScratchDatabase(const Conversion& conversion)
{
    RemoveScratch(scratchName);
    StepPoint("create");
    // A throw from CreateDatabase leaves the try below unentered and goes straight to the caller.
    auto db = dao::DefaultWorkspace().CreateDatabase(ConversionScratch, DatabaseLocale, dao::dbVersion30);
    try {
        dao::TableDef td = db->CreateTableDef("BLOOD");
        for (R::Field f : conversion.target)
            td.Fields.push_back(td.CreateField(FieldName(f), dao::FieldType::Text, ReadingFields[f].size));
        AddReadingsIndex(td);
        db->AppendTableDef(td);
        // Closed so that CopyIntoScratch can reopen the scratch database by name.
        db->Close();
    } catch (const dao::Error&) {
        // The database object goes before its file is discarded.
        db.reset();
        DiscardScratch(scratchName);
        // Rethrown so that ConvertDatabase reports the converter's failure.
        throw;
    }
}

ConversionResult CopyIntoScratch(
    const Conversion& conversion, const QString& source, const ConversionProgress& progress)
{
    const ConversionResult failed { ConversionEnd::Failed, QString::fromLatin1(conversion.failure) };
    // The scratch database this call would read into is the source itself, so it is dropped and
    // the source refused.
    if (SameFileName(source, scratchName)) {
        DiscardScratch(scratchName);
        return failed;
    }
    auto& ws = dao::DefaultWorkspace();
    std::unique_ptr<dao::Database> src, out;
    try {
        src = ws.OpenDatabase(source.toStdString());
        // Held from the first read until the converted copy has replaced it.
        src->HoldExclusively();
        long count = 0;
        {
            auto rs = src->OpenRecordset("BLOOD");
            rs->SetIndex(ReadingsIndexName);
            // An empty table counts as 0 without asking it for a record count.
            count = rs->EOF_() ? 0 : rs->RecordCount();
            rs->Close();
        }
        // An empty source is not converted: the user gets its own message, and the source stays as
        // it was.
        if (count == 0) {
            src->Close();
            DiscardScratch(scratchName);
            return { ConversionEnd::NoRecords, QStringLiteral("There are no records in the selected database.") };
        }
        // The fields the target fills that this source has: a value in one
        // of them would be lost, so the source is refused instead.
        std::vector<R::Field> guarded;
        // Only the filled fields that the source table actually has are guarded; a source without
        // them has nothing that could be lost.
        const dao::TableDef def = src->GetTableDef("BLOOD");
        for (R::Field f : conversion.filled)
            if (def.FindField(FieldName(f))) guarded.push_back(f);

        if (progress.start) progress.start(count);
        out = ws.OpenDatabase(ConversionScratch);
        auto target = out->OpenRecordset("BLOOD");
        {
            // Committed only after the last row; an exception thrown in the loop skips the commit.
            dao::Transaction tx(ws);
            dao::StepCursor rows(*src, ReadingsTableName, ReadingsIndexName);
            const long stride = progressStride(count);
            long row = 0, shown = 0;
            for (; !rows.EOF_(); rows.MoveNext()) {
                StepPoint("copy");
                ++row;
                Reading r;
                for (R::Field f : conversion.copied) {
                    r[f] = rows.GetValue(FieldName(f));
                    // One Null in a copied field fails the whole conversion through the catch
                    // below.
                    if (!r[f])
                        throw dao::Error(
                            dao::errInvalidUseOfNull, std::string("The field ") + FieldName(f) + " holds no value.");
                }
                for (R::Field f : guarded) {
                    r[f] = rows.GetValue(FieldName(f));
                    if (r.Holds(f))
                        throw dao::Error(dao::errIllegalOperation,
                            std::string("The field ") + FieldName(f)
                                + " holds a value that the conversion would lose.");
                }
                for (R::Field f : conversion.filled)
                    r[f] = std::string(MissingMark);
                target->AddNew();
                for (R::Field f : conversion.target)
                    target->SetValue(FieldName(f), r[f]);
                target->Update();
                // With 1,055 rows the stride is 10: rows 10, 20, … 1,050 are shown, and row 1,055
                // through `row == count`.
                if (progress.advance && (row % stride == 0 || row == count)) {
                    progress.advance(row);
                    shown = row;
                }
            }
            // Reached only when the cursor saw a different number of rows than the count, so the
            // last row is always shown.
            if (progress.advance && shown != row) progress.advance(row);
            StepPoint("commit");
            tx.Commit();
        }
        target->Close();
        out->Close();
        // The scratch database is closed before the rename; the source stays open and held until
        // it has been replaced.
        ReplaceWithScratch(scratchName, source);
        src->Close();
        return { ConversionEnd::Converted, {} };
    } catch (const dao::Error&) {
        if (out) out->Close();
        if (src) src->Close();
        DiscardScratch(scratchName);
        return failed;
    }
}

ConversionResult ConvertDatabase(
    const Conversion& conversion, const QString& source, const ConversionProgress& progress)
{
    // Refused before MakeScratchDatabase clears the scratch name, which would otherwise be the
    // source.
    if (SameFileName(source, scratchName)) return { ConversionEnd::Failed, QString::fromLatin1(conversion.failure) };
    try {
        MakeScratchDatabase(conversion);
    } catch (const dao::Error&) {
        // A failure to build the scratch database gives the same message as a failed copy.
        return { ConversionEnd::Failed, QString::fromLatin1(conversion.failure) };
    }
    return CopyIntoScratch(conversion, source, progress);
}

} // namespace tellora
