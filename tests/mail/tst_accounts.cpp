// Mail accounts: the password substitution, making an account current, the set-up window
// and where passwords are kept (a secret store, never the accounts file). The e-mail page
// and the set-up window run on their own, without the main window.

#include "accountfixtures.h"
#include "appsettings.h"
#include "emailsetup.h"
#include "mailaccounts.h"
#include "mailpage.h"
#include "mailpagerig.h"
#include "modalwindow.h"
#include "passwordstore.h"
#include "recordhooks.h"
#include "scrambler.h"
#include "tablelayouts.h"
#include "transfer.h"
#include "ui_TEMailSet1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using quillet::ClientDataSet;
using quillet::DataSetState;
using quillet::PasswordKind;

namespace {

using mailtest::account;
using mailtest::DesktopStoreStandIn;
using mailtest::port16;

// Each test's data folder, made before the test writes any password: passwords are
// kept per data folder.
std::unique_ptr<QTemporaryDir> g_folder;
// The password store the test's programs are handed.
std::shared_ptr<quillet::SecretStore> g_passwords;

// Another data folder for the test.
void newDataFolder()
{
    // Resetting the unique_ptr destroys the previous QTemporaryDir, which by default removes its
    // folder with it. Every later folderSettings() and passwordKey() call then reads the new
    // folder, so keys made before and after this call can differ.
    g_folder = std::make_unique<QTemporaryDir>();
}

// The settings of the test's data folder, as a program started there reads them.
quillet::AppSettings folderSettings() { return quillet::AppSettings(g_folder->path()); }

// The entry name of an account's password in the test's data folder.
QString passwordKey(const QString &accountName, PasswordKind kind)
{
    // New settings are read on each call, so the key always follows the current g_folder. When the
    // folder's settings file cannot be read, this throws quillet::DataSetError, as
    // unreadableSettingsHideThePasswords checks.
    return quillet::passwordKey(folderSettings(), accountName, kind);
}

// The same file name that Program::file() builds through the rig's path(). Only withAccounts uses
// it, to write the file before the program opens the folder.
QString accountsFileIn(const QString &folder) { return QDir(folder).filePath(QStringLiteral("EMailCfg.cds")); }

// The e-mail page started in the test's data folder whose accounts file holds `accounts`,
// as the program starts it: the accounts table's record hooks, the first account current
// and the set-up window made at start-up; "Setup" makes a new one once that is closed.
class Program : public mailtest::MailPageRig {
public:
    // withAccounts runs as an argument to the base constructor, so the accounts file is on disk
    // before MailPageRig starts in the folder. hooks is built after the base, so store and state
    // already exist when it is given them.
    explicit Program(const QList<QVariantMap> &accounts = {})
        : MailPageRig(withAccounts(g_folder->path(), accounts), g_passwords),
          hooks(store, state, hooksWindow(*this))
    {
        // The page is the connection's context object, so the connection goes away with the page;
        // a "Setup" request from the page goes to showSetupWindow.
        QObject::connect(page.get(), &MailPage::setupWindowWanted, page.get(), [this] { showSetupWindow(); });
        // This is the window made at start-up, before any test code runs; openSetup shows this
        // same window for as long as EMSETUP_FLG stays set.
        setup = new TEMailSet1(store, state, page.get(), &window);
        collectErrorsOf(setup);
    }
    // setup is a QPointer, so it is already null if the window freed itself on Cancel, OK or the
    // close box; deleting a null pointer does nothing.
    ~Program() { delete setup; }
    QString file() const { return path(QStringLiteral("EMailCfg.cds")); }

    // Makes a new window only when no window is marked open. Otherwise it shows the one it already
    // has. If the pointer is null while the flag is still set, nothing is shown.
    void showSetupWindow()
    {
        // The tests see EMSETUP_FLG true while a set-up window is open and false once it has been
        // freed, so this check keeps to one window at a time.
        if (!state.EMSETUP_FLG)
            collectErrorsOf(setup = new TEMailSet1(store, state, page.get(), &window));
        if (setup)
            setup->show();
    }

    // The accounts table's record hooks. A post on ClientDataSet4 reaches the page's
    // StoreAccountPasswords through the Window part built by hooksWindow.
    quillet::RecordHooks hooks;
    // A guarded pointer, because the window deletes itself on closing; tests wait on its going
    // null with QTRY_VERIFY.
    QPointer<TEMailSet1> setup;

private:
    // The window's part of the accounts table's hooks: the passwords go to the page.
    static quillet::RecordHooks::Window hooksWindow(Program &program)
    {
        // Only storeAccountPasswords is set. Any other member of the Window part keeps whatever
        // RecordHooks::Window gives it by default.
        quillet::RecordHooks::Window w;
        // The lambda holds a reference to the Program, so the hooks that own it must not outlive
        // it; they are a member, so they never do.
        w.storeAccountPasswords = [&program](ClientDataSet &ds) { program.page->StoreAccountPasswords(ds); };
        return w;
    }
    // Static, because it runs inside the base-class initializer, before the object exists. It
    // returns the folder unchanged so it can stand where the folder path is expected.
    static QString withAccounts(const QString &folder, const QList<QVariantMap> &accounts)
    {
        // With no accounts, no file is written, and the program starts in an empty folder.
        if (!accounts.isEmpty())
            layouts::writeRecords(accountsFileIn(folder), layouts::accounts(), accounts);
        return folder;
    }
};

// Opens the set-up window as the e-mail page's "Setup" does.
TEMailSet1 *openSetup(Program &program)
{
    // TAddBtn is the page's "Setup" button, and it leads to showSetupWindow. The result is
    // whatever setup holds after the click, which is null if no window exists.
    program.TAddBtn->click();
    TEMailSet1 *w = program.setup;
    // Focus tests move focus between edits to trigger their leave handlers, which needs an active
    // window. A timeout here only warns, and the test's own checks then fail or pass on their own.
    if (w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the set-up window did not become active");
    }
    return w;
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // Focus stays in the edit afterwards, so a later setFocus on another widget counts as leaving
    // this one.
    edit->setFocus();
    // Selecting everything first makes the typed text replace the old contents rather than add to
    // them.
    edit->selectAll();
    // Sends real key events one by one, so the edit reacts as it would to typing; compare setText,
    // which tests use when they want no typing.
    QTest::keyClicks(edit, text);
}

// Answers the next confirmation and returns (through `shown`) the text it showed.
void answerNext(Program &program, bool yes, QString *shown = nullptr)
{
    // The callback stays in place until it is replaced, and it writes through `shown`, so the
    // caller's QString must outlive the confirmation.
    program.answer = [yes, shown](const QString &question) {
        if (shown)
            *shown = question;
        return yes;
    };
}

} // namespace

// QtTest calls init before and cleanup after every test function and every data row. Each row
// therefore gets its own data folder and its own empty password store.
class AccountsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        newDataFolder();
        auto store = std::make_shared<DesktopStoreStandIn>();
        m_store = store.get();
        g_passwords = std::move(store);
    }
    // The store goes first, then the folder. m_store is cleared because it points into the store
    // that g_passwords owned.
    void cleanup()
    {
        g_passwords.reset();
        m_store = nullptr;
        g_folder.reset();
    }

    // Each xxx_data slot gives the rows for the test slot of the same name, and QFETCH reads them
    // there.
    void alphabetTables();
    void scrambling_data();
    void scrambling();

    void startupMakesTheFirstAccountCurrent();
    void choosingAccounts_data();
    void choosingAccounts();
    void unknownAccountChangesOnlyTheAuthType();
    void comboChoiceMakesAccountCurrent();

    void beforePostKeepsPasswordsOutOfTheFile_data();
    void beforePostKeepsPasswordsOutOfTheFile();
    void receivedAccountsKeepOnlyTheirOwnPasswords_data();
    void receivedAccountsKeepOnlyTheirOwnPasswords();

    void addTypeSaveStoresPasswordsInTheStoreOnly();
    void saveWithEmptyPasswordsKeepsStoredOnes_data();
    void saveWithEmptyPasswordsKeepsStoredOnes();
    void saveAfterNextWithoutEditReportsEngineError();
    void newWindowShowsFirstAccountWithItsOwnPasswords();
    void nextAndPriorShowTheRecordsOwnPasswords();
    void validation_data();
    void validation();
    void okCopiesFieldsIntoCurrentAccount_data();
    void okCopiesFieldsIntoCurrentAccount();
    void cancelAndSetupAgainMakeANewWindow();
    void deleteAsksAndForgetsPasswords_data();
    void deleteAsksAndForgetsPasswords();
    void smtpServerDerivedFromPop_data();
    void smtpServerDerivedFromPop();
    void accountEditsAndPasswordHelpers();
    void helpAndServerListPage_data();
    void helpAndServerListPage();

    void withoutSecretStorePasswordsLastForTheRun();
    void eachProgramKeepsItsOwnPasswords();

    void windowShowsAndStoresTheChosenAccount();
    void newAccountStartsWithoutPasswords();
    void closingWithoutSaveDiscards_data();
    void closingWithoutSaveDiscards();
    void portsUpTo65535();
    void olderFileLosesItsPasswordsAtTheFirstWrite();
    void passwordsBelongToOneDataFolder();
    void unreadableSettingsHideThePasswords_data();
    void unreadableSettingsHideThePasswords();

