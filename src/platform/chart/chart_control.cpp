/*
 * ChartControl keeps a fixed-size grid of row labels, row descriptions and cell values, plus
 * settings for each column's series, and draws it as a bar or line chart. The setters for grid
 * contents, series, titles, scales, fonts and the no-rows text each call changed(). changed()
 * repaints and, once the current handler returns, announces the new text to a screen reader.
 * Painting always goes through Layout, which resolves the axis ranges and places every title,
 * tick, bar, line and legend entry; Draw paints exactly those boxes, so positions can be checked
 * without painting. TextLines gives the same data as text lines, and the caret that Up, Down,
 * focus and changed() move is an index into them.
 */
#include "platform/chart/chart_control.h"

#include "platform/accessible_text.h"
#include "platform/forms/accessible.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace chart {

namespace {

// One default colour per series, indexed by column minus one; the constructor copies them into
// series_.
const QColor defaultColors[ChartControl::MaxColumns]
    = { QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 160, 0), QColor(255, 160, 0), QColor(128, 0, 128) };

// Splits a title into its drawn lines. Layout reserves height by this line count and Draw prints
// the same lines, so both always agree.
QStringList linesOf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A title that ends in a line break takes a second, empty line.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// Rounds a positive step up to 1, 2, 2.5, 5 or 10 times a power of ten. For example, 9.4 has
// magnitude 1 and norm 9.4, which gives 10.
double niceStep(double raw)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 2.5 ? 2.5 : norm <= 5 ? 5 : 10;
    return nice * magnitude;
}

// A fixed scale is kept but made usable: maximum above minimum and at least one division. An
// automatic scale spans the values and zero, in about five nice steps.
AxisScale resolve(const AxisScale& scale, const std::vector<double>& values)
{
    if (!scale.automatic) {
        AxisScale fixed = scale;
        if (fixed.maximum <= fixed.minimum) fixed.maximum = fixed.minimum + 1;
        fixed.majorDivisions = std::max(1, fixed.majorDivisions);
        return fixed;
    }
    // Starting both ends at 0 keeps zero on every automatic axis. For example, {3, 47} gives
    // 0..47, step niceStep(9.4) = 10, range 0..50 and 5 divisions; {-3, 12} gives step 5, range
    // -5..15 and 4 divisions.
    double lo = 0, hi = 0;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // With no values, or all of them zero, the span becomes 0..1. That gives a step of 0.2 and 5
    // divisions, so niceStep never sees zero.
    if (hi - lo <= 0) hi = lo + 1;
    const double step = niceStep((hi - lo) / 5);
    // The 1e-9 nudges stop a value lying exactly on a step from being pushed out to the next one.
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    if (hi <= lo) hi = lo + step;
    return { false, lo, hi, static_cast<int>(std::lround((hi - lo) / step)), 1 };
}

QString tickText(double v, double step)
{
    // Round away the noise of repeated addition before printing.
    const double snapped = std::round(v / step * 1e6) / 1e6 * step;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Ticks computed as minimum plus i times step can land a hair off zero, for example about
    // 1e-16 for -0.6 + 3 × 0.2. Values that small print as 0.
    return locale.toString(std::abs(snapped) < step * 1e-9 ? 0.0 : snapped, 'g', 12);
}

// Draws `text` upwards, filling the box `b` whose height is the text's length.
void drawUp(QPainter& painter, const QRectF& b, const QString& text, Qt::Alignment align)
{
    // After moving the origin to the box's bottom-left and turning -90 degrees, local x runs up
    // the box. A rectangle of the box's height by its width then covers it exactly.
    painter.save();
    painter.translate(b.left(), b.bottom());
    painter.rotate(-90);
    painter.drawText(QRectF(0, 0, b.height(), b.width()), align | Qt::TextDontClip, text);
    painter.restore();
}

