// The mail accounts where the running program takes part: the set-up window's Help shows
// the program's help window and its mail-server page opens in the desktop's browser; an
// account sent from the set-up window reaches another copy through its share page whole.

#include "accounttext.h"
#include "../mail/accountfixtures.h"
#include "appsettings.h"
#include "emailsetup.h"
#include "helpwin.h"
#include "mailpage.h"
#include "passwordstore.h"
#include "quillettest.h"
#include "sharepage.h"
#include "ui_TEMailSet1.h"
#include "ui_TPemmo1.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::PasswordKind;

namespace {

using mailtest::account;
using mailtest::DesktopStoreStandIn;
using mailtest::port16;

// Collects the web addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

quillet::AppState &state() { return Pemmo1->state(); }
MailPage *mail() { return Pemmo1->mailPage(); }

// Each test's data folder, made before the test writes any password: passwords are
// kept per data folder.
std::unique_ptr<quillettest::DataFolder> g_folder;
// The password store the test's programs are handed.
std::shared_ptr<quillet::SecretStore> g_passwords;

void newDataFolder()
{
    g_folder.reset();
    g_folder = std::make_unique<quillettest::DataFolder>();
}

// The entry name of an account's password in the test's data folder.
QString passwordKey(const QString &accountName, PasswordKind kind)
{
    return quillet::passwordKey(quillet::AppSettings(g_folder->path()), accountName, kind);
}

// The program started in the test's data folder whose accounts file holds `accounts`,
// keeping its passwords in the test's store.
class Program {
public:
    explicit Program(const QList<QVariantMap> &accounts = {})
    {
        if (!accounts.isEmpty())
            quillettest::writeTable(g_folder->path(QStringLiteral("EMailCfg.cds")), layouts::accounts(), accounts);
        quillet::ProgramHooks hooks;
        hooks.mailPasswords = g_passwords;
        hooks.errorSink = [this](const QString &e) { errors << e; };
        quillettest::startProgram(hooks);
        Pemmo1->show();
    }
    ~Program()
    {
        if (Pemmo1)
            programblock::destroyWindows(false);
    }
    QStringList errors;
};

// Opens the set-up window as the e-mail page's "Setup" does.
TEMailSet1 *openSetup()
{
    Pemmo1->ui->TabControl1->setCurrentWidget(Pemmo1->ui->TabEMail);
    Pemmo1->ui->TAddBtn->click();
    return programblock::windows().EMailSet1;
}

} // namespace

class AccountsInProgramTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        newDataFolder();
        auto store = std::make_shared<DesktopStoreStandIn>();
        m_store = store.get();
        g_passwords = std::move(store);
    }
    void cleanup()
    {
        g_passwords.reset();
        m_store = nullptr;
        g_folder.reset();
    }

    void helpAndServerListPage()
    {
        Program program;
        TEMailSet1 *w = openSetup();
        QVERIFY(w);
        w->ui->HelpBtn->click();
        QVERIFY(programblock::windows().HelpWin1 && programblock::windows().HelpWin1->isVisible());

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QTest::mouseDClick(w->ui->Label12, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(TEMailSet1::mailServerListAddress(state().settings))});
        QVERIFY(program.errors.isEmpty());
    }

    // The set-up window's Send and a receiving copy: every character of the account, the
    // port above 32767 and a password outside the scrambling alphabet arrive as they were.
    void accountTextArrivesUnchanged()
    {
        const QString name = QStringLiteral("B\u00fcro\u00a0Mail");
        const QString address = QStringLiteral("me\u2028x@b\u2029ro.test");
        const QString pop = QStringLiteral("pass w\u00f6rd\\ \u2028");
        QVariantMap sent = account(name, address, port16(40000), 465);
        QByteArray text;
        {
            m_store->write(passwordKey(name, PasswordKind::Pop), pop);
            m_store->write(passwordKey(name, PasswordKind::Smtp), QStringLiteral("s\u00a0"));
            Program program({sent});
            TEMailSet1 *w = openSetup();
            QSignalSpy spy(mail(), &MailPage::accountSendWanted);
            w->ui->SendBtn->click();
            QCOMPARE(spy.size(), 1);
            text = spy.at(0).at(0).toByteArray();
            const QStringList lines = quillet::accountTextLines(text);
            QCOMPARE(lines.size(), 12);
            QCOMPARE(lines.at(1), name);
            QCOMPARE(lines.at(3), QStringLiteral("40000"));
            QCOMPARE(lines.at(6), address);
        }
        newDataFolder(); // the receiving copy's folder
        Program program;
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(QStringLiteral("EMail"), text);
        QVERIFY2(program.errors.isEmpty(), qPrintable(program.errors.join('\n')));
        ClientDataSet *t = Pemmo1->store().ClientDataSet4;
        QCOMPARE(t->recordCount(), 1);
        mail()->GetConfigRecord(name);
        QCOMPARE(mail()->currentAccount(), name);
        QCOMPARE(state().FROM_EMAIL, address);
        QCOMPARE(state().POP_PORT, 40000);
        QCOMPARE(state().SMTP_PORT, 465);
        QCOMPARE(state().POP_PASSWORD, pop);
        QCOMPARE(state().SMTP_PASSWORD, QStringLiteral("s\u00a0"));
    }

private:
    DesktopStoreStandIn *m_store = nullptr;
};

QTEST_MAIN(AccountsInProgramTest)
#include "tst_accountsinprogram.moc"
