// The Schedules area of the share page's Google tab without the main window, against the
// loopback stand-in of Google: the sign-in, the calendars and their events, importing an
// event into the appointments table, sending ticked appointments and deleting events.

#include "datetimetext.h"
#include "googleareas.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace googletest;
using fakegoogle::FakeGoogle;
using quillet::ClientDataSet;
using quillet::google::GoogleCalendarArea;

namespace {

// Builds a GoogleCalendarArea over the environment's store, state and calendar widgets, and hands
// it three callbacks: one counting planner reloads, one returning four fixed appointment colours,
// and one returning the day selected in Calendar1.
struct Fixture : GoogleEnv {
    // Only the first callback raises this. The disconnect test expects it to go from 0 to 1, and
    // the import test expects it to stay at 0.
    int plannerReloads = 0; // the planner shows the appointments table again
    GoogleCalendarArea area{*store, state, w.calendar(),
                            {[this] { ++plannerReloads; },
                             [] {
                                 // The import test finds the first of these four colours as
                                 // TitleBkClr and the last as SchdFntClr of the appended record,
                                 // so their order matters.
                                 return quillet::google::AppointmentColours{0xFF112233u, 0xFF445566u, 0xFF778899u,
                                                                            0xFFAABBCCu};
                             },
                             [this] { return w.Calendar1->selectedDate(); }}};

    // The base class runs `files` during its own construction, before the `area` member is built,
    // so any data files a test writes are already in place when the area first reads the store.
    explicit Fixture(const std::function<void(GoogleEnv &)> &files = {}) : GoogleEnv(files)
    {
        // The sign-in page is opened through the fake's browser hook, which answers the consent
        // without a real browser.
        area.setBrowser(fake.browser());
    }

    // The spy is created before the click so that a fill which arrives quickly is still caught.
    // Returns false if no eventsFilled comes within 5 seconds.
    bool connectCalendar()
    {
        QSignalSpy filled(&area, &GoogleCalendarArea::eventsFilled);
        w.TGConnectBtn->click();
        return filled.wait(5000);
    }
};

// The appointments file with these records on `day` (times as the planner writes them).
void writeAppointments(GoogleEnv &env, const QList<QVariantMap> &records)
{
    // Writes the records as rows of Schedules.cds under the environment's directory, using the
    // appointments layout, so the store loads them as existing appointments.
    layouts::writeRecords(env.path("Schedules.cds"), layouts::appointments(), records);
}

// Keeps only the second space-separated field of the date-time text, which is the time part in the
// same format the planner writes into BTime and ETime.
QString timeText(const QDate &day, int h, int m)
{
    return quillet::DateTimeText::dateTimeText(QDateTime(day, QTime(h, m))).section(' ', 1).trimmed();
}

} // namespace

class GoogleCalendarAreaTest : public QObject {
    Q_OBJECT
private slots:
    // One sign-in is expected to turn Google mode on, fill the calendar combo and the event list,
    // and switch to the Schedules tab. A second click of the same button disconnects.
    void signInFillsTheListsAndDisconnectEndsGoogleMode()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        QVERIFY(f.state.USEGOGSCHD_FLG);
        QCOMPARE(f.w.TGConnectBtn->text(), QStringLiteral("DisConnect Google"));
        QCOMPARE(f.w.CMBCALNDRS->count(), 2);
        QCOMPARE(f.w.CMBCALNDRS->currentText(), QStringLiteral("Main"));
        QTreeWidget *list = f.w.CloudListView1;
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Start Time (dd/mm/yy)"));
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("Description"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("One"));
        // rows 21 pixels high (the list's font fits in that)
        QVERIFY(list->fontMetrics().height() + 2 <= 21);
        // Each row must be exactly 21 pixels high, and the check just above shows that the font
        // still fits in that height.
        QCOMPARE(list->visualItemRect(list->topLevelItem(1)).height(), 21);
        // QTRY_VERIFY keeps polling because the delete button may be enabled only after the fill
        // has finished.
        QTRY_VERIFY(f.w.DelGSchdBtn->isEnabled());
        QCOMPARE(f.w.TabControl3->currentWidget(), f.w.TabItem6);
        // the event query: the years around the day shown, single events by start time
        const auto q = f.sent("GET", "/calendar/v3/calendars/").constFirst().query();
        // The window runs from 2023-05-03 to 2025-05-04, both at local midnight: two years and one
        // day in all, taken from the first calendar GET.
        QCOMPARE(QDateTime::fromString(q.value("timeMin"), Qt::ISODate), QDateTime(QDate(2023, 5, 3), QTime(0, 0)));
        QCOMPARE(QDateTime::fromString(q.value("timeMax"), Qt::ISODate), QDateTime(QDate(2025, 5, 4), QTime(0, 0)));
        QCOMPARE(q.value("singleEvents"), QStringLiteral("true"));
        QCOMPARE(q.value("orderBy"), QStringLiteral("startTime"));

