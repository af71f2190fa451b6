// The controls: key filters, lost focus before a click, MaxLength, Return
// and Escape on buttons, the file list.
#include "platform/forms/combobox.h"
#include "platform/forms/controls.h"
#include "platform/forms/desktop.h"
#include "platform/forms/form.h"
#include "platform/forms/registry.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using forms::Forms;

namespace {

// A form holding two text boxes, a command button and a file list, used by every test below; each
// test reaches its controls through the public fields.
class Panel : public forms::Form {
public:
    static constexpr const char* FormName = "Panel";
    Panel()
        : Form(FormName)
    {
        SetClientSize(6000, 4000);
        // The tab values 0 to 3 set the focus chain, so Box is followed by Button. The rectangles
        // are in layout units: the Button entry {120, 600, 1500, 495} is expected to become the
        // pixel rectangle (8, 40, 100, 33), each number divided by 15.
        Layout({
            { .control = &Box, .name = "Box", .rect = { 120, 120, 3000, 375 }, .tab = 0 },
            { &Button, "Button", "Go", { 120, 600, 1500, 495 }, 1 },
            { .control = &Other, .name = "Other", .rect = { 120, 1200, 3000, 375 }, .tab = 2 },
            { .control = &Files, .name = "Files", .rect = { 3200, 120, 2500, 3000 }, .tab = 3 },
        });
    }
    forms::TextBox Box;
    forms::CommandButton Button;
    forms::TextBox Other;
    forms::FileListBox Files;

protected:
    // Showing the form at load lets SetUp activate it right after Forms::Load returns.
    void Form_Load() override { Show(); }
};

// Key clicks and focus events only reach a widget in the active window, so each test first waits
// until the window is active.
void activate(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is registered before Load so that Forms::Load can build a Panel by its name.
        Forms::Register(Panel::FormName, [] { return new Panel; });
        panel = Forms::Load<Panel>();
        ASSERT_NE(panel, nullptr);
        activate(panel);
    }
    void TearDown() override
    {
        Forms::Reset();
        // Deleting objects scheduled with deleteLater here keeps an unloaded form from outliving
        // its test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    forms::RecordingDesktop desk;
    Panel* panel = nullptr;
};

// One row of the key table: the key and modifiers sent, and what the KeyPress handler should
// receive.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected; // the code KeyPress sees, -1 for none
};

TEST_F(Controls, KeyPressSeesCharacterCodes)
{
    const std::vector<KeyCase> cases {
        { Qt::Key_A, Qt::NoModifier, 'a' },
        { Qt::Key_A, Qt::ShiftModifier, 'A' },
        { Qt::Key_1, Qt::NoModifier, '1' },
        { Qt::Key_Space, Qt::NoModifier, ' ' },
        { Qt::Key_Backspace, Qt::NoModifier, 8 },
        { Qt::Key_Backspace, Qt::ControlModifier, 127 },
        { Qt::Key_Return, Qt::NoModifier, 13 },
        { Qt::Key_Enter, Qt::KeypadModifier, 13 },
        { Qt::Key_Escape, Qt::NoModifier, 27 },
        { Qt::Key_Tab, Qt::NoModifier, -1 },
        { Qt::Key_Delete, Qt::NoModifier, -1 },
        { Qt::Key_Left, Qt::NoModifier, -1 },
        { Qt::Key_Down, Qt::NoModifier, -1 },
        { Qt::Key_F5, Qt::NoModifier, -1 },
    };
    for (const KeyCase& c : cases) {
        int seen = -1;
        panel->Box.KeyPress = [&](int& k) { seen = k; };
        panel->Box.setFocus();
        // Only keys with a character code carry text in the event; Tab, Delete, the arrows and F5
        // send empty text and are expected never to reach KeyPress.
        const QString text = (c.expected > 0) ? QString(QChar(c.expected)) : QString();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, text);
        QApplication::sendEvent(&panel->Box, &press);
        // The key is printed as its numeric Qt code to identify the failing row.
        EXPECT_EQ(seen, c.expected) << "key " << c.key;
    }
}

