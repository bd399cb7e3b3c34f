#pragma once
// Without the main window: the widgets of the share page's Google tab (with the share
// lists, the planner and the month calendar) under their object names, a data folder of
// its own with the contacts and appointments tables open in a Store, the loopback
// stand-in of Google with the settings that lead to it, and the errors and questions the
// parts would show collected. Each test builds the part it tests on top.

#include "appsettings.h"
#include "appstate.h"
#include "clientdataset.h"
#include "dayplanner.h"
#include "errordisplay.h"
#include "fakegoogle.h"
#include "googleareasview.h"
#include "googlecalendararea.h"
#include "googlecalendarlink.h"
#include "googlecontactsarea.h"
#include "questions.h"
#include "store.h"
#include "tablelayouts.h"
#include "windowhooks.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace googletest {

inline QJsonObject person(const QString &given, const QString &family, const QString &job, int addresses = 1,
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

inline QJsonObject gEvent(const QString &id, const QString &summary, const QString &start, const QString &end)
{
    return {{"id", id},
            {"summary", summary},
            {"description", summary + " notes"},
            {"start", QJsonObject{{"dateTime", start}}},
            {"end", QJsonObject{{"dateTime", end}}}};
}

// The records of a table file.
inline QList<QVariantMap> readTable(const QString &path, const QList<quillet::FieldDef> &defs)
{
    quillet::ClientDataSet t;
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

// The widgets the Google parts work on, as the main window has them before the first
// sign-in: the Google areas' own form (connect buttons captioned "Connect Google", the other
// buttons disabled), with stand-ins for the share page's lists and the planner page.
struct GoogleWidgets {
    QWidget window;
    QTabWidget *TabControl3 = make<QTabWidget>("TabControl3");
    QWidget *TabItem5 = make<QWidget>("TabItem5");
    QWidget *TabItem6 = make<QWidget>("TabItem6");
    QTreeWidget *TreeView1 = make<QTreeWidget>("TreeView1");
    QTreeWidget *TreeView2 = make<QTreeWidget>("TreeView2");
    quillet::google::GoogleAreasView *areas = make<quillet::google::GoogleAreasView>("GoogleAreasView");
    QPushButton *TGConnectBtn2 = areas->ui->TGConnectBtn2;
    QPushButton *ImportFileBtn2 = areas->ui->ImportFileBtn2;
    QPushButton *ExportFileBtn2 = areas->ui->ExportFileBtn2;
    QPushButton *DelGContctBtn = areas->ui->DelGContctBtn;
    QListWidget *ListBox3 = areas->ui->ListBox3;
    QPushButton *TGConnectBtn = areas->ui->TGConnectBtn;
    QComboBox *CMBCALNDRS = areas->ui->CMBCALNDRS;
    QPushButton *ImportFileBtn = areas->ui->ImportFileBtn;
    QPushButton *ExportFileBtn = areas->ui->ExportFileBtn;
    QPushButton *DelGSchdBtn = areas->ui->DelGSchdBtn;
    QTreeWidget *CloudListView1 = areas->ui->CloudListView1;
    quillet::DayPlanner *Planner1 = make<quillet::DayPlanner>("Planner1");
    QCalendarWidget *Calendar1 = make<QCalendarWidget>("Calendar1");

    GoogleWidgets()
    {
        TabControl3->addTab(TabItem5, QStringLiteral("Contacts"));
        TabControl3->addTab(TabItem6, QStringLiteral("Schedules"));
        TabControl3->addTab(make<QWidget>("TabItem4"), QStringLiteral("Notes"));
        TabControl3->setCurrentIndex(2);
        // (as the window's start-up leaves them)
        for (QPushButton *b : {ImportFileBtn2, ExportFileBtn2, DelGContctBtn, ImportFileBtn, ExportFileBtn, DelGSchdBtn})
            b->setEnabled(false);
        areas->setMinimumSize(areas->size());
        window.resize(900, 1100);
    }

    quillet::google::GoogleContactsWidgets contacts()
    {
        return {&window, TabControl3, TabItem5, TreeView1, TGConnectBtn2, ImportFileBtn2, ExportFileBtn2,
                DelGContctBtn, ListBox3};
    }
    quillet::google::GoogleCalendarWidgets calendar()
    {
        return {&window, TabControl3, TabItem6, TreeView2, TGConnectBtn, CMBCALNDRS, ImportFileBtn,
                ExportFileBtn, DelGSchdBtn, CloudListView1};
    }
    quillet::google::GoogleCalendarLinkWidgets link() { return {&window, Planner1, Calendar1}; }

    // A share list as the share page fills it: a row for each record of the table, its ID
    // in Qt::UserRole, all ticked.
    static void listAllTicked(QTreeWidget *list, quillet::ClientDataSet *table)
    {
        list->clear();
        for (int row = 0; row < table->recordCount(); ++row) {
            auto *item = new QTreeWidgetItem(list);
            item->setData(0, Qt::UserRole, table->valueAt(row, table->fieldIndex(QStringLiteral("ID"))));
            item->setCheckState(0, Qt::Checked);
        }
    }

private:
    template <typename W> W *make(const char *name)
    {
        if (!window.layout())
            new QVBoxLayout(&window);
        auto *w = new W(&window);
        w->setObjectName(QString::fromLatin1(name));
        window.layout()->addWidget(w);
        return w;
    }
};

// The data folder, the tables, Google's stand-in with two calendars and three people, and
// what the user would have been told and asked.
struct GoogleEnv {
    QTemporaryDir folder;
    QString oldCurrent = QDir::currentPath();
    quillet::AppState state;
    std::unique_ptr<quillet::Store> store;
    fakegoogle::FakeGoogle fake;
    GoogleWidgets w;
    QStringList errors;
    QStringList questions;
    int answer = QMessageBox::Yes;

    // `files` writes the data files before the tables are opened.
    explicit GoogleEnv(const std::function<void(GoogleEnv &)> &files = {})
    {
        QDir::setCurrent(folder.path());
        state.ROOTPATH = folder.path();
        state.settings = quillet::AppSettings(state.ROOTPATH);
        state.FILE_DELIM = QStringLiteral("/");
        state.FILE_DELIM2 = QLatin1Char('/');
        if (files)
            files(*this);
        store = std::make_unique<quillet::Store>(state);
        store->OpenDataFile();
        store->OpenDataFile2();
        quillet::WindowHooks::attach(
            &w.window, [this](const QString &e) { errors << e; },
            [this](const QString &q) {
                questions << q;
                return answer;
            });
        fake.writeAppSettings(state.settings);

        fake.people = {person("Ann", "Lee", "Engineer", 3, 2), person("Bob", "Ray", "", 0, 0),
                       person("Cy", "Ode", "Pilot", 1, 1)};
        fake.calendars = {QJsonObject{{"id", "main@example.com"}, {"summary", "Main"}, {"primary", true}},
                          QJsonObject{{"id", "en.usa#holiday@group.v.calendar.google.com"}, {"summary", "Holidays"}}};
        fake.events["main@example.com"] = {gEvent("ev0", "Zero", "2024-05-03T09:00:00Z", "2024-05-03T10:00:00Z"),
                                           gEvent("ev1", "One", "2024-05-03T11:00:00Z", "2024-05-03T12:00:00Z")};
        fake.events["en.usa#holiday@group.v.calendar.google.com"] = {
            gEvent("h0", "Holiday", "2024-07-04T00:00:00Z", "2024-07-05T00:00:00Z")};
        // The calendar is loaded around the day shown: the day of the sample events.
        w.Calendar1->setSelectedDate(QDate(2024, 5, 3));
        w.window.show();
    }
    ~GoogleEnv()
    {
        store.reset();
        QDir::setCurrent(oldCurrent);
    }
    GoogleEnv(const GoogleEnv &) = delete;
    GoogleEnv &operator=(const GoogleEnv &) = delete;

    QString path(const QString &name) const { return folder.filePath(name); }

    // Waits until the stand-in has received `count` requests of this kind.
    bool requests(const QByteArray &method, const QByteArray &prefix, int count)
    {
        return QTest::qWaitFor([&] { return sent(method, prefix).size() >= count; }, 5000);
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

} // namespace googletest
