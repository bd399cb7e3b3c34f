#pragma once
// The print window on its own, as the program makes it but without the main window: a
// data folder of its own (the current directory while it lives), the tables opened from it
// in the order the main window gives them, the Letters tab's and the label settings' views
// with their controller, and the errors the windows would show, collected.

#include "appstate.h"
#include "clientdataset.h"
#include "errordisplay.h"
#include "labelsettingsview.h"
#include "letterspage.h"
#include "letterspageview.h"
#include "prntprmpt.h"
#include "store.h"
#include "windowhooks.h"

#include "ui_TPrntPrmpt1.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace printtest {

class PrintWindow {
public:
    PrintWindow() : m_old(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~PrintWindow()
    {
        window.reset();
        lettersPage.reset();
        mainWindow.reset();
        store.reset();
        QDir::setCurrent(m_old);
    }
    PrintWindow(const PrintWindow &) = delete;
    PrintWindow &operator=(const PrintWindow &) = delete;

    QString path(const QString &name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }

    // Opens the tables from the data files written so far and makes the windows.
    void start()
    {
        state.ROOTPATH = m_dir.path();
        state.FILE_DELIM = QStringLiteral("/");
        store = std::make_unique<quillet::Store>(state);
        store->OpenDataFile();
        store->ClientDataSet1->setIndexFieldNames(QStringLiteral("LastName;FirstName;Phone1"));
        store->OpenDataFile2();
        store->ClientDataSet2->setIndexFieldNames(QStringLiteral("Date;BTime;ETime"));
        store->OpenDataFile3();
        store->ClientDataSet3->setIndexFieldNames(QStringLiteral("NoteName"));
        store->OpenDataFile10();
        store->ClientDataSet10->setIndexFieldNames(QStringLiteral("LetterName"));
        for (quillet::ClientDataSet *t : {store->ClientDataSet1, store->ClientDataSet2, store->ClientDataSet3,
                                          store->ClientDataSet10})
            t->first();

        mainWindow = std::make_unique<QWidget>();
        letters = new quillet::LettersPageView(mainWindow.get());
        letters->ui->DateEdit1->setDate(QDate::currentDate()); // as the main window shows it
        labels = new quillet::LabelSettingsView(mainWindow.get());
        CMBADDR = new QComboBox(mainWindow.get());
        lettersPage = std::make_unique<quillet::LettersPage>(
            *store, state, quillet::LettersPage::Widgets::of(mainWindow.get(), CMBADDR, *letters, *labels));
        window = std::make_unique<TPrntPrmpt1>(*store, state, lettersPage->printWindowSources());
        ui = window->ui;
        for (QWidget *w : {mainWindow.get(), static_cast<QWidget *>(window.get())})
            quillet::WindowHooks::attach(w, [this](const QString &e) { errors << e; }, {});
    }

    QStringList errors;
    quillet::AppState state;
    std::unique_ptr<quillet::Store> store;
    std::unique_ptr<QWidget> mainWindow; // stands for the main window: holds the views
    quillet::LettersPageView *letters = nullptr;
    quillet::LabelSettingsView *labels = nullptr;
    QComboBox *CMBADDR = nullptr;
    std::unique_ptr<quillet::LettersPage> lettersPage;
    std::unique_ptr<TPrntPrmpt1> window;
    Ui::TPrntPrmpt1 *ui = nullptr;

private:
    QString m_old;
    QTemporaryDir m_dir; // after m_old: it is made before the folder changes
};

} // namespace printtest
