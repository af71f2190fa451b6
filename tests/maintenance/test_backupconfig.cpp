// BACKUP.CFG: one 75-byte record, blank-filled, written in place; the file of
// fixed-length records and code page 1252 it is written with.
#include "maintenance/backupconfig.h"
#include "maintenance/system_calls.h"

#include "support/file_size_limit.h"
#include "support/tempdir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace tellora;
using testsupport::ProgramFolder;

namespace {
// Builds the exact bytes of a saved record: the path followed by blanks up to 75 bytes. For
// example, "/media/backup" is 13 bytes and gets 62 blanks. Every caller here passes fewer than 75
// bytes.
QByteArray padded(const QByteArray& path)
{
    return path + QByteArray(75 - path.size(), ' ');
}
} // namespace

TEST(BackupConfig, AbsentUntilSavedThenReadBackWithoutTrailingBlanks)
{
    ProgramFolder folder;
    // A fresh program folder has no BACKUP.CFG, so reading reports Missing rather than an empty
    // path.
    EXPECT_EQ(ReadBackupConfig().state, BackupConfig::State::Missing);

    ASSERT_TRUE(SaveBackupPath("/media/backup").ok());
    // The file holds only the padded record, exactly 75 bytes, with no line ending after it.
    EXPECT_EQ(folder.read("BACKUP.CFG"), padded("/media/backup"));
    const BackupConfig config = ReadBackupConfig();
    EXPECT_EQ(config.state, BackupConfig::State::Read);
    // Reading drops the blanks that the save added, so the path comes back as it was given.
    EXPECT_EQ(config.path, "/media/backup");
}

TEST(BackupConfig, PathsOf75And76Characters)
{
    ProgramFolder folder;
    // One slash plus 74 'x' makes 75 characters, which fills the record exactly.
    const QString p75 = "/" + QString(74, 'x');
    EXPECT_EQ(CheckBackupPath(p75), BackupPathProblem::None);
    ASSERT_TRUE(SaveBackupPath(p75).ok());
    EXPECT_EQ(folder.read("BACKUP.CFG"), p75.toLatin1()); // no blank at all
    EXPECT_EQ(ReadBackupConfig().path, p75);

    // One more character cannot be stored whole: refused, nothing written.
    const QString p76 = p75 + "y";
    // A 76th character cannot fit, so the check reports TooLong. The save is refused before
    // anything is written, and the read below shows the 75-character record is still there.
    EXPECT_EQ(CheckBackupPath(p76), BackupPathProblem::TooLong);
    EXPECT_FALSE(SaveBackupPath(p76).ok());
    EXPECT_EQ(folder.read("BACKUP.CFG"), p75.toLatin1());
}

TEST(BackupConfig, AShorterPathAfterALongerOneOverwritesAll75Bytes)
{
    ProgramFolder folder;
    // A 61-character path goes first, so any stale bytes from it would show if a later save wrote
    // only the length of its own path.
    ASSERT_TRUE(SaveBackupPath("/" + QString(60, 'L')).ok());
    ASSERT_TRUE(SaveBackupPath("/s").ok());
    // "/s" plus 73 blanks covers every byte the 61-character path used.
    EXPECT_EQ(folder.read("BACKUP.CFG"), padded("/s"));
    EXPECT_EQ(ReadBackupConfig().path, "/s");
}

TEST(BackupConfig, ALongerFileKeepsItsTailAndTheCaseItHasOnDisk)
{
    ProgramFolder folder;
    // Bytes past the 75-byte record must survive a save, because the record is written in place at
    // the start of the file.
    const QByteArray tail = "\r\nwritten by something else";
    folder.write("backup.cfg", padded("/old") + tail);
    ASSERT_TRUE(SaveBackupPath("/new/folder").ok());
    // The save reused the lower-case file on disk and did not create an upper-case one beside it.
    EXPECT_FALSE(folder.exists("BACKUP.CFG"));
    EXPECT_EQ(folder.read("backup.cfg"), padded("/new/folder") + tail);
    EXPECT_EQ(ReadBackupConfig().path, "/new/folder");
}