private:
    // Does not own the store, which g_passwords does. It is null after
    // withoutSecretStorePasswordsLastForTheRun drops the store.
    DesktopStoreStandIn *m_store = nullptr;
};

// ---- substitution ------------------------------------------------------------------------

void AccountsTest::alphabetTables()
{
    const QStringList plain = quillet::plainPasswordAlphabet();
    const QStringList subst = quillet::substitutedPasswordAlphabet();
    // 93 entries each: an empty one at index 0 and 92 characters. The printable range 33 to 126
    // holds 94 characters, so two of them are not in the tables.
    QCOMPARE(plain.size(), 93);
    QCOMPARE(subst.size(), 93);
    // Entry 0 is left out of the sets below, because an empty entry would match nothing as a
    // character.
    QVERIFY(plain.at(0).isEmpty() && subst.at(0).isEmpty());
    QSet<QString> a(plain.begin() + 1, plain.end());
    QSet<QString> b(subst.begin() + 1, subst.end());
    QCOMPARE(a.size(), 92); // distinct
    // Equal sets mean the substitution is a reordering of one character set, so every substituted
    // character maps back to exactly one plain one.
    QCOMPARE(a, b);         // the same characters, in another order
    QVERIFY(!a.contains(QStringLiteral(" ")));
    // Each entry is a single character between 33 and 126. The "all punctuation" row of scrambling
    // leaves out just backslash and backtick, and other rows send those two as escapes.
    for (const QString &c : a)
        QVERIFY(c.size() == 1 && c.at(0).unicode() > 32 && c.at(0).unicode() < 127);
    QVERIFY(plain != subst);
}

void AccountsTest::scrambling_data()
{
    QTest::addColumn<QString>("typed");
    // An empty `stored` means only the round trip and the rules below are checked; the exact
    // scrambled text is not compared.
    QTest::addColumn<QString>("stored"); // empty: not pinned
    // Pinned: other copies of the program read this form.
    QTest::newRow("pinned") << "Secret9" << "0hnjh!-";
    // The two letters differ only in case and come out as two different characters, so case is not
    // folded.
    QTest::newRow("case maps apart") << "aA" << "R?";
    // The empty password is the one input compared exactly without being pinned: it must stay
    // empty.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("all punctuation") << "!\"#$%&'()*+,-./:;<=>?@[]^_{|}~" << "";
    // Characters outside the alphabet travel as escapes and come back whole.
    QTest::newRow("blank") << "pass word" << "";
    QTest::newRow("accent") << QStringLiteral("pass w\u00f6rd") << "";
    QTest::newRow("backslash, backtick") << "a\\b`c" << "";
    // Text that looks like an escape must still come back as typed, so the escape form cannot be
    // confused with input.
    QTest::newRow("backslash before hex digits") << "\\0041\\" << "";
    // A character outside the BMP is a surrogate pair of two QChars, and U+00A0 is a blank that is
    // not ASCII; both must survive whole.
    QTest::newRow("outside the BMP, no-break space") << QStringLiteral("\U0001F600\u00a0x") << "";
    // Leading and trailing blanks must survive, although the stored form itself may hold none.
    QTest::newRow("blanks around") << "  x  " << "";
}

void AccountsTest::scrambling()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // A Program is needed because the conversions are methods of the page.
    Program program;
    const QString s = program.page->ConvertPassword(typed);
    // The exact form is compared only for pinned rows and for the empty password, which maps to
    // empty.
    if (!stored.isEmpty() || typed.isEmpty())
        QCOMPARE(s, stored);
    QCOMPARE(program.page->UnConvertPassword(s), typed);
    // Any non-empty password must change in its stored form, including those made only of escaped
    // characters.
    if (!typed.isEmpty())
        QVERIFY(s != typed);
    // The stored form has no blanks (lines of the account text are trimmed).
    QCOMPARE(s.trimmed(), s);
}

// ---- making an account current --------------------------------------------------------------

void AccountsTest::startupMakesTheFirstAccountCurrent()
{
    // Passwords are stored for alpha only. The state's passwords can then come only from the
    // store, under alpha's key in this folder.
    m_store->write(passwordKey(QStringLiteral("alpha"), PasswordKind::Pop), QStringLiteral("pa"));
    m_store->write(passwordKey(QStringLiteral("alpha"), PasswordKind::Smtp), QStringLiteral("sa"));
    // beta is written first, yet every check expects alpha's values, so the account made current
    // is not the first record written. The server and user names come from the account() fixture,
    // built from the name.
    Program program({account(QStringLiteral("beta"), QStringLiteral("b@x.test")),
                     account(QStringLiteral("alpha"), QStringLiteral("a@x.test"), 995, 465,
                             QStringLiteral("None"))});
    QVERIFY(!program.state.SKIP_FLG);
    QCOMPARE(program.CMBEMAIL->count(), 2);
    QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("a@x.test"));
    QCOMPARE(program.state.POP_SERVER, QStringLiteral("pop.alpha.test"));
    QCOMPARE(program.state.POP_PORT, 995);
    QCOMPARE(program.state.POP_USER, QStringLiteral("pu-alpha"));
    QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("pa"));
    QCOMPARE(program.state.SMTP_SERVER, QStringLiteral("smtp.alpha.test"));
    QCOMPARE(program.state.SMTP_PORT, 465);
    QCOMPARE(program.state.SMTP_USER, QStringLiteral("su-alpha"));
    QCOMPARE(program.state.SMTP_PASSWORD, QStringLiteral("sa"));
    // The auth type "None" gives 0. choosingAccounts shows "Simple Login", empty and unknown types
    // giving 1.
    QCOMPARE(program.state.SMTP_AUTHTYPE, 0);
}

void AccountsTest::choosingAccounts_data()
{
    QTest::addColumn<QString>("secondType");
    QTest::addColumn<bool>("secondHasPasswords");
    QTest::addColumn<int>("authType");
    QTest::addColumn<QString>("popPassword");
    // b has no stored passwords, so after the switch it must show empty ones and not keep a's "pa"
    // and "sa".
    QTest::newRow("no passwords: none, not the earlier ones") << "None" << false << 0 << "";
    QTest::newRow("own passwords") << "Simple Login" << true << 1 << "pb";
    QTest::newRow("empty type means login") << "" << true << 1 << "pb";
    // An unknown type name such as "CRAM" is treated as login, that is 1.
    QTest::newRow("unknown type means login") << "CRAM" << false << 1 << "";
}

void AccountsTest::choosingAccounts()
{
    QFETCH(QString, secondType);
    QFETCH(bool, secondHasPasswords);
    QFETCH(int, authType);
    QFETCH(QString, popPassword);
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Pop), QStringLiteral("pa"));
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Smtp), QStringLiteral("sa"));
    if (secondHasPasswords) {
        m_store->write(passwordKey(QStringLiteral("b"), PasswordKind::Pop), QStringLiteral("pb"));
        m_store->write(passwordKey(QStringLiteral("b"), PasswordKind::Smtp), QStringLiteral("sb"));
    }
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test")),
                     account(QStringLiteral("b"), QStringLiteral("b@x.test"), 110, 25, secondType)});
    QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("pa"));
    // Switching by name reloads every field from b's record and its passwords from the store under
    // b's key. The result does not depend on what the state held before.
    program.page->GetConfigRecord(QStringLiteral("b"));
    QVERIFY(!program.state.SKIP_FLG);
    QCOMPARE(program.state.SMTP_AUTHTYPE, authType);
    QCOMPARE(program.state.POP_PASSWORD, popPassword);
    QCOMPARE(program.state.SMTP_PASSWORD, secondHasPasswords ? QStringLiteral("sb") : QString());
    QCOMPARE(program.state.POP_USER, QStringLiteral("pu-b"));
    QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("b@x.test"));
}

void AccountsTest::unknownAccountChangesOnlyTheAuthType()
{
    Program program({account(QStringLiteral("Home"), QStringLiteral("h@x.test"), 110, 25,
                             QStringLiteral("None"))});
    QCOMPARE(program.state.SMTP_AUTHTYPE, 0);
    // Set beforehand, to show that GetConfigRecord clears it even when no account matches.
    program.state.SKIP_FLG = true;
    // The lookup is exact: a name that differs in case, is a prefix, or has a trailing blank does
    // not find "Home".
    for (const QString &name : {QStringLiteral("home"), QStringLiteral("Hom"), QStringLiteral("Home ")}) {
        program.page->GetConfigRecord(name);
        // A name that is not found still sets the auth type to 1, while the server and address
        // keep Home's values.
        QCOMPARE(program.state.SMTP_AUTHTYPE, 1);
        QCOMPARE(program.state.POP_SERVER, QStringLiteral("pop.Home.test"));
        QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("h@x.test"));
        QVERIFY(!program.state.SKIP_FLG);
        // Put back to 0 so the next name shows the change to 1 again.
        program.state.SMTP_AUTHTYPE = 0;
    }
}

