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
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
            // The calendar is loaded around the day shown: the day of the sample events.
            ui()->Calendar1->setSelectedDate(QDate(2024, 5, 3));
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
        // the event query: the years around the day shown, single events by start time
        const auto q = f.sent("GET", "/calendar/v3/calendars/").constFirst().query();
        QCOMPARE(QDateTime::fromString(q.value("timeMin"), Qt::ISODate), QDateTime(QDate(2023, 5, 3), QTime(0, 0)));
        QCOMPARE(QDateTime::fromString(q.value("timeMax"), Qt::ISODate), QDateTime(QDate(2025, 5, 4), QTime(0, 0)));
        QCOMPARE(q.value("singleEvents"), QStringLiteral("true"));
        QCOMPARE(q.value("orderBy"), QStringLiteral("startTime"));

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
    void failedOrAbandonedCalendarSignInLeavesPlannerLocal()
    {
        QFETCH(int, consent);
        QFETCH(bool, stranger);
        QFETCH(QString, error);
        Fixture f;
        if (consent >= 0)
            f.fake.consent = FakeGoogle::Consent(consent);
        else
            f.page().setBrowser([](const QUrl &) { return true; });
        QSignalSpy ended(&f.page(), &GooglePage::calendarSignInEnded);
        f.ui()->TGConnectBtn->click();
        if (stranger) {
            // e.g. a web page with <img src="http://127.0.0.1:<port>/?error=...">
            QNetworkAccessManager nam;
            const quint16 port = quillet::AppSettings::value("Google/CalendarCallbackPort").toUInt();
            QNetworkReply *reply = nam.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1/?error=access_denied&error_description=Gotcha").arg(port))));
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(5000));
            delete reply;
        }
        if (!error.isEmpty()) {
            QVERIFY(ended.wait(5000));
            QCOMPARE(ended.at(0).at(0).toBool(), false);
            QCOMPARE(f.program.errors, QStringList{error});
        } else {
            QTest::qWait(200);
            QVERIFY(ended.isEmpty());
            QVERIFY(f.program.errors.isEmpty());
            QVERIFY(f.page().calendar().auth().signingIn()); // still waiting for Google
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
        // an address Google gives as formatted text only
        QJsonObject fox = person("Dee", "Fox", "", 0, 0);
        fox.insert("addresses", QJsonArray{QJsonObject{{"formattedValue", "12 High St\nLeeds LS1 4AP\nUK"}}});
        f.fake.people.append(fox);
        QVERIFY(f.connectContacts());
        f.ui()->ListBox3->item(3)->setCheckState(Qt::Checked);
        // a contact posted but not yet written
        ClientDataSet *t = Pemmo1->store().ClientDataSet1;
        t->append();
        t->setValue("LastName", "Posted");
        t->post();
        f.ui()->ListBox3->item(0)->setCheckState(Qt::Checked);
        f.ui()->ListBox3->item(1)->setCheckState(Qt::Checked);
        f.ui()->ImportFileBtn2->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Add Contacts to Quillet Addresses ?"));
        QCOMPARE(t->recordCount(), 4);
        const auto rows = readTable(f.program.path("Addresses.cds"), layouts::contacts());
        QCOMPARE(rows.size(), 4);
        QVariantMap ann, bob, dee;
        QStringList names;
        for (const auto &r : rows) {
            names << r.value("LastName").toString();
            if (r.value("LastName") == "Lee")
                ann = r;
            if (r.value("LastName") == "Ray")
                bob = r;
            if (r.value("LastName") == "Fox")
                dee = r;
        }
        QCOMPARE(dee.value("Address").toString(), QStringLiteral("12 High St, Leeds LS1 4AP, UK"));
        for (const char *part : {"City", "StateProv", "ZipCode", "Address2"})
            QVERIFY2(!dee.value(part).isValid(), part); // Null, not an empty text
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
        QCOMPARE(f.ui()->TreeView1->topLevelItemCount(), 4);

        // No: nothing is added
        f.answer = QMessageBox::No;
        f.ui()->ImportFileBtn2->click();
        QCOMPARE(t->recordCount(), 4);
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
        QCOMPARE(programblock::windows().CpyGCont1->ui->Label1->text(), QStringLiteral("Quillet Contacts added to Google Contacts"));
        QVERIFY(!programblock::windows().CpyGCont1->isVisible());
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

    // Appointments ending at midnight are stored without an end time; one from midnight
    // to midnight is a day's appointment. Google takes both as the planner shows them.
    void exportSendsMidnightEndsAndWholeDays()
    {
        const QDate day(2024, 6, 1);
        Fixture f([&](Fixture &fx) {
            const QString date = quillet::DateTimeText::dateText(day);
            const QString late = quillet::DateTimeText::dateTimeText(QDateTime(day, QTime(22, 0))).section(' ', 1).trimmed();
            quillettest::writeTable(fx.program.path("Schedules.cds"), layouts::appointments(),
                                    {{{"Date", date}, {"DispDate", date}, {"BTime", late}, {"ETime", ""},
                                      {"EventDescription", "Late"}},
                                     {{"Date", date}, {"DispDate", date}, {"BTime", ""}, {"ETime", ""},
                                      {"EventDescription", "Holiday"}}});
        });
        QVERIFY(f.connectCalendar());
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        for (int i = 0; i < f.ui()->TreeView2->topLevelItemCount(); ++i)
            f.ui()->TreeView2->topLevelItem(i)->setCheckState(0, Qt::Checked);
        QSignalSpy filled(&f.page(), &GooglePage::eventsFilled);
        f.ui()->ExportFileBtn->click();
        QVERIFY(filled.wait(5000));
        QVERIFY2(f.program.errors.isEmpty(), qPrintable(f.program.errors.join('\n')));
        QMap<QString, QJsonValue> stored;
        for (const QJsonObject &e : f.fake.events["main@example.com"])
            stored.insert(e.value("summary").toString(), QJsonValue(e));
        QVERIFY(stored.contains("Late") && stored.contains("Holiday"));
        QCOMPARE(QDateTime::fromString(stored["Late"]["end"]["dateTime"].toString(), Qt::ISODate),
                 QDateTime(day.addDays(1), QTime(0, 0)));
        QCOMPARE(stored["Holiday"]["start"].toObject(), (QJsonObject{{"date", "2024-06-01"}}));
        QCOMPARE(stored["Holiday"]["end"].toObject(), (QJsonObject{{"date", "2024-06-02"}}));
    }

    // A new item has no event until Google answers its insert: what the user does with
    // it meanwhile waits, and then goes to its event in order.
    void changesBeforeTheInsertIsAnsweredArriveInOrder()
    {
        Fixture f;
        QVERIFY(f.connectCalendar());
        f.fake.insertDelayMs = 400;
        quillet::DayPlanner *planner = f.ui()->Planner1;
        const QDate day(2024, 5, 6);
        auto at = [&](int hour) { return QDateTime(day, QTime(hour, 0)); };
        auto find = [&](const QString &title) -> PlannerItem * {
            for (int i = 0; i < planner->itemCount(); ++i)
                if (planner->item(i)->Title == title)
                    return planner->item(i);
            return nullptr;
        };

        planner->insertItem(at(8), at(9), "Dentist", "");
        PlannerItem *dentist = find("Dentist");
        QVERIFY(dentist);
        planner->moveItem(dentist, at(16), at(17));
        planner->moveItem(dentist, at(18), at(19));
        planner->insertItem(at(10), at(11), "Gone", "");
        planner->deleteByUser(find("Gone"));
        QVERIFY(!find("Gone"));
        QVERIFY(f.sent("PATCH", "/calendar/v3/").isEmpty()); // nothing to send to yet
        QVERIFY(f.requests("DELETE", "/calendar/v3/", 1));
        QVERIFY(f.requests("PATCH", "/calendar/v3/", 2));
        QTest::qWait(200);

        const auto patches = f.sent("PATCH", "/calendar/v3/");
        QCOMPARE(patches.size(), 2);
        // (the delete loads the calendar again: the planner's items are new ones)
        QTRY_VERIFY(find("Dentist") && find("Dentist")->EventId == QLatin1String("ev501"));
        QVERIFY(!find("Gone"));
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
        QVERIFY(f.program.errors.isEmpty());
    }

    // People API asks for one change at a time; failures are told in one message, and the
    // copy window does not claim success.
    void contactsGoOneAtATimeAndFailuresAreSummedUp()
    {
        Fixture f([](Fixture &fx) {
            quillettest::writeTable(fx.program.path("Addresses.cds"), layouts::contacts(),
                                    {{{"LastName", "Stone"}, {"FirstName", "Amy"}},
                                     {{"LastName", "Bad"}, {"FirstName", "Ben"}},
                                     {{"LastName", "Wood"}}});
        });
        QVERIFY(f.connectContacts());
        f.fake.peopleChangeDelayMs = 100;
        f.fake.refusedFamilyNames = {"Bad"};
        f.fake.server.mostInFlight = 0;
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        for (int i = 0; i < f.ui()->TreeView1->topLevelItemCount(); ++i)
            f.ui()->TreeView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
        f.ui()->ExportFileBtn2->click(); // returns when the window has closed
        QCOMPARE(f.sent("POST", "/v1/people:createContact").size(), 3);
        QCOMPARE(f.fake.server.mostInFlight, 1);
        QCOMPARE(f.program.errors.size(), 1);
        QVERIFY2(f.program.errors.at(0).startsWith("2 of 3 contacts were added to Google Contacts. Not added:\n\n"
                                                   "Ben Bad: "),
                 qPrintable(f.program.errors.at(0)));
        QVERIFY(f.program.errors.at(0).contains("Invalid person."));
        QCOMPARE(programblock::windows().CpyGCont1->ui->Label1->text(), QStringLiteral("2 of 3 Quillet Contacts added to Google Contacts"));

        // Deleting: one of the two ticked is gone at Google already.
        f.program.errors.clear();
        f.fake.server.mostInFlight = 0;
        f.ui()->ListBox3->item(0)->setCheckState(Qt::Checked);
        f.ui()->ListBox3->item(2)->setCheckState(Qt::Checked);
        f.fake.people.removeAt(2);
        quillettest::whenModal<TCpyGCont1>([](TCpyGCont1 *w) {
            QTRY_VERIFY_WITH_TIMEOUT(w->ui->OKBtn->isEnabled(), 5000);
            w->ui->OKBtn->click();
        });
        f.ui()->DelGContctBtn->click();
        QCOMPARE(f.sent("DELETE", "/v1/people/").size(), 2);
        QCOMPARE(f.fake.server.mostInFlight, 1);
        QCOMPARE(f.program.errors.size(), 1);
        QVERIFY2(f.program.errors.at(0).startsWith("1 of 2 contacts were deleted in Google Contacts. Not deleted:\n\n"
                                                   "Cy Ode - Pilot: "),
                 qPrintable(f.program.errors.at(0)));
        QCOMPARE(programblock::windows().CpyGCont1->ui->Label1->text(), QStringLiteral("1 of 2 Google Contacts Deleted"));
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
        f.ui()->Calendar1->setSelectedDate(QDate(2024, 6, 15));
        QVERIFY(f.connectCalendar());
        quillet::DayPlanner *planner = f.ui()->Planner1;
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
        QCOMPARE(f.ui()->CloudListView1->topLevelItemCount(), count);
        QVERIFY(gets().size() >= 3); // every page
        QCOMPARE(gets().constFirst().query().value("singleEvents"), QStringLiteral("true"));
        QCOMPARE(QDateTime::fromString(gets().constFirst().query().value("timeMin"), Qt::ISODate),
                 QDateTime(QDate(2023, 6, 15), QTime(0, 0)));

        // A day inside the window: nothing loaded; outside: the window moves with it.
        const int loads = gets().size();
        f.ui()->Calendar1->setSelectedDate(QDate(2024, 12, 1));
        QTest::qWait(100);
        QCOMPARE(gets().size(), loads);
        QSignalSpy filled(&f.page(), &GooglePage::eventsFilled);
        f.ui()->Calendar1->setSelectedDate(QDate(2026, 3, 1));
        QVERIFY(filled.wait(5000));
        QCOMPARE(shownOn(QDate(2026, 3, 1)), 1);
        QCOMPARE(shownOn(QDate(2024, 6, 15)), 0);
    }
};

QTEST_MAIN(GooglePageTest)
#include "tst_googlepage.moc"
