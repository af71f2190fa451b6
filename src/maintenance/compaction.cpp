/*
 * Compacts or repairs a readings database and compacts a pick-list store through the default dao
 * workspace, and turns any engine error into a message for the user. compactInto is the one
 * compaction path: it refuses a source that is its own scratch file, clears the scratch name, has
 * the engine compact the source into it with a callback that puts the copy in the source's place,
 * and discards the scratch file when an engine error arrives. An empty or missing name is not an
 * error: the step returns success and does nothing.
 */
#include "compaction.h"

#include "files.h"
#include "scratch.h"

#include "model/creation.h"

#include "platform/dao/dao.h"

#include <string_view>

namespace tellora {

namespace {

QString engineText(const dao::Error& e)
{
    return QString::fromStdString(e.Description());
}

// Compacts `source` into `scratch` and puts the copy in its place.
Failure compactInto(const QString& source, const QString& scratch, const QString& what)
{
    // Checked before anything touches the scratch name, so clearing it can never reach the file to
    // be compacted.
    if (SameFileName(source, scratch))
        return QStringLiteral("%1 is the compaction's scratch file and cannot be compacted itself.").arg(scratch);
    try {
        RemoveScratch(scratch);
        StepPoint("compact");
        // The source stays held from the first read until the copy has replaced it.
        dao::DefaultWorkspace().CompactDatabase(
            source.toStdString(), scratch.toStdString(), DatabaseLocale, [&] { ReplaceWithScratch(scratch, source); });
        return std::nullopt;
    } catch (const dao::Error& e) {
        // Whichever step threw the engine error, the scratch file is discarded before the message
        // is built.
        DiscardScratch(scratch);
        // `what` names the file for the user: the file name itself for a readings database, "The "
        // plus the store's name for a store.
        return QStringLiteral("%1 could not be compacted.  It is unchanged.\n\n%2").arg(what, engineText(e));
    }
}

} // namespace

QString StoreScratch(const PickList& list)
{
    // The list's extension follows the fixed stem, so each kind of store gets its own scratch
    // name.
    return QStringLiteral("NEWFILE") + QLatin1String(list.extension);
}

QString StoreName(const PickList& list)
{
    // The extensions are compared by content, not by pointer; any list other than the insulin
    // names counts as the injection sites.
    return std::string_view(list.extension) == InsulinNames.extension ? QStringLiteral("insulin names database")
                                                                      : QStringLiteral("injection sites database");
}

Failure CompactReadingsDatabase(const QString& fileName)
{
    if (fileName.isEmpty()) return std::nullopt; // a double-click beside the entries chooses nothing
    return compactInto(fileName, QString::fromLatin1(CompactScratch), fileName);
}

Failure RepairReadingsDatabase(const QString& fileName)
{
    if (fileName.isEmpty()) return std::nullopt;
    try {
        StepPoint("repair");
        // No scratch file is involved: the engine repairs the file where it lies.
        dao::DefaultWorkspace().RepairDatabase(fileName.toStdString());
        return std::nullopt;
    } catch (const dao::Error& e) {
        return QStringLiteral("%1 could not be repaired.  It is unchanged; restore it from a backup.\n\n%2")
            .arg(fileName, engineText(e));
    }
}

Failure CompactStore(const PickList& list, const QString& baseName)
{
    if (baseName.isEmpty()) return std::nullopt;
    const std::optional<QString> store = files::FindPresent(StoreFileName(list, baseName));
    // No store beside the database means there is nothing to compact, reported as success.
    if (!store) return std::nullopt;
    return compactInto(*store, StoreScratch(list), QStringLiteral("The ") + StoreName(list));
}

} // namespace tellora
