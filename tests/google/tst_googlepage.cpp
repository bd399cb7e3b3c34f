// The Google areas of the share page in the running program, against the loopback
// stand-in of Google: signing in through a test browser, the lists, the planner's Google
// mode, importing into the live tables, exporting and deleting there.

#include "appsettings.h"
#include "cpygcont.h"
#include "datetimetext.h"
#include "dayplanner.h"
#include "fakegoogle.h"
#include "googlepage.h"
#include "questions.h"
#include "secretstore.h"
#include "ui_TCpyGCont1.h"
#include "ui_TPemmo1.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "quillettest.h"

using fakegoogle::FakeGoogle;
using quillet::ClientDataSet;
using quillet::PlannerItem;
using quillet::google::GooglePage;

namespace {

QJsonObject person(const QString &given, const QString &family, const QString &job, int addresses = 1,
                   int phones = 1)
{
    QJsonArray addr, tel;
    for (int i = 0; i < addresses; ++i)
        addr.append(QJsonObject{{"streetAddress", QStringLiteral("%1 Main St").arg(i + 1)},
                                {"city", QStringLiteral("City%1").arg(i + 1)},
                                {"region", "ON"},
                                {"postalCode", QStringLiteral("K%1A 0B1").arg(i + 1)}});
    for (int i = 0; i < phones; ++i)
        tel.append(QJsonObject{{"value", QStringLiteral("555-010%1").arg(i)}});
    static int n = 0;
    return {{"resourceName", QStringLiteral("people/c%1").arg(++n)},
            {"names", QJsonArray{QJsonObject{{"displayName", given + " " + family},
                                             {"givenName", given},
                                             {"familyName", family}}}},
            {"organizations", QJsonArray{QJsonObject{{"title", job}}}},
            {"addresses", addr},
            {"phoneNumbers", tel}};
}

QJsonObject gEvent(const QString &id, const QString &summary, const QString &start, const QString &end)
{
    return {{"id", id},
            {"summary", summary},
            {"description", summary + " notes"},
            {"start", QJsonObject{{"dateTime", start}}},
            {"end", QJsonObject{{"dateTime", end}}}};
}

// The records of a table file.
QList<QVariantMap> readTable(const QString &path, const QList<quillet::FieldDef> &defs)
{
    ClientDataSet t;
    t.setFieldDefs(defs);
    t.setFileName(path);
    t.open();
    QList<QVariantMap> out;
    for (int row = 0; row < t.recordCount(); ++row) {
        QVariantMap r;
        for (int c = 0; c < defs.size(); ++c)
            r.insert(defs.at(c).name, t.valueAt(row, c));
        out << r;
    }
    return out;
}

} // namespace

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
            programblock::createWindows();
            Pemmo1->show();
            const auto s = fake.settings();
            quillet::AppSettings::setValue("Google/ClientId", s.clientId);
            quillet::AppSettings::setValue("Google/ClientSecret", s.clientSecret);
            quillet::AppSettings::setValue("Google/AuthorizationUrl", s.authorizationUrl.toString());
            quillet::AppSettings::setValue("Google/TokenUrl", s.tokenUrl.toString());
            quillet::AppSettings::setValue("Google/PeopleUrl", s.peopleUrl.toString());
            quillet::AppSettings::setValue("Google/CalendarUrl", s.calendarUrl.toString());
            quillet::AppSettings::setValue("Google/ContactsCallbackPort", s.contactsPort);
            quillet::AppSettings::setValue("Google/CalendarCallbackPort", s.calendarPort);
            quillet::AppSettings::setValue("Google/TokenTimeoutSeconds", 5);
            page().setBrowser(fake.browser());
            page().setSecretStore(std::make_unique<quillet::MemorySecretStore>());
            quillet::setQuestionAnswerer([this](const QString &q) {
                questions << q;
                return answer;
            });

            fake.people = {person("Ann", "Lee", "Engineer", 3, 2), person("Bob", "Ray", "", 0, 0),
                           person("Cy", "Ode", "Pilot", 1, 1)};
            fake.calendars = {QJsonObject{{"id", "main@example.com"}, {"summary", "Main"}, {"primary", true}},
                              QJsonObject{{"id", "en.usa#holiday@group.v.calendar.google.com"},
                                          {"summary", "Holidays"}}};
            fake.events["main@example.com"] = {
                gEvent("ev0", "Zero", "2024-05-03T09:00:00Z", "2024-05-03T10:00:00Z"),
                gEvent("ev1", "One", "2024-05-03T11:00:00Z", "2024-05-03T12:00:00Z")};
            fake.events["en.usa#holiday@group.v.calendar.google.com"] = {
                gEvent("h0", "Holiday", "2024-07-04T00:00:00Z", "2024-07-05T00:00:00Z")};
        }
        ~Fixture() { quillet::setQuestionAnswerer({}); }

        Ui::TPemmo1 *ui() { return Pemmo1->ui; }
        GooglePage &page() { return Pemmo1->googlePage(); }

        bool connectContacts()
        {
            QSignalSpy filled(&page(), &GooglePage::contactsFilled);
            ui()->TGConnectBtn2->click();
            return filled.wait(5000);
        }
        bool connectCalendar()
        {
            QSignalSpy filled(&page(), &GooglePage::eventsFilled);
            ui()->TGConnectBtn->click();
            return filled.wait(5000);
        }
        // Waits until the stand-in has received `count` requests of this kind.
        bool requests(const QByteArray &method, const QByteArray &prefix, int count)
        {
            return QTest::qWaitFor(
                [&] {
                    int n = 0;
                    for (const auto &r : fake.server.to(prefix))
                        n += r.method == method;
                    return n >= count;
                },
                5000);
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
    void contactsSignInFillsTheListAndDisconnectClearsIt()
    {
        Fixture f;
        QVERIFY(!f.ui()->ImportFileBtn2->isEnabled());
        // the browser opens while the "Authorize" window waits
        bool authorizeShown = false;
        f.page().setBrowser([&, browser = f.fake.browser()](const QUrl &url) {
            QWidget *w = QApplication::activeModalWidget();
            authorizeShown = w && w->objectName() == "Authorize" && w->windowTitle() == "Authorize";
            return browser(url);
        });
        QVERIFY(f.connectContacts());
        QVERIFY(authorizeShown);
        QCOMPARE(f.ui()->TGConnectBtn2->text(), QStringLiteral("DisConnect Google"));
        QCOMPARE(f.ui()->ListBox3->count(), 3);
        QCOMPARE(f.ui()->ListBox3->item(0)->text(), QStringLiteral("Ann Lee - Engineer"));
        QCOMPARE(f.ui()->ListBox3->item(1)->text(), QStringLiteral("Bob Ray - "));
        QCOMPARE(f.ui()->ListBox3->currentRow(), 0);
        QCOMPARE(f.ui()->ListBox3->item(0)->checkState(), Qt::Unchecked);
        for (QPushButton *b : {f.ui()->ImportFileBtn2, f.ui()->ExportFileBtn2, f.ui()->DelGContctBtn})
            QVERIFY(b->isEnabled());
        QCOMPARE(f.ui()->TabControl3->currentWidget(), f.ui()->TabItem5);
        // google.ini keeps its keys, never a token
        QFile ini(f.program.path("google.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("[tokens]"));
        QVERIFY(!text.contains("access-"));
        QVERIFY(!text.contains("refresh/one"));
        QVERIFY(!f.program.errors.size());

        f.ui()->TGConnectBtn2->click();
        QCOMPARE(f.ui()->TGConnectBtn2->text(), QStringLiteral("Connect Google"));
        QCOMPARE(f.ui()->ListBox3->count(), 0);
        QVERIFY(!f.ui()->ImportFileBtn2->isEnabled());
        QVERIFY(f.page().contacts().auth().accessToken().isEmpty());
    }

    void storedValidSignInConnectsWithoutTheBrowser()
    {
        Fixture f;
        QVERIFY(f.connectContacts());
        QCOMPARE(f.fake.opened.size(), 1);
        // as after a restart with the tokens stored: connect again
        f.ui()->TGConnectBtn2->setText("Connect Google");
        f.ui()->ImportFileBtn2->setEnabled(false);
        QVERIFY(f.connectContacts());
        QCOMPARE(f.fake.opened.size(), 1); // no second sign-in
        QVERIFY(f.ui()->ImportFileBtn2->isEnabled());
        QCOMPARE(f.ui()->ListBox3->count(), 3);
        QCOMPARE(f.ui()->ListBox3->currentRow(), 0);
        // an access token Google no longer accepts: the sign-in runs again
        f.fake.expireAccess();
        f.ui()->TGConnectBtn2->setText("Connect Google");
        QVERIFY(f.connectContacts());
        QCOMPARE(f.fake.opened.size(), 2);
    }

    void contactsSignInClosedLeavesButtonsDisabled()
    {
        Fixture f;
        f.page().setBrowser([](const QUrl &) { return true; }); // the user never signs in
        quillettest::whenModal<QDialog>([](QDialog *w) {
            if (auto *close = w->findChild<QPushButton *>("CloseBtn"))
                close->click();
        });
        f.ui()->TGConnectBtn2->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->TGConnectBtn2->text(), QStringLiteral("DisConnect Google"), 5000);
        QVERIFY(!f.ui()->ImportFileBtn2->isEnabled());
        QVERIFY(!f.page().contacts().auth().signingIn());
    }

    void missingClientSaysWhatIsMissing()
    {
        Fixture f;
        quillet::AppSettings::setValue("Google/ClientId", QString());
        f.ui()->TGConnectBtn->click();
        QCOMPARE(f.program.errors.size(), 1);
        QVERIFY(f.program.errors.at(0).contains("ClientId"));
        QVERIFY(!Pemmo1->state().USEGOGSCHD_FLG);
        QCOMPARE(f.ui()->TGConnectBtn->text(), QStringLiteral("Connect Google"));
    }

    void calendarSignInFillsListsAndPlanner()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        QVERIFY(Pemmo1->state().USEGOGSCHD_FLG);
        QCOMPARE(f.ui()->TGConnectBtn->text(), QStringLiteral("DisConnect Google"));
        QCOMPARE(f.ui()->CMBCALNDRS->count(), 2);
        QCOMPARE(f.ui()->CMBCALNDRS->currentText(), QStringLiteral("Main"));
        QTreeWidget *list = f.ui()->CloudListView1;
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Start Time (dd/mm/yy)"));
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("Description"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("One"));
        // rows 21 pixels high (the list's font fits in that)
        QVERIFY(list->fontMetrics().height() + 2 <= 21);
        QCOMPARE(list->visualItemRect(list->topLevelItem(1)).height(), 21);
        QCOMPARE(f.ui()->Planner1->itemCount(), 2);
        QCOMPARE(f.ui()->Planner1->item(1)->EventId, QStringLiteral("ev1"));
        QCOMPARE(f.ui()->Planner1->item(1)->Tag, 0);
        QTRY_VERIFY(f.ui()->DelGSchdBtn->isEnabled());
        QCOMPARE(f.ui()->TabControl3->currentWidget(), f.ui()->TabItem6);
        // the event query: fixed bounds, single events by start time
        const auto q = f.sent("GET", "/calendar/v3/calendars/").constFirst().query();
        QCOMPARE(q.value("timeMin"), QStringLiteral("1920-01-02T00:00:00Z"));
        QCOMPARE(q.value("singleEvents"), QStringLiteral("true"));
        QCOMPARE(q.value("maxResults"), QStringLiteral("250"));

        // another calendar replaces the list and the planner's items
        QSignalSpy filled(&f.page(), &GooglePage::eventsFilled);
        f.ui()->CMBCALNDRS->setCurrentIndex(1);
        QVERIFY(filled.wait(5000));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(f.ui()->Planner1->item(0)->EventId, QStringLiteral("h0"));

        // disconnect: the planner is local again, the lists keep their rows
        f.ui()->TGConnectBtn->click();
        QVERIFY(!Pemmo1->state().USEGOGSCHD_FLG);
        QCOMPARE(f.ui()->TGConnectBtn->text(), QStringLiteral("Connect Google"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(!f.ui()->DelGSchdBtn->isEnabled());
        for (int i = 0; i < f.ui()->Planner1->itemCount(); ++i)
            QVERIFY(f.ui()->Planner1->item(i)->EventId.isEmpty());
        QVERIFY(!QFile::exists(f.program.path("google.ini")));
    }

    void failedOrAbandonedCalendarSignInLeavesPlannerLocal_data()
    {
        QTest::addColumn<bool>("declined");
        QTest::newRow("declined") << true;
        QTest::newRow("abandoned") << false;
    }
    void failedOrAbandonedCalendarSignInLeavesPlannerLocal()
    {
        QFETCH(bool, declined);
        Fixture f;
        if (declined)
            f.fake.consent = FakeGoogle::Consent::Deny;
        else
            f.page().setBrowser([](const QUrl &) { return true; });
        QSignalSpy ended(&f.page(), &GooglePage::calendarSignInEnded);
        f.ui()->TGConnectBtn->click();
        if (declined) {
            QVERIFY(ended.wait(5000));
            QCOMPARE(ended.at(0).at(0).toBool(), false);
            QCOMPARE(f.program.errors.size(), 1);
        } else {
            QTest::qWait(200);
        }
        QVERIFY(!Pemmo1->state().USEGOGSCHD_FLG);
        QCOMPARE(f.ui()->TGConnectBtn->text(), QStringLiteral("Connect Google"));
        QVERIFY(!f.ui()->ImportFileBtn->isEnabled());
        // the planner's handlers stay local: an insert writes the appointments table
        const int before = Pemmo1->store().ClientDataSet2->recordCount();
        f.ui()->Planner1->insertItem(QDateTime(QDate(2024, 5, 3), QTime(9, 0)),
                                     QDateTime(QDate(2024, 5, 3), QTime(10, 0)), "Local", "");
        QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), before + 1);
        QVERIFY(f.sent("POST", "/calendar/v3/").isEmpty());
    }

    void plannerInsertChangeAndDeleteActOnTheirEvents()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        quillet::DayPlanner *planner = f.ui()->Planner1;
        const int records = Pemmo1->store().ClientDataSet2->recordCount();

        // insert: a new event in the chosen calendar, nothing written locally
        const QDateTime start(QDate(2024, 5, 6), QTime(14, 30));
        planner->insertItem(start, start.addSecs(3600), "Dentist", "Bring the card");
        QVERIFY(f.requests("POST", "/calendar/v3/calendars/main%40example.com/events", 1));
        const QJsonObject body = f.sent("POST", "/calendar/v3/").constFirst().json();
        QCOMPARE(body.value("summary").toString(), QStringLiteral("Dentist"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("Bring the card"));
        QCOMPARE(QDateTime::fromString(body["start"]["dateTime"].toString(), Qt::ISODate), start);
        QCOMPARE(QDateTime::fromString(body["end"]["dateTime"].toString(), Qt::ISODate), start.addSecs(3600));
        QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), records);
        PlannerItem *inserted = nullptr;
        for (int i = 0; i < planner->itemCount(); ++i)
            if (planner->item(i)->Title == "Dentist")
                inserted = planner->item(i);
        QVERIFY(inserted);
        QTRY_COMPARE(inserted->EventId, QStringLiteral("ev502"));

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
        QSignalSpy filled(&f.page(), &GooglePage::eventsFilled);
        f.ui()->TDeleteBtn->click();
        QVERIFY(f.requests("DELETE", "/calendar/v3/", 1));
        QVERIFY(f.sent("DELETE", "/calendar/v3/").constFirst().path.endsWith("/events/ev1"));
        QVERIFY(filled.wait(5000)); // loaded again: the planner no longer shows it
        QCOMPARE(f.ui()->Planner1->itemCount(), 1);
        QCOMPARE(f.ui()->Planner1->item(0)->EventId, QStringLiteral("ev0"));
    }

    void importContactsAppendsToTheLiveTable()
    {
        Fixture f;
        QVERIFY(f.connectContacts());
        // a contact posted but not yet written
        ClientDataSet *t = Pemmo1->store().ClientDataSet1;
        t->append();
        t->setValue("LastName", "Posted");
        t->post();
        f.ui()->ListBox3->item(0)->setCheckState(Qt::Checked);
        f.ui()->ListBox3->item(1)->setCheckState(Qt::Checked);
        f.ui()->ImportFileBtn2->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Add Contacts to Quillet Addresses ?"));
        QCOMPARE(t->recordCount(), 3);
        const auto rows = readTable(f.program.path("Addresses.cds"), layouts::contacts());
        QCOMPARE(rows.size(), 3);
        QVariantMap ann, bob;
        QStringList names;
        for (const auto &r : rows) {
            names << r.value("LastName").toString();
            if (r.value("LastName") == "Lee")
                ann = r;
            if (r.value("LastName") == "Ray")
                bob = r;
        }
        QVERIFY(names.contains("Posted"));
        QCOMPARE(ann.value("FirstName").toString(), QStringLiteral("Ann"));
        QCOMPARE(ann.value("Address").toString(), QStringLiteral("1 Main St"));
        QCOMPARE(ann.value("Address2").toString(), QStringLiteral("2 Main St"));
        QCOMPARE(ann.value("City").toString(), QStringLiteral("City1"));
        QCOMPARE(ann.value("Phone2").toString(), QStringLiteral("555-0101"));
        QVERIFY(!ann.value("Salutation").isValid());
        QCOMPARE(ann.value("LastUpdated").toString(), quillet::DateTimeText::dateText(QDate::currentDate()));
        QVERIFY(!bob.value("Address").isValid());
        QVERIFY(!bob.value("Phone1").isValid());
        // the share page's contact list shows them
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        QCOMPARE(f.ui()->TreeView1->topLevelItemCount(), 3);

        // No: nothing is added
        f.answer = QMessageBox::No;
        f.ui()->ImportFileBtn2->click();
        QCOMPARE(t->recordCount(), 3);
    }

    void importScheduleAppendsTheChosenEvent()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        ClientDataSet *t = Pemmo1->store().ClientDataSet2;
        const int before = t->recordCount();
        f.ui()->ImportFileBtn->click(); // no row chosen: nothing, nothing asked
        QVERIFY(f.questions.isEmpty());
        f.ui()->CloudListView1->setCurrentItem(f.ui()->CloudListView1->topLevelItem(1));
        f.ui()->ImportFileBtn->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Add Google Calendar Events to Quillet Schedular ?"));
        QCOMPARE(t->recordCount(), before + 1);
        const auto rows = readTable(f.program.path("Schedules.cds"), layouts::appointments());
        QCOMPARE(rows.size(), before + 1);
        const QDateTime start = QDateTime::fromString("2024-05-03T11:00:00Z", Qt::ISODate).toLocalTime();
        bool found = false;
        for (const auto &r : rows)
            if (r.value("EventDescription") == "One") {
                found = true;
                QCOMPARE(r.value("Event").toString(), QStringLiteral("One notes"));
                QCOMPARE(r.value("DispDate").toString(), quillet::DateTimeText::dateText(start.date()));
            }
        QVERIFY(found);
        QVERIFY(Pemmo1->state().USEGOGSCHD_FLG); // the planner still shows Google
    }

    void exportContactsThroughTheCopyWindow()
    {
        Fixture f([](Fixture &fx) {
            quillettest::writeTable(fx.program.path("Addresses.cds"), layouts::contacts(),
                                    {{{"LastName", "Stone"}, {"FirstName", "Amy"}, {"City", "Nowhere"},
                                      {"Phone1", "555-1"}, {"Email1", "amy@example.com"}},
                                     {{"LastName", "Wood"}, {"Address", "9 Elm"}, {"City", "Oaks"}}});
        });
        QVERIFY(f.connectContacts());
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        for (int i = 0; i < f.ui()->TreeView1->topLevelItemCount(); ++i)
            f.ui()->TreeView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
        f.ui()->ExportFileBtn2->click(); // returns when the window has closed by itself
        QCOMPARE(f.questions.last(),
                 QStringLiteral("Do you want to Send Quillet Contacts Checked above to Google Contacts ?"));
        QCOMPARE(Pemmo1->state().FRMUPDDEL_FLG, QStringLiteral("A"));
        const auto posts = f.sent("POST", "/v1/people:createContact");
        QCOMPARE(posts.size(), 2);
        QJsonObject amy = posts.at(0).json(), wood = posts.at(1).json();
        if (amy["names"][0]["familyName"] != "Stone")
            std::swap(amy, wood);
        QCOMPARE(amy["names"][0]["givenName"].toString(), QStringLiteral("Amy"));
        QVERIFY(!amy.contains("addresses") || amy["addresses"].toArray().isEmpty()); // a City without Address
        QCOMPARE(amy["phoneNumbers"][0]["value"].toString(), QStringLiteral("555-1"));
        QCOMPARE(wood["addresses"][0]["streetAddress"].toString(), QStringLiteral("9 Elm"));
        QCOMPARE(CpyGCont1->ui->Label1->text(), QStringLiteral("Quillet Contacts added to Google Contacts"));
        QVERIFY(!CpyGCont1->isVisible());
        // No: nothing sent
        f.answer = QMessageBox::No;
        f.ui()->ExportFileBtn2->click();
        QCOMPARE(f.sent("POST", "/v1/people:createContact").size(), 2);
    }

    void deleteContactsThroughTheCopyWindow()
    {
        Fixture f;
        QVERIFY(f.connectContacts());
        f.ui()->ListBox3->item(1)->setCheckState(Qt::Checked);
        quillettest::whenModal<TCpyGCont1>([](TCpyGCont1 *w) {
            QTRY_VERIFY_WITH_TIMEOUT(w->ui->OKBtn->isEnabled(), 5000);
            QCOMPARE(w->ui->Label1->text(), QStringLiteral("Google Contacts Deleted"));
            w->ui->OKBtn->click();
        });
        QSignalSpy filled(&f.page(), &GooglePage::contactsFilled);
        f.ui()->DelGContctBtn->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Delete Selected Google Contacts ?"));
        QCOMPARE(Pemmo1->state().FRMUPDDEL_FLG, QStringLiteral("D"));
        QCOMPARE(f.sent("DELETE", "/v1/people/").size(), 1);
        QVERIFY(filled.wait(5000));
        QCOMPARE(f.ui()->ListBox3->count(), 2);
        QCOMPARE(f.ui()->ListBox3->item(1)->text(), QStringLiteral("Cy Ode - Pilot"));
        for (int i = 0; i < f.ui()->ListBox3->count(); ++i)
            QCOMPARE(f.ui()->ListBox3->item(i)->checkState(), Qt::Unchecked);
    }

    void exportAndDeleteSchedule()
    {
        const QDate day(2024, 6, 1);
        Fixture f([&](Fixture &fx) {
            auto timeText = [&](int h, int m) {
                return quillet::DateTimeText::dateTimeText(QDateTime(day, QTime(h, m))).section(' ', 1).trimmed();
            };
            const QString date = quillet::DateTimeText::dateText(day);
            quillettest::writeTable(fx.program.path("Schedules.cds"), layouts::appointments(),
                                    {{{"Date", "1/1/1999"}, {"DispDate", date}, {"BTime", timeText(12, 30)},
                                      {"ETime", timeText(13, 0)}, {"EventDescription", "Lunch"}, {"Event", "Team"}},
                                     {{"Date", date}, {"DispDate", date}, {"BTime", "25:99"},
                                      {"ETime", timeText(14, 0)}, {"EventDescription", "Broken"}}});
        });
        QVERIFY(f.connectCalendar());
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        // ticks the appointment with this ID only
        auto tick = [&](int id) {
            for (int i = 0; i < f.ui()->TreeView2->topLevelItemCount(); ++i) {
                QTreeWidgetItem *item = f.ui()->TreeView2->topLevelItem(i);
                item->setCheckState(0, item->data(0, Qt::UserRole).toInt() == id ? Qt::Checked : Qt::Unchecked);
            }
        };
        tick(1);
        QSignalSpy filled(&f.page(), &GooglePage::eventsFilled);
        f.ui()->ExportFileBtn->click();
        QCOMPARE(f.questions.last(),
                 QStringLiteral("Do you want to Send Quillet Schedules Selected above to Google Calendars ?"));
        QVERIFY(filled.wait(5000));
        const auto posts = f.sent("POST", "/calendar/v3/calendars/main%40example.com/events");
        QCOMPARE(posts.size(), 1);
        QVERIFY(f.program.errors.isEmpty());
        const QJsonObject body = posts.at(0).json();
        QCOMPARE(body["summary"].toString(), QStringLiteral("Lunch"));
        QCOMPARE(QDateTime::fromString(body["start"]["dateTime"].toString(), Qt::ISODate),
                 QDateTime(day, QTime(12, 30)));
        QCOMPARE(f.ui()->CloudListView1->topLevelItemCount(), 3);
        QCOMPARE(f.ui()->Planner1->itemCount(), 3);

        // an appointment whose time cannot be read is refused with a message, nothing sent
        tick(2);
        f.ui()->ExportFileBtn->click();
        QCOMPARE(f.sent("POST", "/calendar/v3/").size(), 1);
        QCOMPARE(f.program.errors.size(), 1);
        QVERIFY(f.program.errors.at(0).contains("25:99"));
        f.program.errors.clear();

        // delete schedule: nothing without a chosen row; No keeps; Yes deletes and reloads
        f.questions.clear();
        f.ui()->CloudListView1->setCurrentItem(nullptr);
        f.ui()->DelGSchdBtn->click();
        QVERIFY(f.questions.isEmpty());
        QTreeWidgetItem *row = f.ui()->CloudListView1->topLevelItem(0);
        f.ui()->CloudListView1->setCurrentItem(row);
        f.answer = QMessageBox::No;
        f.ui()->DelGSchdBtn->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Delete Selected Google Scheduled Events = ") +
                                         row->text(1) + "\nZero\nZero notes\n ?");
        QVERIFY(f.sent("DELETE", "/calendar/v3/").isEmpty());
        f.answer = QMessageBox::Yes;
        f.ui()->DelGSchdBtn->click();
        QVERIFY(filled.wait(5000));
        QVERIFY(f.sent("DELETE", "/calendar/v3/").constFirst().path.endsWith("/events/ev0"));
        QCOMPARE(f.ui()->CloudListView1->topLevelItemCount(), 2);
    }
};

QTEST_MAIN(GooglePageTest)
#include "tst_googlepage.moc"
