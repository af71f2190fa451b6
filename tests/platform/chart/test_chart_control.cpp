// The chart control: its retained grid, series and axes as read back, the
// layout that drawing follows, and its picture on the printer.
#include "platform/accessible_text.h"
#include "platform/chart/chart_control.h"
#include "platform/print/devices.h"
#include "platform/print/recording_printer.h"

#include "support/tempdir.h"

#include <QAccessible>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace chart;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// A wide chart window's chart: 11415 x 5175 twips.
struct ChartTest : ::testing::Test {
    ChartControl chart;
    // The chart window is 761 x 345 pixels, which is 11415 x 5175 twips at 15 twips to the pixel
    // (761 * 15 = 11415, 345 * 15 = 5175).
    ChartTest() { chart.resize(761, 345); }

    // Fills every row up to MaxRows through the current-cell setters: SetRow and SetColumn choose
    // the cell, then SetRowLabel and SetData write to it. Each row gets the label "1/r/2024" and
    // each cell the text of r * 10 + c, so row 5, column 1 reads 51 and row 31, column 2 reads
    // 312.
    void fill(int columns)
    {
        chart.SetColumnCount(columns);
        for (int r = 1; r <= ChartControl::MaxRows; ++r) {
            chart.SetRow(r);
            chart.SetRowLabel(QString("1/%1/2024").arg(r));
            for (int c = 1; c <= columns; ++c) {
                chart.SetColumn(c);
                // Cells take text; value() reads that text back as a number.
                chart.SetData(QString::number(r * 10 + c));
            }
        }
    }
};

// A new chart has 31 rows, one column, a 2D bar type, empty labels, zero values, and neither the
// second axis nor the legend shown.
TEST_F(ChartTest, StartsAsABlankGridOf31Rows)
{
    EXPECT_EQ(chart.RowCount(), 31);
    EXPECT_EQ(chart.ColumnCount(), 1);
    EXPECT_EQ(chart.chartType(), ChartType::Bar2D);
    EXPECT_EQ(chart.rowLabel(31), "");
    EXPECT_EQ(chart.value(31, 1), 0);
    EXPECT_FALSE(chart.SecondAxisVisible());
    EXPECT_FALSE(chart.LegendVisible());
}

// Only column 2 of rows 1 to 5 is rewritten. Row 5's column 1 keeps fill's 51, row 6 keeps its
// label, and row 31 keeps 312.
TEST_F(ChartTest, WritingSomeRowsLeavesTheOthersAsTheyWere)
{
    fill(2);
    for (int r = 1; r <= 5; ++r) {
        chart.SetRow(r);
        chart.SetRowLabel("2/1/2024");
        chart.SetColumn(2);
        chart.SetData("7");
    }
    EXPECT_EQ(chart.rowLabel(5), "2/1/2024");
    EXPECT_EQ(chart.value(5, 2), 7);
    EXPECT_EQ(chart.value(5, 1), 51); // the other column of a written row stays
    EXPECT_EQ(chart.rowLabel(6), "1/6/2024");
    EXPECT_EQ(chart.value(31, 2), 312);
    chart.SetChartType(ChartType::Line2D); // a change of type keeps the grid
    EXPECT_EQ(chart.value(31, 1), 311);
}

// After fill(3), the chart is cut to 2 columns and 10 rows, and kept cells such as (10, 2) = 102
// survive. Growing back gives blank labels and zero values for row 11 and column 3, not the
// dropped data; kept cells such as (1, 2) = 12 are unchanged.
TEST_F(ChartTest, ShrinkingDropsRowsAndColumnsThatGrowingBringsBackBlank)
{
    fill(3);
    chart.SetColumnCount(2);
    chart.SetRowCount(10);
    EXPECT_THROW(chart.value(11, 1), std::out_of_range);
    EXPECT_THROW(chart.value(1, 3), std::out_of_range);
    EXPECT_EQ(chart.value(10, 2), 102);
    chart.SetRowCount(31);
    chart.SetColumnCount(3);
    EXPECT_EQ(chart.rowLabel(11), "");
    EXPECT_EQ(chart.value(11, 1), 0);
    EXPECT_EQ(chart.value(1, 3), 0);
    EXPECT_EQ(chart.value(1, 2), 12);
}