// A number as the chart's axes print one.
QString valueText(double v)
{
    // Up to 12 significant digits in the system locale, with no thousands separators. TextLines
    // uses this for every cell value.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'g', 12);
}

// Installed as a process-wide accessibility factory. It answers only for a ChartControl whose own
// class name is the key, and returns nullptr for every other object.
QAccessibleInterface* accessibleChart(const QString& key, QObject* object)
{
    auto* control = qobject_cast<ChartControl*>(object);
    if (!control || key != QLatin1String(object->metaObject()->className())) return nullptr;
    // The callbacks read the control each time they run, so the interface always reflects the
    // current rows and caret rather than a copy.
    return new platform::LinesAccessible(
        control, QAccessible::Chart, [control] { return control->FirstRowLine(); },
        [control] { return control->TextLines(); }, [control] { return control->CaretLine(); },
        [control](int line) { control->SetCaretLine(line); });
}

} // namespace

// The C locale is tried first, so "2.5" reads the same everywhere; the system locale comes second,
// for "2,5" where the comma is the decimal point. Text that is not a number, and infinities or
// NaN, give 0.
double cellNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok) v = QLocale().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Every vector is sized to the maximum once. Growing or shrinking the grid only changes the
// counts, so any index below the maxima stays valid.
ChartControl::ChartControl(QWidget* parent)
    : QWidget(parent)
    , labels_(MaxRows)
    , descriptions_(MaxRows)
    , cells_(MaxRows, std::vector<double>(MaxColumns, 0.0))
    , series_(MaxColumns)
{
    for (int c = 0; c < MaxColumns; ++c)
        series_[c].color = defaultColors[c];
    // Draw fills its whole area white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A control of its window's Tab order, which can hold the focus.
    setFocusPolicy(Qt::StrongFocus);
    // A function-local static runs this once per process, on the first chart built.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    (void)installed;
}

