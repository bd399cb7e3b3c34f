// The planner's Google mode without the main window: a bare planner and month calendar
// follow the calendar area's chosen calendar, and the planner's inserts, changes and
// deletes go to their events, against the loopback stand-in of Google.

#include "googleareas.h"

#include <QSignalSpy>

using namespace googletest;
using quillet::DayPlanner;
using quillet::PlannerItem;
using quillet::google::GoogleCalendarArea;
using quillet::google::GoogleCalendarLink;

namespace {

struct Fixture : GoogleEnv {
    GoogleCalendarArea area{*store, state, w.calendar(), {{}, {}, [this] { return w.Calendar1->selectedDate(); }}};
    GoogleCalendarLink link{state, area, w.link()};

    Fixture()
    {
        area.setBrowser(fake.browser());
        // The planner's handlers hand their items to the link while it shows Google, as the
        // main window's do.
        DayPlanner *planner = w.Planner1;
        QObject::connect(planner, &DayPlanner::afterInsertItem, planner,
                         [this](const QDateTime &start, const QDateTime &end, int, PlannerItem *item) {
                             link.Planner1AfterInsertItem(start, end, item);
                         });
        QObject::connect(planner, &DayPlanner::itemChanged, planner,
                         [this](PlannerItem *item) { link.Planner1ItemChanged(item); });
        QObject::connect(planner, &DayPlanner::beforeDeleteItem, planner,
                         [this](PlannerItem *item, bool *canDelete) { link.Planner1BeforeDeleteItem(item, canDelete); });
    }

    bool connectCalendar()
    {
        QSignalSpy filled(&area, &GoogleCalendarArea::eventsFilled);
        w.TGConnectBtn->click();
        return filled.wait(5000);
    }
    PlannerItem *find(const QString &title)
    {
        for (int i = 0; i < w.Planner1->itemCount(); ++i)
            if (w.Planner1->item(i)->Title == title)
                return w.Planner1->item(i);
        return nullptr;
    }
};

} // namespace

class GoogleCalendarLinkTest : public QObject {
    Q_OBJECT
private slots:
    void plannerShowsTheChosenCalendar()
    {
        Fixture f;
        f.w.Planner1->addItem()->Title = QStringLiteral("Local");
        QVERIFY(f.connectCalendar());
        DayPlanner *planner = f.w.Planner1;
        QCOMPARE(planner->itemCount(), 2);
        QCOMPARE(planner->item(1)->EventId, QStringLiteral("ev1"));
        QCOMPARE(planner->item(1)->Title, QStringLiteral("One"));
        QCOMPARE(planner->item(1)->Text, QStringLiteral("One notes"));
        QCOMPARE(planner->item(1)->StartTime, QDateTime::fromString("2024-05-03T11:00:00Z", Qt::ISODate).toLocalTime());
        QCOMPARE(planner->item(1)->Tag, 0);
        QCOMPARE(planner->displayDate(), QDate(2024, 5, 3));

        // another calendar replaces the planner's items
        QSignalSpy filled(&f.area, &GoogleCalendarArea::eventsFilled);
        f.w.CMBCALNDRS->setCurrentIndex(1);
        QVERIFY(filled.wait(5000));
        QCOMPARE(planner->itemCount(), 1);
        QCOMPARE(planner->item(0)->EventId, QStringLiteral("h0"));

        // out of Google mode the event list no longer rebuilds the planner
        f.state.USEGOGSCHD_FLG = false;
        planner->clearItems();
        f.area.FillCalendarItems();
        QCOMPARE(planner->itemCount(), 0);
    }

    void plannerInsertChangeAndDeleteActOnTheirEvents()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        DayPlanner *planner = f.w.Planner1;