// With two columns and 31 rows, row 0, row 32 and column 3 throw, as do a row count of 32 and
// column counts of 0 and 6.
TEST_F(ChartTest, RowsAndColumnsOutsideTheGridAreRefused)
{
    chart.SetColumnCount(2);
    EXPECT_THROW(chart.SetRow(0), std::out_of_range);
    EXPECT_THROW(chart.SetRow(32), std::out_of_range);
    EXPECT_THROW(chart.SetColumn(3), std::out_of_range);
    EXPECT_THROW(chart.SetRowCount(32), std::out_of_range);
    EXPECT_THROW(chart.SetColumnCount(6), std::out_of_range);
    EXPECT_THROW(chart.SetColumnCount(0), std::out_of_range);
}

// A cell's text and the number the chart is expected to read from it.
struct CellCase {
    const char* text;
    double value;
};

class CellText : public ChartTest, public ::testing::WithParamInterface<CellCase> { };

// The number read from the grid and cellNumber applied to the current cell's Data() must agree for
// each text.
TEST_P(CellText, IsReadAsANumber)
{
    chart.SetRow(3);
    chart.SetColumn(1);
    chart.SetData(GetParam().text);
    EXPECT_DOUBLE_EQ(chart.value(3, 1), GetParam().value);
    EXPECT_DOUBLE_EQ(cellNumber(chart.Data()), GetParam().value);
}

// Blank, "-" and letters all read as 0, a leading space is passed over, a minus sign is kept, and
// "1e400", too large for a double, reads as 0.
INSTANTIATE_TEST_SUITE_P(Texts, CellText,
    ::testing::Values(CellCase { "120", 120 }, CellCase { "6.5", 6.5 }, CellCase { "185.5", 185.5 },
        CellCase { "0", 0 }, CellCase { "", 0 }, CellCase { "-", 0 }, CellCase { "abc", 0 }, CellCase { " 98", 98 },
        CellCase { "2359", 2359 }, CellCase { "-4", -4 }, CellCase { "1e400", 0 }));

// Label, axis and colour are kept per series. A series whose axis is never set reports
// Axis::Value. The second-axis title is returned as written, CRLF included, and the accessible
// name follows the title.
TEST_F(ChartTest, KeepsOneColourOneAxisAndOneLabelPerSeries)
{
    chart.SetColumnCount(3);
    chart.SetColumnLabel(1, "Blood Sugar");
    chart.SetColumnLabel(2, "Systolic Pressure");
    chart.SetSeriesAxis(2, Axis::Second);
    chart.SetSeriesAxis(3, Axis::Second);
    chart.SetSeriesColor(1, QColor(192, 0, 0));
    chart.SetSeriesColor(3, QColor(142, 94, 66));
    EXPECT_EQ(chart.ColumnLabel(2), "Systolic Pressure");
    EXPECT_EQ(chart.SeriesAxis(1), Axis::Value);
    EXPECT_EQ(chart.SeriesAxis(3), Axis::Second);
    EXPECT_EQ(chart.SeriesColor(1), QColor(192, 0, 0));
    EXPECT_EQ(chart.SeriesColor(3), QColor(142, 94, 66));
    chart.SetTitle("Blood Sugar and Blood Pressure by Date");
    chart.SetSecondAxisTitle("Blood Pressure Reading\r\n");
    EXPECT_EQ(chart.Title(), "Blood Sugar and Blood Pressure by Date");
    EXPECT_EQ(chart.SecondAxisTitle(), "Blood Pressure Reading\r\n");
    EXPECT_EQ(chart.accessibleName(), "Blood Sugar and Blood Pressure by Date");
}

