// The main window's form with the pages' own forms placed in it: every name exists once,
// and the window shows the captions, hints, lists and start states the user sees before
// any code has run.
#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "dayplanner.h"
#include "googleareasview.h"
#include "imagecontrol.h"
#include "ui_TPemmo1.h"

namespace {

// The captions and hints as the user reads them, verbatim.
struct Caption {
    // Object name that named() must find exactly once anywhere under the window.
    const char *name;
    // Read through QObject::property and turned into a string, so any property the class declares
    // works, not only these two.
    const char *property; // "text" or "toolTip"
    // Compared verbatim, so doubled blanks and misspellings in the expected text are part of what
    // is checked.
    QString text;
};

// Each entry becomes one data row named "name.property", for example "TSaveBtn.toolTip"; a control
// may appear once per property, which keeps the row names distinct.
const Caption kCaptions[] = {
    {"TAddBtn", "text", QStringLiteral("Add")},
    {"TEditBtn", "text", QStringLiteral("Edit")},
    {"TSaveBtn", "text", QStringLiteral("Save")},
    {"TDeleteBtn", "text", QStringLiteral("Delete")},
    {"TPreviousBtn", "text", QStringLiteral("Prior")},
    {"TNextBtn", "text", QStringLiteral("Next")},
    {"TPrntBtn", "text", QStringLiteral("Print")},
    {"TMenuBtn", "text", QStringLiteral("Menu")},
    {"HelpBtn", "text", QStringLiteral("Help")},
    {"CHKNEWMAPNO", "text", QStringLiteral("Do Not Reload Map for every Name and Address Change")},
    {"CHKBRTHCRD", "text", QStringLiteral("Birthday Card")},
    {"CHKBRTHGFT", "text", QStringLiteral("Birthday Gift")},
    {"CHKXMASCRD", "text", QStringLiteral("Christmas Card")},
    {"CHKXMASGFT", "text", QStringLiteral("Christmas Gift")},
    {"OpenBtn", "text", QStringLiteral("Open")},
    {"ViewPhotoBtn", "text", QStringLiteral("View")},
    {"LocOptnsBtn", "text", QStringLiteral("Opt")},
    {"OpenPhtBtn2", "text", QStringLiteral("Open")},
    {"ViewPhtBtn2", "text", QStringLiteral("View")},
    {"Label26", "text", QStringLiteral("URL 1:")},
    {"Label27", "text", QStringLiteral("URL 2:")},
    {"Label28", "text", QStringLiteral("URL 3:")},
    {"ViewBtn", "text", QStringLiteral("View")},
    {"DellMsgBtn", "text", QStringLiteral("Delete")},
    {"Label25", "text", QStringLiteral(" - Receive Mode - ")},
    {"AttachBtn", "text", QStringLiteral("Add")},
    {"DellAttBtn", "text", QStringLiteral("Delete")},
    {"SaveAttBtn", "text", QStringLiteral("Save")},
    {"Edit36", "text", QStringLiteral("Schedule Title Background Color")},
    {"Edit37", "text", QStringLiteral("Schedule Title Font Color")},
    {"Edit38", "text", QStringLiteral("Schedule Item Background Color")},
    {"Edit39", "text", QStringLiteral("Schedule Item Font Color")},
    {"Edit41", "text", QStringLiteral("Grid Background Color")},
    {"Edit49", "text", QStringLiteral("Grid Font Color")},
    {"PrntSetBtn", "text", QStringLiteral("Print Setup")},
    {"OKBtn", "text", QStringLiteral("OK")},
    {"CHKTOEMAIL", "text", QStringLiteral("Automatically Fill To EMail Address with above Addresses")},
    {"ConnectBtn", "text", QStringLiteral("Connect")},
    {"SendBtn", "text", QStringLiteral("Send")},
    {"CHKALL", "text", QStringLiteral("Select All")},
    {"TGConnectBtn2", "text", QStringLiteral("Connect Google")},
    {"ImportFileBtn2", "text", QStringLiteral("Import Contacts")},
    {"ExportFileBtn2", "text", QStringLiteral("Export Contacts")},
    {"DelGContctBtn", "text", QStringLiteral("Delete Contacts")},
    {"TGConnectBtn", "text", QStringLiteral("Connect Google")},
    {"ImportFileBtn", "text", QStringLiteral("Import Schedule")},
    {"ExportFileBtn", "text", QStringLiteral("Export Schedule")},
    {"DelGSchdBtn", "text", QStringLiteral("Delete Schedule")},
    {"SendGoogBtn", "text", QStringLiteral("Send to Google")},
    {"RDBACKUP", "text", QStringLiteral("Backup Files")},
    {"RDRESTORE", "text", QStringLiteral("Restore Files")},
    {"OKBtn2", "text", QStringLiteral("OK")},
    {"Label32", "text", QStringLiteral("Copy Files")},
    {"TAddBtn", "toolTip", QStringLiteral("Add Address, Schedule or Note Record  by Tab.")},
    {"TEditBtn", "toolTip", QStringLiteral("Go into Edit mode as required")},
    {"TSaveBtn", "toolTip", QStringLiteral("Save changed or added information.")},
    {"TDeleteBtn", "toolTip", QStringLiteral("Delete Address, Schedule or Note Record by Tab")},
    {"TPreviousBtn", "toolTip", QStringLiteral("Go to previous record")},
    {"TNextBtn", "toolTip", QStringLiteral("Go to next record")},
    {"TPrntBtn", "toolTip", QStringLiteral("Print Addresses, Schedule Items or Notes")},
    {"TMenuBtn", "toolTip", QStringLiteral("Popup Menu for Touch Screens")},
    {"TConnectBtn", "toolTip", QStringLiteral("Go to Google Contacts and Add Contacts to Address Book")},
    {"HelpBtn", "toolTip", QStringLiteral("Help with Quillet")},
    {"ImageControl1", "toolTip", QStringLiteral("Photo or Picture Here")},
    {"SPNINCHTOP", "toolTip", QStringLiteral("Set Inches from top of page to start printing ")},
    {"Memo2", "toolTip", QStringLiteral("Enter or paste Letter Text Here.")},
    {"DellMsgBtn", "toolTip", QStringLiteral("Delete Selected EMail Message")},
    {"SPNLBLROWSPC", "toolTip", QStringLiteral("Select Space in millimeters between Columns")},
    {"SPNLBLCOLSPC", "toolTip", QStringLiteral("Select Space in millimeters between Rows")},
    {"CMBUSERS", "toolTip", QStringLiteral("Select Local User to Connect")},
    {"SendBtn", "toolTip", QStringLiteral("Send Data to selected User")},
    {"CHKALL", "toolTip", QStringLiteral("Select all above to Send to Other User on LAN or to Google")},
    {"Edit34", "toolTip", QStringLiteral("Enter Name you want to Display to other Users on LAN")},
    {"TGConnectBtn2", "toolTip", QStringLiteral("Connect to Googl e Calendars")},
    {"ImportFileBtn2", "toolTip", QStringLiteral("Get Contacts from Google Contacts")},
    {"ExportFileBtn2", "toolTip", QStringLiteral("Send Contacts in above List to Google Contacts")},
    {"DelGContctBtn", "toolTip", QStringLiteral("Delete Contacts on Google Contacts")},
    {"TGConnectBtn", "toolTip", QStringLiteral("Connect to Googl e Calendars")},
    {"CMBCALNDRS", "toolTip", QStringLiteral("Select Calendar or Schedule")},
    {"ImportFileBtn", "toolTip", QStringLiteral("Import Schedule from Google  Calendar")},
    {"ExportFileBtn", "toolTip", QStringLiteral("Export Schedule to Google  Calendar")},
    {"DelGSchdBtn", "toolTip", QStringLiteral("Delete Schedule from Google  Calendar")},
};

// A label whose text must appear somewhere below the object named by container, found by the same
// unique-name lookup as the captions.
struct ShownText {
    const char *container;
    QString text;
};

// Captions of fields that the code never touches: they only have to be on the right page.
const ShownText kShownTexts[] = {
    {"ToolBar1", QStringLiteral("Select Date:")},
    {"TabLetters", QStringLiteral("LastName:")},
    {"TabLetters", QStringLiteral("FirstName:")},
    {"TabLetters", QStringLiteral("Address:")},
    {"TabLetters", QStringLiteral("City, State, Zip:")},
    {"TabLetters", QStringLiteral("Salutation Format:")},
    {"TabLetters", QStringLiteral("Regards/Sincerely:")},
    {"TabLetters", QStringLiteral("Signature:")},
    {"Panel3", QStringLiteral("From EMail Address:")},
    {"Panel3", QStringLiteral("To EMail Address:")},
    {"Panel3", QStringLiteral("Cc:")},
    {"Panel3", QStringLiteral("Subject:")},
    {"Panel3", QStringLiteral("Messages:")},
    {"Panel3", QStringLiteral("Attachments:")},
    {"TabItem1", QStringLiteral("Click Field Below to Set Schedule Item Colors")},
    {"TabItem1", QStringLiteral("Select Address for Letters Return Address")},
    {"Panel9", QStringLiteral("Set Up Name and Address Labels for 8-1/2\" x 11 \"")},
    {"Panel9", QStringLiteral("1 inch = 25.4 mm and 1 mm = 0.0393 inches. 1 mm is about -")},
    {"Panel9", QStringLiteral("Number of Label Rows  / Page:")},
    {"Panel9", QStringLiteral("Number of Label Columns / Page:")},
    {"Panel9", QStringLiteral("Label Top mms from Page Top:")},
    {"Panel9", QStringLiteral("Start Print mms from Label Top:")},
    {"Panel9", QStringLiteral("Label Left mms from Page Left:")},
    {"Panel9", QStringLiteral("Start Print mms from Label Left:")},
    {"Panel9", QStringLiteral("Space between Columns:")},
    {"Panel9", QStringLiteral("Space between Rows:")},
    {"Panel9", QStringLiteral("Select Label Font Size:")},
    {"TabItem2", QStringLiteral("From EMail Address:")},
    {"TabItem2", QStringLiteral("To EMail Addresses:")},
    {"TabItem3", QStringLiteral("Local Area Network Services")},
    {"TabItem3", QStringLiteral("LAN User Name Display:")},
    {"Panel11", QStringLiteral("Copy Schedules to/from Folder for Upload Sharing")},
    {"Panel11", QStringLiteral("Copy Contacts to/from Folder for Upload Sharing")},
};

// Tells whether an object found by named() is an instance of the given class.
bool isA(QObject *object, const QByteArray &className)
{
    // The promoted widgets are checked by their C++ type, the rest by their meta-object.
    if (className == "quillet::ImageControl")
        return dynamic_cast<quillet::ImageControl *>(object) != nullptr;
    // dynamic_cast on a null pointer yields null, so a missing or doubled name fails these two
    // checks instead of passing.
    if (className == "quillet::DayPlanner")
        return dynamic_cast<quillet::DayPlanner *>(object) != nullptr;
    // inherits() compares meta-object class names, base classes included, so "QWidget" would also
    // match a QPushButton.
    return object->inherits(className.constData());
}

// Gives the item texts in their order for a QComboBox or a QListWidget; any other kind of object
// gives an empty list.
QStringList entriesOf(QObject *object)
{
    // Filled only by the branch matching the object's type; neither branch runs for other objects.
    QStringList entries;
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
    } else if (auto *list = qobject_cast<QListWidget *>(object)) {
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
    }
    return entries;
}

