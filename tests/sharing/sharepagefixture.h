#pragma once
// The share page without the main window: a data folder of its own, the shared fields and
// the tables, the page's widget, plain stand-ins for the few controls of the window the
// page writes to (the status bar's label, the letters' return-address list, the contacts
// tab's splitter), and the page on them. The window's openers are the Store's; errors the
// page would show are collected.

#include "appsettings.h"
#include "appstate.h"
#include "errordisplay.h"
#include "sharepage.h"
#include "sharepageview.h"
#include "store.h"
#include "tablelayouts.h"
#include "tetheringsettings.h"
#include "windowhooks.h"

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

#include <memory>

namespace sharingtest {

class SharePageFixture {
public:
    // `folder`: a data folder to start in (one an earlier fixture left); empty: a new one.
    explicit SharePageFixture(const QString &folder = {})
        : m_folder(folder.isEmpty() ? m_dir.path() : folder)
    {
        state.ROOTPATH = m_folder;
        state.FILE_DELIM = QStringLiteral("/");
        state.settings = quillet::AppSettings(m_folder);
        answerQuestions({});
    }
    ~SharePageFixture()
    {
        page.reset();
    }
    SharePageFixture(const SharePageFixture &) = delete;
    SharePageFixture &operator=(const SharePageFixture &) = delete;

    QString folder() const { return m_folder; }
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Opens the contacts, appointments, notes and accounts tables (creating missing files)
    // and makes the page, its lists built from them as the window does at start-up.
    void start()
    {
        store.OpenDataFile();
        store.OpenDataFile2();
        store.OpenDataFile3();
        store.OpenDataFile4();
        quillet::SharePageWidgets w;
        view->fill(w);
        w.window = &window;
        w.CMBADDR = &CMBADDR;
        w.Label34 = &Label34;
        w.Splitter1 = &Splitter1;
        quillet::SharePageHost host;
        host.OpenDataFile = [this] { store.OpenDataFile(); ++reopened; };
        host.OpenDataFile2 = [this] { store.OpenDataFile2(); ++reopened; };
        host.OpenDataFile3 = [this] { store.OpenDataFile3(); ++reopened; };
        host.OpenDataFile4 = [this] { store.OpenDataFile4(); ++reopened; };
        // A link made by a test stays on loopback, on ports of its own.
        host.adjustTethering = [](quillet::tethering::TetheringSettings &s) {
            s.loopbackOnly = true;
            s.discoveryPort = 0;
            s.sessionPort = 0;
        };
        page = std::make_unique<quillet::SharePage>(store, state, w, std::move(host));
        page->LoadTreeView1();
        page->LoadTreeView2();
        page->LoadTreeView3();
    }
    // Shows the page (the window with the view), as the Options tab's "Share" page does.
    void show()
    {
        window.resize(1024, 720);
        view->resize(1024, 700);
        window.show();
    }

    Ui::SharePageView *ui() const { return view->ui; }

    // The page's errors go to `errors`, its questions to `answerer` (none: the message box).
    void answerQuestions(quillet::WindowHooks::QuestionAnswerer answerer)
    {
        quillet::WindowHooks::attach(&window, [this](const QString &e) { errors << e; }, std::move(answerer));
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;

public:
    quillet::AppState state;
    quillet::Store store{state};
    QWidget window;
    quillet::SharePageView *view = new quillet::SharePageView(&window);
    QComboBox CMBADDR;
    QLabel Label34;
    QWidget Splitter1;
    std::unique_ptr<quillet::SharePage> page;
    QStringList errors;
    int reopened = 0;
};

// Writes a table file with the given records (column name -> value) through the engine.
inline void writeTable(const QString &path, const QList<quillet::FieldDef> &defs, const QList<QVariantMap> &records)
{
    layouts::writeRecords(path, defs, records);
}

} // namespace sharingtest