// setRowLabel(row, text) writes a label directly, without choosing the current row. Layout
// categories are indexed from 0, so category i belongs to row i + 1. Labels that repeat are not
// merged, and empty ones still get a category.
TEST_F(ChartTest, EveryRowIsDrawnWithItsOwnLabelRepeatedAndEmptyOnesIncluded)
{
    fill(1);
    chart.setRowLabel(2, "1/1/2024"); // two readings on one date
    chart.setRowLabel(3, "1/1/2024");
    chart.setRowLabel(30, "");
    chart.setRowLabel(31, "");
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 761, 345));
    ASSERT_EQ(layout.categories.size(), 31u);
    EXPECT_EQ(layout.categories[1].label, "1/1/2024");
    EXPECT_EQ(layout.categories[2].label, "1/1/2024");
    EXPECT_EQ(layout.categories[29].label, "");
    for (size_t i = 0; i < layout.categories.size(); ++i) {
        const auto& c = layout.categories[i];
        EXPECT_EQ(c.row, static_cast<int>(i) + 1);
        EXPECT_TRUE(layout.plot.contains(c.slot.center()));
        if (i > 0) {
            // Labels never overlap, so none needs to be dropped.
            EXPECT_GE(c.labelRect.left(), layout.categories[i - 1].labelRect.right() - 0.01);
            EXPECT_GT(c.slot.left(), layout.categories[i - 1].slot.left());
        }
    }
    // The flag is read on the first category only, on the assumption that all categories share it.
    EXPECT_TRUE(layout.categories[0].labelRotated); // 31 dates do not fit across
}

// Bars of one row stand side by side whatever axis they belong to.
TEST_F(ChartTest, BarsOnTwoAxesStandSideBySideEachOnItsOwnScale)
{
    // Bars are listed row by row, column 1 then column 2, so 31 rows by 2 series gives 62. Sugars
    // run 6 to 9 and weights 71 to 101, so each axis range must cover its own series' largest
    // value.
    chart.SetColumnCount(2);
    chart.SetSeriesAxis(2, Axis::Second);
    chart.SetSecondAxisVisible(true);
    for (int r = 1; r <= 31; ++r) {
        chart.setValue(r, 1, 6 + r % 4); // blood sugar
        chart.setValue(r, 2, 70 + r); // weight
    }
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 761, 345));
    ASSERT_EQ(layout.bars.size(), 62u);
    EXPECT_GE(layout.valueRange.maximum, 9);
    EXPECT_LT(layout.valueRange.maximum, 20);
    EXPECT_GE(layout.secondRange.maximum, 101);
    EXPECT_FALSE(layout.secondTicks.empty());
    for (size_t i = 0; i < layout.bars.size(); i += 2) {
        const auto& sugar = layout.bars[i];
        const auto& weight = layout.bars[i + 1];
        ASSERT_EQ(sugar.row, weight.row);
        EXPECT_EQ(sugar.column, 1);
        EXPECT_EQ(weight.column, 2);
        EXPECT_LE(sugar.rect.right(), weight.rect.left() + 0.01);
        EXPECT_TRUE(layout.categories[sugar.row - 1].slot.contains(sugar.rect.center()));
        // Neither measure is flattened by the other's larger numbers.
        EXPECT_GT(sugar.rect.height(), layout.plot.height() / 3);
        EXPECT_GT(weight.rect.height(), layout.plot.height() / 3);
    }
}

TEST_F(ChartTest, TheTimeAxisRunsFrom0To2400LabelledEvery300)
{
    chart.SetColumnCount(2);
    chart.SetSeriesAxis(2, Axis::Second);
    chart.SetSecondAxisVisible(true);
    // A fixed range of 0 to 2400 in 8 divisions gives 9 ticks, 300 apart.
    chart.SetSecondAxisScale(AxisScale::Fixed(0, 2400, 8, 1));
    chart.setValue(1, 2, 1200);
    chart.setValue(2, 2, 2359);
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 761, 345));
    ASSERT_EQ(layout.secondTicks.size(), 9u);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(layout.secondTicks[i].value, i * 300);
        EXPECT_EQ(layout.secondTicks[i].text, QString::number(i * 300));
    }
    // bars[1] is row 1, column 2, holding 1200, which is half of 2400, so its top is at the plot's
    // vertical centre. bars[3] is row 2's 2359.
    const auto& noon = layout.bars[1];
    ASSERT_EQ(noon.column, 2);
    EXPECT_NEAR(noon.rect.top(), layout.plot.center().y(), 0.5);
    EXPECT_GT(layout.bars[3].rect.top(), layout.plot.top()); // 2359 stays below the top
}