TEST(BackupConfig, ReadingKeepsLeadingBlanksAndTakesAShortFileAsItIs)
{
    ProgramFolder folder;
    struct Case {
        QByteArray bytes;
        QString path;
    } cases[] = {
        { padded("  /lead"), "  /lead" }, { "/short  ", "/short" }, { QByteArray(75, ' '), "" },
        { padded("/M\xfcller"), QString::fromUtf8("/Müller") }, // code page 1252
    };
    // In each case the bytes on disk map to the expected path. Only trailing blanks are dropped
    // and leading ones are kept. A file shorter than 75 bytes is taken as it is. An all-blank
    // record gives an empty path, still in state Read. The byte after "/M" is decoded through code
    // page 1252.
    for (const Case& c : cases) {
        folder.write("BACKUP.CFG", c.bytes);
        const BackupConfig config = ReadBackupConfig();
        EXPECT_EQ(config.state, BackupConfig::State::Read);
        // Streams the raw bytes, so a failing case identifies itself in the output.
        EXPECT_EQ(config.path, c.path) << c.bytes.constData();
    }
}

TEST(BackupConfig, PathsThatWouldNotReadBackAsTheSameFolderAreRefused)
{
    EXPECT_EQ(CheckBackupPath(QString::fromUtf8("/backup/Müller")), BackupPathProblem::None);
    // These characters are outside code page 1252, so they could not be written and read back as
    // the same text.
    EXPECT_EQ(CheckBackupPath(QString::fromUtf8("/backup/日本")), BackupPathProblem::NotStorable);
    // A trailing blank would be dropped on reading, so the path read back would name a different
    // folder.
    EXPECT_EQ(CheckBackupPath("/backup/trailing "), BackupPathProblem::EndsInBlank);
    // Each problem other than None has a non-empty message to show the user.
    for (auto p : { BackupPathProblem::TooLong, BackupPathProblem::NotStorable, BackupPathProblem::EndsInBlank })
        EXPECT_FALSE(BackupPathMessage(p).isEmpty());
}

TEST(BackupConfig, AnUnreadableFileIsReportedNotTakenAsMissing)
{
    ProgramFolder folder;
    folder.write("BACKUP.CFG", padded("/b"));
    // The seam makes every Read call fail with EIO and lets every other call through with 0. It is
    // cleared right after the read, so the assertions and later tests run with normal I/O.
    files::sys::SetSeam([](files::sys::Call call, const QString&) { return call == files::sys::Call::Read ? EIO : 0; });
    const BackupConfig config = ReadBackupConfig();
    files::sys::SetSeam({});
    // A file that exists but cannot be read reports Unreadable with an error text, not Missing.
    EXPECT_EQ(config.state, BackupConfig::State::Unreadable);
    EXPECT_FALSE(config.error.isEmpty());
}

TEST(BackupConfig, ASaveThatCannotBeWrittenLeavesTheOldFileOrNone)
{
    ProgramFolder folder;
    // A file size limit of nothing fails every write, as a full disk does.
    const auto failingWrites = [](const std::function<void()>& work) {
        const testsupport::FileSizeLimit full(0);
        ASSERT_TRUE(full.ok());
        work();
    };
    failingWrites([] { EXPECT_FALSE(SaveBackupPath("/media/backup").ok()); });
    // The failed first save leaves no file at all, not a partial or empty one.
    EXPECT_FALSE(folder.exists("BACKUP.CFG"));

    // A longer file written by someone else: its tail and its mode stay through a good Save.
    folder.write("BACKUP.CFG", padded("/media/old") + "tail");
    // Owner-only mode is set so the later check can tell whether a good save kept the file's mode.
    QFile::setPermissions(folder.file("BACKUP.CFG"), QFile::ReadOwner | QFile::WriteOwner);
    const auto mode = QFile::permissions(folder.file("BACKUP.CFG"));
    failingWrites([] { EXPECT_FALSE(SaveBackupPath("/media/new").ok()); });
    // The failed save left both the old record and the tail untouched.
    EXPECT_EQ(folder.read("BACKUP.CFG"), padded("/media/old") + "tail");
    ASSERT_TRUE(SaveBackupPath("/media/new").ok());
    EXPECT_EQ(folder.read("BACKUP.CFG"), padded("/media/new") + "tail");
    EXPECT_EQ(QFile::permissions(folder.file("BACKUP.CFG")), mode);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "BACKUP.CFG" });
}