        // insert: a new event in the chosen calendar
        const QDateTime start(QDate(2024, 5, 6), QTime(14, 30));
        planner->insertItem(start, start.addSecs(3600), "Dentist", "Bring the card");
        QVERIFY(f.requests("POST", "/calendar/v3/calendars/main%40example.com/events", 1));
        const QJsonObject body = f.sent("POST", "/calendar/v3/").constFirst().json();
        QCOMPARE(body.value("summary").toString(), QStringLiteral("Dentist"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("Bring the card"));
        QCOMPARE(QDateTime::fromString(body["start"]["dateTime"].toString(), Qt::ISODate), start);
        QCOMPARE(QDateTime::fromString(body["end"]["dateTime"].toString(), Qt::ISODate), start.addSecs(3600));
        PlannerItem *inserted = f.find("Dentist");
        QVERIFY(inserted);
        QTRY_COMPARE(inserted->EventId, QStringLiteral("ev501"));

        // delete with No: the item and the event stay
        f.answer = QMessageBox::No;
        PlannerItem *first = planner->item(0);
        planner->deleteByUser(first);
        QVERIFY(planner->contains(first));
        QVERIFY(f.questions.last().startsWith("Do You want to Delete this Scheduled Event from Google Calendar: Zero - "));
        QVERIFY(f.questions.last().endsWith(" ?"));
        QVERIFY(f.sent("DELETE", "/calendar/v3/").isEmpty());

        // delete item 0 with Yes, then change item 1: event 1 takes the change
        f.answer = QMessageBox::Yes;
        PlannerItem *second = planner->item(1);
        planner->deleteByUser(first);
        QVERIFY(!planner->contains(first));
        const QDateTime moved(QDate(2024, 5, 3), QTime(15, 0));
        planner->moveItem(second, moved, moved.addSecs(1800));
        QVERIFY(f.requests("DELETE", "/calendar/v3/", 1));
        QVERIFY(f.sent("DELETE", "/calendar/v3/").constFirst().path.endsWith("/events/ev0"));
        QVERIFY(f.requests("PATCH", "/calendar/v3/", 1));
        const auto patch = f.sent("PATCH", "/calendar/v3/").constFirst();
        QVERIFY(patch.path.endsWith("/events/ev1"));
        QCOMPARE(QDateTime::fromString(patch.json().value("start")["dateTime"].toString(), Qt::ISODate), moved);
        QCOMPARE(f.fake.events["main@example.com"].size(), 2); // ev1 and the new one
        QCOMPARE(f.fake.events["main@example.com"].at(0).value("summary").toString(), QStringLiteral("One"));
    }

    // A new item has no event until Google answers its insert: what the user does with
    // it meanwhile waits, and then goes to its event in order.
    void changesBeforeTheInsertIsAnsweredArriveInOrder()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        f.fake.insertDelayMs = 400;
        DayPlanner *planner = f.w.Planner1;
        const QDate day(2024, 5, 6);
        auto at = [&](int hour) { return QDateTime(day, QTime(hour, 0)); };

        planner->insertItem(at(8), at(9), "Dentist", "");
        PlannerItem *dentist = f.find("Dentist");
        QVERIFY(dentist);
        planner->moveItem(dentist, at(16), at(17));
        planner->moveItem(dentist, at(18), at(19));
        planner->insertItem(at(10), at(11), "Gone", "");
        planner->deleteByUser(f.find("Gone"));
        QVERIFY(!f.find("Gone"));
        QVERIFY(f.sent("PATCH", "/calendar/v3/").isEmpty()); // nothing to send to yet
        QVERIFY(f.requests("DELETE", "/calendar/v3/", 1));
        QVERIFY(f.requests("PATCH", "/calendar/v3/", 2));
        QTest::qWait(200);