QStringList ChartControl::titleLines() const
{
    QStringList lines;
    // The order is chart title, category axis, value axis, then the second axis only while it is
    // shown. Each title is flattened to one line with its whitespace collapsed, and empty ones are
    // dropped.
    for (const QString& title : { title_, categoryTitle_, valueTitle_, secondVisible_ ? secondTitle_ : QString() }) {
        const QString line = linesOf(title).join(QLatin1Char(' ')).simplified();
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

QStringList ChartControl::TextLines() const
{
    QStringList lines = titleLines();
    const qsizetype titles = lines.size();
    // Only rows and columns inside the current counts are read. For example, label "Mon",
    // description "9:00" and a series labelled "Temp" at 21.5 give "Mon 9:00: Temp 21.5". A series
    // with no label contributes the bare value.
    for (int row = 1; row <= rowCount_; ++row) {
        QStringList values;
        for (int column = 1; column <= columnCount_; ++column) {
            const QString series = series_[column - 1].label.simplified();
            const QString value = valueText(cells_[row - 1][column - 1]);
            values << (series.isEmpty() ? value : series + QLatin1Char(' ') + value);
        }
        const QString label
            = (labels_[row - 1].simplified() + QLatin1Char(' ') + descriptions_[row - 1].simplified()).trimmed();
        // A row with no label and nothing to draw shows as an empty slot.
        const auto& cells = cells_[row - 1];
        // A row with a label but all-zero values still shows, since its label is drawn.
        if (label.isEmpty()
            && std::all_of(cells.begin(), cells.begin() + columnCount_, [](double v) { return v == 0; }))
            continue;
        lines << (label.isEmpty() ? QString() : label + QStringLiteral(": ")) + values.join(QStringLiteral(", "));
    }
    // Without it a reader would say the title alone, and Down the axis titles.
    if (lines.size() == titles && !noRowsText_.isEmpty()) lines << noRowsText_;
    return lines;
}

// Shown only when no row line exists; an empty text adds no line.
void ChartControl::SetNoRowsText(const QString& text)
{
    noRowsText_ = text;
    changed();
}

int ChartControl::FirstRowIndex(const QStringList& lines) const
{
    const int first = int(titleLines().size());
    return first < lines.size() ? first : 0;
}

QString ChartControl::FirstRowLine() const
{
    // QStringList::value gives an empty string when the index is past the end, so a chart with
    // nothing after its titles yields "".
    return TextLines().value(titleLines().size());
}

void ChartControl::SetCaretLine(int line)
{
    // The clamp keeps the caret on an existing line; with no lines at all it is 0.
    caretLine_ = std::clamp(line, 0, std::max(0, int(TextLines().size()) - 1));
}

// Called after every visible change.
void ChartControl::changed()
{
    update();
    // One notice for all the writes of a handler.
    if (announcing_) return;
    // The flag is cleared only inside the queued call, so later calls in the same handler stop
    // above and are covered by that one call.
    announcing_ = true;
    // A zero-delay single shot runs once control returns to the event loop. With this as its
    // context, Qt drops it if the control is destroyed first.
    QTimer::singleShot(0, this, [this] {
        announcing_ = false;
        const QStringList lines = TextLines();
        const int firstRow = int(titleLines().size());
        // announced_ holds the last text sent, so a batch of writes that ends where it started
        // sends no text events.
        const QString text = platform::LinesAccessible::Joined(lines);
        if (text != announced_) {
            // Read from the first reading charted: the titles are the chart's name.
            caretLine_ = FirstRowIndex(lines);
            const QString before = std::exchange(announced_, text);
            QAccessibleEvent described(this, QAccessible::DescriptionChanged);
            platform::Notify(described);
            // The update carries both the old and new text, so a reader can tell what changed.
            QAccessibleTextUpdateEvent updated(this, 0, before, text);
            platform::Notify(updated);
        }
        // A step that draws the same group again has a result all the same.
        if (firstRow < lines.size()) forms::AnnounceRedrawn(*this, lines[firstRow]);
    });
}

void ChartControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A screen reader says the title and the first row (the description):
    // Up and Down go on from there, whatever row was read last time.
    caretLine_ = FirstRowIndex(TextLines());
}

void ChartControl::keyPressEvent(QKeyEvent* event)
{
    // The reading position walks the text lines.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const QStringList lines = TextLines();
        // The step is clamped to the first and last line. At either end the caret stays put and no
        // event is sent.
        const int line
            = std::clamp(caretLine_ + (event->key() == Qt::Key_Up ? -1 : 1), 0, std::max(0, int(lines.size()) - 1));
        if (line != caretLine_) {
            caretLine_ = line;
            // The cursor event needs a character offset, which
            // platform::LinesAccessible::OffsetOfLine derives from the line index.
            QAccessibleTextCursorEvent moved(this, platform::LinesAccessible::OffsetOfLine(lines, line));
            platform::Notify(moved);
        }
        // Up and Down are accepted even at the ends, so they never reach the parent.
        event->accept();
        return;
    }
    // Keys with modifiers, and every other key, get QWidget's default handling.
    QWidget::keyPressEvent(event);
}

void ChartControl::checkRow(int row) const
{
    // Checks against the current count, not MaxRows, so rows past a shrink are out of range until
    // the grid grows again.
    if (row < 1 || row > rowCount_) throw std::out_of_range("chart row out of range");
}

void ChartControl::checkColumn(int column) const
{
    if (column < 1 || column > columnCount_) throw std::out_of_range("chart column out of range");
}

void ChartControl::SetRowCount(int rows)
{
    if (rows < 1 || rows > MaxRows) throw std::out_of_range("chart row count out of range");
    // Rows past the new count are blanked now, so growing later shows blank rows rather than old
    // data.
    for (int r = rows; r < MaxRows; ++r) {
        labels_[r].clear();
        descriptions_[r].clear();
        std::fill(cells_[r].begin(), cells_[r].end(), 0.0);
    }
    rowCount_ = rows;
    // Keeps the current cell inside the grid, so Data and SetData stay valid after a shrink.
    row_ = std::min(row_, rows);
    changed();
}

