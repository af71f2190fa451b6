/*
 * Tests Grid, a table with fixed row 0 and column 0 that always keeps one scrollable cell. Column
 * widths are set in twips, cells are addressed by row and column, and the current cell never rests
 * on a fixed one. GridWindow fills the grid as the pick-list editors do, below an EventEdit that
 * starts with the focus, in an active window. It logs Click and the edit's LostFocus to events, so
 * tests can check their order. drawnText grabs the viewport's pixels to find where a cell's text
 * sits and how much it contrasts with the background.
 */
#include "platform/forms/grid.h"

#include "support/heard.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

using forms::Grid;

namespace {

// A line edit that reports LostFocus the way every control does.
struct EventEdit : QLineEdit, forms::ControlEvents {
    // The base handler runs first; then dispatchFocusOut raises LostFocus with the reason, as
    // forms controls do.
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        forms::dispatchFocusOut(this, *this, event->reason());
    }
};

// The pick-list editors' grid, filled as they fill it, in a shown window.
struct GridWindow {
    QWidget window;
    EventEdit* entry = new EventEdit;
    // 251 rows and 2 columns: row 0 is the header, rows 1 to 250 are entries, and column 0 holds
    // their numbers.
    Grid* grid = new Grid(nullptr, 251, 2);
    // Click and LostFocus entries, in the order they fired.
    std::vector<std::string> events;

    GridWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(entry);
        layout->addWidget(grid);
        window.resize(400, 500);
        // At 15 twips to a pixel, 550 gives 36.7, which rounds to 37 px, and 3200 gives 213 px.
        grid->SetColWidth(0, 550);
        grid->SetColWidth(1, 3200);
        grid->SetColAlignment(0, Grid::AlignLeftBottom);
        grid->SetColAlignment(1, Grid::AlignLeftBottom);
        grid->SetTextMatrix(0, 0, "#");
        grid->SetTextMatrix(0, 1, "Name of Insulin");
        for (int r = 1; r <= 250; ++r)
            grid->SetTextMatrix(r, 0, " " + QString::number(r));
        grid->SetTextMatrix(1, 1, "Humalog");
        grid->SetTextMatrix(2, 1, "Lantus");
        grid->SetTextMatrix(3, 1, "Novolog");
        // Logs the current cell's text as Click runs, which shows that the click moved the current
        // cell first.
        grid->Click = [this] { events.push_back("Click " + grid->Text().toStdString()); };
        entry->LostFocus = [this] { events.push_back("LostFocus"); };
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The entry holds the focus, so a click on the grid first costs the entry its focus.
        entry->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // Cells are drawn in the viewport, so the click goes there, at the cell's centre in viewport
    // coordinates.
    void click(int row, int col)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST(Grid, HasItsSizeAndOneFixedRowAndColumn)
{
    Grid grid(nullptr, 251, 2);
    EXPECT_EQ(grid.Rows(), 251);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    // The first current cell is the first scrollable one, (1, 1).
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    // There is always a cell that is not fixed.
    grid.SetRows(0);
    grid.SetCols(1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
}

TEST(Grid, ColumnWidthsAreInTwipsAndAlignmentsApplyBelowTheFixedRow)
{
    Grid grid(nullptr, 251, 2);
    grid.SetColWidth(0, 550);
    grid.SetColWidth(1, 3200);
    EXPECT_EQ(grid.columnWidth(0), 37); // 550 twips to the nearest pixel
    EXPECT_EQ(grid.columnWidth(1), 213);
    // ColWidth reads back within 7 twips, about half a pixel: 37 px times 15 is 555, within 5 of
    // 550.
    EXPECT_NEAR(grid.ColWidth(0), 550, 7);
    EXPECT_NEAR(grid.ColWidth(1), 3200, 7);

    grid.SetColAlignment(0, Grid::AlignLeftBottom);
    grid.SetColAlignment(1, Grid::AlignRightCenter);
    // Each constant reads back as its stored code: AlignLeftBottom as 2, AlignRightCenter as 7.
    EXPECT_EQ(grid.ColAlignment(0), 2);
    EXPECT_EQ(grid.ColAlignment(1), 7);
    // The stated column alignment is kept; its text stands centred in the row.
    EXPECT_EQ(grid.item(5, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(grid.item(250, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(grid.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    grid.SetColAlignment(1, 42); // not an alignment: ignored
    EXPECT_EQ(grid.ColAlignment(1), 7);
}

// Where a cell's text is drawn and how it stands out from its background.
struct DrawnText {
    int top = -1, bottom = -1; // rows of the cell that hold text pixels
    double contrast = 1; // of the text against the cell's background
};

// sRGB relative luminance: each channel is linearised, then weighted 0.2126, 0.7152 and 0.0722.
// White gives 1 and black gives 0.
double luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// Any pixel whose luminance differs from the background by more than 0.05 counts as text. top and
// bottom are measured from the shrunk cell's top.
DrawnText drawnText(Grid& grid, int row, int col)
{
    const QImage image = grid.viewport()->grab().toImage();
    // Trims 1 pixel from the top and left and 2 from the bottom and right, so grid lines are not
    // mistaken for text.
    const QRect cell = grid.visualRect(grid.model()->index(row, col)).adjusted(1, 1, -2, -2);
    const QRgb back = image.pixel(cell.right() - 1, cell.center().y()); // right of the short text
    DrawnText t;
    double most = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double d = std::abs(luminance(p) - luminance(back));
            if (d > 0.05) {
                if (t.top < 0) t.top = y - cell.top();
                t.bottom = y - cell.top();
            }
            if (d > most) {
                most = d;
                const double a = luminance(p), b = luminance(back);
                // Contrast ratio of the pixel differing most: black on white gives 1.05 / 0.05 =
                // 21.
                t.contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            }
        }
    return t;
}

TEST(Grid, TextsStandCentredInTheirRowsAndStayReadableWhileTheGridIsDisabled)
{
    GridWindow w;
    // Row 1 is made current, so both a highlighted row and a plain row are measured.
    w.grid->SetRow(1);
    for (bool enabled : { true, false }) {
        w.grid->setEnabled(enabled);
        QApplication::processEvents();
        for (int row : { 1, 2 }) { // the current row and another
            for (int col : { 0, 1 }) {
                SCOPED_TRACE(testing::Message() << "enabled " << enabled << " row " << row << " col " << col);
                // Minus 3 matches the cell trimmed in drawnText: 1 pixel at the top and 2 at the
                // bottom.
                const int height = w.grid->rowHeight(row) - 3;
                const DrawnText t = drawnText(*w.grid, row, col);
                ASSERT_GE(t.top, 0) << "no text drawn";
                // As much room above the text as below it, to a pixel or two.
                EXPECT_LE(std::abs(t.top - (height - 1 - t.bottom)), 2)
                    << t.top << ".." << t.bottom << " of " << height;
                EXPECT_GE(t.contrast, 3.0);
            }
        }
    }
}

// Writes outside the grid are ignored and reads outside give "". (1, 1) staying empty shows the
// write to column 2 landed nowhere.
TEST(Grid, CellTextsAreReadAndWrittenByRowAndColumn)
{
    Grid grid(nullptr, 251, 2);
    grid.SetTextMatrix(0, 1, "Injection Site");
    grid.SetTextMatrix(250, 1, "last");
    grid.SetTextMatrix(251, 1, "outside");
    grid.SetTextMatrix(1, 2, "outside");
    EXPECT_EQ(grid.TextMatrix(0, 1), "Injection Site");
    EXPECT_EQ(grid.TextMatrix(250, 1), "last");
    EXPECT_EQ(grid.TextMatrix(251, 1), "");
    EXPECT_EQ(grid.TextMatrix(-1, 0), "");
    EXPECT_EQ(grid.TextMatrix(1, 1), "");
}

TEST(Grid, ClearEmptiesEveryCellAndKeepsTheShape)
{
    Grid grid(nullptr, 251, 2);
    grid.SetColWidth(1, 3200);
    grid.SetColAlignment(1, Grid::AlignLeftBottom);
    grid.SetTextMatrix(0, 0, "#");
    grid.SetTextMatrix(17, 1, "x");
    // Clear empties the header cell too, but keeps the size, the width (213 px) and the alignment
    // code.
    grid.Clear();
    EXPECT_EQ(grid.TextMatrix(0, 0), "");
    EXPECT_EQ(grid.TextMatrix(17, 1), "");
    EXPECT_EQ(grid.Rows(), 251);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.columnWidth(1), 213);
    EXPECT_EQ(grid.ColAlignment(1), 2);
}

struct CellCase {
    int row, col; // asked for
    int wantRow, wantCol; // current cell after
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.row << "," << c.col;
}

class GridCurrentCell : public ::testing::TestWithParam<CellCase> { };

// SetRow and SetCol clamp into rows 1 to 250 and column 1. Row and Col agree with the table's own
// current cell.
TEST_P(GridCurrentCell, IsNeverAFixedCell)
{
    Grid grid(nullptr, 251, 2);
    grid.SetRow(GetParam().row);
    grid.SetCol(GetParam().col);
    EXPECT_EQ(grid.Row(), GetParam().wantRow);
    EXPECT_EQ(grid.Col(), GetParam().wantCol);
    EXPECT_EQ(grid.currentRow(), GetParam().wantRow);
    EXPECT_EQ(grid.currentColumn(), GetParam().wantCol);
}

// Fixed row or column 0 moves to 1. 400 and 3 clamp to 250 and 1, and -3 and -3 go to 1 and 1.
INSTANTIATE_TEST_SUITE_P(Cells, GridCurrentCell,
    ::testing::Values(CellCase { 5, 1, 5, 1 }, CellCase { 0, 1, 1, 1 }, CellCase { 5, 0, 5, 1 },
        CellCase { 0, 0, 1, 1 }, CellCase { 250, 1, 250, 1 }, CellCase { 400, 3, 250, 1 }, CellCase { -3, -3, 1, 1 }));

TEST(Grid, TextIsTheCurrentCellsText)
{
    Grid grid(nullptr, 251, 2);
    grid.SetTextMatrix(4, 1, "Thigh");
    // The column is still the default 1, so the current cell is (4, 1).
    grid.SetRow(4);
    EXPECT_EQ(grid.Text(), "Thigh");
    grid.SetText("Arm");
    EXPECT_EQ(grid.TextMatrix(4, 1), "Arm");
}

TEST(Grid, ClickMakesTheCellCurrentAfterTheLeftControlsLostFocus)
{
    GridWindow w;
    w.click(2, 1);
    // The entry's LostFocus comes first, and Click then sees the clicked cell as current.
    EXPECT_EQ(w.events, (std::vector<std::string> { "LostFocus", "Click Lantus" }));
    EXPECT_EQ(w.grid->Row(), 2);
    EXPECT_EQ(w.grid->Col(), 1);

    // A row without an entry reads as empty.
    w.click(7, 1);
    EXPECT_EQ(w.events.back(), "Click ");
    EXPECT_EQ(w.grid->Row(), 7);
}

struct ClickCase {
    int row, col;
    int wantRow;
    const char* event;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.row << "," << c.col;
}

class GridFixedClick : public ::testing::TestWithParam<ClickCase> { };

// Row 2 is made current first, so a move to row 1 or 3 shows.
TEST_P(GridFixedClick, LandsOnTheNearestScrollableCell)
{
    GridWindow w;
    w.grid->SetRow(2);
    w.click(GetParam().row, GetParam().col);
    EXPECT_EQ(w.grid->Row(), GetParam().wantRow);
    EXPECT_EQ(w.grid->Col(), 1);
    EXPECT_EQ(w.events.back(), GetParam().event);
}

INSTANTIATE_TEST_SUITE_P(Fixed, GridFixedClick,
    ::testing::Values(ClickCase { 3, 0, 3, "Click Novolog" }, ClickCase { 0, 1, 1, "Click Humalog" },
        ClickCase { 0, 0, 1, "Click Humalog" }));

// When the LostFocus handler disables the window, there is no Click and the current cell stays at
// row 1.
TEST(Grid, NoClickWhenTheLeftControlsLostFocusClosedTheWindow)
{
    GridWindow w;
    w.entry->LostFocus = [&] {
        w.events.push_back("LostFocus");
        w.window.setEnabled(false);
    };
    w.click(3, 1);
    EXPECT_EQ(w.events, (std::vector<std::string> { "LostFocus" }));
    EXPECT_EQ(w.grid->Row(), 1);
}

TEST(Grid, KeysNeverMoveOntoAFixedCell)
{
    GridWindow w;
    w.grid->setFocus(Qt::TabFocusReason);
    w.grid->SetRow(1);
    w.grid->SetCol(1);
    QTest::keyClick(w.grid, Qt::Key_Up);
    QTest::keyClick(w.grid, Qt::Key_Left);
    // Up, Left and Home from (1, 1) all stay put; Ctrl+End reaches the last row, 250.
    QTest::keyClick(w.grid, Qt::Key_Home);
    EXPECT_EQ(w.grid->Row(), 1);
    EXPECT_EQ(w.grid->Col(), 1);
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(w.grid->Row(), 2);
    QTest::keyClick(w.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.grid->Row(), 250);
}

struct KeyClickCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool clicks;
};

void PrintTo(const KeyClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridKeyClick : public ::testing::TestWithParam<KeyClickCase> { };

// Space or Return on the current cell is the keyboard's click there.
TEST_P(GridKeyClick, OnTheCurrentCell)
{
    GridWindow w;
    w.grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Giving the grid the focus fired the entry's LostFocus; clearing the log drops it.
    w.events.clear();
    // Moves to row 2 first, so a click reports "Lantus".
    QTest::keyClick(w.grid, Qt::Key_Down);
    QTest::keyClick(w.grid, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(w.grid->Row(), 2);
    EXPECT_EQ(w.events, GetParam().clicks ? std::vector<std::string> { "Click Lantus" } : std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(Keys, GridKeyClick,
    ::testing::Values(KeyClickCase { "Space", Qt::Key_Space, Qt::NoModifier, true },
        KeyClickCase { "Return", Qt::Key_Return, Qt::NoModifier, true },
        KeyClickCase { "Enter", Qt::Key_Enter, Qt::KeypadModifier, true },
        KeyClickCase { "Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, false },
        KeyClickCase { "Alt+Return", Qt::Key_Return, Qt::AltModifier, false }));

TEST(Grid, DisabledGridTakesNoKeyClick)
{
    GridWindow w;
    w.grid->setFocus(Qt::TabFocusReason);
    // The grid had the focus before it was disabled, so the keys reach a disabled grid.
    w.grid->setEnabled(false);
    w.events.clear();
    QTest::keyClick(w.grid, Qt::Key_Space);
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_TRUE(w.events.empty());
}

// A screen reader is told of the current cell as the grid takes the focus
// and of each cell the keys reach, not of cells moved to while away.
TEST(Grid, CellsAreNamedAsTheKeysReachThem)
{
    GridWindow w;
    // heard.focused collects the names announced for the current cell.
    testsupport::Heard heard;
    // Moving while the grid lacks the focus announces nothing.
    w.grid->SetRow(2);
    QApplication::processEvents();
    EXPECT_TRUE(heard.focused.empty());
    QTest::keyClick(w.entry, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(w.grid, QApplication::focusWidget());
    EXPECT_EQ(heard.focused, std::vector<QString> { "Lantus" });
    QTest::keyClick(w.grid, Qt::Key_Down);
    QApplication::processEvents();
    QTest::keyClick(w.grid, Qt::Key_Down);
    QApplication::processEvents();
    // The second Down reaches row 4, which has no name, so it is announced as "".
    EXPECT_EQ(heard.focused, (std::vector<QString> { "Lantus", "Novolog", "" }));

    // A click from another control names the clicked cell alone.
    w.entry->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    heard.focused.clear();
    // A click from the entry announces only the clicked cell, not the old current cell, row 2.
    w.click(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(heard.focused, std::vector<QString> { "Humalog" });
}

TEST(Grid, DisabledGridTakesNoClick)
{
    GridWindow w;
    w.grid->setEnabled(false);
    w.click(2, 1);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(w.grid->Row(), 1);
}

TEST(Grid, CellsCannotBeEditedByTheUser)
{
    GridWindow w;
    w.grid->setFocus(Qt::TabFocusReason);
    w.grid->SetRow(1);
    // Typing, F2 and a double-click are the usual ways to start editing. None of them may change
    // the text or open an editor.
    QTest::keyClicks(w.grid, "zz");
    QTest::keyClick(w.grid, Qt::Key_F2);
    QTest::mouseDClick(
        w.grid->viewport(), Qt::LeftButton, {}, w.grid->visualRect(w.grid->model()->index(1, 1)).center());
    EXPECT_EQ(w.grid->TextMatrix(1, 1), "Humalog");
    EXPECT_EQ(w.grid->indexWidget(w.grid->model()->index(1, 1)), nullptr);
    EXPECT_EQ(w.grid->findChild<QLineEdit*>(), nullptr); // no cell editor opened
}

} // namespace