void AccountsTest::comboChoiceMakesAccountCurrent()
{
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test")),
                     account(QStringLiteral("b"), QStringLiteral("b@x.test"))});
    QComboBox *combo = program.CMBEMAIL;
    QCOMPARE(combo->currentText(), QStringLiteral("a"));
    // Choosing an entry makes that account current through the combo's change handler.
    combo->setCurrentIndex(1);
    QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("b@x.test"));
    // While code loads records the combo does nothing.
    program.state.SKIP_FLG = true;
    // Index 0 is chosen while SKIP_FLG is set, so the state still holds b.
    combo->setCurrentIndex(0);
    QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("b@x.test"));
    program.state.SKIP_FLG = false;
    // The combo already shows index 0 but the state holds b. It moves to 1 and back, because
    // choosing the index it already has would send no change.
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(0);
    QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("a@x.test"));
    QVERIFY(program.errors.isEmpty());
}

// ---- the accounts before-post step ------------------------------------------------------------

void AccountsTest::beforePostKeepsPasswordsOutOfTheFile_data()
{
    QTest::addColumn<QString>("currentPop");
    // The value is scrambled with ConvertPassword and written to column 4, the POP password
    // column.
    QTest::addColumn<QString>("columnPop");  // plain text scrambled into the column before post
    QTest::addColumn<QString>("popServer");  // the record's POP server at the post
    QTest::addColumn<QString>("storedBefore");
    QTest::addColumn<QString>("storedAfter");
    // The account() fixture gives "acc" this POP server, so rows using `same` leave the server
    // unchanged.
    const QString same = QStringLiteral("pop.acc.test");
    // The blanks around " cur " do not matter: the current account's password is never copied into
    // the record.
    QTest::newRow("current password never copied") << " cur " << "" << same << "old" << "old";
    QTest::newRow("current password not copied to a record without one") << "cur" << "" << same << "" << "";
    // " POP.acc.TEST" differs from the stored server only in case and blanks, so it counts as the
    // same server and "old" stays.
    QTest::newRow("server differs only in case and blanks") << "" << "" << " POP.acc.TEST" << "old" << "old";
    // A password carried in the record's column replaces the stored one for that record.
    QTest::newRow("received password stays the record's") << "cur" << "peer" << same << "old" << "peer";
    QTest::newRow("received password, no current") << "" << "peer" << same << "" << "peer";
    // With a different POP server and no password carried, the stored password is removed, leaving
    // an empty read.
    QTest::newRow("new server drops the stored password") << "cur" << "" << "pop.attacker.test" << "old" << "";
    // A carried password is kept even when the server changes.
    QTest::newRow("new server with a received password") << "" << "peer" << "pop.other.test" << "old" << "peer";
}

void AccountsTest::beforePostKeepsPasswordsOutOfTheFile()
{
    QFETCH(QString, currentPop);
    QFETCH(QString, columnPop);
    QFETCH(QString, popServer);
    QFETCH(QString, storedBefore);
    QFETCH(QString, storedAfter);
    Program program({account(QStringLiteral("acc"), QStringLiteral("a@x.test"))});
    const QString key = passwordKey(QStringLiteral("acc"), PasswordKind::Pop);
    // The entry is written even when storedBefore is empty, so every row starts from a known value
    // under this key.
    m_store->write(key, storedBefore);
    m_store->write(passwordKey(QStringLiteral("acc"), PasswordKind::Smtp), QStringLiteral("smtp-own"));
    // Both current passwords differ from what is stored. A copy from the state into the store
    // would make the checks below fail.
    program.state.POP_PASSWORD = currentPop;
    program.state.SMTP_PASSWORD = QStringLiteral("smtp-current");
    ClientDataSet *t = program.store.ClientDataSet4;
    t->edit();
    // Column 1 holds the POP server here; the tests also use 2 and 7 for the ports and 4 and 10
    // for the passwords.
    t->setValue(1, popServer);
    if (!columnPop.isEmpty())
        t->setValue(4, program.page->ConvertPassword(columnPop)); // as a peer's merge writes it
    // The post runs through the hooks that Program built, and those hand the dataset to the page's
    // StoreAccountPasswords.
    t->post();
    QCOMPARE(m_store->read(key), storedAfter);
    // Only the POP server changed and column 10 was not set, so the SMTP password stays as it was
    // stored.
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("acc"), PasswordKind::Smtp)), QStringLiteral("smtp-own"));
    QVERIFY(t->isNull(4));
    // Both password columns are null after the post, so the record written to the file carries no
    // password.
    QVERIFY(t->isNull(10));
    // Column 11 gets a value at the post.
    QVERIFY(!t->text(11).isEmpty()); // stamped
}

// A received account's passwords are only the ones its text carries (or, for an account
// already here whose servers stay, the ones it had); never the current account's.
void AccountsTest::receivedAccountsKeepOnlyTheirOwnPasswords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("popServer");
    QTest::addColumn<QString>("smtpServer");
    // A blank value puts an empty line into the text; anything else goes in scrambled with
    // ConvertPassword.
    QTest::addColumn<QString>("popLine");  // plain; scrambled into the text, blank for none
    QTest::addColumn<QString>("smtpLine");
    QTest::addColumn<QString>("pop");      // stored afterwards for that name
    QTest::addColumn<QString>("smtp");
    QTest::newRow("new account, blank lines")
        << "Evil" << "pop.attacker.test" << "smtp.attacker.test" << "" << "" << "" << "";
    QTest::newRow("new account with its own") << "Evil" << "pop.attacker.test" << "" << "eP" << "eS" << "eP" << "eS";
    // Empty server lines keep Work's servers, so its stored wp and ws stay.
    QTest::newRow("Work, same servers, blank lines") << "Work" << "" << "" << "" << "" << "wp" << "ws";
    // Only the POP side changes, so only the POP password goes and ws stays.
    QTest::newRow("Work, POP server changed") << "Work" << "pop.attacker.test" << "" << "" << "" << "" << "ws";
    QTest::newRow("Work, SMTP server changed") << "Work" << "" << "smtp.attacker.test" << "" << "" << "wp" << "";
    QTest::newRow("Work, servers changed, new passwords")
        << "Work" << "pop.new.test" << "smtp.new.test" << "nP" << "nS" << "nP" << "nS";
}

void AccountsTest::receivedAccountsKeepOnlyTheirOwnPasswords()
{
    QFETCH(QString, name);
    QFETCH(QString, popServer);
    QFETCH(QString, smtpServer);
    QFETCH(QString, popLine);
    QFETCH(QString, smtpLine);
    QFETCH(QString, pop);
    QFETCH(QString, smtp);
    m_store->write(passwordKey(QStringLiteral("Work"), PasswordKind::Pop), QStringLiteral("wp"));
    m_store->write(passwordKey(QStringLiteral("Work"), PasswordKind::Smtp), QStringLiteral("ws"));
    m_store->write(passwordKey(QStringLiteral("Evil"), PasswordKind::Pop), QStringLiteral("left behind"));
    Program program({account(QStringLiteral("Work"), QStringLiteral("w@x.test"))});
    QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("wp")); // Work is current
    // The order of the lines is the order parseAccountText reads: the tag, then the name, the POP
    // server, the user, the scrambled POP password, the address, the SMTP server, its user and the
    // scrambled SMTP password, with the blank lines between.
    const QStringList lines{QStringLiteral("EMAIL"), name, popServer, QString(), QStringLiteral("user"),
                            popLine.isEmpty() ? QString() : program.page->ConvertPassword(popLine),
                            QStringLiteral("e@x.test"), smtpServer, QString(), QString(),
                            QStringLiteral("user"),
                            smtpLine.isEmpty() ? QString() : program.page->ConvertPassword(smtpLine)};
    ClientDataSet *t = program.store.ClientDataSet4;
    // mergeAccount writes into the open accounts table, so the post goes through the same record
    // hooks as an edit made in the window.
    quillet::mergeAccount(*t, quillet::parseAccountText(lines));
    QVERIFY(program.errors.isEmpty());
    QCOMPARE(m_store->read(passwordKey(name, PasswordKind::Pop)), pop);
    QCOMPARE(m_store->read(passwordKey(name, PasswordKind::Smtp)), smtp);
    QVERIFY(t->locate(QStringLiteral("AccountName"), {name}));
    // locate moves the table to the merged record, so columns 4 and 10 are checked on that record.
    QVERIFY(t->isNull(4) && t->isNull(10));
    // Made current, the account has exactly its own passwords (none: the user is asked).
    program.page->GetConfigRecord(name);
    QCOMPARE(program.state.POP_PASSWORD, pop);
    QCOMPARE(program.state.SMTP_PASSWORD, smtp);
}

// ---- the set-up window ------------------------------------------------------------------------