// While the second axis is hidden, its series goes on the value axis. Bar heights are then in the
// ratio of the values, 80 / 120, and the second axis has no ticks.
TEST_F(ChartTest, AHiddenSecondAxisDrawsEverySeriesOnTheValueAxis)
{
    chart.SetColumnCount(2);
    chart.SetSeriesAxis(2, Axis::Second);
    chart.setValue(1, 1, 120);
    chart.setValue(1, 2, 80);
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 665, 345));
    EXPECT_TRUE(layout.secondTicks.empty());
    EXPECT_GE(layout.valueRange.maximum, 120);
    EXPECT_NEAR(layout.bars[1].rect.height() / layout.bars[0].rect.height(), 80.0 / 120.0, 0.01);
}

// The automatic scale starts at 0 and ends on its last tick, somewhere between 142.5 and 300 here.
// When every value is zero, the range still has a width.
TEST_F(ChartTest, TheAutomaticScaleHoldsEveryValueFromZero)
{
    chart.setValue(1, 1, 142.5);
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 665, 345));
    EXPECT_EQ(layout.valueRange.minimum, 0);
    EXPECT_GE(layout.valueRange.maximum, 142.5);
    EXPECT_LE(layout.valueRange.maximum, 300);
    EXPECT_EQ(layout.valueTicks.front().value, 0);
    EXPECT_EQ(layout.valueTicks.back().value, layout.valueRange.maximum);
    chart.setValue(1, 1, 0); // an empty chart still has a scale
    const ChartLayout empty = chart.Layout(QRectF(0, 0, 665, 345));
    EXPECT_GT(empty.valueRange.maximum, empty.valueRange.minimum);
}

// A line chart has no bars and one polyline per series, with a point for each of the 31 rows.
// fill's values rise with the row, and screen y grows downward, so row 31's point has the smaller
// y.
TEST_F(ChartTest, ALineChartDrawsOneLineOfAllRowsPerSeries)
{
    fill(3);
    chart.SetChartType(ChartType::Line2D);
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 761, 345));
    EXPECT_TRUE(layout.bars.empty());
    ASSERT_EQ(layout.lines.size(), 3u);
    for (const auto& line : layout.lines)
        EXPECT_EQ(line.size(), 31);
    EXPECT_LT(layout.lines[0][30].y(), layout.lines[0][0].y()); // larger values stand higher
}

// The legend is empty until shown, then lists the series in column order, with its swatches right
// of the plot.
TEST_F(ChartTest, TheLegendNamesTheSeriesOnlyWhenShown)
{
    chart.SetColumnCount(2);
    chart.SetColumnLabel(1, "Systolic");
    chart.SetColumnLabel(2, "Diastolic");
    EXPECT_TRUE(chart.Layout(QRectF(0, 0, 665, 345)).legend.empty());
    chart.SetLegendVisible(true);
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 665, 345));
    ASSERT_EQ(layout.legend.size(), 2u);
    EXPECT_EQ(layout.legend[0].text, "Systolic");
    EXPECT_EQ(layout.legend[1].text, "Diastolic");
    EXPECT_GT(layout.legend[0].swatch.left(), layout.plot.right()); // at the right
}

// Counts the pixels of an area, clipped to the image, whose colour equals the given one; rgb()
// treats both as opaque, so only red, green and blue are compared.
int pixelsOf(const QImage& image, const QColor& color, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb();
    return n;
}

