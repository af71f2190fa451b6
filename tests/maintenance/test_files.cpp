// The file library: presence test, whole-file copies that replace their target
// only when complete, deletion.
#include "maintenance/copies.h"
#include "maintenance/system_calls.h"

#include "support/child.h"
#include "support/tempdir.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace tellora;
using testsupport::ProgramFolder;

namespace {

using Call = files::sys::Call;

// Fails every system call `call` while it lives.
struct InjectFault {
    // The seam answers EIO for the chosen call and 0 for every other one, so only that kind of
    // call fails.
    explicit InjectFault(Call call)
    {
        files::sys::SetSeam([call](Call c, const QString&) { return c == call ? EIO : 0; });
    }
    // Clears the seam, so the fault lasts only while this object is in scope.
    ~InjectFault() { files::sys::SetSeam({}); }
};

QStringList allFiles(const QString& folder)
{
    // Hidden files are included so that a scratch file left by a copy shows up, and the names are
    // sorted for comparison with fixed lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(Presence, MatchesWithoutCaseAndReturnsTheNameOnDisk)
{
    ProgramFolder folder;
    folder.write("Jane_Doe.mdb", "x");
    folder.write("jane_doe.MDB", "y");
    folder.write("Only_One.mdb", "o");
    folder.write("Mixed.Qnm", "z");
    folder.write(".hidden.qst", "h");
    QDir().mkdir("Folder.qst");

    // Each case pairs the name asked for with the name on disk expected back, or nullopt when no
    // single file answers.
    struct Case {
        const char* asked;
        std::optional<QString> found;
    } cases[] = {
        { "Jane_Doe.mdb", "Jane_Doe.mdb" }, // the exact spelling first
        { "jane_doe.MDB", "jane_doe.MDB" },
        { "MIXED.QNM", "Mixed.Qnm" }, // the one file that differs in case only
        { "only_one.MDB", "Only_One.mdb" },
        { "JANE_DOE.MDB", std::nullopt }, // case twins are two people's: no choice between them
        { ".hidden.qst", std::nullopt }, // hidden files do not count
        { "folder.qst", std::nullopt }, // nor folders
        { "absent.mdb", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::FindPresent(c.asked), c.found) << c.asked;
    // The two-argument form looks in the given folder and also answers a name that differs in case
    // only.
    EXPECT_EQ(files::FindPresent(folder.path(), "mixed.qnm"), QString("Mixed.Qnm"));
    bool ambiguous = false;
    // JANE_DOE.mdb matches both Jane_Doe.mdb and jane_doe.MDB without regard to case, so nothing
    // is returned and the flag says why.
    EXPECT_EQ(files::FindPresent(folder.path(), "JANE_DOE.mdb", false, &ambiguous), std::nullopt);
    EXPECT_TRUE(ambiguous);
    EXPECT_EQ(files::FindPresent(folder.path(), "mixed.qnm", true, nullptr), std::nullopt); // exact names only
    // Both case twins count, so 2.
    EXPECT_EQ(files::CountCaseMatches(folder.path(), "JANE_DOE.MDB"), 2);
}

TEST(Join, AddsExactlyOneSeparator)
{
    // A folder without a trailing separator gets one between it and the name.
    EXPECT_EQ(files::Join("/backup", "A.mdb"), "/backup/A.mdb");
    EXPECT_EQ(files::Join("/backup/", "A.mdb"), "/backup//A.mdb");
}

TEST(CopyFile, ReplacesTheTargetWholeAndKeepsTheSourceMode)
{
    ProgramFolder folder;
    // 3 MiB plus 17 bytes, with byte i set to i*7 cut to a char, so byte 40 is 280 mod 256 = 24.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    folder.write("src.mdb", big);
    // Mode rw-r-----, unlike a new file's usual mode, so a copy that did not carry the mode over
    // would differ.
    QFile::setPermissions(folder.file("src.mdb"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    folder.write("dst.mdb", "older and longer than nothing");

    ASSERT_TRUE(files::CopyFile("src.mdb", "dst.mdb").ok());
    EXPECT_EQ(folder.read("dst.mdb"), big);
    // The mask drops the Owner flags, which depend on who runs the test, and keeps the User, Group
    // and Other ones.
    EXPECT_EQ(QFile::permissions(folder.file("dst.mdb")) & 0x0fff, QFile::permissions(folder.file("src.mdb")) & 0x0fff);
    // No scratch file stays.
    EXPECT_EQ(allFiles(folder.path()), QStringList({ "dst.mdb", "src.mdb" }));
}

TEST(CopyFile, AFailureAtAnyStepLeavesTheTargetAsItWasAndNoScratchFile)
{
    ProgramFolder folder;
    folder.write("src.mdb", QByteArray(100000, 'n'));
    folder.write("dst.mdb", "the old copy");
    // Each of the copy's four kinds of call fails in turn; every time, the old target stays and no
    // scratch file is left.
    for (const Call call : { Call::Create, Call::Write, Call::Fsync, Call::Rename }) {
        SCOPED_TRACE(int(call));
        InjectFault fault(call);
        const files::Result r = files::CopyFile("src.mdb", "dst.mdb");
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(folder.read("dst.mdb"), "the old copy");
        EXPECT_EQ(allFiles(folder.path()), QStringList({ "dst.mdb", "src.mdb" }));
    }
}

TEST(CopyFile, AKilledCopyLeavesTheTargetWholeAndTheNextStartClearsOnlyItsScratch)
{
    ProgramFolder folder;
    const QByteArray source(24 * 1024 * 1024, 's');
    folder.write("src.mdb", source);
    folder.write("dst.mdb", "the old copy");
    // Named as a copy's scratch file is, but the person's.
    folder.write(".dst.mdb.abcdef", "the person's own hidden file");
    const QStringList expected { ".dst.mdb.abcdef", "dst.mdb", "src.mdb" };
    // Killed at each step, and once at whatever moment the copy has reached.
    for (const std::optional<Call> at : std::initializer_list<std::optional<Call>> {
             Call::Create, Call::Write, Call::Fsync, Call::Rename, std::nullopt }) {
        SCOPED_TRACE(at ? int(*at) : -1);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child kills itself at the chosen call; with nullopt, no call matches, so the
            // parent's kill after 30 ms stops the copy wherever the 24 MiB copy has reached.
            files::sys::SetSeam([at](Call c, const QString&) {
                if (c == at) ::raise(SIGKILL);
                return 0;
            });
            // The copy repeats until the kill arrives, so a kill is sure to land in the middle of
            // one.
            for (;;)
                files::CopyFile("src.mdb", "dst.mdb");
        }
        ::usleep(at ? 1000 : 30000);
        ::kill(child, SIGKILL);
        // Passes whether the child killed itself or was killed by the parent.
        EXPECT_TRUE(testsupport::killedBySignal(child));
        EXPECT_TRUE(folder.read("dst.mdb") == "the old copy" || folder.read("dst.mdb") == source); // never a part
        EXPECT_EQ(files::FindPresent("dst.mdb"), QString("dst.mdb"));
        // Clears the killed copy's scratch file and leaves the person's own hidden file.
        files::FinishInterruptedSets(folder.path());
        EXPECT_TRUE(folder.read("dst.mdb") == "the old copy" || folder.read("dst.mdb") == source);
        EXPECT_EQ(allFiles(folder.path()), expected);
        // Each round starts again from the old copy.
        folder.write("dst.mdb", "the old copy");
    }
    // After every kind of kill, a normal copy still succeeds and leaves only the three expected
    // files.
    ASSERT_TRUE(files::CopyFile("src.mdb", "dst.mdb").ok());
    EXPECT_EQ(folder.read("dst.mdb"), source);
    EXPECT_EQ(allFiles(folder.path()), expected);
}

TEST(CopyFile, RefusesAMissingSourceOrAFolderAndAMissingTargetFolder)
{
    ProgramFolder folder;
    QDir().mkdir("sub");
    folder.write("src.mdb", "x");
    EXPECT_FALSE(files::CopyFile("absent.mdb", "dst.mdb").ok());
    EXPECT_FALSE(files::CopyFile("sub", "dst.mdb").ok());
    // The target's folder does not exist; none of the three refusals creates dst.mdb.
    EXPECT_FALSE(files::CopyFile("src.mdb", "nowhere/dst.mdb").ok());
    EXPECT_FALSE(folder.exists("dst.mdb"));
}

TEST(Delete, ReportsFailure)
{
    ProgramFolder folder;
    folder.write("c", "A");

    // Deleting an absent file reports failure.
    EXPECT_FALSE(files::DeleteFile("absent").ok());
    {
        InjectFault fault(Call::Unlink);
        EXPECT_FALSE(files::DeleteFile("c").ok());
        EXPECT_TRUE(folder.exists("c"));
    }
    // Once the fault is gone, the same file deletes.
    EXPECT_TRUE(files::DeleteFile("c").ok());
    EXPECT_FALSE(folder.exists("c"));
}