void AccountsTest::addTypeSaveStoresPasswordsInTheStoreOnly()
{
    Program program;
    TEMailSet1 *w = openSetup(program);
    QVERIFY(w && w->isVisible());
    // Set while the window is open. showSetupWindow checks it before making another window.
    QVERIFY(program.state.EMSETUP_FLG);
    QVERIFY(w->ui->PasswordNote->isHidden()); // a desktop store is there
    Ui::TEMailSet1 *ui = w->ui;
    // Add puts the table into Insert state with default values, shown here as port 110 and "Simple
    // Login".
    ui->AddBtn->click();
    ClientDataSet *t = program.store.ClientDataSet4;
    QCOMPARE(t->state(), DataSetState::Insert);
    QCOMPARE(ui->POPPort->text(), QStringLiteral("110"));
    QCOMPARE(ui->cboAuthType->currentText(), QStringLiteral("Simple Login"));
    typeInto(ui->AccountName, QStringLiteral("Work"));
    typeInto(ui->Email, QStringLiteral("me@work.test"));
    typeInto(ui->POPServer, QStringLiteral("pop.work.test"));
    // EMailBtn copies the address into both user edits, which is why columns 3 and 9 hold it
    // below.
    ui->EMailBtn->click();
    typeInto(ui->POPPassword, QStringLiteral("Hunter2-Secret"));
    // The blank inside this password must come back whole from the store, not trimmed or cut at
    // the blank.
    typeInto(ui->SMTPPassword, QStringLiteral("Smtp~Pass 42")); // focus stays here
    ui->SaveBtn->click();
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));

    // Saved for that record only; the current account's passwords stay as they were.
    QVERIFY(program.state.POP_PASSWORD.isEmpty() && program.state.SMTP_PASSWORD.isEmpty());
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("Work"), PasswordKind::Pop)), QStringLiteral("Hunter2-Secret"));
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("Work"), PasswordKind::Smtp)), QStringLiteral("Smtp~Pass 42")); // whole

    // A separate ClientDataSet reads the file from disk, so only what Save wrote is seen.
    ClientDataSet file;
    file.setFileName(program.file());
    file.open();
    QCOMPARE(file.recordCount(), 1);
    QCOMPARE(file.text(0), QStringLiteral("Work"));
    QCOMPARE(file.text(3), QStringLiteral("me@work.test"));
    // The SMTP server is derived from the POP server as smtpServerDerivedFromPop shows: "pop."
    // becomes "smtp.".
    QCOMPARE(file.text(6), QStringLiteral("smtp.work.test"));
    QCOMPARE(file.text(9), QStringLiteral("me@work.test"));
    QVERIFY(file.isNull(4) && file.isNull(10));
    QVERIFY(!file.text(11).isEmpty());
    // Neither the password nor its scrambled form is anywhere in the file.
    QFile raw(program.file());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    for (const QString &p : {QStringLiteral("Hunter2-Secret"), QStringLiteral("Smtp~Pass 42")}) {
        for (const QString &form : {p, program.page->ConvertPassword(p)}) {
            QVERIFY(!bytes.contains(form.toUtf8()));
            QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(form.utf16()),
                                               form.size() * 2)));
        }
    }
}

void AccountsTest::saveWithEmptyPasswordsKeepsStoredOnes_data()
{
    QTest::addColumn<QString>("popServer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pop");
    QTest::newRow("same servers") << "pop.a.test" << "" << "keepP";
    // A password of blanks counts as empty and leaves "keepP" stored.
    QTest::newRow("blanks typed") << "pop.a.test" << "   " << "keepP";
    // The POP server is changed with the password fields left empty, so the POP password is
    // removed; the SMTP server is not changed, so "keepS" stays.
    QTest::newRow("new POP server: its old password goes") << "pop.new.test" << "" << "";
}

void AccountsTest::saveWithEmptyPasswordsKeepsStoredOnes()
{
    QFETCH(QString, popServer);
    QFETCH(QString, typed);
    QFETCH(QString, pop);
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Pop), QStringLiteral("keepP"));
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Smtp), QStringLiteral("keepS"));
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test"))});
    // The state is emptied so that any password found after Save must have come back from the
    // store.
    program.state.POP_PASSWORD.clear();
    program.state.SMTP_PASSWORD.clear();
    TEMailSet1 *w = openSetup(program);
    w->ui->POPPassword->setText(typed);
    w->ui->SMTPPassword->setText(typed);
    // Typed with typeInto even in the rows where the server is unchanged, so that the edit is
    // reached in every row.
    typeInto(w->ui->POPServer, popServer);
    w->ui->SaveBtn->click();
    QVERIFY(program.errors.isEmpty());
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("a"), PasswordKind::Pop)), pop);
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("a"), PasswordKind::Smtp)), QStringLiteral("keepS"));
    // a is the current account: it now has what is stored for it.
    QCOMPARE(program.state.POP_PASSWORD, pop);
    QCOMPARE(program.state.SMTP_PASSWORD, QStringLiteral("keepS"));
    ClientDataSet file;
    file.setFileName(program.file());
    file.open();
    QCOMPARE(file.text(1), popServer);
}

void AccountsTest::saveAfterNextWithoutEditReportsEngineError()
{
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test")),
                     account(QStringLiteral("b"), QStringLiteral("b@x.test"))});
    TEMailSet1 *w = openSetup(program);
    // Next moves the table to b and leaves it in Browse, not in Edit.
    w->ui->NextBtn->click();
    QCOMPARE(program.store.ClientDataSet4->state(), DataSetState::Browse);
    QCOMPARE(program.store.ClientDataSet4->text(0), QStringLiteral("b"));
    w->ui->SaveBtn->click();
    // Save on a record in Browse gets exactly the dataset's own message, and only that one
    // message.
    QCOMPARE(program.errors, QStringList{QStringLiteral("Dataset not in edit or insert mode")});
}

void AccountsTest::newWindowShowsFirstAccountWithItsOwnPasswords()
{
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Pop), QStringLiteral("pa"));
    m_store->write(passwordKey(QStringLiteral("b"), PasswordKind::Pop), QStringLiteral("pb"));
    m_store->write(passwordKey(QStringLiteral("b"), PasswordKind::Smtp), QStringLiteral("sb"));
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test"), 995, 587),
                     account(QStringLiteral("b"), QStringLiteral("b@x.test"), 995, 465)});
    // b is made current so the checks can tell a's values from those of the current account.
    program.page->GetConfigRecord(QStringLiteral("b")); // b is current
    QPointer<TEMailSet1> startup = program.setup;
    // Closing frees the window. QTRY_VERIFY waits for the deferred deletion to take place.
    startup->close(); // the window made at start-up; "Setup" then makes a new one
    QTRY_VERIFY(startup.isNull());
    QVERIFY(!program.state.EMSETUP_FLG);
    // A window made by "Setup" opens on the first account, a, whichever account is current.
    TEMailSet1 *w = openSetup(program); // it shows a, the first account
    Ui::TEMailSet1 *ui = w->ui;
    ClientDataSet *t = program.store.ClientDataSet4;
    QCOMPARE(ui->AccountName->text(), QStringLiteral("a"));
    QCOMPARE(ui->POPPassword->text(), QStringLiteral("pa")); // a's own, not the current b's
    // Nothing is stored for a's SMTP password, and the window does not fill it from b's.
    QVERIFY(ui->SMTPPassword->text().isEmpty());
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("pu-a")); // a's own user names
    QCOMPARE(t->state(), DataSetState::Edit);
    // a's POP port 995 checks the secure box, and the box writes 465 into the SMTP column, in
    // place of the 587 given to a.
    QVERIFY(ui->CHKSECURE->isChecked());
    QCOMPARE(t->value(7).toInt(), 465); // the non-standard SMTP port is replaced
    QCOMPARE(ui->SMTPPort->text(), QStringLiteral("465"));
    // "Next" posts that change with a's own passwords; b's stay b's.
    ui->NextBtn->click();
    QVERIFY(program.errors.isEmpty());
    // valueAt row 0 is a's record, so the 465 written before Next was posted.
    QCOMPARE(t->valueAt(0, 7).toInt(), 465);
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("a"), PasswordKind::Pop)), QStringLiteral("pa"));
    QVERIFY(m_store->read(passwordKey(QStringLiteral("a"), PasswordKind::Smtp)).isEmpty());
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("b"), PasswordKind::Pop)), QStringLiteral("pb"));
    // After Next the table is on b, and b's column 4 is null like a's.
    QVERIFY(t->isNull(4));
    QCOMPARE(ui->POPPassword->text(), QStringLiteral("pb")); // now showing b
    // A password typed for b and "Prior": stored for b, not for a.
    ui->EditBtn->click();
    typeInto(ui->SMTPPassword, QStringLiteral("typed-for-b"));
    ui->PriorBtn->click();
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("b"), PasswordKind::Smtp)), QStringLiteral("typed-for-b"));
    QVERIFY(m_store->read(passwordKey(QStringLiteral("a"), PasswordKind::Smtp)).isEmpty());
    // b is the current account, so the state takes the newly stored password.
    QCOMPARE(program.state.SMTP_PASSWORD, QStringLiteral("typed-for-b")); // b is current
}