void ChartControl::SetColumnCount(int columns)
{
    if (columns < 1 || columns > MaxColumns) throw std::out_of_range("chart column count out of range");
    // Blanks the dropped columns in all MaxRows rows, shown or not; series labels, colours and
    // axes are kept.
    for (auto& row : cells_)
        std::fill(row.begin() + columns, row.end(), 0.0);
    columnCount_ = columns;
    column_ = std::min(column_, columns);
    changed();
}

void ChartControl::SetRow(int row)
{
    checkRow(row);
    // Moving the current cell changes nothing drawn, so neither this nor SetColumn calls
    // changed().
    row_ = row;
}

void ChartControl::SetColumn(int column)
{
    checkColumn(column);
    column_ = column;
}

QString ChartControl::Data() const
{
    // QString::number always uses '.' and 15 significant digits. cellNumber tries the C locale
    // first, so this text reads back in any locale.
    return QString::number(value(row_, column_), 'g', 15);
}

void ChartControl::SetData(const QString& text)
{
    // Writes the current cell; cellNumber turns unreadable text into 0.
    setValue(row_, column_, cellNumber(text));
}

QString ChartControl::rowDescription(int row) const
{
    checkRow(row);
    return descriptions_[row - 1];
}

void ChartControl::setRowDescription(int row, const QString& text)
{
    checkRow(row);
    descriptions_[row - 1] = text;
    changed();
}

QString ChartControl::rowLabel(int row) const
{
    checkRow(row);
    return labels_[row - 1];
}

void ChartControl::setRowLabel(int row, const QString& label)
{
    checkRow(row);
    labels_[row - 1] = label;
    changed();
}

double ChartControl::value(int row, int column) const
{
    checkRow(row);
    checkColumn(column);
    return cells_[row - 1][column - 1];
}

void ChartControl::setValue(int row, int column, double value)
{
    checkRow(row);
    checkColumn(column);
    // Non-finite values are stored as 0, matching cellNumber, so Layout and TextLines only ever
    // see finite numbers.
    cells_[row - 1][column - 1] = std::isfinite(value) ? value : 0.0;
    changed();
}

QString ChartControl::ColumnLabel(int column) const
{
    checkColumn(column);
    return series_[column - 1].label;
}

void ChartControl::SetColumnLabel(int column, const QString& label)
{
    checkColumn(column);
    series_[column - 1].label = label;
    changed();
}

QColor ChartControl::SeriesColor(int column) const
{
    checkColumn(column);
    return series_[column - 1].color;
}

void ChartControl::SetSeriesColor(int column, const QColor& color)
{
    checkColumn(column);
    series_[column - 1].color = color;
    changed();
}

Axis ChartControl::SeriesAxis(int column) const
{
    checkColumn(column);
    return series_[column - 1].axis;
}

void ChartControl::SetSeriesAxis(int column, Axis axis)
{
    checkColumn(column);
    series_[column - 1].axis = axis;
    changed();
}

void ChartControl::SetChartType(ChartType type)
{
    type_ = type;
    changed();
}

void ChartControl::SetTitle(const QString& title)
{
    title_ = title;
    // The chart has no caption of its own: its title names it.
    setAccessibleName(linesOf(title).join(QLatin1Char(' ')));
    changed();
}

void ChartControl::SetCategoryAxisTitle(const QString& title)
{
    categoryTitle_ = title;
    changed();
}

void ChartControl::SetValueAxisTitle(const QString& title)
{
    valueTitle_ = title;
    changed();
}

void ChartControl::SetSecondAxisTitle(const QString& title)
{
    secondTitle_ = title;
    changed();
}