// One "objectName=caption" string per page in tab order, e.g. "TabEMail=EMail", so a single list
// comparison checks names, captions and order together.
QStringList pageTitles(const QTabWidget *tabs)
{
    // Index i pairs each page widget with its own tab text.
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->widget(i)->objectName() + '=' + tabs->tabText(i);
    return titles;
}

} // namespace

// Builds the main form once into a bare QMainWindow that no test ever shows, so what is checked is
// the form as designed, before any program code runs; every slot reads the same window.
class TstMainForm : public QObject {
    Q_OBJECT

    QMainWindow m_window;
    // Its pointers refer to children of m_window and stay valid as long as the window does.
    Ui::TPemmo1 ui;

    // Looks a name up through all descendants; returns null unless exactly one object carries it,
    // so a doubled name fails lookups just like a missing one.
    QObject *named(const QString &name)
    {
        // findChildren searches recursively, so controls placed by the pages' own forms are found
        // too.
        const auto found = m_window.findChildren<QObject *>(name);
        return found.size() == 1 ? found.first() : nullptr;
    }

private slots:
    // QtTest runs this before any other slot; each later test needs the children it creates.
    void initTestCase()
    {
        // Creates every control of the window and its embedded page forms under m_window.
        ui.setupUi(&m_window);
        // The Google areas have a form of their own, which the window puts into the share
        // page's Panel12.
        new quillet::google::GoogleAreasView(ui.SharePageView->ui->Panel12);
        // The name the window gets from the form, checked before any test relies on lookups
        // beneath it.
        QCOMPARE(m_window.objectName(), QStringLiteral("TPemmo1"));
        QCOMPARE(m_window.windowTitle(), QStringLiteral("Quillet 4 for Macintosh"));
        // The toolbar test measures the Help button against this 1024 width.
        QCOMPARE(m_window.size(), QSize(1024, 720));
    }