void AccountsTest::nextAndPriorShowTheRecordsOwnPasswords()
{
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Pop), QStringLiteral("pa"));
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test")),
                     account(QStringLiteral("b"), QStringLiteral("b@x.test"), 995, 465)});
    TEMailSet1 *w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    // a has the fixture's default ports, so the box starts unchecked.
    QVERIFY(!ui->CHKSECURE->isChecked());
    ui->NextBtn->click();
    QCOMPARE(ui->AccountName->text(), QStringLiteral("b"));
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("pu-b"));
    QCOMPARE(ui->SMTPAccount->text(), QStringLiteral("su-b"));
    // b has nothing stored, so both password edits are empty instead of keeping a's "pa".
    QVERIFY(ui->POPPassword->text().isEmpty());
    QVERIFY(ui->SMTPPassword->text().isEmpty());
    // The box follows the port; writing the ports in browse state is refused.
    QVERIFY(ui->CHKSECURE->isChecked());
    // b's port 995 checks the box, and the box's handler tries to write the port columns while the
    // table is in Browse. That gives this single error.
    QCOMPARE(program.errors, QStringList{QStringLiteral("Dataset not in edit or insert mode")});
    ui->PriorBtn->click();
    QCOMPARE(ui->AccountName->text(), QStringLiteral("a"));
    QCOMPARE(ui->POPPassword->text(), QStringLiteral("pa"));
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("pu-a"));
}

void AccountsTest::validation_data()
{
    // Chooses the tab that is current at OK; the POP fields are on one tab and the SMTP fields on
    // the other.
    QTest::addColumn<bool>("smtpPage");
    QTest::addColumn<QString>("emptyField");
    QTest::addColumn<QString>("message");
    // Each message starts with the same run of blanks and is compared exactly, spelling included.
    QTest::newRow("name") << false << "AccountName"
                          << "        You must Enter a Name for the EMail Account.";
    QTest::newRow("pop server") << false << "POPServer"
                                << "        You must Enter Enter POP3 Server Address for the EMail Account.";
    QTest::newRow("pop account") << false << "POPAccount"
                                 << "        You must Enter User Account Name - usually EMail Address for the EMail Account.";
    QTest::newRow("pop password") << false << "POPPassword"
                                  << "        You must Enter a Password for the POP User Account.";
    QTest::newRow("address") << false << "Email"
                             << "        You must Enter a EMail Address for the EMail Account.";
    QTest::newRow("smtp server") << true << "SMTPServer"
                                 << "        You must Enter SMTP Server Address for the EMail Account.";
    QTest::newRow("smtp account") << true << "SMTPAccount"
                                  << "        You must Enter User Account for the EMail Account.";
    QTest::newRow("smtp password") << true << "SMTPPassword"
                                   << "        You must Enter a Password for the EMail Account.";
}

void AccountsTest::validation()
{
    QFETCH(bool, smtpPage);
    QFETCH(QString, emptyField);
    QFETCH(QString, message);
    Program program;
    TEMailSet1 *w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    ui->AddBtn->click();
    // Every field is filled first, so only the one named in the row can fail.
    const QList<QLineEdit *> fields{ui->Email, ui->AccountName, ui->POPServer, ui->POPAccount, ui->POPPassword,
                                    ui->SMTPServer, ui->SMTPAccount, ui->SMTPPassword};
    for (QLineEdit *f : fields)
        f->setText(QStringLiteral("x"));
    // Edits are found by their object names, which must match the emptyField column.
    w->findChild<QLineEdit *>(emptyField)->setText(QStringLiteral("   ")); // blanks count as empty
    // Setting the address runs its change handler, which overwrites POPAccount, so POPAccount is
    // set again to keep it filled.
    if (emptyField == QLatin1String("Email")) // its change handler refills the account edits
        ui->POPAccount->setText(QStringLiteral("x"));
    ui->TabControl1->setCurrentWidget(smtpPage ? ui->TabItem2 : ui->TabItem1);
    QString shown;
    // The message is taken through the program's confirmation callback rather than a real dialog.
    answerNext(program, true, &shown);
    ui->OKBtn->click();
    QCOMPARE(shown, message);
    QVERIFY(w->isVisible());
    // Focus moves to the edit that failed, so the user can type into it at once.
    QCOMPARE(w->focusWidget(), w->findChild<QLineEdit *>(emptyField));
    // A failed check copies nothing into the current account.
    QVERIFY(program.state.POP_SERVER.isEmpty() && program.state.SMTP_SERVER.isEmpty());
    QVERIFY(program.errors.isEmpty());
}

void AccountsTest::okCopiesFieldsIntoCurrentAccount_data()
{
    QTest::addColumn<bool>("smtpPage");
    QTest::addColumn<QString>("popPort");
    QTest::addColumn<QString>("smtpPort");
    QTest::addColumn<int>("expectedPop");
    QTest::addColumn<int>("expectedSmtp");
    // "abc" is not a number, so the POP port falls back to 110 while 587 is taken as given.
    QTest::newRow("smtp page, pop empty") << true << "abc" << "587" << 110 << 587;
    // An empty SMTP port falls back to 25.
    QTest::newRow("pop page, smtp empty") << false << "995" << "" << 995 << 25;
}

void AccountsTest::okCopiesFieldsIntoCurrentAccount()
{
    QFETCH(bool, smtpPage);
    QFETCH(QString, popPort);
    QFETCH(QString, smtpPort);
    QFETCH(int, expectedPop);
    QFETCH(int, expectedSmtp);
    Program program;
    QPointer<TEMailSet1> w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    ui->AddBtn->click();
    // On the SMTP page only the SMTP fields are filled. OK then passes with the POP fields empty,
    // so only the current tab's fields are checked.
    if (smtpPage) {
        ui->SMTPServer->setText(QStringLiteral(" smtp.q.test "));
        ui->SMTPAccount->setText(QStringLiteral("su"));
        ui->SMTPPassword->setText(QStringLiteral("sp"));
        // Index 0 gives auth type 0, while the Add default "Simple Login" gives 1 in the other
        // row.
        ui->cboAuthType->setCurrentIndex(0);
    } else {
        ui->AccountName->setText(QStringLiteral("q"));
        ui->POPServer->setText(QStringLiteral("pop.q.test"));
        ui->POPAccount->setText(QStringLiteral("pu"));
        ui->POPPassword->setText(QStringLiteral("pp"));
        ui->Email->setText(QStringLiteral("q@q.test"));
        // The address's change handler has just replaced POPAccount, so it is set again.
        ui->POPAccount->setText(QStringLiteral("pu")); // after Email's change handler
        ui->SMTPServer->clear();
        ui->SMTPAccount->clear();
        ui->SMTPPassword->clear();
    }
    ui->POPPort->setText(popPort);
    ui->SMTPPort->setText(smtpPort);
    ui->TabControl1->setCurrentWidget(smtpPage ? ui->TabItem2 : ui->TabItem1);
    ui->OKBtn->click();
    QVERIFY(program.errors.isEmpty());
    // OK frees the window, like Cancel and the close box do.
    QTRY_VERIFY(w.isNull());
    QVERIFY(!program.state.EMSETUP_FLG);
    QCOMPARE(program.state.POP_PORT, expectedPop);
    QCOMPARE(program.state.SMTP_PORT, expectedSmtp);
    if (smtpPage) {
        // The server is copied with its blanks, untrimmed.
        QCOMPARE(program.state.SMTP_SERVER, QStringLiteral(" smtp.q.test ")); // as typed
        QCOMPARE(program.state.SMTP_PASSWORD, QStringLiteral("sp"));
        QCOMPARE(program.state.SMTP_AUTHTYPE, 0);
        QVERIFY(program.state.POP_SERVER.isEmpty() && program.state.POP_PASSWORD.isEmpty() && program.state.FROM_EMAIL.isEmpty());
    } else {
        QCOMPARE(program.state.POP_SERVER, QStringLiteral("pop.q.test"));
        QCOMPARE(program.state.POP_USER, QStringLiteral("pu"));
        QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("pp"));
        QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("q@q.test"));
        QCOMPARE(program.state.SMTP_AUTHTYPE, 1);
        QVERIFY(program.state.SMTP_SERVER.isEmpty() && program.state.SMTP_PASSWORD.isEmpty());
    }
    // OK neither posts nor writes.
    ClientDataSet file;
    file.setFileName(program.file());
    file.open();
    // OK changes only the state: the file has no records and nothing is stored for q.
    QCOMPARE(file.recordCount(), 0);
    QVERIFY(m_store->read(passwordKey(QStringLiteral("q"), PasswordKind::Pop)).isEmpty());
}

void AccountsTest::cancelAndSetupAgainMakeANewWindow()
{
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test"))});
    QPointer<TEMailSet1> first = openSetup(program);
    QVERIFY(first->isVisible());
    // Cancel frees the window and clears EMSETUP_FLG, so the next "Setup" makes a new one.
    first->ui->CancelBtn->click();
    QTRY_VERIFY(first.isNull());
    QVERIFY(!program.state.EMSETUP_FLG);
    QPointer<TEMailSet1> second = openSetup(program);
    QVERIFY(second && second->isVisible());
    QVERIFY(program.state.EMSETUP_FLG);
    // The close box frees it just the same.
    second->close();
    QTRY_VERIFY(second.isNull());
    QVERIFY(!program.state.EMSETUP_FLG);
    QVERIFY(program.errors.isEmpty());
}