void ChartControl::SetValueAxisScale(const AxisScale& scale)
{
    valueScale_ = scale;
    changed();
}

void ChartControl::SetSecondAxisVisible(bool visible)
{
    secondVisible_ = visible;
    changed();
}

void ChartControl::SetSecondAxisScale(const AxisScale& scale)
{
    secondScale_ = scale;
    changed();
}

void ChartControl::SetLegendVisible(bool visible)
{
    legendVisible_ = visible;
    changed();
}

void ChartControl::SetFonts(const ChartFonts& fonts)
{
    fonts_ = fonts;
    changed();
}

// A series set to the second axis uses the value axis while the second axis is hidden. The column
// is 1-based and not range-checked here.
bool ChartControl::usesSecond(int column) const
{
    return secondVisible_ && series_[column - 1].axis == Axis::Second;
}

QFont ChartControl::font(double points, bool bold) const
{
    QFont f(fonts_.family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QSize ChartControl::TwipSize() const
{
    // For example, 200 by 100 pixels gives 3000 by 1500 twips.
    return QSize(width() * TwipsPerPixel, height() * TwipsPerPixel);
}

ChartLayout ChartControl::Layout(const QRectF& area) const
{
    ChartLayout out;
    const double pad = 6;
    // Every element is placed inside a 6-pixel margin; the space left for the plot shrinks as
    // titles, legend and labels take theirs.
    QRectF r = area.adjusted(pad, pad, -pad, -pad);

    const QFontMetricsF titleFm(font(fonts_.title));
    const QFontMetricsF axisFm(font(fonts_.axisTitle));
    const QFontMetricsF tickFm(font(fonts_.tickLabels));
    const QFontMetricsF legendFm(font(fonts_.legend));

    const QStringList titleLines = linesOf(title_);
    // One line spacing per title line, plus 4 pixels, is taken from the top.
    if (!titleLines.isEmpty()) r.setTop(r.top() + titleLines.size() * titleFm.lineSpacing() + 4);

    // Legend entries are stacked down the right edge, centred on the space left. For example, with
    // 3 columns and a step of 18, the first entry starts 27 above the centre.
    if (legendVisible_) {
        double textWidth = 0;
        for (int c = 1; c <= columnCount_; ++c)
            textWidth = std::max(textWidth, legendFm.horizontalAdvance(series_[c - 1].label));
        const double swatch = 10, gap = 5;
        const double width = swatch + gap + textWidth;
        const double step = std::max(legendFm.lineSpacing(), swatch) + 4;
        double y = r.center().y() - step * columnCount_ / 2;
        const double x = r.right() - width;
        for (int c = 1; c <= columnCount_; ++c, y += step)
            out.legend.push_back({ c, series_[c - 1].label, QRectF(x, y + (step - swatch) / 2, swatch, swatch) });
        r.setRight(x - 10);
    }

    std::vector<double> primary, second;
    // Each value goes to the axis its column is drawn against. The second range is resolved even
    // while hidden; from no values it becomes 0..1.
    for (int c = 1; c <= columnCount_; ++c)
        for (int row = 0; row < rowCount_; ++row)
            (usesSecond(c) ? second : primary).push_back(cells_[row][c - 1]);
    out.valueRange = resolve(valueScale_, primary);
    out.secondRange = resolve(secondScale_, second);

    // Gives majorDivisions + 1 ticks, both ends included; for example 0..50 with 5 divisions gives
    // 0, 10, 20, 30, 40 and 50.
    const auto tickTexts = [&](const AxisScale& range) {
        std::vector<ChartLayout::Tick> ticks;
        const double step = (range.maximum - range.minimum) / range.majorDivisions;
        for (int i = 0; i <= range.majorDivisions; ++i) {
            const double v = range.minimum + i * step;
            ticks.push_back({ v, 0, tickText(v, step) });
        }
        return ticks;
    };
    out.valueTicks = tickTexts(out.valueRange);
    if (secondVisible_) out.secondTicks = tickTexts(out.secondRange);
    const auto widest = [&](const std::vector<ChartLayout::Tick>& ticks) {
        double w = 0;
        for (const auto& t : ticks)
            w = std::max(w, tickFm.horizontalAdvance(t.text));
        return w;
    };

    // Axis titles are drawn upright, so each line's spacing is horizontal width here.
    const double valueTitleW = linesOf(valueTitle_).size() * axisFm.lineSpacing();
    const double secondTitleW = secondVisible_ ? linesOf(secondTitle_).size() * axisFm.lineSpacing() : 0;
    // The left margin is the value title, a 6-pixel gap if there is a title, the widest tick label
    // and 6 more. Draw uses the same offsets.
    const double left = valueTitleW + (valueTitleW > 0 ? 6 : 0) + widest(out.valueTicks) + 6;
    // With no second axis, only 8 pixels are kept at the right.
    const double right = secondVisible_ ? widest(out.secondTicks) + 6 + secondTitleW + (secondTitleW > 0 ? 6 : 0) : 8;
    const double categoryTitleH = linesOf(categoryTitle_).size() * axisFm.lineSpacing();

    const double plotWidth = std::max(1.0, r.width() - left - right);
    // rowCount_ is at least 1, so each row always gets a slot.
    const double slotW = plotWidth / rowCount_;
    double labelW = 0;
    for (int row = 0; row < rowCount_; ++row)
        labelW = std::max(labelW, tickFm.horizontalAdvance(labels_[row]));
    // Labels that do not fit across their slot stand upright, so none is skipped.
    const bool rotated = labelW > slotW - 2;
    const double labelH = (rotated ? labelW : tickFm.lineSpacing()) + 6;
    // Starting half a tick label below the top keeps the top tick's label inside the area.
    const double top = r.top() + tickFm.height() / 2;
    out.plot = QRectF(r.left() + left, top, plotWidth,
        std::max(1.0, r.bottom() - top - labelH - categoryTitleH - (categoryTitleH > 0 ? 2 : 0)));
    const QRectF& plot = out.plot;

    // Values outside a fixed range stop at the plot edge. For example, with range 0..50, plot
    // bottom 300 and height 200, the value 25 maps to y = 200. resolve keeps maximum above
    // minimum, so the division is never by zero.
    const auto yOf = [&](const AxisScale& range, double v) {
        v = std::clamp(v, range.minimum, range.maximum);
        return plot.bottom() - (v - range.minimum) / (range.maximum - range.minimum) * plot.height();
    };
    for (auto& t : out.valueTicks)
        t.y = yOf(out.valueRange, t.value);
    for (auto& t : out.secondTicks)
        t.y = yOf(out.secondRange, t.value);

    for (int row = 1; row <= rowCount_; ++row) {
        const QRectF slot(plot.left() + (row - 1) * slotW, plot.top(), slotW, plot.height());
        const QString& label = labels_[row - 1];
        const double w = tickFm.horizontalAdvance(label);
        const double ls = tickFm.lineSpacing();
        // An upright label's box is one line wide and as tall as its text is long, starting 4
        // pixels under the plot. drawUp fills that box.
        const QRectF box = rotated ? QRectF(slot.center().x() - ls / 2, plot.bottom() + 4, ls, w)
                                   : QRectF(slot.center().x() - w / 2, plot.bottom() + 3, w, ls);
        out.categories.push_back({ row, label, slot, box, rotated });
    }

    if (type_ == ChartType::Bar2D) {
        // The bars of a row take the middle 80% of its slot, evenly split. For example, slot 50
        // with 2 columns gives 20-wide bars starting 5 in.
        const double group = slotW * 0.8;
        const double barW = group / columnCount_;
        for (const auto& category : out.categories)
            for (int c = 1; c <= columnCount_; ++c) {
                const AxisScale& range = usesSecond(c) ? out.secondRange : out.valueRange;
                // Bars grow from zero, clamped into the range, so negative values hang below it
                // and a range above zero starts them at the bottom.
                const double base = yOf(range, 0);
                const double tip = yOf(range, cells_[category.row - 1][c - 1]);
                const double x = category.slot.left() + slotW * 0.1 + (c - 1) * barW;
                out.bars.push_back({ category.row, c, QRectF(x, std::min(base, tip), barW, std::abs(base - tip)) });
            }
    } else {
        // One polyline per column through the slot centres, in column order; Draw colours each
        // from series_ by that index.
        for (int c = 1; c <= columnCount_; ++c) {
            const AxisScale& range = usesSecond(c) ? out.secondRange : out.valueRange;
            QPolygonF line;
            for (const auto& category : out.categories)
                line << QPointF(category.slot.center().x(), yOf(range, cells_[category.row - 1][c - 1]));
            out.lines.push_back(line);
        }
    }
    return out;
}

void ChartControl::Draw(QPainter& painter, const QRectF& area) const
{
    // The layout is recomputed on every paint, so size, font and data changes always show.
    const ChartLayout layout = Layout(area);
    const QRectF& plot = layout.plot;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);

    const QStringList titleLines = linesOf(title_);
    if (!titleLines.isEmpty()) {
        painter.setFont(font(fonts_.title));
        const double h = titleLines.size() * QFontMetricsF(painter.font()).lineSpacing();
        // The title is centred across the whole area at the same 6-pixel margin Layout reserved.
        painter.drawText(QRectF(area.left(), area.top() + 6, area.width(), h), Qt::AlignCenter, titleLines.join('\n'));
    }

    // Grid lines at the value axis's divisions, then the frame.
    painter.setFont(font(fonts_.tickLabels));
    const QFontMetricsF tickFm(painter.font());
    // Each value tick gets a light grey grid line across the plot, and its label right-aligned 6
    // pixels left of the plot.
    for (const auto& tick : layout.valueTicks) {
        painter.setPen(QColor(192, 192, 192));
        painter.drawLine(QPointF(plot.left(), tick.y), QPointF(plot.right(), tick.y));
        painter.setPen(Qt::black);
        const double w = tickFm.horizontalAdvance(tick.text);
        painter.drawText(QRectF(plot.left() - 6 - w, tick.y - tickFm.height() / 2, w, tickFm.height()),
            Qt::AlignRight | Qt::AlignVCenter, tick.text);
    }
    // Second-axis ticks are short marks outside the right edge, with left-aligned labels.
    for (const auto& tick : layout.secondTicks) {
        painter.drawLine(QPointF(plot.right(), tick.y), QPointF(plot.right() + 3, tick.y));
        const double w = tickFm.horizontalAdvance(tick.text);
        painter.drawText(QRectF(plot.right() + 6, tick.y - tickFm.height() / 2, w, tickFm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, tick.text);
    }
    // Minor ticks are drawn only on the second axis. step is the pixel gap between major ticks,
    // and minorDivisions - 1 marks go in each gap; for example, 4 gives marks at the quarters.
    if (!layout.secondTicks.empty() && layout.secondRange.minorDivisions > 1) {
        const double step = (layout.secondTicks.size() > 1) ? layout.secondTicks[0].y - layout.secondTicks[1].y : 0;
        for (size_t i = 0; i + 1 < layout.secondTicks.size(); ++i)
            for (int m = 1; m < layout.secondRange.minorDivisions; ++m) {
                const double y = layout.secondTicks[i].y - step * m / layout.secondRange.minorDivisions;
                painter.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + 2, y));
            }
    }

    // Smoothing is used only for lines; bar edges stay on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, type_ == ChartType::Line2D);
    for (const auto& bar : layout.bars) {
        const QColor color = series_[bar.column - 1].color;
        painter.fillRect(bar.rect, color);
        // A bar of a zero value has no height and gets no outline, so nothing is drawn on its
        // baseline.
        if (bar.rect.height() >= 1) {
            painter.setPen(color.darker(150));
            painter.drawRect(bar.rect);
        }
    }
    for (size_t c = 0; c < layout.lines.size(); ++c) {
        painter.setPen(QPen(series_[c].color, 2));
        painter.drawPolyline(layout.lines[c]);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setPen(Qt::black);
    // The frame is drawn after the data, so it lies over bar and line ends at the plot edges.
    painter.drawRect(plot);
    for (const auto& category : layout.categories) {
        // A tick closes each slot at its right edge, even when the row has no label.
        painter.drawLine(
            QPointF(category.slot.right(), plot.bottom()), QPointF(category.slot.right(), plot.bottom() + 3));
        if (category.label.isEmpty()) continue;
        if (category.labelRotated)
            drawUp(painter, category.labelRect, category.label, Qt::AlignRight | Qt::AlignVCenter);
        else
            painter.drawText(category.labelRect, Qt::AlignCenter | Qt::TextDontClip, category.label);
    }

    painter.setFont(font(fonts_.axisTitle));
    const QFontMetricsF axisFm(painter.font());
    // The category title goes below the lowest label box, which upright labels push down.
    double labelsBottom = plot.bottom();
    for (const auto& category : layout.categories)
        labelsBottom = std::max(labelsBottom, category.labelRect.bottom());
    const QStringList categoryLines = linesOf(categoryTitle_);
    if (!categoryLines.isEmpty())
        painter.drawText(
            QRectF(plot.left(), labelsBottom + 4, plot.width(), categoryLines.size() * axisFm.lineSpacing()),
            Qt::AlignCenter | Qt::TextDontClip, categoryLines.join('\n'));
    const QStringList valueLines = linesOf(valueTitle_);
    if (!valueLines.isEmpty())
        drawUp(painter, QRectF(area.left() + 6, plot.top(), valueLines.size() * axisFm.lineSpacing(), plot.height()),
            valueLines.join('\n'), Qt::AlignCenter);
    const QStringList secondLines = linesOf(secondTitle_);
    if (secondVisible_ && !secondLines.isEmpty()) {
        double w = 0;
        for (const auto& tick : layout.secondTicks)
            w = std::max(w, tickFm.horizontalAdvance(tick.text));
        // The second title sits past the second tick labels, at the same 6 + widest + 6 offset
        // Layout reserved.
        drawUp(painter,
            QRectF(plot.right() + 6 + w + 6, plot.top(), secondLines.size() * axisFm.lineSpacing(), plot.height()),
            secondLines.join('\n'), Qt::AlignCenter);
    }

    painter.setFont(font(fonts_.legend));
    const QFontMetricsF legendFm(painter.font());
    for (const auto& entry : layout.legend) {
        painter.fillRect(entry.swatch, series_[entry.column - 1].color);
        painter.setPen(Qt::black);
        painter.drawRect(entry.swatch);
        // The baseline is set about half an ascent below the swatch centre, so the text lines up
        // with the swatch.
        painter.drawText(
            QPointF(entry.swatch.right() + 5, entry.swatch.center().y() + legendFm.ascent() / 2 - 1), entry.text);
    }
    painter.restore();
}

QImage ChartControl::Picture(qreal pixelRatio) const
{
    // At least 1 by 1 logical pixel, so an unsized control still gives an image. For example, 300
    // by 200 at ratio 2 gives 600 by 400 pixels.
    const QSize logical = size().expandedTo(QSize(1, 1));
    QImage image(logical * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, Draw works in logical pixels and the extra resolution only sharpens the
    // output.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, QRectF(QPointF(0, 0), QSizeF(logical)));
    return image;
}

void ChartControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is drawn through the same Draw call used by Picture.
    Draw(painter, rect());
}

} // namespace chart
