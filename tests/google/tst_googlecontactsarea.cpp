// The Contacts area of the share page's Google tab without the main window, against the
// loopback stand-in of Google: the sign-in through a test browser, the list of Google
// contacts, importing into the contacts table, and sending and deleting through the
// copy-to-Google window.

#include "cpygcont.h"
#include "datetimetext.h"
#include "googleareas.h"
#include "secretstore.h"
#include "ui_TCpyGCont1.h"
#include "modalwindow.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>

using namespace googletest;
using quillet::ClientDataSet;
using quillet::google::GoogleContactsArea;

namespace {

// The area on the environment, with the copy-to-Google window it opens.
struct Fixture : GoogleEnv {
    // Counts calls of the area's first callback, so a test can check how often the share page's
    // tree list was rebuilt.
    int listsRebuilt = 0;     // LoadTreeView1
    // Counts calls of the area's second callback, which the area makes when the bound contact
    // controls need refreshing.
    int contactsRefreshed = 0; // the bound contact controls
    GoogleContactsArea area{*store, state, w.contacts(),
                            {[this] { ++listsRebuilt; }, [this] { ++contactsRefreshed; }}};
    // Both the copy window's parent and its other window argument are the test's main window.
    TCpyGCont1 copyWindow{state, &w.window, &w.window};

    explicit Fixture(const std::function<void(GoogleEnv &)> &files = {}) : GoogleEnv(files)
    {
        // The fake's browser completes the sign-in against the loopback server without a real
        // browser; tests may replace it afterwards.
        area.setBrowser(fake.browser());
        // An in-memory secret store keeps tokens out of the files on disk, which the first test
        // then checks in google.ini.
        area.setSecretStore(std::make_unique<quillet::MemorySecretStore>());
        area.setCopyWindow(&copyWindow);
    }

    // Returns true only if contactsFilled arrives within 5 seconds; false means the sign-in or the
    // list request never finished.
    bool connectContacts()
    {
        // The spy must exist before the click, or a signal sent during the click would be missed.
        QSignalSpy filled(&area, &GoogleContactsArea::contactsFilled);
        w.TGConnectBtn2->click();
        return filled.wait(5000);
    }
};

void writeContacts(GoogleEnv &env, const QList<QVariantMap> &records)
{
    // Writes the rows to Addresses.cds in the contacts layout, so the store opens with exactly
    // these contacts.
    layouts::writeRecords(env.path("Addresses.cds"), layouts::contacts(), records);
}

} // namespace