void AccountsTest::deleteAsksAndForgetsPasswords_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void AccountsTest::deleteAsksAndForgetsPasswords()
{
    QFETCH(bool, yes);
    m_store->write(passwordKey(QStringLiteral("a"), PasswordKind::Pop), QStringLiteral("pa"));
    m_store->write(passwordKey(QStringLiteral("b"), PasswordKind::Pop), QStringLiteral("pb"));
    Program program({account(QStringLiteral("a"), QStringLiteral("a@x.test")),
                     account(QStringLiteral("b"), QStringLiteral("b@x.test"))});
    TEMailSet1 *w = openSetup(program);
    QString shown;
    answerNext(program, yes, &shown);
    // Delete asks through the confirmation callback, and the answer decides whether the record
    // goes.
    w->ui->DeleteBtn->click();
    QCOMPARE(shown, QStringLiteral("Do You want to Delete the Current Record ?"));
    // The flag stays false whether the answer is yes or no.
    QVERIFY(!program.state.CANCEL_FLG);
    QVERIFY(program.errors.isEmpty());
    ClientDataSet *t = program.store.ClientDataSet4;
    // With yes, a's record leaves the in-memory table; with no, both records stay.
    QCOMPARE(t->recordCount(), yes ? 1 : 2);
    // Deleting forgets the deleted account's password only; b's entry stays.
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("a"), PasswordKind::Pop)), yes ? QString() : QStringLiteral("pa"));
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("b"), PasswordKind::Pop)), QStringLiteral("pb"));
    // Delete changes only the open table. The file on disk still holds both records until the
    // table is written.
    ClientDataSet file; // not written by Delete
    file.setFileName(program.file());
    file.open();
    QCOMPARE(file.recordCount(), 2);
}

void AccountsTest::smtpServerDerivedFromPop_data()
{
    QTest::addColumn<QString>("pop");
    QTest::addColumn<QString>("smtpBefore");
    QTest::addColumn<QString>("smtpAfter");
    // A leading "pop." becomes "smtp." when the SMTP edit is empty.
    QTest::newRow("pop.") << "pop.mail.test" << "" << "smtp.mail.test";
    // Only the first "pop" is replaced; "pop3" further on stays as it is.
    QTest::newRow("first pop only") << "mail.pop.pop3.test" << "" << "mail.smtp.pop3.test";
    // Matching is case-sensitive, so a name starting "POP." gives no SMTP server.
    QTest::newRow("capitals") << "POP.mail.test" << "" << "";
    // A server already in the SMTP edit is kept.
    QTest::newRow("smtp already there") << "pop.mail.test" << "out.test" << "out.test";
}

void AccountsTest::smtpServerDerivedFromPop()
{
    QFETCH(QString, pop);
    QFETCH(QString, smtpBefore);
    QFETCH(QString, smtpAfter);
    Program program;
    TEMailSet1 *w = openSetup(program);
    w->ui->AddBtn->click();
    w->ui->SMTPServer->setText(smtpBefore);
    typeInto(w->ui->POPServer, pop);
    // The derivation runs when focus leaves the POP server edit, so focus is moved on purpose.
    w->ui->AccountName->setFocus(); // leave the POP server edit
    QCOMPARE(w->ui->SMTPServer->text(), smtpAfter);
}

void AccountsTest::accountEditsAndPasswordHelpers()
{
    Program program;
    // The state's user names are set so the checks can show that none of them reach a new
    // account's edits.
    program.state.POP_USER = QStringLiteral("current-pop");
    program.state.SMTP_USER = QStringLiteral("current-smtp");
    TEMailSet1 *w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    ui->AddBtn->click();
    // Typing an address leaves the account edits alone (no other account's user names) ...
    typeInto(ui->Email, QStringLiteral("new@x.test"));
    ui->AccountName->setFocus();
    QVERIFY(ui->POPAccount->text().isEmpty());
    QVERIFY(ui->SMTPAccount->text().isEmpty());
    // ... and "EMail" copies the address.
    ui->EMailBtn->click();
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("new@x.test"));
    QCOMPARE(ui->SMTPAccount->text(), QStringLiteral("new@x.test"));
    // A blank address leaves the account edits as they are.
    ui->Email->setText(QStringLiteral("  "));
    ui->POPAccount->setText(QStringLiteral("kept"));
    ui->EMailBtn->click();
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("kept"));

    // Leaving the POP password fills an empty SMTP password, never a typed one.
    ui->SMTPPassword->clear();
    typeInto(ui->POPPassword, QStringLiteral("one"));
    ui->AccountName->setFocus();
    QCOMPARE(ui->SMTPPassword->text(), QStringLiteral("one"));
    // The second leave finds "one" already there and keeps it.
    typeInto(ui->POPPassword, QStringLiteral("two"));
    ui->AccountName->setFocus();
    QCOMPARE(ui->SMTPPassword->text(), QStringLiteral("one"));

    // The password buttons switch masking on and off.
    QCOMPARE(ui->POPPassword->echoMode(), QLineEdit::Password);
    ui->PasswordBtn->click();
    QCOMPARE(ui->POPPassword->echoMode(), QLineEdit::Normal);
    ui->PasswordBtn->click();
    QCOMPARE(ui->POPPassword->echoMode(), QLineEdit::Password);
    ui->PasswordBtn2->click();
    QCOMPARE(ui->SMTPPassword->echoMode(), QLineEdit::Normal);

    // The secure box sets both port columns.
    ui->CHKSECURE->setChecked(true);
    QCOMPARE(program.store.ClientDataSet4->value(2).toInt(), 995);
    QCOMPARE(program.store.ClientDataSet4->value(7).toInt(), 465);
    ui->CHKSECURE->setChecked(false);
    QCOMPARE(program.store.ClientDataSet4->value(2).toInt(), 110);
    QCOMPARE(program.store.ClientDataSet4->value(7).toInt(), 25);
    QVERIFY(program.errors.isEmpty());
}

void AccountsTest::helpAndServerListPage_data()
{
    QTest::addColumn<QString>("setting"); // empty: none
    QTest::addColumn<QString>("page");
    // The page used when the folder sets none or sets one that is not accepted.
    const QString standard = QStringLiteral("https://autoconfig.thunderbird.net/v1.1/");
    QTest::newRow("default") << "" << standard;
    QTest::newRow("set") << "https://mail.example.org/servers" << "https://mail.example.org/servers";
    // A setting that is not a web address is ignored and the standard page is used.
    QTest::newRow("not a web address") << "file:///etc/passwd" << standard;
}

void AccountsTest::helpAndServerListPage()
{
    QFETCH(QString, setting);
    QFETCH(QString, page);
    if (!setting.isEmpty())
        folderSettings().setValue(QStringLiteral("mail/serverListUrl"), setting);
    // The static lookup is checked directly, and then through the labels and the browser request
    // below.
    QCOMPARE(TEMailSet1::mailServerListAddress(folderSettings()), page);
    Program program;
    TEMailSet1 *w = openSetup(program);
    // The program shows its help window and opens the page in the desktop's browser.
    QSignalSpy help(program.page.get(), &MailPage::helpWanted);
    QSignalSpy browser(program.page.get(), &MailPage::browserWanted);
    w->ui->HelpBtn->click();
    QCOMPARE(help.size(), 1);
    // A double-click on the label asks for the page, with the same address that both labels show.
    QTest::mouseDClick(w->ui->Label12, Qt::LeftButton);
    QCOMPARE(browser.size(), 1);
    QCOMPARE(browser.at(0).at(0).toString(), page);
    QCOMPARE(w->ui->Label12->text(), page);
    QCOMPARE(w->ui->Label13->text(), page);
    QVERIFY(program.errors.isEmpty());
}

// ---- no secret store --------------------------------------------------------------------------

void AccountsTest::withoutSecretStorePasswordsLastForTheRun()
{
    // No session bus: no desktop secret store can answer.
    QTemporaryDir runtime;
    // No session bus address and no display are left, and the runtime folder is a new, empty one,
    // so no desktop secret store can be reached.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qunsetenv("DISPLAY");
    // With no store handed in, the program finds its own store and ends up with one that lasts
    // only for the run.
    g_passwords.reset();
    m_store = nullptr;

    Program program;
    QVERIFY(program.page->passwords().keptForRunOnly());
    TEMailSet1 *w = openSetup(program);
    // The note is shown only here; addTypeSaveStoresPasswordsInTheStoreOnly expects it hidden when
    // a desktop store is present.
    QVERIFY(w->ui->PasswordNote->isVisible());
    QCOMPARE(w->ui->PasswordNote->text(),
             QStringLiteral("No desktop secret store was found: mail passwords are kept only until Quillet closes."));
    w->ui->AddBtn->click();
    typeInto(w->ui->AccountName, QStringLiteral("Run"));
    typeInto(w->ui->POPPassword, QStringLiteral("runonly"));
    w->ui->SaveBtn->click();
    QVERIFY(program.errors.isEmpty());
    // The password is in the page's run-only store under the same key a desktop store would use.
    QCOMPARE(program.page->passwords().store().read(passwordKey(QStringLiteral("Run"), PasswordKind::Pop)),
             QStringLiteral("runonly"));
    // Both helpers read back from that store, one plain and one in its scrambled form.
    QCOMPARE(program.page->AccountPassword(QStringLiteral("Run"), false, QString()), QStringLiteral("runonly"));
    QCOMPARE(program.page->ScrambledAccountPassword(QStringLiteral("Run"), false),
             program.page->ConvertPassword(QStringLiteral("runonly")));
    ClientDataSet file;
    file.setFileName(program.file());
    file.open();
    // Even without a secret store, neither password column is written to the file.
    QVERIFY(file.isNull(4) && file.isNull(10));
}