TEST_F(Controls, KeyPressMayDropOrReplace)
{
    panel->Box.KeyPress = [](int& k) {
        if (k == '1')
            k = 0;
        else if (k >= 'a' && k <= 'z')
            k -= 32;
    };
    panel->Box.setFocus();
    QTest::keyClicks(&panel->Box, "ab1c");
    EXPECT_EQ(panel->Box.Text(), "ABC");
    QTest::keyClick(&panel->Box, Qt::Key_Backspace);
    EXPECT_EQ(panel->Box.Text(), "AB");
}

TEST_F(Controls, ReplacingWithBackspaceActsAsBackspace)
{
    panel->Box.SetText("XY");
    panel->Box.KeyPress = [](int& k) {
        if (k == '#') k = 8;
    };
    panel->Box.setFocus();
    // The cursor is moved to the end without selecting, so the replaced Backspace deletes the Y
    // and leaves "X".
    panel->Box.end(false);
    QTest::keyClicks(&panel->Box, "#");
    EXPECT_EQ(panel->Box.Text(), "X");
}

TEST_F(Controls, MaxLengthBoundsTypingAndPasting)
{
    // With a limit of 6, typing, inserting and SetText all keep the first six characters; a limit
    // of 0 removes the bound, so all 100 characters are kept.
    panel->Box.SetMaxLength(6);
    panel->Box.setFocus();
    QTest::keyClicks(&panel->Box, "12345678");
    EXPECT_EQ(panel->Box.Text(), "123456");
    panel->Box.clear();
    panel->Box.insert("abcdefghij"); // what a paste does
    EXPECT_EQ(panel->Box.Text(), "abcdef");
    panel->Box.SetText("0123456789");
    EXPECT_EQ(panel->Box.Text(), "012345");
    panel->Box.SetMaxLength(0);
    panel->Box.SetText(QString(100, 'x'));
    EXPECT_EQ(panel->Box.Text().size(), 100);
}

TEST_F(Controls, PastedControlCharactersAreDropped)
{
    // The literal is split after \x1b because a hex escape takes every hex digit after it, and "e"
    // would otherwise be read as part of the escape.
    const QString pasted = QStringLiteral("a\tb\nc\rd\x1b"
                                          "e\x7f");
    panel->Box.setFocus();
    panel->Box.SetText("[]");
    panel->Box.setCursorPosition(1);
    panel->Box.insert(pasted); // what a paste or a drop does
    EXPECT_EQ(panel->Box.Text(), "[abcde]");
    // The cursor stands after the five kept characters: 1 + 5 = 6.
    EXPECT_EQ(panel->Box.cursorPosition(), 6);
    panel->Box.SetText(pasted); // the program's own text stays as given
    EXPECT_EQ(panel->Box.Text(), pasted);

    // The combo box stands alone, outside the panel; its edit field is expected to drop the same
    // control characters as the text box.
    forms::ComboBox combo;
    combo.AddItem("listed");
    combo.lineEdit()->insert(pasted);
    EXPECT_EQ(combo.Text(), "abcde");
    combo.SetText(pasted);
    EXPECT_EQ(combo.Text(), pasted);
}

TEST_F(Controls, LockedBoxRefusesTyping)
{
    panel->Box.SetText("kept");
    panel->Box.SetLocked(true);
    panel->Box.setFocus();
    QTest::keyClicks(&panel->Box, "zz");
    EXPECT_EQ(panel->Box.Text(), "kept");
}

TEST_F(Controls, LostFocusFiresBeforeTheClickOfTheNextControl)
{
    std::vector<std::string> order;
    panel->Box.LostFocus = [&] { order.push_back("Box_LostFocus"); };
    panel->Button.GotFocus = [&] { order.push_back("Button_GotFocus"); };
    panel->Button.Click = [&] { order.push_back("Button_Click"); };
    panel->Box.setFocus();
    QTest::mouseClick(&panel->Button, Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<std::string> { "Box_LostFocus", "Button_GotFocus", "Button_Click" }));
}