TEST_F(ChartTest, ThePictureIsTheChartAtItsTwipSize)
{
    // At 665 x 345 pixels the twip size is 9975 x 5175; Picture with scale 1.0 and Picture with no
    // argument both report that size.
    chart.resize(665, 345);
    EXPECT_EQ(chart.TwipSize(), QSize(9975, 5175));
    chart.SetColumnCount(2);
    chart.SetSeriesColor(1, QColor(0, 0, 0));
    chart.SetSeriesColor(2, QColor(142, 94, 66));
    chart.SetTitle("Blood Pressure by Date");
    for (int r = 1; r <= 31; ++r) {
        chart.setValue(r, 1, 120);
        chart.setValue(r, 2, 80);
        chart.setRowLabel(r, r == 31 ? QString() : "3/4/2024");
    }
    const QImage picture = chart.Picture(1.0);
    EXPECT_EQ(print::pictureTwips(picture), QSizeF(9975, 5175));
    EXPECT_EQ(print::pictureTwips(chart.Picture()), QSizeF(9975, 5175));
    // 31 brown bars, each needing more than 20 pixels of its colour.
    EXPECT_GT(pixelsOf(picture, QColor(142, 94, 66), picture.rect()), 31 * 20);

    // Each repeated label leaves ink under its own row; the empty one none.
    const ChartLayout layout = chart.Layout(QRectF(0, 0, 665, 345));
    // Ink is the label box's area less its white pixels. The layout is taken for the same 665 x
    // 345 rectangle, so its boxes fall on the picture's pixels at scale 1.0.
    const auto ink = [&](int row) {
        const QRect box = layout.categories[row - 1].labelRect.toAlignedRect();
        return box.width() * box.height() - pixelsOf(picture, Qt::white, box);
    };
    EXPECT_GT(ink(1), 10);
    EXPECT_GT(ink(2), 10);
    EXPECT_GT(ink(30), 10);
    EXPECT_EQ(ink(31), 0);
}

TEST_F(ChartTest, PrintsAtThePrintPositionAtItsOwnSize)
{
    // The catalog with no argument records printer operations, which are then read back from its
    // recorder.
    print::ScopedCatalog catalog;
    auto& printer = print::current();
    chart.resize(761, 345);
    printer.SetOrientation(print::PageOrientation::Landscape);
    printer.SetScaleMode(print::ScaleUnit::Twips);
    // Positions are in twips after SetScaleMode, and the picture keeps its own size of 761 * 15 by
    // 345 * 15 twips.
    printer.PaintPicture(chart.Picture(), 2200, 3000);
    printer.EndDoc();
    const auto pictures = catalog.recorder()->OpsOf(print::OpKind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].at, QPointF(2200, 3000));
    EXPECT_EQ(pictures[0].size, QSizeF(11415, 5175));
    EXPECT_EQ(pictures[0].orientation, print::PageOrientation::Landscape);
}

TEST_F(ChartTest, PrintsToAOneLandscapePagePdf)
{
    testsupport::ProgramFolder folder;
    // The PDF printer is the only device in the catalog, so print::current() prints to it.
    auto pdf = std::make_shared<print::PdfPrinter>(folder.file("chart.pdf"));
    print::ScopedCatalog catalog(
        std::make_shared<print::FixedCatalog>(std::vector<std::shared_ptr<print::PrinterDevice>> { pdf }));
    auto& printer = print::current();
    fill(2);
    chart.SetTitle("Blood Pressure by Date");
    printer.SetOrientation(print::PageOrientation::Landscape);
    printer.SetScaleMode(print::ScaleUnit::Twips);
    printer.PaintPicture(chart.Picture(), 2200, 3000);
    printer.EndDoc();

    QProcess info;
    // pdfinfo must be on the path. 792 x 612 points is a US Letter page turned landscape.
    info.start("pdfinfo", { folder.file("chart.pdf") });
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+1\\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+792 x 612"))) << out.toStdString();
}

} // namespace