// Two programs in one process keep their passwords in the stores they were handed: what
// one stores, changes or forgets is not seen through the other, even for an account of
// the same name in the same data folder.
void AccountsTest::eachProgramKeepsItsOwnPasswords()
{
    const QString home = QStringLiteral("Home");
    auto otherStore = std::make_shared<DesktopStoreStandIn>();
    const quillet::AppSettings settings = folderSettings();
    // Both objects read the same settings, so they build the same key for "Home"; only the store
    // behind each differs.
    quillet::MailPasswords first(settings, g_passwords);
    quillet::MailPasswords second(settings, otherStore);
    first.write(home, PasswordKind::Pop, QStringLiteral("first"));
    QVERIFY(second.read(home, PasswordKind::Pop).isEmpty());
    second.write(home, PasswordKind::Pop, QStringLiteral("second"));
    QCOMPARE(first.read(home, PasswordKind::Pop), QStringLiteral("first"));
    QCOMPARE(m_store->read(passwordKey(home, PasswordKind::Pop)), QStringLiteral("first"));
    QCOMPARE(otherStore->read(passwordKey(home, PasswordKind::Pop)), QStringLiteral("second"));
    // Removing through the second object empties only its own store, and the first still reads
    // "first".
    second.remove(home, PasswordKind::Pop);
    QCOMPARE(first.read(home, PasswordKind::Pop), QStringLiteral("first"));
    QVERIFY(otherStore->entries().isEmpty());
}

// ---- one account at a time ----------------------------------------------------------------

namespace {

// Writes both keys of an account in the current data folder, so call it after that folder is set.
void storePasswords(quillet::SecretStore &store, const QString &name, const QString &pop, const QString &smtp)
{
    store.write(passwordKey(name, PasswordKind::Pop), pop);
    store.write(passwordKey(name, PasswordKind::Smtp), smtp);
}

// Opens the file independently of the program's table, to see only what has been written to disk.
std::unique_ptr<ClientDataSet> openAccountsFile(const QString &path)
{
    auto t = std::make_unique<ClientDataSet>();
    t->setFileName(path);
    t->open();
    return t;
}
} // namespace

// The window made at start-up, after a choice in the account list: it shows that
// account's own user names and passwords, and Save and Prior store nothing of another's.
void AccountsTest::windowShowsAndStoresTheChosenAccount()
{
    storePasswords(*m_store, QStringLiteral("Home"), QStringLiteral("hp"), QStringLiteral("hs"));
    storePasswords(*m_store, QStringLiteral("Work"), QStringLiteral("wp"), QStringLiteral("ws"));
    Program program({account(QStringLiteral("Home"), QStringLiteral("h@x.test")),
                     account(QStringLiteral("Work"), QStringLiteral("w@x.test"))});
    // The choice moves the table to Work while the start-up window already exists.
    program.CMBEMAIL->setCurrentIndex(1);
    QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("wp"));
    // openSetup shows the start-up window, which follows the choice and shows Work, where a new
    // window would show the first account.
    TEMailSet1 *w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    QCOMPARE(ui->AccountName->text(), QStringLiteral("Work"));
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("pu-Work"));
    QCOMPARE(ui->SMTPAccount->text(), QStringLiteral("su-Work"));
    QCOMPARE(ui->POPPassword->text(), QStringLiteral("wp"));
    QCOMPARE(ui->SMTPPassword->text(), QStringLiteral("ws"));
    // Save, and then Prior moving away, must store Work's own passwords again and nothing of
    // Home's.
    ui->SaveBtn->click();
    ui->PriorBtn->click();
    QCOMPARE(ui->AccountName->text(), QStringLiteral("Home"));
    QCOMPARE(ui->POPAccount->text(), QStringLiteral("pu-Home"));
    QCOMPARE(ui->POPPassword->text(), QStringLiteral("hp"));
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    // After both steps each account still has exactly what was stored for it at the start.
    for (const QString &name : {QStringLiteral("Home"), QStringLiteral("Work")}) {
        const QString p = name == QLatin1String("Home") ? QStringLiteral("h") : QStringLiteral("w");
        QCOMPARE(m_store->read(passwordKey(name, PasswordKind::Pop)), p + QStringLiteral("p"));
        QCOMPARE(m_store->read(passwordKey(name, PasswordKind::Smtp)), p + QStringLiteral("s"));
    }
    auto file = openAccountsFile(program.file());
    // The user names written for Work are its own, not Home's.
    QVERIFY(file->locate(QStringLiteral("AccountName"), {QStringLiteral("Work")}));
    QCOMPARE(file->text(3), QStringLiteral("pu-Work"));
    QCOMPARE(file->text(9), QStringLiteral("su-Work"));
}

void AccountsTest::newAccountStartsWithoutPasswords()
{
    storePasswords(*m_store, QStringLiteral("Home"), QStringLiteral("hp"), QStringLiteral("hs"));
    Program program({account(QStringLiteral("Home"), QStringLiteral("h@x.test"))});
    TEMailSet1 *w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    QCOMPARE(ui->POPPassword->text(), QStringLiteral("hp"));
    // Add empties the passwords and user names, so nothing shown for Home is carried into the new
    // record.
    ui->AddBtn->click();
    for (QLineEdit *e : {ui->POPPassword, ui->SMTPPassword, ui->POPAccount, ui->SMTPAccount})
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    typeInto(ui->AccountName, QStringLiteral("New"));
    typeInto(ui->POPServer, QStringLiteral("pop.evil.test"));
    // Saved with empty passwords, the new account gets no entries, and Home's stay.
    ui->SaveBtn->click();
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    QVERIFY(m_store->read(passwordKey(QStringLiteral("New"), PasswordKind::Pop)).isEmpty());
    QVERIFY(m_store->read(passwordKey(QStringLiteral("New"), PasswordKind::Smtp)).isEmpty());
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("Home"), PasswordKind::Pop)), QStringLiteral("hp"));
}

void AccountsTest::closingWithoutSaveDiscards_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("close box") << "close";
    QTest::newRow("OK") << "OK";
}

// Whatever was typed and not saved reaches neither the file nor the secret store, also
// after a later choice in the account list (which moves the table).
void AccountsTest::closingWithoutSaveDiscards()
{
    QFETCH(QString, how);
    storePasswords(*m_store, QStringLiteral("Home"), QStringLiteral("hp"), QStringLiteral("hs"));
    Program program({account(QStringLiteral("Home"), QStringLiteral("h@x.test")),
                     account(QStringLiteral("Work"), QStringLiteral("w@x.test"))});
    QPointer<TEMailSet1> w = openSetup(program);
    typeInto(w->ui->POPServer, QStringLiteral("pop.typed.test"));
    typeInto(w->ui->POPPassword, QStringLiteral("typed"));
    // Focus leaves the password edit, so its leave handler runs before the window closes.
    w->ui->AccountName->setFocus();
    if (how == QLatin1String("Cancel"))
        w->ui->CancelBtn->click();
    else if (how == QLatin1String("OK"))
        w->ui->OKBtn->click();
    else
        w->close();
    // Cancel, OK and the close box all free the window before the account list is used.
    QTRY_VERIFY(w.isNull());
    // Moving to Work and back makes the program reload Home from the table. Anything typed and
    // posted would show up here.
    program.CMBEMAIL->setCurrentIndex(1);
    program.CMBEMAIL->setCurrentIndex(0);
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    QCOMPARE(program.state.POP_SERVER, QStringLiteral("pop.Home.test"));
    QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("hp"));
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("Home"), PasswordKind::Pop)), QStringLiteral("hp"));
    ClientDataSet *t = program.store.ClientDataSet4;
    // The table is back in Browse with nothing waiting to be written.
    QCOMPARE(t->state(), DataSetState::Browse);
    QVERIFY(!t->hasUnwrittenChanges());
}