TEST_F(Controls, LostFocusThatUnloadsTheWindowCancelsThePendingClick)
{
    int clicks = 0;
    // Unloading the window inside LostFocus must stop the button's Click that the same mouse press
    // would have caused.
    panel->Box.LostFocus = [&] { panel->Unload(); };
    panel->Button.Click = [&] { ++clicks; };
    panel->Box.setFocus();
    QTest::mouseClick(&panel->Button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(Forms::IsLoaded("Panel"));
}

TEST_F(Controls, LostFocusOnlyForMovesWithinTheWindow)
{
    int lost = 0;
    panel->Box.LostFocus = [&] { ++lost; };
    panel->Box.setFocus();
    // A second top-level window takes focus first; leaving the panel for it must not count as a
    // LostFocus, while the tab move to Other inside the panel counts once.
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    activate(&other);
    EXPECT_EQ(lost, 0);
    activate(panel);
    panel->Box.setFocus();
    panel->Other.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(lost, 1);
}

// A button key case: the key sent to the focused Button, whether another button of the window is
// the default, and whether Click is expected.
struct ButtonKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool defaultElsewhere; // another button of the window is its default
    bool presses;
};

// Google Test uses this to name a failing parameter by its case name rather than by its bytes.
void PrintTo(const ButtonKey& c, std::ostream* os)
{
    *os << c.name;
}

class ButtonKeys : public Controls, public ::testing::WithParamInterface<ButtonKey> { };

