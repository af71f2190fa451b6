#include "compactdbase.h"

#include "maintenance/compaction.h"
#include "maintenance/files.h"

#include "model/picklist.h"
#include "shell/shell.h"

#include "platform/forms/accessible.h"
#include "platform/forms/desktop.h"

namespace tellora {

namespace {

const MaintenanceWindowDescription compactWindow {
    CompactDbase::FormName,
    "Compact a Database",
    5175,
    4770,
    "Doubleclick the Database you want compacted.",
    { 120, 240, 5055, 375 },
    { 960, 840, 3255, 2490 },
    { 1800, 3720, 1575, 495 },
    140,
};

const MaintenanceWindowDescription repairWindow {
    RepairDbase::FormName,
    "Repair a Database",
    4800,
    4635,
    "Doubleclick the file you need to repair.",
    { 240, 240, 4335, 255 },
    { 360, 720, 4095, 2490 },
    { 1440, 3600, 1815, 495 },
    130,
};

// Runs a long step under the hourglass and reports its failure once the
// ordinary pointer is back; true when the step succeeded.
bool underHourglass(const std::function<Failure()>& step)
{
    forms::SetMousePointer(forms::vbHourglass);
    const Failure failure = step();
    forms::SetMousePointer(forms::vbArrow);
    if (failure) forms::MsgBox(*failure);
    return !failure;
}

// Compacts a store of the open database: a failure is shown, the result said.
void compactStoreOfOpenDatabase(const PickList& list)
{
    const QString base = OpenBaseName();
    const bool present = !base.isEmpty() && files::FindPresent(StoreFileName(list, base));
    if (const Failure failure = CompactStore(list, base)) {
        forms::MsgBox(*failure);
        return;
    }
    // Nothing shows either way: a screen reader hears which it was.
    forms::AnnounceResult(present ? QStringLiteral("The %1 was compacted.").arg(StoreName(list))
                                  : QStringLiteral("There is no %1 to compact.").arg(StoreName(list)));
}

} // namespace

CompactDbase::CompactDbase()
    : MaintenanceForm(compactWindow)
{
}

void CompactDbase::File1_DblClick()
{
    const QString file = File1.FileName();
    if (file.isEmpty()) return; // beside the entries: nothing chosen, nothing to compact
    const bool compacted = underHourglass([&] { return CompactReadingsDatabase(file); });
    Unload();
    if (compacted) forms::AnnounceResult(QStringLiteral("The database %1 was compacted.").arg(file));
}

RepairDbase::RepairDbase()
    : MaintenanceForm(repairWindow)
{
}

void RepairDbase::File1_DblClick()
{
    const QString file = File1.FileName();
    if (file.isEmpty()) return;
    forms::Beep();
    forms::MsgBox("YOU SHOULD RUN THE COMPACT UTILITY AFTER REPAIRING THE DATABASE", forms::Buttons::OK,
        forms::Icon::Information, "Tellora");
    const bool repaired = underHourglass([&] { return RepairReadingsDatabase(file); });
    Unload();
    if (repaired) forms::AnnounceResult(QStringLiteral("The database %1 was repaired.").arg(file));
}

void mnuUtilitiesCompINDbase_Click()
{
    compactStoreOfOpenDatabase(InsulinNames);
}

void mnuUtilitiesCompISDbase_Click()
{
    compactStoreOfOpenDatabase(InjectionSites);
}

} // namespace tellora