namespace {

// What a screen reader gets instead of the drawing: the titles, then each
// row's label with its series' values, as the description and as text lines.
TEST_F(ChartTest, ScreenReadersGetTheChartAsText)
{
    QStringList notices;
    // Collects the inserted text of each TextUpdated notice raised for this chart.
    platform::noticeWatcher() = [&](QAccessibleEvent& event) {
        if (event.object() == &chart && event.type() == QAccessible::TextUpdated)
            notices << static_cast<QAccessibleTextUpdateEvent&>(event).textInserted();
    };
    // The CRLF in the title becomes a single space in the spoken name.
    chart.SetTitle("Blood Pressure and Pulse\r\nby Date");
    chart.SetCategoryAxisTitle("Date Of Reading");
    chart.SetValueAxisTitle("Systolic Pressure and Pulse");
    chart.SetSecondAxisTitle("Approx. Time of Reading");
    chart.SetColumnCount(2);
    chart.SetColumnLabel(1, "Systolic");
    chart.SetColumnLabel(2, "Pulse");
    // Row 3 has no label and only zeros, and is left out of the text. Row 4 has no label but a
    // nonzero pulse, so its line has values alone. Row 2's zero pulse is still read, because its
    // row holds a nonzero systolic value.
    const char* cells[4][3]
        = { { "3/5/2024", "120", "71" }, { "3/5/2024", "118.5", "0" }, { "", "0", "0" }, { "", "0", "66" } };
    // Cutting the chart to four rows leaves no other rows to be read.
    chart.SetRowCount(4);
    for (int r = 1; r <= 4; ++r) {
        chart.SetRow(r);
        chart.SetRowLabel(cells[r - 1][0]);
        for (int c = 1; c <= 2; ++c) {
            chart.SetColumn(c);
            chart.SetData(cells[r - 1][c]);
        }
    }
    // A row's description is heard after its label, and is not drawn.
    chart.setRowDescription(1, "8:30 AM");
    // The expected lines are the title, the category axis title, the value axis title, then one
    // line per row. The second axis title is absent while that axis is hidden.
    const QStringList expected { "Blood Pressure and Pulse by Date", "Date Of Reading", "Systolic Pressure and Pulse",
        "3/5/2024 8:30 AM: Systolic 120, Pulse 71", "3/5/2024: Systolic 118.5, Pulse 0", "Systolic 0, Pulse 66" };

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Chart);
    EXPECT_EQ(iface->text(QAccessible::Name), "Blood Pressure and Pulse by Date");
    // Spoken after the name as the chart takes the focus: the first row
    // alone, not every row at once.
    EXPECT_EQ(iface->text(QAccessible::Description), expected[3]);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), platform::LinesAccessible::Joined(expected));
    int start = 0, end = 0;
    const int row1 = platform::LinesAccessible::OffsetOfLine(expected, 3);
    EXPECT_EQ(text->textAtOffset(row1, QAccessible::LineBoundary, &start, &end).trimmed(), expected[3]);

    // One notice for all the writes, once they are done.
    EXPECT_TRUE(notices.isEmpty());
    // The notice is posted, not sent: it is empty until the event loop runs, then comes once with
    // the whole text.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, QStringList { platform::LinesAccessible::Joined(expected) });

    // A change leaves the reading position on the first row, where a screen
    // reader starts reading the chart; Down reads on from there.
    EXPECT_EQ(text->cursorPosition(), row1);
    // The Down key moves the reading position from the first row's line to the next.
    QTest::keyClick(&chart, Qt::Key_Down);
    EXPECT_EQ(
        text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(), expected[4]);
    // A shown second axis adds its title.
    chart.SetSecondAxisVisible(true);
    // Once the second axis is shown, its title follows the value axis title as the fourth line.
    EXPECT_EQ(chart.TextLines().mid(0, 4),
        (QStringList { expected[0], expected[1], expected[2], "Approx. Time of Reading" }));
    // The watcher captures notices by reference, so it is cleared before that list goes out of
    // scope.
    platform::noticeWatcher() = nullptr;
}

} // namespace
