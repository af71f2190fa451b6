#include "register.h"

#include "windows/backupdbase.h"
#include "windows/cback.h"
#include "windows/compactdbase.h"
#include "windows/convertdbase.h"
#include "windows/deletedbase.h"
#include "windows/restbackup.h"

#include "backupset.h"

#include "shell/shell.h"

#include "platform/forms/activation.h"
#include "platform/forms/desktop.h"
#include "platform/forms/registry.h"

#include <QStringList>

#include <utility>

namespace tellora {

void RegisterMaintenanceWindows()
{
    using forms::Forms;
    Forms::Register(Cback::FormName, [] { return new Cback; });
    Forms::Register(Brow::FormName, [] { return new Brow; });
    Forms::Register(RestBackup::FormName, [] { return new RestBackup; });
    Forms::Register(DeleteDbase::FormName, [] { return new DeleteDbase; });
    Forms::Register(CompactDbase::FormName, [] { return new CompactDbase; });
    Forms::Register(RepairDbase::FormName, [] { return new RepairDbase; });
    Forms::Register(ConvertDbase::FormName, [] { return new ConvertDbase; });
    Forms::Register(ConvertNewDbase::FormName, [] { return new ConvertNewDbase; });
    Forms::RegisterCommand(BackupCommandName, [] { BackupDbase(); });
    Forms::RegisterCommand("mnuUtilitiesCompINDbase_Click", [] { mnuUtilitiesCompINDbase_Click(); });
    Forms::RegisterCommand("mnuUtilitiesCompISDbase_Click", [] { mnuUtilitiesCompISDbase_Click(); });
    // A backup or restore killed part way left its set half replaced: it is
    // made whole where the program lives before anything opens it, and the
    // person told where an earlier file was kept once the start panel holds
    // the keyboard (a box shown sooner could end up under it).
    static QStringList notes;
    Forms::RegisterCommand(StartRecoveryCommand, [] { notes = RecoverInterruptedSets(forms::ProgramFolder()); });
    Forms::RegisterCommand(StartNotesCommand, [] {
        if (notes.isEmpty()) return;
        forms::OnceWorkingWindowSettles([told = std::exchange(notes, {})](forms::Form&) {
            for (const QString& note : told)
                forms::MsgBox(note);
        });
    });
}

} // namespace tellora