void AccountsTest::portsUpTo65535()
{
    // port16 builds the port values that the fixture writes, here up to the largest 16-bit port.
    Program program({account(QStringLiteral("Home"), QStringLiteral("h@x.test"), port16(40000), port16(65535))});
    QCOMPARE(program.state.POP_PORT, 40000);
    QCOMPARE(program.state.SMTP_PORT, 65535);
    TEMailSet1 *w = openSetup(program);
    Ui::TEMailSet1 *ui = w->ui;
    QCOMPARE(ui->POPPort->text(), QStringLiteral("40000"));
    QCOMPARE(ui->SMTPPort->text(), QStringLiteral("65535"));
    // 50000 is saved and read back through GetConfigRecord, which shows the table keeps the whole
    // value.
    typeInto(ui->POPPort, QStringLiteral("50000"));
    ui->SaveBtn->click();
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    program.page->GetConfigRecord(QStringLiteral("Home"));
    QCOMPARE(program.state.POP_PORT, 50000);
    QCOMPARE(ui->POPPort->text(), QStringLiteral("50000"));
    ui->EditBtn->click();
    // One past 65535 is refused at Save with this single message.
    typeInto(ui->POPPort, QStringLiteral("65536"));
    ui->SaveBtn->click();
    QCOMPARE(program.errors, QStringList{QStringLiteral("The POP port must be a whole number from 0 to 65535.")});
    ui->POPPort->setText(QStringLiteral("40000"));
    // Both passwords are filled because OK's checks need them, as validation shows. OK then copies
    // 40000 into the state.
    ui->POPPassword->setText(QStringLiteral("p"));
    ui->SMTPPassword->setText(QStringLiteral("p"));
    ui->OKBtn->click();
    QCOMPARE(program.state.POP_PORT, 40000);
}

// An accounts file of an older copy holds scrambled passwords: they still log in, and
// the first write of the file (here: closing the tables) leaves them out.
void AccountsTest::olderFileLosesItsPasswordsAtTheFirstWrite()
{
    const QStringList plain = quillet::plainPasswordAlphabet();
    const QStringList subst = quillet::substitutedPasswordAlphabet();
    QVariantMap old = account(QStringLiteral("Old"), QStringLiteral("o@x.test"));
    // Scrambled with the two tables in the form that older copies stored in the file.
    old.insert(QStringLiteral("POPPassword"), quillet::substitutePassword(QStringLiteral("old-pop"), plain, subst));
    old.insert(QStringLiteral("SMTPPassword"), quillet::substitutePassword(QStringLiteral("old-smtp"), plain, subst));
    Program program({old, account(QStringLiteral("Other"), QStringLiteral("x@x.test"))});
    // Loading the account reads these columns, so the old passwords still log in.
    QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("old-pop"));
    QCOMPARE(program.state.SMTP_PASSWORD, QStringLiteral("old-smtp"));
    // Writing the tables makes this the first write of the file. Both records lose their password
    // columns, and Old's passwords move into the store.
    program.store.closeAllTables();
    QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
    auto file = openAccountsFile(program.file());
    QCOMPARE(file->recordCount(), 2);
    for (int row = 0; row < 2; ++row)
        QVERIFY(file->valueAt(row, 4).isNull() && file->valueAt(row, 10).isNull());
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("Old"), PasswordKind::Pop)), QStringLiteral("old-pop"));
    QCOMPARE(m_store->read(passwordKey(QStringLiteral("Old"), PasswordKind::Smtp)), QStringLiteral("old-smtp"));
}

// Each data folder has its own passwords, also for accounts of the same name; passwords
// stored by older copies (no folder in their key) go to the folder whose accounts file
// names them, the first time it is opened, and to no folder new to the program.
void AccountsTest::passwordsBelongToOneDataFolder()
{
    const QString home = QStringLiteral("Home");
    // "Home/POP" is the older form of key, with no folder in it.
    m_store->write(QStringLiteral("Home/POP"), QStringLiteral("older copy"));
    QString firstKey;
    {
        Program program({account(home, QStringLiteral("h@x.test"))});
        QCOMPARE(program.state.POP_PASSWORD, QStringLiteral("older copy"));
        firstKey = passwordKey(home, PasswordKind::Pop);
        QCOMPARE(m_store->read(firstKey), QStringLiteral("older copy"));
        // Opening the folder whose file names Home moves the entry to this folder's key and
        // removes the old one.
        QVERIFY(m_store->read(QStringLiteral("Home/POP")).isEmpty()); // moved
    }
    // A second folder with an account of the same name; an older key left over.
    m_store->write(QStringLiteral("Home/SMTP"), QStringLiteral("left over"));
    // The new folder has no accounts file, so no account there claims the leftover key.
    newDataFolder();
    QString secondKey;
    {
        Program program;
        TEMailSet1 *w = openSetup(program);
        w->ui->AddBtn->click();
        typeInto(w->ui->AccountName, home);
        typeInto(w->ui->POPPassword, QStringLiteral("second folder"));
        w->ui->SMTPPassword->clear();
        w->ui->SaveBtn->click();
        QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
        // The same account name gets a different key in the second folder.
        QVERIFY(passwordKey(home, PasswordKind::Pop) != firstKey);
        QCOMPARE(m_store->read(passwordKey(home, PasswordKind::Pop)), QStringLiteral("second folder"));
        QVERIFY(m_store->read(passwordKey(home, PasswordKind::Smtp)).isEmpty());
        QCOMPARE(m_store->read(firstKey), QStringLiteral("older copy"));
        // The leftover entry stays under its older key.
        QCOMPARE(m_store->read(QStringLiteral("Home/SMTP")), QStringLiteral("left over"));
        // The key is built from the program's own settings while it runs, for comparison after it
        // is gone.
        secondKey = quillet::passwordKey(program.state.settings, home, PasswordKind::Pop);
    }
    // The identity is kept with the folder's settings: the next start finds the same.
    QCOMPARE(passwordKey(home, PasswordKind::Pop), secondKey);
}

// Builds main() for AccountsTest. The slots defined after it are still part of the class, and the
// moc include at the end compiles them in.
QTEST_MAIN(AccountsTest)
void AccountsTest::unreadableSettingsHideThePasswords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The settings file is replaced by a directory in one row and by a named pipe in the other.
    // The reason column is the text the error must contain.
    QTest::newRow("directory") << "directory" << "is a directory";
    QTest::newRow("pipe") << "fifo" << "not a regular file";
}

// The folder identity that names the stored passwords is in Quillet.ini: while that
// cannot be read the passwords cannot be found. The program still starts and says so
// once; the passwords stay where they are, and nothing is stored under another key.
void AccountsTest::unreadableSettingsHideThePasswords()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString home = QStringLiteral("Home");
    m_store->write(passwordKey(home, PasswordKind::Pop), QStringLiteral("hp"));
    m_store->write(passwordKey(home, PasswordKind::Smtp), QStringLiteral("hs"));
    // A snapshot of every entry, compared at the end to show nothing was added, moved or removed.
    const QHash<QString, QString> stored = m_store->entries();
    const QString ini = folderSettings().fileName();
    const QString shown = QDir::toNativeSeparators(ini);
    // QFile::rename fails when the source is absent, so the settings file must already exist here;
    // it is kept aside under another name.
    QVERIFY(QFile::rename(ini, ini + QStringLiteral(".kept")));
    if (kind == "directory")
        QVERIFY(QDir().mkdir(ini));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);

    Program program({account(home, QStringLiteral("h@x.test"))});
    QCOMPARE(program.CMBEMAIL->currentText(), home);
    QCOMPARE(program.state.FROM_EMAIL, QStringLiteral("h@x.test"));
    QVERIFY(program.state.POP_PASSWORD.isEmpty());
    QVERIFY(program.state.SMTP_PASSWORD.isEmpty());
    // The program starts and reports the unreadable file exactly once, naming its path and the
    // reason.
    QCOMPARE(program.errors.size(), 1);
    QVERIFY2(program.errors[0].contains(shown) && program.errors[0].contains(reason)
                 && program.errors[0].contains("passwords"),
             qPrintable(program.errors[0]));

    // A password that is needed is asked for, as for an account without one.
    QString asked;
    // whenModal handles the next modal QInputDialog: it takes its label and rejects it.
    quillettest::whenModal<QInputDialog>([&asked](QInputDialog *d) {
        asked = d->labelText();
        d->reject();
    });
    // Receiving needs the POP password, which cannot be found, so the user is asked as for an
    // account without one.
    program.TEditBtn->click(); // Receive
    QVERIFY2(asked.contains("pu-Home"), qPrintable(asked));
    // Asking adds no second error.
    QCOMPARE(program.errors.size(), 1);

    // What needs the identity says why it cannot have it, naming the file.
    try {
        // Any key built now needs the folder's identity, so this throws instead of returning a key
        // for another identity.
        passwordKey(home, PasswordKind::Pop);
        QFAIL("a key without the folder identity");
    } catch (const quillet::DataSetError &e) {
        const QString why = QString::fromUtf8(e.what());
        QVERIFY2(why.contains(shown) && why.contains(reason), qPrintable(why));
    }
    QCOMPARE(m_store->entries(), stored);
    // The directory or pipe is left in place, and no new settings file is written over it.
    QCOMPARE(QFileInfo(ini).isDir(), kind == "directory");
    QVERIFY(!QFileInfo(ini).isFile());
}

#include "tst_accounts.moc"
