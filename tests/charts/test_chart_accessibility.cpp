// A screen reader hears a chart's rows with the date and time of each
// reading: its title and first row as it takes the focus, then a row at a
// time, and each step's new first row while the focus stays on its button.
#include "chart_fixture.h"

#include "support/heard.h"

using namespace charttest;

namespace {

TEST_F(ChartTest, RowsAreHeardWithTheirTimeAndEachStepSpeaksItsFirstRow)
{
    OpenLog(FullReadings(40), 0);
    ChartWindow* w = OpenChart("barchart6");
    ASSERT_NE(w, nullptr);
    activate(w);
    QCoreApplication::processEvents();
    auto row = [](int i) {
        return LabelOf(i) + (i % 2 ? " 08:00 PM" : " 08:00 AM")
            + QStringLiteral(": Systolic %1, Diastolic 80").arg(100 + i);
    };
    const QStringList lines = w->MSChart1.TextLines();
    ASSERT_EQ(lines.size(), 3 + ChartGroupSize);
    EXPECT_EQ(lines[3], row(0));
    EXPECT_EQ(lines[4], row(1));
    // Taking the focus, the chart is read from its first row.
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&w->MSChart1);
    ASSERT_NE(chart, nullptr);
    int start = 0, end = 0;
    EXPECT_EQ(chart->textInterface()
                  ->textAtOffset(chart->textInterface()->cursorPosition(), QAccessible::LineBoundary, &start, &end)
                  .trimmed(),
        row(0));

    testsupport::Heard heard;
    // Forward, forward again past the last reading, back, and back again at
    // the start, where the same group shows: the end said with the beep.
    const struct {
        forms::CommandButton& button;
        QString said;
        int beeps;
    } steps[] = { { w->NextGroup, row(31), 0 }, { w->NextGroup, "There are no additional readings.", 1 },
        { w->Previous, row(0), 0 }, { w->Previous, "No additional readings. " + row(0), 1 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.said.toStdString());
        heard.said.clear();
        desk.beeps = 0;
        step.button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&step.button, Qt::Key_Space);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(heard.said.size(), 1u);
        EXPECT_EQ(heard.said[0].text, step.said);
        EXPECT_EQ(heard.said[0].at, &step.button);
        EXPECT_EQ(desk.beeps, step.beeps);
    }
}

TEST_F(ChartTest, AChartWithNoRowsSaysSoAsItTakesTheFocusAndEachStepSaysItsFirstRow)
{
    // The newest reading has no blood sugar: "Blood Sugar by Date" (F2) opens on it empty.
    std::vector<LogRow> rows = FullReadings(3);
    rows.push_back({ DateOf(3), TimeOf(3), MissingMark, "125", "85" });
    OpenLog(rows);
    ChartWindow* w = OpenChart("mnuGraphicsBar1");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->LineCount.Text(), "0");
    activate(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &w->MSChart1);
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&w->MSChart1);
    ASSERT_NE(chart, nullptr);
    QAccessibleTextInterface* text = chart->textInterface();
    auto atCaret = [text] {
        int start = 0, end = 0;
        return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
    };
    const QString none = "There are no readings to chart.";
    EXPECT_EQ(chart->text(QAccessible::Name), w->MSChart1.Title());
    EXPECT_EQ(chart->text(QAccessible::Description), none);
    EXPECT_EQ(atCaret(), none);
    // Down has no axis title to read: the text ends there.
    testsupport::Heard heard;
    QTest::keyClick(&w->MSChart1, Qt::Key_Down);
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_EQ(atCaret(), none);

    // Previous charts the readings before it from the first, after a beep;
    // Next has none after them.
    const auto step = [&](forms::CommandButton& button) {
        heard.said.clear();
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Space);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return heard.Texts();
    };
    const QString first = LabelOf(0) + " 08:00 AM: 100";
    EXPECT_EQ(w->MSChart1.FirstRowLine(), none);
    EXPECT_EQ(step(w->Previous), std::vector<QString> { "No additional readings. " + first });
    EXPECT_EQ(w->MSChart1.FirstRowLine(), first);
    EXPECT_EQ(step(w->NextGroup), std::vector<QString> { "There are no additional readings." });
}

TEST_F(ChartTest, TakingTheFocusAChartSaysItsTitleAndFirstRowThenARowAtATime)
{
    OpenLog(FullReadings(40), 0);
    ChartWindow* w = OpenChart("barchart6");
    ASSERT_NE(w, nullptr);
    activate(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &w->MSChart1);
    const QStringList lines = w->MSChart1.TextLines();
    ASSERT_EQ(lines.size(), 3 + ChartGroupSize);
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&w->MSChart1);
    ASSERT_NE(chart, nullptr);
    QAccessibleTextInterface* text = chart->textInterface();
    ASSERT_NE(text, nullptr);
    auto atCaret = [text] {
        int start = 0, end = 0;
        return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
    };

    testsupport::Heard heard;
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit ? "Tab back" : "opened");
        // What a screen reader says on the focus: the name and the description.
        EXPECT_EQ(chart->text(QAccessible::Name), lines[0]);
        EXPECT_EQ(chart->text(QAccessible::Description), lines[3]);
        EXPECT_EQ(atCaret(), lines[3]);
        // Down reads on a row at a time, Up back.
        heard.lines.clear();
        QTest::keyClick(&w->MSChart1, Qt::Key_Down);
        QTest::keyClick(&w->MSChart1, Qt::Key_Down);
        QTest::keyClick(&w->MSChart1, Qt::Key_Up);
        EXPECT_EQ(heard.lines, (std::vector<QString> { lines[4], lines[5], lines[4] }));
        // Away with Tab and back with Shift+Tab: read from the first row again.
        QTest::keyClick(&w->MSChart1, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), &w->MSChart1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), &w->MSChart1);
    }
    EXPECT_TRUE(heard.said.empty());
}

} // namespace
