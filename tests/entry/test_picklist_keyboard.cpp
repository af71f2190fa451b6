// The pick-list editors from the keyboard alone, as a blind user hears them:
// the grid's cells are named as the keys reach them, Space or Return there
// chooses an entry as a click does, and each stored change is spoken.
#include "entry_fixture.h"

#include "entry/picklisteditor.h"
#include "model/picklist.h"

#include "support/heard.h"

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace entrytest;
using namespace tellora;

namespace {

class PickListKeyboard : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        Open()->DatabaseName.SetText(Base);
    }

    static void Fill(const PickList& list, std::initializer_list<const char*> entries)
    {
        const QString file = StoreFileName(list, Base);
        CreateStore(list, file);
        for (const char* entry : entries)
            AddEntry(list, file, entry);
    }
};

TEST_F(PickListKeyboard, AnInsulinNameIsRenamedWithTheKeysAndTheRenameIsSpoken)
{
    Fill(InsulinNames, { "Lantus", "NPH" });
    auto* w = OpenEditor<AddNames>("mnuFileConfigInsNames");
    ASSERT_NE(w, nullptr);
    testsupport::Heard heard;

    // Each cell is named as the keys reach it.
    ASSERT_TRUE(TabTo(w->NameGrid));
    QApplication::processEvents();
    ASSERT_FALSE(heard.focused.empty());
    EXPECT_EQ(heard.focused.back(), "Lantus");
    Key(Qt::Key_Down);
    ASSERT_EQ(heard.focused.size(), 2u);
    EXPECT_EQ(heard.focused.back(), "NPH");
    Key(Qt::Key_Space);
    EXPECT_EQ(w->SelectedText.Text(), "NPH");
    EXPECT_EQ(w->InsName.Text(), "NPH");

    ASSERT_TRUE(TabTo(w->EditName));
    Key(Qt::Key_Space);
    ASSERT_TRUE(TabTo(w->InsName));
    w->InsName.selectAll();
    QTest::keyClicks(&w->InsName, "Humalog");
    ASSERT_TRUE(TabTo(w->EditSave));
    heard.said.clear();
    Key(Qt::Key_Space);
    EXPECT_EQ(Texts(), std::vector<QString> {});
    EXPECT_EQ(ReadEntries(InsulinNames, StoreFileName(InsulinNames, Base)), (QStringList { "Humalog", "Lantus" }));
    ASSERT_EQ(heard.Texts(), std::vector<QString> { SpokenRenamed("NPH", "Humalog") });
    EXPECT_EQ(heard.said[0].at, &w->EditSave);
}

TEST_F(PickListKeyboard, AnInjectionSiteIsDeletedWithTheKeysAndTheDeleteIsSpoken)
{
    Fill(InjectionSites, { "arm", "belly", "leg" });
    auto* w = OpenEditor<AddSites>("mnuFileConfigInjSites");
    ASSERT_NE(w, nullptr);
    testsupport::Heard heard;

    // The entry box is no Tab stop here: the grid alone chooses the site.
    ASSERT_TRUE(TabTo(w->NameGrid));
    Key(Qt::Key_Down);
    ASSERT_FALSE(heard.focused.empty());
    EXPECT_EQ(heard.focused.back(), "belly");
    Key(Qt::Key_Return);
    EXPECT_EQ(w->InsName.Text(), "belly");
    ASSERT_TRUE(TabTo(w->DeleteName));
    Key(Qt::Key_Space);
    ASSERT_TRUE(TabTo(w->Delete));
    heard.said.clear();
    Key(Qt::Key_Space);
    EXPECT_EQ(Texts(), std::vector<QString> {});
    EXPECT_EQ(ReadEntries(InjectionSites, StoreFileName(InjectionSites, Base)), (QStringList { "arm", "leg" }));
    ASSERT_EQ(heard.Texts(), std::vector<QString> { SpokenDeleted("belly") });
    EXPECT_EQ(heard.said[0].at, &w->Delete);

    // The grid names what now stands where the entry was.
    heard.focused.clear();
    ASSERT_TRUE(TabTo(w->NameGrid));
    QApplication::processEvents();
    EXPECT_EQ(heard.focused, std::vector<QString> { "leg" });
}

TEST_F(PickListKeyboard, AnAddedEntryIsSpokenWhileTheGridIsDisabled)
{
    Fill(InsulinNames, { "NPH" });
    auto* w = OpenEditor<AddNames>("mnuFileConfigInsNames");
    ASSERT_NE(w, nullptr);
    testsupport::Heard heard;
    ASSERT_TRUE(TabTo(w->AddNewName));
    Key(Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), &w->InsName);
    QTest::keyClicks(&w->InsName, "Lantus");
    ASSERT_TRUE(TabTo(w->AddSave));
    Key(Qt::Key_Space);
    EXPECT_FALSE(w->NameGrid.isEnabled());
    EXPECT_EQ(ReadEntries(InsulinNames, StoreFileName(InsulinNames, Base)), (QStringList { "Lantus", "NPH" }));
    ASSERT_EQ(heard.Texts(), std::vector<QString> { SpokenAdded("Lantus") });
    EXPECT_EQ(heard.said[0].at, &w->InsName); // ready for the next name

    // A refusal is its message, and nothing more is spoken.
    heard.said.clear();
    QTest::keyClicks(&w->InsName, "lantus");
    ASSERT_TRUE(TabTo(w->AddSave));
    Key(Qt::Key_Space);
    EXPECT_EQ(Texts(), std::vector<QString> { "You have already entered this name." });
    EXPECT_TRUE(heard.said.empty());
}

} // namespace