        const auto patches = f.sent("PATCH", "/calendar/v3/");
        QCOMPARE(patches.size(), 2);
        // (the delete loads the calendar again: the planner's items are new ones)
        QTRY_VERIFY(f.find("Dentist") && f.find("Dentist")->EventId == QLatin1String("ev501"));
        QVERIFY(!f.find("Gone"));
        for (const auto &p : patches)
            QVERIFY(p.path.endsWith("/events/ev501"));
        QCOMPARE(QDateTime::fromString(QJsonValue(patches.at(1).json())["start"]["dateTime"].toString(), Qt::ISODate), at(18));
        QVERIFY(f.sent("DELETE", "/calendar/v3/").constFirst().path.endsWith("/events/ev502"));
        QStringList summaries;
        for (const QJsonObject &e : f.fake.events["main@example.com"]) {
            summaries << e.value("summary").toString();
            if (e.value("id").toString() == "ev501")
                QCOMPARE(QDateTime::fromString(QJsonValue(e)["start"]["dateTime"].toString(), Qt::ISODate), at(18));
        }
        QVERIFY(summaries.contains("Dentist"));
        QVERIFY(!summaries.contains("Gone"));
        QVERIFY(f.errors.isEmpty());
    }

    // An open-ended daily event fills any fixed number of events: the planner loads the
    // year before and after the day shown, every page, and again when the user leaves it.
    void googleModeLoadsTheYearsAroundTheShownDay()
    {
        Fixture f;
        f.fake.eventsPageCap = 250;
        f.fake.events["main@example.com"] = {QJsonObject{{"id", "standup"},
                                                         {"summary", "Standup"},
                                                         {"start", QJsonObject{{"dateTime", "2023-01-02T12:00:00Z"}}},
                                                         {"end", QJsonObject{{"dateTime", "2023-01-02T12:15:00Z"}}},
                                                         {"recurrence", QJsonArray{"RRULE:FREQ=DAILY"}}}};
        f.w.Calendar1->setSelectedDate(QDate(2024, 6, 15));
        QVERIFY(f.connectCalendar());
        DayPlanner *planner = f.w.Planner1;
        auto shownOn = [&](const QDate &day) {
            int n = 0;
            for (int i = 0; i < planner->itemCount(); ++i)
                n += planner->item(i)->StartTime.date() == day;
            return n;
        };
        auto gets = [&] { return f.sent("GET", "/calendar/v3/calendars/"); };
        QCOMPARE(shownOn(QDate(2024, 6, 15)), 1);
        QCOMPARE(shownOn(QDate(2023, 6, 15)), 1);
        QCOMPARE(shownOn(QDate(2025, 6, 15)), 1);
        QCOMPARE(shownOn(QDate(2023, 6, 14)), 0);
        const int count = planner->itemCount();
        QVERIFY2(count >= 731 && count <= 732, qPrintable(QString::number(count)));
        QCOMPARE(f.w.CloudListView1->topLevelItemCount(), count);
        QVERIFY(gets().size() >= 3); // every page
        QCOMPARE(gets().constFirst().query().value("singleEvents"), QStringLiteral("true"));
        QCOMPARE(QDateTime::fromString(gets().constFirst().query().value("timeMin"), Qt::ISODate),
                 QDateTime(QDate(2023, 6, 15), QTime(0, 0)));

        // A day inside the window: nothing loaded; outside: the window moves with it.
        const int loads = gets().size();
        f.w.Calendar1->setSelectedDate(QDate(2024, 12, 1));
        QTest::qWait(100);
        QCOMPARE(gets().size(), loads);
        QSignalSpy filled(&f.area, &GoogleCalendarArea::eventsFilled);
        f.w.Calendar1->setSelectedDate(QDate(2026, 3, 1));
        QVERIFY(filled.wait(5000));
        QCOMPARE(shownOn(QDate(2026, 3, 1)), 1);
        QCOMPARE(shownOn(QDate(2024, 6, 15)), 0);
        // out of Google mode a day chosen loads nothing
        f.state.USEGOGSCHD_FLG = false;
        const int before = gets().size();
        f.w.Calendar1->setSelectedDate(QDate(2029, 1, 1));
        QTest::qWait(100);
        QCOMPARE(gets().size(), before);
    }
};

QTEST_MAIN(GoogleCalendarLinkTest)
#include "tst_googlecalendarlink.moc"
