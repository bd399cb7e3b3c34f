#pragma once
// The e-mail page on its own, set up as the main window sets it up: a fresh data folder
// that is the current directory, the shared fields and the tables with the accounts table
// open, the page's controls, plain stand-ins for the window's controls the page works with
// (the account list, the toolbar's buttons wired as the toolbar wires them on the e-mail
// tab, the default-recipients box) and the page itself. Errors the page would show are
// collected in `errors`. The data folder is a fresh one of the rig's own, or one the test
// made and keeps (to put files and passwords there first, or to come back to it). The
// page keeps its passwords in the store the test hands it (none: the desktop store).

#include "appsettings.h"
#include "appstate.h"
#include "clientdataset.h"
#include "errordisplay.h"
#include "mailpage.h"
#include "mailpageview.h"
#include "store.h"
#include "windowhooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace mailtest {

class MailPageRig {
public:
    explicit MailPageRig(const QString &folder = {}, std::shared_ptr<quillet::SecretStore> passwords = {})
        : m_oldFolder(QDir::currentPath()), m_path(folder.isEmpty() ? m_folder.path() : folder)
    {
        QDir::setCurrent(m_path);
        collectErrorsOf(&window);
        // What the window's creation does for the page: the data folder with its
        // attachment folder, the password alphabets, the accounts table and its hook.
        state.ROOTPATH = QDir::currentPath();
        state.FILE_DELIM = QStringLiteral("/");
        state.EMAIL_MODE = QStringLiteral("R");
        state.FONT_COLOR = 0xFF000000u;
        state.settings = quillet::AppSettings(state.ROOTPATH);
        if (const QString note = state.settings.checkAtStart(); !note.isEmpty())
            quillet::showStandaloneError(&window, note); // settings that cannot be read are said at once
        QDir().mkpath(path(QStringLiteral("EMailAttm")));

        auto *layout = new QVBoxLayout(&window);
        auto *toolbar = new QHBoxLayout;
        layout->addLayout(toolbar);
        const auto button = [&](QToolButton *&b, const char *name, const char *caption) {
            b = new QToolButton(&window);
            b->setObjectName(QLatin1String(name));
            b->setText(QLatin1String(caption));
            toolbar->addWidget(b);
        };
        button(TAddBtn, "TAddBtn", "Setup");
        button(TEditBtn, "TEditBtn", "Receive");
        button(TSaveBtn, "TSaveBtn", "New");
        button(TDeleteBtn, "TDeleteBtn", "Delete");
        button(TPreviousBtn, "TPreviousBtn", "Reply");
        button(TNextBtn, "TNextBtn", "Forward");
        CMBEMAIL = new QComboBox(&window);
        CMBEMAIL->setObjectName(QStringLiteral("CMBEMAIL"));
        toolbar->addWidget(CMBEMAIL);
        CHKTOEMAIL = new QCheckBox(&window);
        CHKTOEMAIL->setObjectName(QStringLiteral("CHKTOEMAIL"));
        toolbar->addWidget(CHKTOEMAIL);
        view = new quillet::MailPageView(&window);
        layout->addWidget(view, 1);

        MailPage::Widgets w = view->pageWidgets();
        w.window = &window;
        w.CMBEMAIL = CMBEMAIL;
        w.TSaveBtn = TSaveBtn;
        w.CHKTOEMAIL = CHKTOEMAIL;
        w.commands = {TAddBtn, TEditBtn, TDeleteBtn, TPreviousBtn, TNextBtn};
        w.cancelButton = TEditBtn;
        MailPage::Services services;
        services.ask = [this](const QString &question) { return answer && answer(question); };
        services.chooseFile = [this](const QString &filter) { return chooseFile ? chooseFile(filter) : QString(); };
        page = std::make_unique<MailPage>(store, state, w, std::move(services), std::move(passwords));
        page->InitArr();
        store.ClientDataSet4->beforePost = [this](quillet::ClientDataSet &ds) { page->StoreAccountPasswords(ds); };
        openAccounts();

        // The toolbar on the e-mail tab (the window asks its own question before "Delete").
        const auto on = [this](QToolButton *b, void (MailPage::*command)()) {
            QObject::connect(b, &QToolButton::clicked, page.get(),
                             [this, command] { quillet::guarded(&window, [&] { (page.get()->*command)(); }); });
        };
        on(TAddBtn, &MailPage::ShowSetupWindow);
        on(TEditBtn, &MailPage::EMailReceive);
        on(TSaveBtn, &MailPage::EMailNewOrSend);
        on(TDeleteBtn, &MailPage::EMailDeleteSelected);
        on(TPreviousBtn, &MailPage::EMailReply);
        on(TNextBtn, &MailPage::EMailForward);
        window.resize(1024, 700);
        window.show();
    }
    ~MailPageRig()
    {
        page.reset();
        QDir::setCurrent(m_oldFolder);
    }
    MailPageRig(const MailPageRig &) = delete;
    MailPageRig &operator=(const MailPageRig &) = delete;

    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_path : QDir(m_path).filePath(name);
    }

    // Errors shown on `w`'s window go to `errors` too (a window of the page's own that has
    // no parent, as the set-up window).
    void collectErrorsOf(QWidget *w)
    {
        quillet::WindowHooks::attach(w, [this](const QString &e) { errors << e; }, {});
    }

    // The accounts table opened (or made) as at start-up: its names go into the account
    // list and the first account becomes current.
    void openAccounts()
    {
        store.OpenDataFile4();
        quillet::ClientDataSet &accounts = *store.ClientDataSet4;
        if (accounts.recordCount() == 0)
            return;
        state.SKIP_FLG = true; // as at start-up: filling the list makes no account current
        CMBEMAIL->clear();
        for (int row = 0; row < accounts.recordCount(); ++row)
            CMBEMAIL->addItem(accounts.valueAt(row, 0).toString());
        accounts.first();
        page->GetConfigRecord(accounts.text(0));
        state.SKIP_FLG = false;
    }

private:
    QTemporaryDir m_folder; // first made, last gone: the tables live inside it
    QString m_oldFolder;
    QString m_path; // the data folder in use

public:
    quillet::AppState state;
    quillet::Store store{state};
    QWidget window; // stands in for the main window
    quillet::MailPageView *view = nullptr;
    QToolButton *TAddBtn = nullptr;
    QToolButton *TEditBtn = nullptr;
    QToolButton *TSaveBtn = nullptr;
    QToolButton *TDeleteBtn = nullptr;
    QToolButton *TPreviousBtn = nullptr;
    QToolButton *TNextBtn = nullptr;
    QComboBox *CMBEMAIL = nullptr;
    QCheckBox *CHKTOEMAIL = nullptr;
    std::unique_ptr<MailPage> page;
    // What the page asks: the window's Yes/No question and its open-file dialog.
    std::function<bool(const QString &)> answer;
    std::function<QString(const QString &)> chooseFile;
    QStringList errors;
};

} // namespace mailtest