class GoogleContactsAreaTest : public QObject {
    Q_OBJECT
private slots:
    void signInFillsTheListAndDisconnectClearsIt()
    {
        Fixture f;
        // Before any sign-in the import button starts disabled.
        QVERIFY(!f.w.ImportFileBtn2->isEnabled());
        // the browser opens while the "Authorize" window waits
        bool authorizeShown = false;
        // Wraps the fake browser so the test records which modal window is up when the browser
        // opens, then hands the URL on unchanged.
        f.area.setBrowser([&, browser = f.fake.browser()](const QUrl &url) {
            QWidget *w = QApplication::activeModalWidget();
            authorizeShown = w && w->objectName() == "Authorize" && w->windowTitle() == "Authorize";
            return browser(url);
        });
        QVERIFY(f.connectContacts());
        QVERIFY(authorizeShown);
        // The same button toggles between connecting and disconnecting; its text shows which one
        // the next click does.
        QCOMPARE(f.w.TGConnectBtn2->text(), QStringLiteral("DisConnect Google"));
        QCOMPARE(f.w.ListBox3->count(), 3);
        QCOMPARE(f.w.ListBox3->item(0)->text(), QStringLiteral("Ann Lee - Engineer"));
        // A contact without a job still gets the " - " separator, so the text ends in a space.
        QCOMPARE(f.w.ListBox3->item(1)->text(), QStringLiteral("Bob Ray - "));
        // The first contact is selected but no contact starts ticked.
        QCOMPARE(f.w.ListBox3->currentRow(), 0);
        QCOMPARE(f.w.ListBox3->item(0)->checkState(), Qt::Unchecked);
        for (QPushButton *b : {f.w.ImportFileBtn2, f.w.ExportFileBtn2, f.w.DelGContctBtn})
            QVERIFY(b->isEnabled());
        QCOMPARE(f.w.TabControl3->currentWidget(), f.w.TabItem5);
        // google.ini keeps its keys, never a token
        QFile ini(f.path("google.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("[tokens]"));
        QVERIFY(!text.contains("access-"));
        QVERIFY(!text.contains("refresh/one"));
        QVERIFY(f.errors.isEmpty());

        // A second click disconnects: the list empties, the buttons disable and the access token
        // is dropped.
        f.w.TGConnectBtn2->click();
        QCOMPARE(f.w.TGConnectBtn2->text(), QStringLiteral("Connect Google"));
        QCOMPARE(f.w.ListBox3->count(), 0);
        QVERIFY(!f.w.ImportFileBtn2->isEnabled());
        QVERIFY(f.area.contacts().auth().accessToken().isEmpty());
    }

    void storedValidSignInConnectsWithoutTheBrowser()
    {
        Fixture f;
        QVERIFY(f.connectContacts());
        // fake.opened counts browser openings; one means exactly one interactive sign-in happened.
        QCOMPARE(f.fake.opened.size(), 1);
        // as after a restart with the tokens stored: connect again
        f.w.TGConnectBtn2->setText("Connect Google");
        f.w.ImportFileBtn2->setEnabled(false);
        QVERIFY(f.connectContacts());
        // The count is still 1, so the stored tokens were enough to connect.
        QCOMPARE(f.fake.opened.size(), 1); // no second sign-in
        QVERIFY(f.w.ImportFileBtn2->isEnabled());
        QCOMPARE(f.w.ListBox3->count(), 3);
        QCOMPARE(f.w.ListBox3->currentRow(), 0);
        // an access token Google no longer accepts: the sign-in runs again
        f.fake.expireAccess();
        f.w.TGConnectBtn2->setText("Connect Google");
        QVERIFY(f.connectContacts());
        QCOMPARE(f.fake.opened.size(), 2);
    }

    void signInClosedLeavesButtonsDisabled()
    {
        Fixture f;
        // The browser "opens" but nobody signs in, so only closing the waiting dialog ends the
        // attempt.
        f.area.setBrowser([](const QUrl &) { return true; }); // the user never signs in
        // Presses CloseBtn on whatever dialog goes modal, which stands for the user giving up.
        quillettest::whenModal<QDialog>([](QDialog *w) {
            if (auto *close = w->findChild<QPushButton *>("CloseBtn"))
                close->click();
        });
        f.w.TGConnectBtn2->click();
        // The button text still flips to "DisConnect Google" even though the sign-in was
        // abandoned, so the tests check the import button and signingIn instead.
        QTRY_COMPARE_WITH_TIMEOUT(f.w.TGConnectBtn2->text(), QStringLiteral("DisConnect Google"), 5000);
        QVERIFY(!f.w.ImportFileBtn2->isEnabled());
        QVERIFY(!f.area.contacts().auth().signingIn());
    }

    void importAppendsToTheLiveTable()
    {
        Fixture f;
        // an address Google gives as formatted text only
        QJsonObject fox = person("Dee", "Fox", "", 0, 0);
        fox.insert("addresses", QJsonArray{QJsonObject{{"formattedValue", "12 High St\nLeeds LS1 4AP\nUK"}}});
        f.fake.people.append(fox);
        QVERIFY(f.connectContacts());
        f.w.ListBox3->item(3)->setCheckState(Qt::Checked);
        // a contact posted but not yet written
        ClientDataSet *t = f.store->ClientDataSet1;
        t->append();
        t->setValue("LastName", "Posted");
        t->post();
        // Items 0, 1 and 3 are ticked; item 2 stays unticked and must not be imported.
        f.w.ListBox3->item(0)->setCheckState(Qt::Checked);
        f.w.ListBox3->item(1)->setCheckState(Qt::Checked);
        f.w.ImportFileBtn2->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Add Contacts to Quillet Addresses ?"));
        // Four records: the posted one plus the three ticked contacts.
        QCOMPARE(t->recordCount(), 4);
        // The file on disk holds the same four rows, so the import also writes out the posted
        // record.
        const auto rows = readTable(f.path("Addresses.cds"), layouts::contacts());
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
        // The formatted address's lines are joined with ", " into Address alone.
        QCOMPARE(dee.value("Address").toString(), QStringLiteral("12 High St, Leeds LS1 4AP, UK"));
        for (const char *part : {"City", "StateProv", "ZipCode", "Address2"})
            QVERIFY2(!dee.value(part).isValid(), part); // Null, not an empty text
        QVERIFY(names.contains("Posted"));
        QCOMPARE(ann.value("FirstName").toString(), QStringLiteral("Ann"));
        QCOMPARE(ann.value("Address").toString(), QStringLiteral("1 Main St"));
        QCOMPARE(ann.value("Address2").toString(), QStringLiteral("2 Main St"));
        QCOMPARE(ann.value("City").toString(), QStringLiteral("City1"));
        QCOMPARE(ann.value("Phone2").toString(), QStringLiteral("555-0101"));
        // A column Google has no value for stays Null.
        QVERIFY(!ann.value("Salutation").isValid());
        // LastUpdated gets today's date in the current date text format.
        QCOMPARE(ann.value("LastUpdated").toString(), quillet::DateTimeText::dateText(QDate::currentDate()));
        QVERIFY(!bob.value("Address").isValid());
        QVERIFY(!bob.value("Phone1").isValid());
        // the window shows them: the bound controls and the share page's list
        QCOMPARE(f.contactsRefreshed, 1);
        QCOMPARE(f.listsRebuilt, 1);

        // No: nothing is added
        f.answer = QMessageBox::No;
        f.w.ImportFileBtn2->click();
        QCOMPARE(t->recordCount(), 4);
        QCOMPARE(f.listsRebuilt, 1);
    }

    void exportThroughTheCopyWindow()
    {
        Fixture f([](GoogleEnv &env) {
            writeContacts(env, {{{"LastName", "Stone"}, {"FirstName", "Amy"}, {"City", "Nowhere"},
                                 {"Phone1", "555-1"}, {"Email1", "amy@example.com"}},
                                {{"LastName", "Wood"}, {"Address", "9 Elm"}, {"City", "Oaks"}}});
        });
        QVERIFY(f.connectContacts());
        // Ticks every contact in TreeView1, so all contacts in the table are sent.
        GoogleWidgets::listAllTicked(f.w.TreeView1, f.store->ClientDataSet1);
        // The click blocks until the copy window has done its work and closed itself.
        f.w.ExportFileBtn2->click(); // returns when the window has closed by itself
        QCOMPARE(f.questions.last(),
                 QStringLiteral("Do you want to Send Quillet Contacts Checked above to Google Contacts ?"));
        // The flag "A" is what the copy window uses to pick adding over deleting.
        QCOMPARE(f.state.FRMUPDDEL_FLG, QStringLiteral("A"));
        const auto posts = f.sent("POST", "/v1/people:createContact");
        QCOMPARE(posts.size(), 2);
        QJsonObject amy = posts.at(0).json(), wood = posts.at(1).json();
        // The posts may arrive in either order, so the two bodies are swapped until the first one
        // has the family name Stone.
        if (amy["names"][0]["familyName"] != "Stone")
            std::swap(amy, wood);
        QCOMPARE(amy["names"][0]["givenName"].toString(), QStringLiteral("Amy"));
        // A City without an Address sends no postal address at all.
        QVERIFY(!amy.contains("addresses") || amy["addresses"].toArray().isEmpty()); // a City without Address
        QCOMPARE(amy["phoneNumbers"][0]["value"].toString(), QStringLiteral("555-1"));
        QCOMPARE(wood["addresses"][0]["streetAddress"].toString(), QStringLiteral("9 Elm"));
        // The label keeps the success text after the window has hidden.
        QCOMPARE(f.copyWindow.ui->Label1->text(), QStringLiteral("Quillet Contacts added to Google Contacts"));
        QVERIFY(!f.copyWindow.isVisible());
        // No: nothing sent
        f.answer = QMessageBox::No;
        f.w.ExportFileBtn2->click();
        QCOMPARE(f.sent("POST", "/v1/people:createContact").size(), 2);
    }

    void deleteThroughTheCopyWindow()
    {
        Fixture f;
        QVERIFY(f.connectContacts());
        f.w.ListBox3->item(1)->setCheckState(Qt::Checked);
        // Runs when the copy window goes modal: waits for its OK button to enable, which marks the
        // work as done, checks the text, then closes it.
        quillettest::whenModal<TCpyGCont1>([](TCpyGCont1 *w) {
            QTRY_VERIFY_WITH_TIMEOUT(w->ui->OKBtn->isEnabled(), 5000);
            QCOMPARE(w->ui->Label1->text(), QStringLiteral("Google Contacts Deleted"));
            w->ui->OKBtn->click();
        });
        // Spying before the click catches the refill that follows the deletion.
        QSignalSpy filled(&f.area, &GoogleContactsArea::contactsFilled);
        f.w.DelGContctBtn->click();
        QCOMPARE(f.questions.last(), QStringLiteral("Do you want to Delete Selected Google Contacts ?"));
        QCOMPARE(f.state.FRMUPDDEL_FLG, QStringLiteral("D"));
        // Only the single ticked contact is deleted at Google.
        QCOMPARE(f.sent("DELETE", "/v1/people/").size(), 1);
        QVERIFY(filled.wait(5000));
        // After the refill the old item 2 has moved up to index 1, and no tick carries over.
        QCOMPARE(f.w.ListBox3->count(), 2);
        QCOMPARE(f.w.ListBox3->item(1)->text(), QStringLiteral("Cy Ode - Pilot"));
        for (int i = 0; i < f.w.ListBox3->count(); ++i)
            QCOMPARE(f.w.ListBox3->item(i)->checkState(), Qt::Unchecked);
    }

    // The copy window's work runs once per showing, however often it is activated
    // meanwhile; the next showing runs it again.
    void copyWindowWorksOncePerShowing()
    {
        // One contact in the table, so each showing sends exactly one createContact.
        Fixture f([](GoogleEnv &env) { writeContacts(env, {{{"LastName", "Stone"}, {"FirstName", "Amy"}}}); });
        QVERIFY(f.connectContacts());
        GoogleWidgets::listAllTicked(f.w.TreeView1, f.store->ClientDataSet1);
        // Sets the add flag directly, as the export button would.
        f.state.FRMUPDDEL_FLG = QStringLiteral("A");
        f.copyWindow.setContactsArea(&f.area);
        for (int showing = 1; showing <= 2; ++showing) {
            // The short wait lets the window appear before FormActivate is called twice by hand.
            f.copyWindow.show();
            QTest::qWait(20);
            f.copyWindow.FormActivate();
            f.copyWindow.FormActivate();
            QTRY_VERIFY_WITH_TIMEOUT(!f.copyWindow.isVisible(), 5000); // closes itself when done
            // The extra wait gives a second, unwanted request time to arrive before the count is
            // taken.
            QTest::qWait(100);
            // After showing n the total is n: one post per showing despite the repeated
            // activation.
            QCOMPARE(f.sent("POST", "/v1/people:createContact").size(), showing);
        }
    }

    // People API asks for one change at a time; failures are told in one message, and the
    // copy window does not claim success.
    void contactsGoOneAtATimeAndFailuresAreSummedUp()
    {
        Fixture f([](GoogleEnv &env) {
            writeContacts(env, {{{"LastName", "Stone"}, {"FirstName", "Amy"}},
                                {{"LastName", "Bad"}, {"FirstName", "Ben"}},
                                {{"LastName", "Wood"}}});
        });
        QVERIFY(f.connectContacts());
        // Each change is held for 100 ms, so any overlapping requests would push mostInFlight
        // above 1.
        f.fake.peopleChangeDelayMs = 100;
        // The fake refuses the contact with family name Bad, giving one failure among three.
        f.fake.refusedFamilyNames = {"Bad"};
        // mostInFlight is reset so only this export's requests count.
        f.fake.server.mostInFlight = 0;
        GoogleWidgets::listAllTicked(f.w.TreeView1, f.store->ClientDataSet1);
        f.w.ExportFileBtn2->click(); // returns when the window has closed
        QCOMPARE(f.sent("POST", "/v1/people:createContact").size(), 3);
        QCOMPARE(f.fake.server.mostInFlight, 1);
        QCOMPARE(f.errors.size(), 1);
        // The summary counts successes out of attempts (2 of 3), then lists each failed contact by
        // name and the server's reason.
        QVERIFY2(f.errors.at(0).startsWith("2 of 3 contacts were added to Google Contacts. Not added:\n\n"
                                           "Ben Bad: "),
                 qPrintable(f.errors.at(0)));
        QVERIFY(f.errors.at(0).contains("Invalid person."));
        QCOMPARE(f.copyWindow.ui->Label1->text(), QStringLiteral("2 of 3 Quillet Contacts added to Google Contacts"));

        // Deleting: one of the two ticked is gone at Google already.
        f.errors.clear();
        f.fake.server.mostInFlight = 0;
        f.w.ListBox3->item(0)->setCheckState(Qt::Checked);
        f.w.ListBox3->item(2)->setCheckState(Qt::Checked);
        // Removing the third person at the fake makes the DELETE for ticked item 2 fail, while
        // item 0 still succeeds.
        f.fake.people.removeAt(2);
        quillettest::whenModal<TCpyGCont1>([](TCpyGCont1 *w) {
            QTRY_VERIFY_WITH_TIMEOUT(w->ui->OKBtn->isEnabled(), 5000);
            w->ui->OKBtn->click();
        });
        f.w.DelGContctBtn->click();
        // Both DELETE requests are still sent; a failure does not stop the rest.
        QCOMPARE(f.sent("DELETE", "/v1/people/").size(), 2);
        QCOMPARE(f.fake.server.mostInFlight, 1);
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors.at(0).startsWith("1 of 2 contacts were deleted in Google Contacts. Not deleted:\n\n"
                                           "Cy Ode - Pilot: "),
                 qPrintable(f.errors.at(0)));
        // The label reports the partial count instead of plain success.
        QCOMPARE(f.copyWindow.ui->Label1->text(), QStringLiteral("1 of 2 Google Contacts Deleted"));
    }
};

QTEST_MAIN(GoogleContactsAreaTest)
#include "tst_googlecontactsarea.moc"
