// Windows with a date box from the keyboard alone, as a blind user works
// them: a date typed whole after Shift+Tab back into the box is the date
// stored or searched for.
#include "entry_fixture.h"

#include "entry/addrds.h"
#include "entry/editrds.h"
#include "entry/searchrds.h"

#include <functional>
#include <ostream>

using namespace entrytest;
using namespace tellora;

namespace {

class DateRetyped;

// The date box, the control after it and the window's button, once opened.
struct DateWindow {
    forms::DatePicker* date = nullptr;
    QWidget* after = nullptr;
    QWidget* button = nullptr;
};

struct RetypedDate {
    const char* name;
    std::function<DateWindow(DateRetyped&)> open;
    // What the person does on the control after the date box before going back.
    std::function<void()> onAfter;
    // What the date typed gave.
    std::function<void(DateRetyped&)> check;
};

void PrintTo(const RetypedDate& c, std::ostream* os)
{
    *os << c.name;
}

class DateRetyped : public EntryTest, public ::testing::WithParamInterface<RetypedDate> {
public:
    using EntryTest::Count;
    using EntryTest::Key;
    using EntryTest::Stored;
    DisplayRecord* record = nullptr;

    void SetUp() override
    {
        EntryTest::SetUp();
        AddReading("2024-03-11", "09:00", { { "Bpulse", "72" } });
        AddReading("2025-01-01", "10:00", { { "Bpulse", "60" } });
        AddReading("2026-12-05", "11:00", { { "Bpulse", "55" } });
        record = Open(); // shows the newest: 2026-12-05 11:00
    }

    // A window opened with one of DisplayRecord's buttons, active.
    template<class W> W* OpenWith(forms::CommandButton& button)
    {
        Click(button);
        auto* w = forms::Forms::Find<W>();
        if (w) {
            QApplication::setActiveWindow(w);
            QApplication::processEvents();
        }
        return w;
    }
};

TEST_P(DateRetyped, AWholeDateTypedAfterShiftTabIsThatDate)
{
    const DateWindow w = GetParam().open(*this);
    ASSERT_NE(w.date, nullptr);
    ASSERT_TRUE(TabTo(*w.after));
    GetParam().onAfter();
    ASSERT_TRUE(TabTo(*w.date, true));
    QTest::keyClicks(w.date, "20261201");
    ASSERT_TRUE(TabTo(*w.button));
    Key(Qt::Key_Space);
    EXPECT_EQ(Texts(), std::vector<QString> {});
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Windows, DateRetyped,
    ::testing::Values(RetypedDate { "AddRds",
                          [](DateRetyped& t) {
                              auto* w = t.OpenWith<AddRds>(t.record->AddReadings);
                              return w ? DateWindow { &w->Bdates, &w->Btime, &w->SaveRd } : DateWindow {};
                          },
                          [] { DateRetyped::Key(Qt::Key_Down); }, // "12:00 AM"
                          [](DateRetyped&) {
                              EXPECT_TRUE(DateRetyped::Stored("2026-12-01", "00:00"));
                              EXPECT_EQ(DateRetyped::Count(), 4);
                          } },
        RetypedDate { "EditRds",
            [](DateRetyped& t) {
                auto* w = t.OpenWith<EditRds>(t.record->Edit);
                return w ? DateWindow { &w->Bdates, &w->Btime, &w->Save } : DateWindow {};
            },
            [] {},
            [](DateRetyped&) {
                const auto moved = DateRetyped::Stored("2026-12-01", "11:00");
                ASSERT_TRUE(moved);
                EXPECT_EQ((*moved).at("Bpulse"), "55");
                EXPECT_FALSE(DateRetyped::Stored("2026-12-05", "11:00"));
                EXPECT_EQ(DateRetyped::Count(), 3);
            } },
        RetypedDate { "SearchRds",
            [](DateRetyped& t) {
                auto* w = t.OpenWith<SearchRds>(t.record->Search);
                return w ? DateWindow { &w->Bdates, &w->Search, &w->Search } : DateWindow {};
            },
            [] {}, [](DateRetyped& t) { EXPECT_EQ(t.record->Bdate.Text(), "2026-12-05"); } }),
    [](const ::testing::TestParamInfo<RetypedDate>& info) { return std::string(info.param.name); });

} // namespace
