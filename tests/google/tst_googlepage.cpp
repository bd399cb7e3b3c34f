// The Google areas in the running program, against the loopback stand-in of Google: what
// the main window adds to them. The planner page takes Google's events and gives them
// back to its own table when Google mode ends; the toolbar's Delete acts on the event;
// the share page's lists are what the areas send and show what they import. The areas
// themselves are tested without the window (tst_googlecontactsarea,
// tst_googlecalendararea, tst_googlecalendarlink).

#include "appsettings.h"
#include "cpygcont.h"
#include "datetimetext.h"
#include "dayplanner.h"
#include "fakegoogle.h"
#include "googleareasview.h"
#include "googlepage.h"
#include "sharepageview.h"
#include "questions.h"
#include "secretstore.h"
#include "ui_TCpyGCont1.h"
#include "ui_TPemmo1.h"

#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "quillettest.h"

using fakegoogle::FakeGoogle;
using quillet::google::GoogleCalendarArea;
using quillet::google::GoogleContactsArea;
using quillet::google::GooglePage;

class GooglePageTest : public QObject {
    Q_OBJECT

    // The program, Google's stand-in and the settings that join them.
    struct Fixture {
        quillettest::RunningProgram program{quillettest::Start::Later};
        FakeGoogle fake;
        QStringList questions;
        int answer = QMessageBox::Yes;

        Fixture(const std::function<void(Fixture &)> &files = {})
        {
            if (files)
                files(*this);
            quillet::ProgramHooks hooks;
            hooks.questionAnswerer = [this](const QString &q) {
                questions << q;
                return answer;
            };
            program.start(hooks);
            Pemmo1->show();
            // The calendar is loaded around the day shown: the day of the sample events.
            ui()->Calendar1->setSelectedDate(QDate(2024, 5, 3));
            fake.writeAppSettings(Pemmo1->state().settings);
            page().setBrowser(fake.browser());
            page().contactsArea().setSecretStore(std::make_unique<quillet::MemorySecretStore>());

            QJsonObject ann{{"resourceName", "people/c1"},
                            {"names", QJsonArray{QJsonObject{{"givenName", "Ann"}, {"familyName", "Lee"}}}}};
            fake.people = {ann};
            fake.calendars = {QJsonObject{{"id", "main@example.com"}, {"summary", "Main"}, {"primary", true}}};
            auto event = [](const QString &id, const QString &summary, const QString &start, const QString &end) {
                return QJsonObject{{"id", id},
                                   {"summary", summary},
                                   {"start", QJsonObject{{"dateTime", start}}},
                                   {"end", QJsonObject{{"dateTime", end}}}};
            };
            fake.events["main@example.com"] = {
                event("ev0", "Zero", "2024-05-03T09:00:00Z", "2024-05-03T10:00:00Z"),
                event("ev1", "One", "2024-05-03T11:00:00Z", "2024-05-03T12:00:00Z")};
        }

        Ui::TPemmo1 *ui() { return Pemmo1->ui; }
        Ui::SharePageView *share() { return Pemmo1->ui->SharePageView->ui; }
        Ui::GoogleAreasView *areas() { return Pemmo1->googleAreasView().ui; }
        GooglePage &page() { return Pemmo1->googlePage(); }