TEST_P(ButtonKeys, ReturnPressesTheFocusedButtonWhereTheWindowHasNoDefault)
{
    const ButtonKey& c = GetParam();
    int clicks = 0;
    panel->Button.Click = [&] { ++clicks; };
    // The extra button is parented to the panel but lives on the stack, so it is destroyed when
    // the test body returns, before TearDown resets the forms.
    QPushButton own("Own default", panel);
    own.setDefault(c.defaultElsewhere);
    panel->Button.setFocus();
    QTest::keyClick(&panel->Button, c.key, c.modifiers);
    // Return and keypad Enter click the focused button only while no other button is the default;
    // Space clicks it either way; Escape and Alt+Return never do.
    EXPECT_EQ(clicks, c.presses ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeys,
    ::testing::Values(ButtonKey { "Return", Qt::Key_Return, Qt::NoModifier, false, true },
        ButtonKey { "KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, true },
        ButtonKey { "Space", Qt::Key_Space, Qt::NoModifier, false, true },
        ButtonKey { "Escape", Qt::Key_Escape, Qt::NoModifier, false, false },
        ButtonKey { "AltReturn", Qt::Key_Return, Qt::AltModifier, false, false },
        ButtonKey { "ReturnWithADefaultElsewhere", Qt::Key_Return, Qt::NoModifier, true, false },
        ButtonKey { "SpaceWithADefaultElsewhere", Qt::Key_Space, Qt::NoModifier, true, true }),
    [](const ::testing::TestParamInfo<ButtonKey>& info) { return std::string(info.param.name); });

TEST_F(Controls, ReturnInABoxPressesNoButton)
{
    int clicks = 0;
    panel->Button.Click = [&] { ++clicks; };
    panel->Box.setFocus();
    QTest::keyClick(&panel->Box, Qt::Key_Return);
    QTest::keyClick(&panel->Box, Qt::Key_Escape);
    EXPECT_EQ(clicks, 0);
    // Neither flag is set on Button, which is why Return in the box is expected to click nothing.
    EXPECT_FALSE(panel->Button.isDefault());
    EXPECT_FALSE(panel->Button.autoDefault());
}

TEST_F(Controls, AHeldReturnPressesTheButtonOnce)
{
    int clicks = 0;
    panel->Button.Click = [&] { ++clicks; };
    panel->Button.setFocus();
    QTest::keyPress(&panel->Button, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat; these presses must not add clicks,
        // so the single press and release give exactly one.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(&panel->Button, &repeat);
    }
    QTest::keyRelease(&panel->Button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, LayoutNamesPlacesAndOrdersControls)
{
    EXPECT_EQ(panel->Button.objectName(), "Button");
    EXPECT_EQ(panel->Button.Caption(), "Go");
    EXPECT_EQ(panel->Button.accessibleName(), "Go");
    // Each layout value divided by 15: 120 to 8, 600 to 40, 1500 to 100, 495 to 33.
    EXPECT_EQ(panel->Button.geometry(), QRect(8, 40, 100, 33));
    EXPECT_EQ(panel->Box.nextInFocusChain(), &panel->Button);
}

TEST_F(Controls, FileListMatchesThePatternWithoutRegardToCase)
{
    testsupport::ProgramFolder folder;
    folder.write("ann_lee.mdb", "x");
    folder.write("BOB_RAY.MDB", "x");
    folder.write("notes.txt", "x");
    folder.write("old.mdb.bak", "x");
    QDir(folder.path()).mkdir("folder.mdb");
    // Only files ending in .mdb in either case are expected: old.mdb.bak does not end with the
    // pattern and the folder.mdb directory is not a file, which leaves two entries.
    panel->Files.SetPattern("*.mdb");
    ASSERT_EQ(panel->Files.ListCount(), 2);
    EXPECT_EQ(panel->Files.List(0), "ann_lee.mdb");
    EXPECT_EQ(panel->Files.List(1), "BOB_RAY.MDB");
    // Listing files picks none, so FileName stays empty until the user picks one.
    EXPECT_EQ(panel->Files.FileName(), "");
    // A snapshot: a file made afterwards shows after the next refresh only.
    folder.write("cy_day.mdb", "x");
    EXPECT_EQ(panel->Files.ListCount(), 2);
    panel->Files.Refresh();
    EXPECT_EQ(panel->Files.ListCount(), 3);
}

TEST_F(Controls, FileListDoubleClickIsAnEventOfItsOwn)
{
    testsupport::ProgramFolder folder;
    folder.write("ann_lee.mdb", "x");
    panel->Files.SetPattern("*.mdb");
    QString named = "unset";
    panel->Files.DblClick = [&] { named = panel->Files.FileName(); };
    // A single click first selects the item, then the double click at the same centre fires
    // DblClick with that name.
    const QRect r = panel->Files.visualItemRect(panel->Files.item(0));
    QTest::mouseClick(panel->Files.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(panel->Files.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(named, "ann_lee.mdb");
    // On no file at all it still fires, with no file name.
    panel->Files.clearSelection();
    named = "unset";
    // A point near the bottom of the viewport lies below the only item, so no file is under the
    // double click.
    QTest::mouseDClick(panel->Files.viewport(), Qt::LeftButton, {}, QPoint(5, panel->Files.viewport()->height() - 5));
    EXPECT_EQ(named, "");
}

TEST_F(Controls, FileListTakesReturnOnItsCurrentFileAsTheDoubleClick)
{
    testsupport::ProgramFolder folder;
    folder.write("ann_lee.mdb", "x");
    folder.write("bob_ray.mdb", "x");
    auto& files = panel->Files;
    files.SetPattern("*.mdb");
    // The first file is current, so the keyboard and a screen reader start
    // there, but nothing is picked until the user picks it.
    ASSERT_NE(files.currentItem(), nullptr);
    EXPECT_EQ(files.currentItem()->text(), "ann_lee.mdb");
    EXPECT_EQ(files.FileName(), "");
    QStringList opened;
    files.DblClick = [&] { opened << files.FileName(); };
    files.setFocus();
    // Return on the current first file opens it; keypad Enter later opens bob_ray.mdb, made
    // current by the Down arrow.
    QTest::keyClick(&files, Qt::Key_Return);
    QTest::keyClick(&files, Qt::Key_Down);
    EXPECT_EQ(opened, QStringList { "ann_lee.mdb" }); // an arrow moves, it opens nothing
    QTest::keyClick(&files, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, (QStringList { "ann_lee.mdb", "bob_ray.mdb" }));

    // An empty list has no current file, and Return opens nothing.
    testsupport::ProgramFolder empty;
    // After a second, empty folder is made, Refresh is expected to leave the list with no items
    // and no current file.
    files.Refresh();
    EXPECT_EQ(files.currentItem(), nullptr);
    QTest::keyClick(&files, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