TEST(BackupConfig, ALinkedFileStaysLinkedAndTheFileItNamesIsSaved)
{
    ProgramFolder folder;
    // BACKUP.CFG kept in a synced folder, linked into the program folder.
    QTemporaryDir synced;
    const QString real = QDir(synced.path()).filePath("BACKUP.CFG");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(padded("/media/old"));
    }
    // The program folder's BACKUP.CFG is a symbolic link to the file in the synced folder.
    ASSERT_TRUE(QFile::link(real, folder.file("BACKUP.CFG")));
    ASSERT_TRUE(SaveBackupPath("/media/new").ok());
    // After the save the entry is still a link to the same target, and reading through it gives
    // the new record.
    EXPECT_EQ(QFileInfo(folder.file("BACKUP.CFG")).symLinkTarget(), real);
    EXPECT_EQ(folder.read("BACKUP.CFG"), padded("/media/new"));
    EXPECT_EQ(ReadBackupConfig().path, "/media/new");
    // No scratch or backup file appears beside the link's target either.
    EXPECT_EQ(QDir(synced.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "BACKUP.CFG" });
    // QDir::System is included so that any extra symbolic link, broken or not, would be listed
    // too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { "BACKUP.CFG" });
}

TEST(BackupConfig, IsReadFromTheFolderAskedForWhateverFolderIsCurrent)
{
    ProgramFolder folder;
    ASSERT_TRUE(SaveBackupPath("/media/backup").ok());
    const QString program = folder.path();
    // A second ProgramFolder becomes the current folder, so the calls without an argument use it
    // from here on.
    ProgramFolder elsewhere;
    ASSERT_TRUE(SaveBackupPath("/media/another").ok());
    // Given an explicit folder, ReadBackupConfig reads from there whatever folder is current.
    EXPECT_EQ(ReadBackupConfig(program).path, "/media/backup");
    EXPECT_EQ(ReadBackupConfig().path, "/media/another");
}

TEST(Records, WriteInPlaceWithoutShorteningAndReadWhatIsThere)
{
    ProgramFolder folder;
    const QByteArray first(10, 'a'), second(10, 'b');
    // Records are numbered from 1. With length 10, record 1 takes bytes 0–9 and record 2 takes
    // bytes 10–19.
    ASSERT_TRUE(WriteRecord("r.dat", 10, 1, first).ok());
    EXPECT_EQ(folder.read("r.dat"), first);
    ASSERT_TRUE(WriteRecord("r.dat", 10, 2, second).ok());
    // Rewriting record 1 leaves record 2 and the file's length as they were.
    ASSERT_TRUE(WriteRecord("r.dat", 10, 1, QByteArray(10, 'c')).ok());
    EXPECT_EQ(folder.read("r.dat"), QByteArray(10, 'c') + second);

    QByteArray got;
    ASSERT_TRUE(ReadRecord("r.dat", 10, 2, got).ok());
    EXPECT_EQ(got, second);
    folder.write("short.dat", "abc");
    // A 3-byte file read as record 1 of length 10 succeeds and gives back the 3 bytes that are
    // there.
    ASSERT_TRUE(ReadRecord("short.dat", 10, 1, got).ok());
    EXPECT_EQ(got, "abc");
    // Reading from a file that does not exist is an error.
    EXPECT_FALSE(ReadRecord("absent.dat", 10, 1, got).ok());
    // The data must be exactly the record length, so 9 bytes for a 10-byte record are refused.
    EXPECT_FALSE(WriteRecord("r.dat", 10, 1, "too short").ok());
}

TEST(Cp1252, EncodesWhatTheCodePageHoldsAndRefusesTheRest)
{
    // The text includes €, ‰ and Ÿ, which code page 1252 places in its 0x80–0x9F range.
    const QString text = QString::fromUtf8("C:\\Sicherung\\Müller €‰Ÿ");
    const auto bytes = ToCp1252(text);
    ASSERT_TRUE(bytes);
    // Each character becomes one byte.
    EXPECT_EQ(bytes->size(), text.size());
    EXPECT_EQ(uchar(bytes->at(text.indexOf(QChar(0x20AC)))), 0x80);
    EXPECT_EQ(FromCp1252(*bytes), text);
    // CJK characters and ā are outside the code page, so encoding gives no value.
    EXPECT_FALSE(ToCp1252(QString::fromUtf8("/backup/日本")));
    EXPECT_FALSE(ToCp1252(QString::fromUtf8("/backup/\u0101")));
}