        // another calendar replaces the list
        QSignalSpy filled(&f.area, &GoogleCalendarArea::eventsFilled);
        // Choosing index 1 selects the second calendar, which must start a new load that replaces
        // the list's rows rather than adding to them.
        f.w.CMBCALNDRS->setCurrentIndex(1);
        QVERIFY(filled.wait(5000));
        QCOMPARE(list->topLevelItemCount(), 1);
        // Each row keeps its event ID under Qt::UserRole in column 0.
        QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("h0"));

        // disconnect: the planner is local again, the lists keep their rows
        QCOMPARE(f.plannerReloads, 0);
        // The second click disconnects. It must turn the flag off, call the reload callback
        // exactly once, and reset the button text.
        f.w.TGConnectBtn->click();
        QVERIFY(!f.state.USEGOGSCHD_FLG);
        QCOMPARE(f.plannerReloads, 1);
        QCOMPARE(f.w.TGConnectBtn->text(), QStringLiteral("Connect Google"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(!f.w.DelGSchdBtn->isEnabled());
        // After disconnecting, no google.ini may remain in the environment's directory.
        QVERIFY(!QFile::exists(f.path("google.ini")));
        // a calendar chosen now waits for the next sign-in
        const int gets = f.sent("GET", "/calendar/v3/calendars/").size();
        // While disconnected, changing the calendar must send no GET at all within 100 ms.
        f.w.CMBCALNDRS->setCurrentIndex(0);
        QTest::qWait(100);
        QCOMPARE(f.sent("GET", "/calendar/v3/calendars/").size(), gets);
    }

    // With an empty ClientId the click shows exactly one error naming the missing key, and nothing
    // else changes.
    void missingClientSaysWhatIsMissing()
    {
        Fixture f;
        f.state.settings.setValue("Google/ClientId", QString());
        f.w.TGConnectBtn->click();
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(f.errors.at(0).contains("ClientId"));
        QVERIFY(!f.state.USEGOGSCHD_FLG);
        QCOMPARE(f.w.TGConnectBtn->text(), QStringLiteral("Connect Google"));
    }

    // A consent of -1 means no consent is ever given. In that case the browser hook only reports
    // success and never calls back.
    void failedOrAbandonedSignInLeavesGoogleModeOff_data()
    {
        QTest::addColumn<int>("consent");
        QTest::addColumn<bool>("stranger"); // another program calls the callback address
        QTest::addColumn<QString>("error"); // the message shown; empty: none, still waiting
        using F = FakeGoogle;
        QTest::newRow("declined") << int(F::Consent::Deny) << false
                                  << "The Google Calendar sign-in was declined in the browser.";
        QTest::newRow("refused by Google") << int(F::Consent::Error) << false
                                           << "Google refused the Google Calendar sign-in: invalid_scope "
                                              "(<b>Some requested scopes were invalid.</b>)";
        QTest::newRow("abandoned") << -1 << false << "";
        QTest::newRow("a stranger's answer") << -1 << true << "";
    }
    void failedOrAbandonedSignInLeavesGoogleModeOff()
    {
        QFETCH(int, consent);
        QFETCH(bool, stranger);
        QFETCH(QString, error);
        Fixture f;
        // A non-negative row sets how the fake answers the consent. Otherwise the browser is
        // replaced, so the sign-in is left waiting.
        if (consent >= 0)
            f.fake.consent = FakeGoogle::Consent(consent);
        else
            f.area.setBrowser([](const QUrl &) { return true; });
        QSignalSpy ended(&f.area, &GoogleCalendarArea::calendarSignInEnded);
        f.w.TGConnectBtn->click();
        // A stranger's request carries an error to the callback port read from the settings. The
        // area must not take that error as Google's answer.
        if (stranger) {
            // e.g. a web page with <img src="http://127.0.0.1:<port>/?error=...">
            QNetworkAccessManager nam;
            const quint16 port = f.state.settings.value("Google/CalendarCallbackPort").toUInt();
            QNetworkReply *reply = nam.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1/?error=access_denied&error_description=Gotcha").arg(port))));
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(5000));
            // The reply is deleted explicitly once it has finished, while its manager is still
            // alive.
            delete reply;
        }
        // When a message is expected, calendarSignInEnded must come with false, and the errors
        // must hold that message and nothing else.
        if (!error.isEmpty()) {
            QVERIFY(ended.wait(5000));
            QCOMPARE(ended.at(0).at(0).toBool(), false);
            QCOMPARE(f.errors, QStringList{error});
        } else {
            // In the other rows, 200 ms pass with no end signal and no message, and the auth
            // object must still report that it is signing in.
            QTest::qWait(200);
            QVERIFY(ended.isEmpty());
            QVERIFY(f.errors.isEmpty());
            QVERIFY(f.area.calendar().auth().signingIn()); // still waiting for Google
        }
        // Every row must end with Google mode off, the button still offering to connect, and
        // import disabled.
        QVERIFY(!f.state.USEGOGSCHD_FLG);
        QCOMPARE(f.w.TGConnectBtn->text(), QStringLiteral("Connect Google"));
        QVERIFY(!f.w.ImportFileBtn->isEnabled());
    }

    void importAppendsTheChosenEvent()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        ClientDataSet *t = f.store->ClientDataSet2;
        const int before = t->recordCount();
        // With no current row, import does nothing, so no question is recorded.
        f.w.ImportFileBtn->click(); // no row chosen: nothing, nothing asked
        QVERIFY(f.questions.isEmpty());
        // Row 1 is the event titled "One".
        f.w.CloudListView1->setCurrentItem(f.w.CloudListView1->topLevelItem(1));
        f.w.ImportFileBtn->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Add Google Calendar Events to Quillet Schedular ?"));
        QCOMPARE(t->recordCount(), before + 1);
        const auto rows = readTable(f.path("Schedules.cds"), layouts::appointments());
        QCOMPARE(rows.size(), before + 1);
        // The expected date is the event's UTC start converted to local time, so the DispDate
        // checked below follows the machine's time zone.
        const QDateTime start = QDateTime::fromString("2024-05-03T11:00:00Z", Qt::ISODate).toLocalTime();
        bool found = false;
        // The event's title is stored in EventDescription and its notes in Event, so the new
        // record is found by the title.
        for (const auto &r : rows)
            if (r.value("EventDescription") == "One") {
                found = true;
                QCOMPARE(r.value("Event").toString(), QStringLiteral("One notes"));
                QCOMPARE(r.value("DispDate").toString(), quillet::DateTimeText::dateText(start.date()));
                // in the colours the Options page gives new appointments
                QCOMPARE(r.value("TitleBkClr").toLongLong(), qint64(0xFF112233u));
                QCOMPARE(r.value("SchdFntClr").toLongLong(), qint64(0xFFAABBCCu));
            }
        QVERIFY(found);
        // Importing only appends to the table. It neither leaves Google mode nor calls the reload
        // callback.
        QVERIFY(f.state.USEGOGSCHD_FLG); // the planner still shows Google
        QCOMPARE(f.plannerReloads, 0);
    }

    void exportAndDeleteSchedule()
    {
        const QDate day(2024, 6, 1);
        Fixture f([&](GoogleEnv &env) {
            const QString date = quillet::DateTimeText::dateText(day);
            // Lunch has Date "1/1/1999" but DispDate set to `day`. The POST below starts on `day`,
            // which shows that export takes the date from DispDate.
            writeAppointments(env, {{{"Date", "1/1/1999"}, {"DispDate", date}, {"BTime", timeText(day, 12, 30)},
                                     {"ETime", timeText(day, 13, 0)}, {"EventDescription", "Lunch"}, {"Event", "Team"}},
                                    {{"Date", date}, {"DispDate", date}, {"BTime", "25:99"},
                                     {"ETime", timeText(day, 14, 0)}, {"EventDescription", "Broken"}}});
        });
        QVERIFY(f.connectCalendar());
        // Fills TreeView2 with the rows of ClientDataSet2 and ticks them all. The tick helper
        // below then narrows the ticks to one ID.
        GoogleWidgets::listAllTicked(f.w.TreeView2, f.store->ClientDataSet2);
        // ticks the appointment with this ID only
        auto tick = [&](int id) {
            for (int i = 0; i < f.w.TreeView2->topLevelItemCount(); ++i) {
                QTreeWidgetItem *item = f.w.TreeView2->topLevelItem(i);
                // IDs are read from Qt::UserRole. tick(1) is expected to select Lunch and tick(2)
                // Broken, following the order in which they were written.
                item->setCheckState(0, item->data(0, Qt::UserRole).toInt() == id ? Qt::Checked : Qt::Unchecked);
            }
        };
        tick(1);
        // Created before the click, because a successful export reloads the event list.
        QSignalSpy filled(&f.area, &GoogleCalendarArea::eventsFilled);
        f.w.ExportFileBtn->click();
        QCOMPARE(f.questions.last(),
                 QStringLiteral("Do you want to Send Quillet Schedules Selected above to Google Calendars ?"));
        QVERIFY(filled.wait(5000));
        // The calendar ID goes into the path percent-encoded, with '@' as %40.
        const auto posts = f.sent("POST", "/calendar/v3/calendars/main%40example.com/events");
        QCOMPARE(posts.size(), 1);
        QVERIFY(f.errors.isEmpty());
        const QJsonObject body = posts.at(0).json();
        QCOMPARE(body["summary"].toString(), QStringLiteral("Lunch"));
        QCOMPARE(QDateTime::fromString(body["start"]["dateTime"].toString(), Qt::ISODate),
                 QDateTime(day, QTime(12, 30)));
        // After the reload the list shows three rows: the two events that already existed plus the
        // one just sent.
        QCOMPARE(f.w.CloudListView1->topLevelItemCount(), 3);

        // an appointment whose time cannot be read is refused with a message, nothing sent
        tick(2);
        f.w.ExportFileBtn->click();
        // The POST count is still 1, so the unreadable BTime stops the export before any request
        // is made.
        QCOMPARE(f.sent("POST", "/calendar/v3/").size(), 1);
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(f.errors.at(0).contains("25:99"));
        f.errors.clear();

        // delete schedule: nothing without a chosen row; No keeps; Yes deletes and reloads
        f.questions.clear();
        // With no current row, the delete button must ask nothing.
        f.w.CloudListView1->setCurrentItem(nullptr);
        f.w.DelGSchdBtn->click();
        QVERIFY(f.questions.isEmpty());
        QTreeWidgetItem *row = f.w.CloudListView1->topLevelItem(0);
        f.w.CloudListView1->setCurrentItem(row);
        // f.answer is the button the question dialog returns.
        f.answer = QMessageBox::No;
        f.w.DelGSchdBtn->click();
        // The question joins column 1 of the chosen row with the event's title and notes, each on
        // its own line, then " ?".
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Delete Selected Google Scheduled Events = ") +
                                         row->text(1) + "\nZero\nZero notes\n ?");
        QVERIFY(f.sent("DELETE", "/calendar/v3/").isEmpty());
        f.answer = QMessageBox::Yes;
        f.w.DelGSchdBtn->click();
        QVERIFY(filled.wait(5000));
        // Row 0 is the event with ID ev0, so the delete request goes to its path.
        QVERIFY(f.sent("DELETE", "/calendar/v3/").constFirst().path.endsWith("/events/ev0"));
        // After the reload two events remain.
        QCOMPARE(f.w.CloudListView1->topLevelItemCount(), 2);
    }

    // Appointments ending at midnight are stored without an end time; one from midnight
    // to midnight is a day's appointment. Google takes both as the planner shows them.
    void exportSendsMidnightEndsAndWholeDays()
    {
        const QDate day(2024, 6, 1);
        Fixture f([&](GoogleEnv &env) {
            const QString date = quillet::DateTimeText::dateText(day);
            // Late has an empty ETime, which the planner treats as ending at midnight. Holiday has
            // empty BTime and ETime, which makes it a whole-day appointment.
            writeAppointments(env, {{{"Date", date}, {"DispDate", date}, {"BTime", timeText(day, 22, 0)},
                                     {"ETime", ""}, {"EventDescription", "Late"}},
                                    {{"Date", date}, {"DispDate", date}, {"BTime", ""}, {"ETime", ""},
                                     {"EventDescription", "Holiday"}}});
        });
        QVERIFY(f.connectCalendar());
        GoogleWidgets::listAllTicked(f.w.TreeView2, f.store->ClientDataSet2);
        QSignalSpy filled(&f.area, &GoogleCalendarArea::eventsFilled);
        f.w.ExportFileBtn->click();
        QVERIFY(filled.wait(5000));
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        QMap<QString, QJsonValue> stored;
        // Reads what the fake stored, keyed by summary, instead of relying on the order of the
        // requests.
        for (const QJsonObject &e : f.fake.events["main@example.com"])
            stored.insert(e.value("summary").toString(), QJsonValue(e));
        QVERIFY(stored.contains("Late") && stored.contains("Holiday"));
        // Late is sent ending at midnight at the start of the following day.
        QCOMPARE(QDateTime::fromString(stored["Late"]["end"]["dateTime"].toString(), Qt::ISODate),
                 QDateTime(day.addDays(1), QTime(0, 0)));
        // Holiday is sent as an all-day event with a date pair, and its end is the following date:
        // 2024-06-01 to 2024-06-02.
        QCOMPARE(stored["Holiday"]["start"].toObject(), (QJsonObject{{"date", "2024-06-01"}}));
        QCOMPARE(stored["Holiday"]["end"].toObject(), (QJsonObject{{"date", "2024-06-02"}}));
    }
};

// QTEST_MAIN creates a full application object, which the widgets need.
QTEST_MAIN(GoogleCalendarAreaTest)
#include "tst_googlecalendararea.moc"