    // Every name in the window's forms is there once: the pages' own forms placed in it
    // took their controls' names with them, none is left twice.
    void everyNameOnce()
    {
        // Counts how many objects carry each name.
        QHash<QString, int> seen;
        // Every descendant, not only widgets, so layouts and other named objects count as well.
        for (QObject *o : m_window.findChildren<QObject *>()) {
            const QString name = o->objectName();
            // Children of a tab bar are skipped.
            if (qobject_cast<QTabBar *>(o->parent())) // its scroll buttons, Qt's own
                continue;
            // Unnamed objects and Qt's "qt_" internals are skipped; they are not names the forms
            // give.
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                ++seen[name];
        }
        // Every name seen more than once, joined by blanks into the failure message so one run
        // reports them all.
        QStringList twice;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > 1)
                twice << it.key();
        // Passes only when no name occurs twice.
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(' '))));
        // The promoted controls are made as their own classes.
        for (const char *name : {"ImageControl1", "Image1", "Image5"})
            QVERIFY2(isA(named(QLatin1String(name)), "quillet::ImageControl"), name);
        // The planner must be built as the program's own class, not as a plain widget.
        QVERIFY(isA(named(QStringLiteral("Planner1")), "quillet::DayPlanner"));
    }

    // One row per kCaptions entry.
    void captions_data()
    {
        // Declared columns and streamed values must match in count and type, or QFETCH fails at
        // run time.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        // A row name such as "HelpBtn.text"; appending to the temporary QByteArray keeps its data
        // alive until newRow has copied it.
        for (const auto &c : kCaptions)
            QTest::newRow(QByteArray(c.name).append('.').append(c.property).constData())
                << QString::fromLatin1(c.name) << QByteArray(c.property) << c.text;
    }

    // One caption or hint per row.
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        // Null for a name that is missing or doubled, which is what the failure message says.
        QObject *object = named(name);
        QVERIFY2(object, "missing or not unique");
        // An unknown property gives an invalid QVariant whose string is empty, so it cannot match
        // a non-empty caption.
        QCOMPARE(object->property(property.constData()).toString(), expected);
    }

    // What the user finds before any code has run: what is hidden, what is greyed out
    // until it can be used, and that of the check boxes only "Do Not Reload Map ..." is
    // ticked.
    void startStates()
    {
        // isHidden() is true only for a widget hidden itself; since the window is never shown,
        // isVisible() would be false for every control and prove nothing.
        for (const char *name : {"CMBEMAIL", "Label11", "TConnectBtn", "LocOptnsBtn", "Image1", "AniIndicator1",
                                 "Label24", "OKBtn", "Panel11", "Memo5", "Image5", "Label29"}) {
            // The cast gives null for a missing name, so the check fails with that name as its
            // message.
            auto *w = qobject_cast<QWidget *>(named(QLatin1String(name)));
            QVERIFY2(w && w->isHidden(), name);
        }
        // Buttons that must be disabled from the start; isEnabled() also reads false when a parent
        // is disabled.
        for (const char *name : {"AttachBtn", "DellAttBtn", "SaveAttBtn", "SendBtn", "ImportFileBtn2",
                                 "ExportFileBtn2", "DelGContctBtn", "ImportFileBtn", "ExportFileBtn",
                                 "DelGSchdBtn"}) {
            auto *w = qobject_cast<QWidget *>(named(QLatin1String(name)));
            QVERIFY2(w && !w->isEnabled(), name);
        }
        // Takes every check box in the window, so a check box added later must start unticked
        // unless this rule changes.
        for (QCheckBox *box : m_window.findChildren<QCheckBox *>())
            QVERIFY2(box->isChecked() == (box->objectName() == QLatin1String("CHKNEWMAPNO")),
                     qPrintable(box->objectName()));
        // The date field opens a calendar instead of needing typed dates.
        QVERIFY(ui.LettersPageView->ui->DateEdit1->calendarPopup());
        QCOMPARE(ui.MailPageView->ui->AniIndicator1->maximum(), 0); // busy without a measure
    }

    // The lists offer their own entries only; the closing of a letter may also be typed.
    // The colour samples are picked in the colour window, not typed.
    void whatCanBeTyped()
    {
        // Every combo box in the window: only CMBCLOSE lets the user type.
        for (QComboBox *combo : m_window.findChildren<QComboBox *>())
            QVERIFY2(combo->isEditable() == (combo->objectName() == QLatin1String("CMBCLOSE")),
                     qPrintable(combo->objectName()));
        // The six colour sample fields from the captions table, all read-only.
        for (QLineEdit *sample : {ui.Edit36, ui.Edit37, ui.Edit38, ui.Edit39, ui.Edit41, ui.Edit49})
            QVERIFY2(sample->isReadOnly(), qPrintable(sample->objectName()));
    }

    // The number fields start at their values and keep to their ranges whatever is put in.
    void numbersKeepToTheirRanges_data()
    {
        // One row per spin box: object name, the bounds, and the value the form starts with.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        // Nine label rows and three columns per page at the start.
        QTest::newRow("SPNLBLROWS") << "SPNLBLROWS" << 1 << 50 << 9;
        QTest::newRow("SPNLBLCOLS") << "SPNLBLCOLS" << 1 << 50 << 3;
        // The six millimetre fields share the range 1 to 50 and all start at 1.
        for (const char *name : {"SPNLBLCTOP", "SPNLBLLTOP", "SPNLBLCLFT", "SPNLBLLLFT", "SPNLBLROWSPC", "SPNLBLCOLSPC"})
            QTest::newRow(name) << name << 1 << 50 << 1;
        // Font size starts at its lowest allowed value.
        QTest::newRow("SPNFNTSZE") << "SPNFNTSZE" << 8 << 50 << 8;
    }

    // Checks the start value, then that values outside the range are clamped to it.
    void numbersKeepToTheirRanges()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        // Null when the name is missing, doubled, or belongs to another class such as
        // QDoubleSpinBox.
        auto *spin = qobject_cast<QSpinBox *>(named(name));
        QVERIFY(spin);
        QCOMPARE(spin->value(), start);
        // QSpinBox clamps setValue to its range: for SPNFNTSZE, 7 becomes 8.
        spin->setValue(minimum - 1);
        QCOMPARE(spin->value(), minimum);
        // Likewise 51 becomes 50 for every row.
        spin->setValue(maximum + 1);
        QCOMPARE(spin->value(), maximum);
        // Puts the start value back, since the window is shared by all rows and later slots.
        spin->setValue(start);
    }

    // Inches from the top of the page: 0 to 2 in tenths, starting at 1.
    void inchesFromTopInTenths()
    {
        // A QDoubleSpinBox with one decimal and a step of a tenth.
        QDoubleSpinBox *inches = ui.LettersPageView->ui->SPNINCHTOP;
        QCOMPARE(inches->value(), 1.0);
        // One step up from 1.0 gives 1.1.
        inches->stepUp();
        // 1.1 has no exact binary form, so the comparison allows for rounding.
        QVERIFY(qFuzzyCompare(inches->value(), 1.1));
        // Values above 2 are clamped, so 2.5 becomes 2.0.
        inches->setValue(2.5);
        QCOMPARE(inches->value(), 2.0);
        // Values below 0 are clamped, so -1 becomes 0.0.
        inches->setValue(-1);
        QCOMPARE(inches->value(), 0.0);
        // The text shows one decimal, so 0.44 is written "0.4".
        QCOMPARE(inches->textFromValue(0.44), QStringLiteral("0.4"));
        // Restores the start value for the tests that follow.
        inches->setValue(1.0);
    }

    // The share lists show one line per record, without heading or tree lines; the mail
    // list has the three columns the mail page fills.
    void recordLists()
    {
        // The contacts, schedules and notes lists on the share page.
        for (QTreeWidget *list : {ui.SharePageView->ui->TreeView1, ui.SharePageView->ui->TreeView2, ui.SharePageView->ui->TreeView3}) {
            QCOMPARE(list->columnCount(), 1);
            QVERIFY(list->isHeaderHidden());
            QVERIFY(!list->rootIsDecorated());
        }
        // Three columns, the ones the mail page fills.
        QCOMPARE(ui.MailPageView->ui->StringGrid3->columnCount(), 3);
    }

    // One row per kShownTexts entry, named like "Panel3: Cc:".
    void shownTexts_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("text");
        for (const auto &t : kShownTexts)
            QTest::newRow(qPrintable(QString::fromLatin1(t.container) + ": " + t.text))
                << QString::fromLatin1(t.container) << t.text;
    }

    // Passes when any label below the container has exactly the expected text.
    void shownTexts()
    {
        QFETCH(QString, container);
        QFETCH(QString, text);
        // Null when the container is missing or doubled.
        QObject *parent = named(container);
        QVERIFY(parent);
        // Recursive search, so a label nested in sub-panels still counts; the same text under
        // another container does not.
        const auto labels = parent->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](const QLabel *l) { return l->text() == text; }));
    }

    // Expected item texts per list, in order.
    void lists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        // "none" is an entry like the titles.
        QTest::newRow("CMBSALT") << "CMBSALT" << QStringList{"Mr.", "Mrs.", "Ms.", "none"};
        QTest::newRow("CMBGRTCLN") << "CMBGRTCLN"
                                   << QStringList{"Dear", "Attention", "Grettings", "Welcome",
                                                  "To Whom it may concern"};
        QTest::newRow("CMBSALTNFMT") << "CMBSALTNFMT"
                                     << QStringList{"Lastname, Firstname", "Firstname Lastname",
                                                    "Salutation + Lastname"};
        // The two punctuation marks that may follow the greeting.
        QTest::newRow("CMBSALPNC") << "CMBSALPNC" << QStringList{",", ":"};
        QTest::newRow("CMBCLOSE") << "CMBCLOSE"
                                  << QStringList{"Sincerely", "Regards", "Best Regards",
                                                 "Yours Truly", "Thank you"};
        // The thirty styles, then one empty entry; the first keeps its leading blank.
        QTest::newRow("ListBox1")
            << "ListBox1"
            << QStringList{" Air",         "Amakrits",       "AquaGraphite",  "Blend",
                           "Copper",       "Coral Crystal",  "Coral Dark",    "Dark",
                           "Diamond",      "Emerald Crystal", "Emerald Dark", "Blue",
                           "Modern",       "Modern Dark",    "GoldenGraphite", "iOS",
                           "iOSNative",    "Jet",            "Light",         "Mac",
                           "MacBlue",      "Radiant",        "RubyGraphite",  "Sterling",
                           "Vapor",        "Transparent",    "SlateGrey",     "Purple",
                           "Green",        "Black",          ""};
        // These two combo boxes start empty.
        QTest::newRow("CMBEMAIL empty") << "CMBEMAIL" << QStringList{};
        QTest::newRow("CMBADDR empty") << "CMBADDR" << QStringList{};
    }

    // Compares one list's entries with the row's expectation.
    void lists()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QObject *object = named(name);
        QVERIFY(object);
        // QStringList equality also checks order and count, so an extra or moved entry fails.
        QCOMPARE(entriesOf(object), entries);
    }

    // Checks the page titles, start page and where the main parts are placed.
    void pages()
    {
        QCOMPARE(pageTitles(ui.TabControl1),
                 (QStringList{"TabAddress=Contacts", "TabSchedule=Schedule", "TabNotes=Notes",
                              "TabLetters=Letters", "TabEMail=EMail", "TabOptions=Options"}));
        // The contacts page is the one shown at the start.
        QCOMPARE(ui.TabControl1->currentWidget(), ui.TabAddress);
        QCOMPARE(pageTitles(ui.TabControl2),
                 (QStringList{"TabItem1=Styles/Options", "TabItem2=EMail", "TabItem3=Share",
                              "TabItem4=Backup/Restore"}));
        QCOMPARE(pageTitles(ui.SharePageView->ui->TabControl3),
                 (QStringList{"TabItem5=Contacts", "TabItem6=Schedules", "TabItem7=Notes"}));
        // The share page's tabs sit below their pages.
        QCOMPARE(ui.SharePageView->ui->TabControl3->tabPosition(), QTabWidget::South);
        // The share tabs sit inside Splitter5.
        QCOMPARE(ui.SharePageView->ui->TabControl3->parentWidget(), ui.SharePageView->ui->Splitter5);
        // Calendar and planner share the schedule page.
        QCOMPARE(ui.Calendar1->parentWidget(), ui.TabSchedule);
        QCOMPARE(ui.Planner1->parentWidget(), ui.TabSchedule);
        QCOMPARE(ui.Panel1->parentWidget(), ui.Splitter2);
        // Splitter2 nests inside Splitter1, beside StringGrid1.
        QCOMPARE(ui.Splitter2->parentWidget(), ui.Splitter1);
        QCOMPARE(ui.StringGrid1->parentWidget(), ui.Splitter1);
        // Vertical, so Splitter1's parts are stacked top to bottom.
        QCOMPARE(ui.Splitter1->orientation(), Qt::Vertical);
        // The backup page's own form fills the fourth options tab.
        QCOMPARE(ui.BackupPageView->parentWidget(), ui.TabItem4);
    }

    // The code moves "Delete" between its design place (left 184) and the right of "Menu",
    // so the toolbar buttons sit at absolute places in this order, "Help" at the right edge.
    void toolbar()
    {
        // The toolbar is 40 pixels high.
        QCOMPARE(ui.ToolBar1->height(), 40);
        // The left-to-right order the buttons must have.
        const QList<QWidget *> order{ui.TAddBtn,     ui.TEditBtn, ui.TSaveBtn,
                                     ui.TDeleteBtn,  ui.TPreviousBtn, ui.TNextBtn,
                                     ui.TPrntBtn,    ui.TMenuBtn, ui.HelpBtn};
        // Every button must be a direct child of the toolbar.
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(order[i]->parentWidget(), ui.ToolBar1);
            // geometry().right() is x + width - 1: a button at 100 that is 40 wide ends at 139, so
            // the next may start at 140 but not at 139.
            if (i > 0)
                QVERIFY2(order[i - 1]->geometry().right() < order[i]->x(),
                         qPrintable(order[i]->objectName()));
        }
        // Delete starts at its design place.
        QCOMPARE(ui.TDeleteBtn->x(), 184);
        // No layout, so the fixed positions above stay as designed.
        QVERIFY(ui.ToolBar1->layout() == nullptr);
        // With the 1024-wide window, Help ends 4 pixels short of the right edge.
        QCOMPARE(ui.HelpBtn->x() + ui.HelpBtn->width() + 4, m_window.width());
        // The e-mail choice and Label11 also live in the toolbar.
        QCOMPARE(ui.CMBEMAIL->parentWidget(), ui.ToolBar1);
        QCOMPARE(ui.Label11->parentWidget(), ui.ToolBar1);

        // Found by caption, not by name, among the toolbar's buttons.
        const auto buttons = ui.ToolBar1->findChildren<QAbstractButton *>();
        // find_if takes the first button whose text is "Connect".
        const auto connect = std::find_if(buttons.begin(), buttons.end(), [](auto *b) {
            return b->text() == QLatin1String("Connect");
        });
        // The button must exist before it is dereferenced below.
        QVERIFY(connect != buttons.end());
        // Hidden, yet carrying the hint the user would see.
        QVERIFY((*connect)->isHidden());
        QCOMPARE((*connect)->toolTip(),
                 QStringLiteral("Go to Google Contacts and Add Contacts to Address Book"));
        // The date prompt is found by its text.
        const auto labels = ui.ToolBar1->findChildren<QLabel *>();
        const auto selectDate = std::find_if(labels.begin(), labels.end(), [](auto *l) {
            return l->text() == QLatin1String("Select Date:");
        });
        QVERIFY(selectDate != labels.end());
        // Hidden at start, like the Connect button.
        QVERIFY((*selectDate)->isHidden());

        // Both status labels are direct children of the status bar.
        QCOMPARE(ui.Label34->parentWidget(), ui.StatusBar1);
        QCOMPARE(ui.Label35->parentWidget(), ui.StatusBar1);
        // Label34 must come before Label35 in the status bar's layout.
        QVERIFY(ui.StatusBar1->layout()->indexOf(ui.Label34)
                < ui.StatusBar1->layout()->indexOf(ui.Label35));
    }
};

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
