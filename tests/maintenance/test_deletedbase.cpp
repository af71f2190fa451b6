// Deleting a database set from the "Delete Database" window.
#include "maintenance_fixture.h"

#include "maintenance/windows/deletedbase.h"

using namespace maintenancetest;

namespace {

// Two sets, JANE_DOE and JOHN_ROE, exist before each test, so every deletion can be checked
// against a neighbour that must stay untouched; each set is the three files .mdb, .qnm and .qst,
// as the remaining listing in the first test shows.
class DeleteTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeSet("JANE_DOE");
        makeSet("JOHN_ROE");
    }
    // Opens the window from the Utilities menu and returns it, or nullptr when none is open; a
    // menu item that does not trigger is recorded but does not stop the test.
    DeleteDbase* openWindow()
    {
        EXPECT_TRUE(main()->mnuUtilitiesDeleteDbase.Trigger());
        return Forms::Find<DeleteDbase>();
    }
    // Whatever ends the window, it must be gone, have given back the lock it took on opening and
    // show the panel it hid, the two states checked while the window is open.
    void expectClosedAndUnlocked()
    {
        EXPECT_EQ(Forms::Find<DeleteDbase>(), nullptr);
        EXPECT_TRUE(unlocked());
        EXPECT_TRUE(panelShown());
    }
};

} // namespace

TEST_F(DeleteTest, ADoubleClickDeletesTheWholeSetAtOnceAndNothingElse)
{
    const QByteArray other = folder.read("JOHN_ROE.mdb");
    DeleteDbase* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(locked());
    EXPECT_EQ(w->Label1.Caption(), "Double click the database you  would like to delete.");
    // A double-click alone deletes the set: no question is asked, so no message may appear.
    doubleClick(w->File1, "JANE_DOE.mdb");

    EXPECT_TRUE(desk.messages.empty());
    expectClosedAndUnlocked();
    // Only JOHN_ROE's three files remain, so all three of JANE_DOE's went and nothing beside them.
    EXPECT_EQ(filesOf(folder.path()), QStringList({ "JOHN_ROE.mdb", "JOHN_ROE.qnm", "JOHN_ROE.qst" }));
    EXPECT_EQ(folder.read("JOHN_ROE.mdb"), other);
}

TEST_F(DeleteTest, MissingStoresAreSkippedAndAScratchFileIsDeletedLikeAnyOther)
{
    makeSet("NO_STORES", false);
    folder.write("PARTSNEW.MDB", "left by an earlier run");
    // Each double-click closes the window, so it is opened afresh for the second deletion.
    doubleClick(openWindow()->File1, "NO_STORES.mdb");
    doubleClick(openWindow()->File1, "PARTSNEW.MDB");
    EXPECT_TRUE(desk.messages.empty());
    EXPECT_FALSE(folder.exists("NO_STORES.mdb"));
    EXPECT_FALSE(folder.exists("PARTSNEW.MDB"));
    // Six files are the two starting sets' three each: nothing of NO_STORES or the scratch file
    // remains.
    EXPECT_EQ(filesOf(folder.path()).size(), 6);
}

TEST_F(DeleteTest, AReadingsDatabaseThatWillNotGoKeepsItsStoresAndIsReported)
{
    const QStringList before = filesOf(folder.path());
    // The fault hits only the unlink of JANE_DOE.mdb; since the listing stays as it was, the set's
    // stores are kept when its database cannot go.
    InjectFault fault(Call::Unlink, "JANE_DOE.mdb");
    doubleClick(openWindow()->File1, "JANE_DOE.mdb");
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_TRUE(desk.messages[0].text.startsWith("JANE_DOE.mdb could not be deleted."));
    expectClosedAndUnlocked();
    EXPECT_EQ(filesOf(folder.path()), before);
}

TEST_F(DeleteTest, AStoreThatWillNotGoIsReportedAndTheRestOfTheSetIsDeleted)
{
    // Here only the .qnm store refuses; the one message names it, while the database and the .qst
    // store are still deleted.
    InjectFault fault(Call::Unlink, "JANE_DOE.qnm");
    doubleClick(openWindow()->File1, "JANE_DOE.mdb");
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_TRUE(desk.messages[0].text.startsWith("JANE_DOE.qnm could not be deleted."));
    expectClosedAndUnlocked();
    EXPECT_TRUE(folder.exists("JANE_DOE.qnm"));
    EXPECT_FALSE(folder.exists("JANE_DOE.mdb"));
    EXPECT_FALSE(folder.exists("JANE_DOE.qst"));
}

TEST_F(DeleteTest, NothingChosenOrCancelledDeletesNothing)
{
    const QStringList before = filesOf(folder.path());
    // An empty name, the Cancel button and closing the window are the three ways out; each must
    // leave the window closed and unlocked with no file deleted.
    doubleClick(openWindow()->File1, "");
    expectClosedAndUnlocked();
    click(&openWindow()->Cancel);
    expectClosedAndUnlocked();
    openWindow()->close();
    expectClosedAndUnlocked();
    EXPECT_TRUE(desk.messages.empty());
    EXPECT_EQ(filesOf(folder.path()), before);
}

TEST_F(DeleteTest, TheListIsTheFolderAtOpeningWithoutHiddenFiles)
{
    folder.write(".hidden.mdb", "x");
    folder.write("Upper.MDB", "x");
    DeleteDbase* w = openWindow();
    // Written after opening, so it must not appear: the list is read once when the window opens.
    folder.write("LATER.mdb", "x");
    QStringList listed;
    for (int i = 0; i < w->File1.ListCount(); ++i)
        listed << w->File1.List(i);
    // The hidden file is left out, and Upper.MDB is listed, so the extension matches without
    // regard to case.
    EXPECT_EQ(listed, QStringList({ "JANE_DOE.mdb", "JOHN_ROE.mdb", "Upper.MDB" }));
}