        bool connectContacts()
        {
            QSignalSpy filled(&page().contactsArea(), &GoogleContactsArea::contactsFilled);
            areas()->TGConnectBtn2->click();
            return filled.wait(5000);
        }
        bool connectCalendar()
        {
            QSignalSpy filled(&page().calendarArea(), &GoogleCalendarArea::eventsFilled);
            areas()->TGConnectBtn->click();
            return filled.wait(5000);
        }
        QList<fakegoogle::Request> sent(const QByteArray &method, const QByteArray &prefix)
        {
            QList<fakegoogle::Request> out;
            for (const auto &r : fake.server.to(prefix))
                if (r.method == method)
                    out << r;
            return out;
        }
    };

private slots:
    void plannerShowsGoogleUntilTheDisconnect()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        QCOMPARE(f.ui()->Planner1->itemCount(), 2);
        QCOMPARE(f.ui()->Planner1->item(1)->EventId, QStringLiteral("ev1"));
        // disconnect: the planner shows the appointments table again
        f.areas()->TGConnectBtn->click();
        QVERIFY(!Pemmo1->state().USEGOGSCHD_FLG);
        for (int i = 0; i < f.ui()->Planner1->itemCount(); ++i)
            QVERIFY(f.ui()->Planner1->item(i)->EventId.isEmpty());
    }

    void failedOrAbandonedCalendarSignInLeavesPlannerLocal_data()
    {
        QTest::addColumn<int>("consent"); // -1: the user never signs in
        QTest::newRow("declined") << int(FakeGoogle::Consent::Deny);
        QTest::newRow("abandoned") << -1;
    }
    void failedOrAbandonedCalendarSignInLeavesPlannerLocal()
    {
        QFETCH(int, consent);
        Fixture f;
        if (consent >= 0)
            f.fake.consent = FakeGoogle::Consent(consent);
        else
            f.page().setBrowser([](const QUrl &) { return true; });
        QSignalSpy ended(&f.page().calendarArea(), &GoogleCalendarArea::calendarSignInEnded);
        f.areas()->TGConnectBtn->click();
        if (consent >= 0)
            QVERIFY(ended.wait(5000));
        else
            QTest::qWait(200);
        // the planner's handlers stay local: an insert writes the appointments table
        const int before = Pemmo1->store().ClientDataSet2->recordCount();
        f.ui()->Planner1->insertItem(QDateTime(QDate(2024, 5, 3), QTime(9, 0)),
                                     QDateTime(QDate(2024, 5, 3), QTime(10, 0)), "Local", "");
        QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), before + 1);
        QVERIFY(f.sent("POST", "/calendar/v3/").isEmpty());
    }

    void toolbarDeleteInGoogleModeDeletesTheActiveItemsEvent()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        f.ui()->TabControl1->setCurrentWidget(f.ui()->TabSchedule);
        f.ui()->Planner1->selectItem(f.ui()->Planner1->item(1));
        quillettest::whenModal<QDialog>([](QDialog *w) {
            if (auto *yes = w->findChild<QPushButton *>("CornerButton1"))
                yes->click();
        });
        QSignalSpy filled(&f.page().calendarArea(), &GoogleCalendarArea::eventsFilled);
        f.ui()->TDeleteBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.sent("DELETE", "/calendar/v3/").size(), 1, 5000);
        QVERIFY(f.sent("DELETE", "/calendar/v3/").constFirst().path.endsWith("/events/ev1"));
        QTRY_VERIFY_WITH_TIMEOUT(!filled.isEmpty(), 5000); // loaded again: the planner no longer shows it
        QCOMPARE(f.ui()->Planner1->itemCount(), 1);
        QCOMPARE(f.ui()->Planner1->item(0)->EventId, QStringLiteral("ev0"));
    }

    // The share page's lists: imported contacts show in its contact list; its ticked
    // contacts and appointments are what goes to Google.
    void shareListsFeedTheGoogleAreas()
    {
        Fixture f([](Fixture &fx) {
            quillettest::writeTable(fx.program.path("Addresses.cds"), layouts::contacts(),
                                    {{{"LastName", "Stone"}, {"FirstName", "Amy"}}});
            const QString date = quillet::DateTimeText::dateText(QDate(2024, 6, 1));
            quillettest::writeTable(fx.program.path("Schedules.cds"), layouts::appointments(),
                                    {{{"Date", date}, {"DispDate", date}, {"BTime", ""}, {"ETime", ""},
                                      {"EventDescription", "Holiday"}}});
        });
        QVERIFY(f.connectContacts());
        f.areas()->ListBox3->item(0)->setCheckState(Qt::Checked);
        f.areas()->ImportFileBtn2->click();
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        QCOMPARE(f.share()->TreeView1->topLevelItemCount(), 2);

        for (int i = 0; i < f.share()->TreeView1->topLevelItemCount(); ++i)
            f.share()->TreeView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
        f.areas()->ExportFileBtn2->click(); // returns when the copy window has closed by itself
        QCOMPARE(f.sent("POST", "/v1/people:createContact").size(), 2);
        QCOMPARE(programblock::windows().CpyGCont1->ui->Label1->text(), QStringLiteral("Quillet Contacts added to Google Contacts"));

        QVERIFY(f.connectCalendar());
        f.share()->TreeView2->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QSignalSpy filled(&f.page().calendarArea(), &GoogleCalendarArea::eventsFilled);
        f.areas()->ExportFileBtn->click();
        QVERIFY(filled.wait(5000));
        QCOMPARE(f.sent("POST", "/calendar/v3/calendars/main%40example.com/events").size(), 1);
        QCOMPARE(f.ui()->Planner1->itemCount(), 3); // the planner shows the new event
        QVERIFY(f.program.errors.isEmpty());
    }
};

QTEST_MAIN(GooglePageTest)
#include "tst_googlepage.moc"
