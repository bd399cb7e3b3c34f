// The main window's form: every control the window code reaches by name exists once, with
// the widget class the code relies on, and shows the captions, hints, lists and start
// states the user sees before any code has run.
#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "dayplanner.h"
#include "imagecontrol.h"
#include "ui_TPemmo1.h"

namespace {

struct NamedClass {
    const char *name;
    const char *className;
};

const NamedClass kControls[] = {
    {"TAddBtn", "QToolButton"},
    {"TEditBtn", "QToolButton"},
    {"TSaveBtn", "QToolButton"},
    {"TDeleteBtn", "QToolButton"},
    {"TPreviousBtn", "QToolButton"},
    {"TNextBtn", "QToolButton"},
    {"TPrntBtn", "QToolButton"},
    {"TMenuBtn", "QToolButton"},
    {"CMBEMAIL", "QComboBox"},
    {"Label11", "QLabel"},
    {"HelpBtn", "QToolButton"},
    {"ToolBar1", "QFrame"},
    {"Edit1", "QLineEdit"},
    {"CMBSALT", "QComboBox"},
    {"Edit2", "QLineEdit"},
    {"Edit3", "QLineEdit"},
    {"Edit4", "QLineEdit"},
    {"Edit33", "QLineEdit"},
    {"Edit5", "QLineEdit"},
    {"Edit6", "QLineEdit"},
    {"Edit7", "QLineEdit"},
    {"Edit8", "QLineEdit"},
    {"Edit9", "QLineEdit"},
    {"Edit10", "QLineEdit"},
    {"Edit11", "QLineEdit"},
    {"Memo1", "QPlainTextEdit"},
    {"CHKNEWMAPNO", "QCheckBox"},
    {"CHKBRTHCRD", "QCheckBox"},
    {"CHKBRTHGFT", "QCheckBox"},
    {"CHKXMASCRD", "QCheckBox"},
    {"CHKXMASGFT", "QCheckBox"},
    {"Label10", "QLabel"},
    {"Panel1", "QFrame"},
    {"ImageControl1", "quillet::ImageControl"},
    {"OpenBtn", "QPushButton"},
    {"ViewPhotoBtn", "QPushButton"},
    {"LocOptnsBtn", "QPushButton"},
    {"Splitter2", "QSplitter"},
    {"StringGrid1", "QTableView"},
    {"Splitter1", "QSplitter"},
    {"TabAddress", "QWidget"},
    {"Planner1", "quillet::DayPlanner"},
    {"Calendar1", "QCalendarWidget"},
    {"TabSchedule", "QWidget"},
    {"Edit12", "QLineEdit"},
    {"Edit13", "QLineEdit"},
    {"Image1", "quillet::ImageControl"},
    {"OpenPhtBtn2", "QPushButton"},
    {"ViewPhtBtn2", "QPushButton"},
    {"Memo3", "QPlainTextEdit"},
    {"Label26", "QLabel"},
    {"Edit19", "QLineEdit"},
    {"Label27", "QLabel"},
    {"Edit20", "QLineEdit"},
    {"Label28", "QLabel"},
    {"Edit21", "QLineEdit"},
    {"Label12", "QLabel"},
    {"Panel2", "QFrame"},
    {"StringGrid4", "QTableView"},
    {"Splitter3", "QSplitter"},
    {"TabNotes", "QWidget"},
    {"DateEdit1", "QDateEdit"},
    {"SPNINCHTOP", "QDoubleSpinBox"},
    {"Edit47", "QLineEdit"},
    {"Edit46", "QLineEdit"},
    {"Edit48", "QLineEdit"},
    {"Edit42", "QLineEdit"},
    {"Edit14", "QLineEdit"},
    {"Edit43", "QLineEdit"},
    {"Edit44", "QLineEdit"},
    {"Edit45", "QLineEdit"},
    {"CMBGRTCLN", "QComboBox"},
    {"CMBSALTNFMT", "QComboBox"},
    {"CMBSALPNC", "QComboBox"},
    {"Memo2", "QPlainTextEdit"},
    {"CMBCLOSE", "QComboBox"},
    {"Edit50", "QLineEdit"},
    {"StringGrid2", "QTableView"},
    {"Splitter4", "QSplitter"},
    {"TabLetters", "QWidget"},
    {"StringGrid3", "QTableWidget"},
    {"AniIndicator1", "QProgressBar"},
    {"Edit15", "QLineEdit"},
    {"Edit18", "QLineEdit"},
    {"Edit16", "QLineEdit"},
    {"Edit17", "QLineEdit"},
    {"ViewBtn", "QPushButton"},
    {"DellMsgBtn", "QPushButton"},
    {"Label25", "QLabel"},
    {"Memo4", "QPlainTextEdit"},
    {"AttachBtn", "QPushButton"},
    {"DellAttBtn", "QPushButton"},
    {"SaveAttBtn", "QPushButton"},
    {"Label24", "QLabel"},
    {"Panel3", "QFrame"},
    {"ListBox2", "QListWidget"},
    {"TabEMail", "QWidget"},
    {"ListBox1", "QListWidget"},
    {"SPNLBLROWS", "QSpinBox"},
    {"SPNLBLCOLS", "QSpinBox"},
    {"SPNLBLCTOP", "QSpinBox"},
    {"SPNLBLLTOP", "QSpinBox"},
    {"SPNLBLCLFT", "QSpinBox"},
    {"SPNLBLLLFT", "QSpinBox"},
    {"SPNLBLROWSPC", "QSpinBox"},
    {"SPNLBLCOLSPC", "QSpinBox"},
    {"SPNFNTSZE", "QSpinBox"},
    {"Panel9", "QFrame"},
    {"Edit36", "QLineEdit"},
    {"Edit37", "QLineEdit"},
    {"Edit38", "QLineEdit"},
    {"Edit39", "QLineEdit"},
    {"Edit41", "QLineEdit"},
    {"Edit49", "QLineEdit"},
    {"CMBADDR", "QComboBox"},
    {"PrntSetBtn", "QPushButton"},
    {"OKBtn", "QPushButton"},
    {"TabItem1", "QWidget"},
    {"Edit32", "QLineEdit"},
    {"Edit22", "QLineEdit"},
    {"Edit23", "QLineEdit"},
    {"Edit24", "QLineEdit"},
    {"Edit25", "QLineEdit"},
    {"Edit26", "QLineEdit"},
    {"Edit27", "QLineEdit"},
    {"Edit28", "QLineEdit"},
    {"Edit29", "QLineEdit"},
    {"Edit30", "QLineEdit"},
    {"Edit31", "QLineEdit"},
    {"CHKTOEMAIL", "QCheckBox"},
    {"TabItem2", "QWidget"},
    {"CMBUSERS", "QComboBox"},
    {"ConnectBtn", "QPushButton"},
    {"SendBtn", "QPushButton"},
    {"CHKALL", "QCheckBox"},
    {"Edit34", "QLineEdit"},
    {"TabControl3", "QTabWidget"},
    {"TreeView1", "QTreeWidget"},
    {"TabItem5", "QWidget"},
    {"TreeView2", "QTreeWidget"},
    {"TabItem6", "QWidget"},
    {"TreeView3", "QTreeWidget"},
    {"TabItem7", "QWidget"},
    {"TGConnectBtn2", "QPushButton"},
    {"ImportFileBtn2", "QPushButton"},
    {"ExportFileBtn2", "QPushButton"},
    {"DelGContctBtn", "QPushButton"},
    {"TGConnectBtn", "QPushButton"},
    {"CMBCALNDRS", "QComboBox"},
    {"ImportFileBtn", "QPushButton"},
    {"ExportFileBtn", "QPushButton"},
    {"DelGSchdBtn", "QPushButton"},
    {"Panel12", "QFrame"},
    {"ListBox3", "QListWidget"},
    {"CloudListView1", "QTreeWidget"}, // four columns
    {"Edit40", "QLineEdit"},
    {"Edit35", "QLineEdit"},
    {"SendGoogBtn", "QPushButton"},
    {"Panel11", "QFrame"},
    {"Memo5", "QPlainTextEdit"},
    {"Image5", "quillet::ImageControl"},
    {"Panel5", "QFrame"},
    {"Splitter5", "QSplitter"},
    {"Label29", "QLabel"},
    {"TabItem3", "QWidget"},
    {"BACKREST", "QButtonGroup"},
    {"RDBACKUP", "QRadioButton"},
    {"RDRESTORE", "QRadioButton"},
    {"OKBtn2", "QPushButton"},
    {"Panel6", "QFrame"},
    {"Label32", "QLabel"},
    {"Panel7", "QFrame"},
    {"TabItem4", "QWidget"},
    {"TabControl2", "QTabWidget"},
    {"TabOptions", "QWidget"},
    {"TabControl1", "QTabWidget"},
    {"Label34", "QLabel"},
    {"Label35", "QLabel"},
    {"StatusBar1", "QFrame"},
};

struct DesignValue {
    const char *name;
    const char *property; // "hidden" stands for QWidget::isHidden()
    QVariant value;
};

const DesignValue kDesignValues[] = {
    {"TAddBtn", "text", QVariant(QStringLiteral("Add"))},
    {"TEditBtn", "text", QVariant(QStringLiteral("Edit"))},
    {"TSaveBtn", "text", QVariant(QStringLiteral("Save"))},
    {"TDeleteBtn", "text", QVariant(QStringLiteral("Delete"))},
    {"TPreviousBtn", "text", QVariant(QStringLiteral("Prior"))},
    {"TNextBtn", "text", QVariant(QStringLiteral("Next"))},
    {"TPrntBtn", "text", QVariant(QStringLiteral("Print"))},
    {"TMenuBtn", "text", QVariant(QStringLiteral("Menu"))},
    {"HelpBtn", "text", QVariant(QStringLiteral("Help"))},
    {"CHKNEWMAPNO", "text", QVariant(QStringLiteral("Do Not Reload Map for every Name and Address Change"))},
    {"CHKBRTHCRD", "text", QVariant(QStringLiteral("Birthday Card"))},
    {"CHKBRTHGFT", "text", QVariant(QStringLiteral("Birthday Gift"))},
    {"CHKXMASCRD", "text", QVariant(QStringLiteral("Christmas Card"))},
    {"CHKXMASGFT", "text", QVariant(QStringLiteral("Christmas Gift"))},
    {"OpenBtn", "text", QVariant(QStringLiteral("Open"))},
    {"ViewPhotoBtn", "text", QVariant(QStringLiteral("View"))},
    {"LocOptnsBtn", "text", QVariant(QStringLiteral("Opt"))},
    {"OpenPhtBtn2", "text", QVariant(QStringLiteral("Open"))},
    {"ViewPhtBtn2", "text", QVariant(QStringLiteral("View"))},
    {"Label26", "text", QVariant(QStringLiteral("URL 1:"))},
    {"Label27", "text", QVariant(QStringLiteral("URL 2:"))},
    {"Label28", "text", QVariant(QStringLiteral("URL 3:"))},
    {"ViewBtn", "text", QVariant(QStringLiteral("View"))},
    {"DellMsgBtn", "text", QVariant(QStringLiteral("Delete"))},
    {"Label25", "text", QVariant(QStringLiteral(" - Receive Mode - "))},
    {"AttachBtn", "text", QVariant(QStringLiteral("Add"))},
    {"DellAttBtn", "text", QVariant(QStringLiteral("Delete"))},
    {"SaveAttBtn", "text", QVariant(QStringLiteral("Save"))},
    {"Edit36", "text", QVariant(QStringLiteral("Schedule Title Background Color"))},
    {"Edit37", "text", QVariant(QStringLiteral("Schedule Title Font Color"))},
    {"Edit38", "text", QVariant(QStringLiteral("Schedule Item Background Color"))},
    {"Edit39", "text", QVariant(QStringLiteral("Schedule Item Font Color"))},
    {"Edit41", "text", QVariant(QStringLiteral("Grid Background Color"))},
    {"Edit49", "text", QVariant(QStringLiteral("Grid Font Color"))},
    {"PrntSetBtn", "text", QVariant(QStringLiteral("Print Setup"))},
    {"OKBtn", "text", QVariant(QStringLiteral("OK"))},
    {"CHKTOEMAIL", "text", QVariant(QStringLiteral("Automatically Fill To EMail Address with above Addresses"))},
    {"ConnectBtn", "text", QVariant(QStringLiteral("Connect"))},
    {"SendBtn", "text", QVariant(QStringLiteral("Send"))},
    {"CHKALL", "text", QVariant(QStringLiteral("Select All"))},
    {"TGConnectBtn2", "text", QVariant(QStringLiteral("Connect Google"))},
    {"ImportFileBtn2", "text", QVariant(QStringLiteral("Import Contacts"))},
    {"ExportFileBtn2", "text", QVariant(QStringLiteral("Export Contacts"))},
    {"DelGContctBtn", "text", QVariant(QStringLiteral("Delete Contacts"))},
    {"TGConnectBtn", "text", QVariant(QStringLiteral("Connect Google"))},
    {"ImportFileBtn", "text", QVariant(QStringLiteral("Import Schedule"))},
    {"ExportFileBtn", "text", QVariant(QStringLiteral("Export Schedule"))},
    {"DelGSchdBtn", "text", QVariant(QStringLiteral("Delete Schedule"))},
    {"SendGoogBtn", "text", QVariant(QStringLiteral("Send to Google"))},
    {"RDBACKUP", "text", QVariant(QStringLiteral("Backup Files"))},
    {"RDRESTORE", "text", QVariant(QStringLiteral("Restore Files"))},
    {"OKBtn2", "text", QVariant(QStringLiteral("OK"))},
    {"Label32", "text", QVariant(QStringLiteral("Copy Files"))},
    {"TAddBtn", "toolTip", QVariant(QStringLiteral("Add Address, Schedule or Note Record  by Tab."))},
    {"TEditBtn", "toolTip", QVariant(QStringLiteral("Go into Edit mode as required"))},
    {"TSaveBtn", "toolTip", QVariant(QStringLiteral("Save changed or added information."))},
    {"TDeleteBtn", "toolTip", QVariant(QStringLiteral("Delete Address, Schedule or Note Record by Tab"))},
    {"TPreviousBtn", "toolTip", QVariant(QStringLiteral("Go to previous record"))},
    {"TNextBtn", "toolTip", QVariant(QStringLiteral("Go to next record"))},
    {"TPrntBtn", "toolTip", QVariant(QStringLiteral("Print Addresses, Schedule Items or Notes"))},
    {"TMenuBtn", "toolTip", QVariant(QStringLiteral("Popup Menu for Touch Screens"))},
    {"CMBEMAIL", "hidden", QVariant(true)},
    {"CMBEMAIL", "editable", QVariant(false)},
    {"Label11", "hidden", QVariant(true)},
    {"TConnectBtn", "toolTip", QVariant(QStringLiteral("Go to Google Contacts and Add Contacts to Address Book"))},
    {"TConnectBtn", "hidden", QVariant(true)},
    {"HelpBtn", "toolTip", QVariant(QStringLiteral("Help with Quillet"))},
    {"CMBSALT", "editable", QVariant(false)},
    {"CHKNEWMAPNO", "checked", QVariant(true)},
    {"CHKBRTHCRD", "checked", QVariant(false)},
    {"CHKBRTHGFT", "checked", QVariant(false)},
    {"CHKXMASCRD", "checked", QVariant(false)},
    {"CHKXMASGFT", "checked", QVariant(false)},
    {"ImageControl1", "toolTip", QVariant(QStringLiteral("Photo or Picture Here"))},
    {"LocOptnsBtn", "hidden", QVariant(true)},
    {"Image1", "hidden", QVariant(true)},
    {"DateEdit1", "calendarPopup", QVariant(true)},
    {"SPNINCHTOP", "minimum", QVariant(0.0)},
    {"SPNINCHTOP", "maximum", QVariant(2.0)},
    {"SPNINCHTOP", "singleStep", QVariant(0.1)},
    {"SPNINCHTOP", "value", QVariant(1.0)},
    {"SPNINCHTOP", "decimals", QVariant(1)},
    {"SPNINCHTOP", "toolTip", QVariant(QStringLiteral("Set Inches from top of page to start printing "))},
    {"CMBGRTCLN", "editable", QVariant(false)},
    {"CMBSALTNFMT", "editable", QVariant(false)},
    {"CMBSALPNC", "editable", QVariant(false)},
    {"Memo2", "toolTip", QVariant(QStringLiteral("Enter or paste Letter Text Here."))},
    {"CMBCLOSE", "editable", QVariant(true)},
    {"AniIndicator1", "minimum", QVariant(0)},
    {"AniIndicator1", "maximum", QVariant(0)},
    {"AniIndicator1", "hidden", QVariant(true)},
    {"StringGrid3", "columnCount", QVariant(3)},
    {"DellMsgBtn", "toolTip", QVariant(QStringLiteral("Delete Selected EMail Message"))},
    {"AttachBtn", "enabled", QVariant(false)},
    {"DellAttBtn", "enabled", QVariant(false)},
    {"SaveAttBtn", "enabled", QVariant(false)},
    {"Label24", "hidden", QVariant(true)},
    {"SPNLBLROWS", "minimum", QVariant(1)},
    {"SPNLBLROWS", "maximum", QVariant(50)},
    {"SPNLBLROWS", "value", QVariant(9)},
    {"SPNLBLCOLS", "minimum", QVariant(1)},
    {"SPNLBLCOLS", "maximum", QVariant(50)},
    {"SPNLBLCOLS", "value", QVariant(3)},
    {"SPNLBLCTOP", "minimum", QVariant(1)},
    {"SPNLBLCTOP", "maximum", QVariant(50)},
    {"SPNLBLCTOP", "value", QVariant(1)},
    {"SPNLBLLTOP", "minimum", QVariant(1)},
    {"SPNLBLLTOP", "maximum", QVariant(50)},
    {"SPNLBLLTOP", "value", QVariant(1)},
    {"SPNLBLCLFT", "minimum", QVariant(1)},
    {"SPNLBLCLFT", "maximum", QVariant(50)},
    {"SPNLBLCLFT", "value", QVariant(1)},
    {"SPNLBLLLFT", "minimum", QVariant(1)},
    {"SPNLBLLLFT", "maximum", QVariant(50)},
    {"SPNLBLLLFT", "value", QVariant(1)},
    {"SPNLBLROWSPC", "minimum", QVariant(1)},
    {"SPNLBLROWSPC", "maximum", QVariant(50)},
    {"SPNLBLROWSPC", "value", QVariant(1)},
    {"SPNLBLROWSPC", "toolTip", QVariant(QStringLiteral("Select Space in millimeters between Columns"))},
    {"SPNLBLCOLSPC", "minimum", QVariant(1)},
    {"SPNLBLCOLSPC", "maximum", QVariant(50)},
    {"SPNLBLCOLSPC", "value", QVariant(1)},
    {"SPNLBLCOLSPC", "toolTip", QVariant(QStringLiteral("Select Space in millimeters between Rows"))},
    {"SPNFNTSZE", "minimum", QVariant(8)},
    {"SPNFNTSZE", "maximum", QVariant(50)},
    {"SPNFNTSZE", "value", QVariant(8)},
    {"Edit36", "readOnly", QVariant(true)},
    {"Edit37", "readOnly", QVariant(true)},
    {"Edit38", "readOnly", QVariant(true)},
    {"Edit39", "readOnly", QVariant(true)},
    {"Edit41", "readOnly", QVariant(true)},
    {"Edit49", "readOnly", QVariant(true)},
    {"CMBADDR", "editable", QVariant(false)},
    {"OKBtn", "hidden", QVariant(true)},
    {"CHKTOEMAIL", "checked", QVariant(false)},
    {"CMBUSERS", "toolTip", QVariant(QStringLiteral("Select Local User to Connect"))},
    {"CMBUSERS", "editable", QVariant(false)},
    {"SendBtn", "toolTip", QVariant(QStringLiteral("Send Data to selected User"))},
    {"SendBtn", "enabled", QVariant(false)},
    {"CHKALL", "toolTip", QVariant(QStringLiteral("Select all above to Send to Other User on LAN or to Google"))},
    {"CHKALL", "checked", QVariant(false)},
    {"Edit34", "toolTip", QVariant(QStringLiteral("Enter Name you want to Display to other Users on LAN"))},
    {"TreeView1", "headerHidden", QVariant(true)},
    {"TreeView1", "rootIsDecorated", QVariant(false)},
    {"TreeView1", "columnCount", QVariant(1)},
    {"TreeView2", "headerHidden", QVariant(true)},
    {"TreeView2", "rootIsDecorated", QVariant(false)},
    {"TreeView2", "columnCount", QVariant(1)},
    {"TreeView3", "headerHidden", QVariant(true)},
    {"TreeView3", "rootIsDecorated", QVariant(false)},
    {"TreeView3", "columnCount", QVariant(1)},
    {"TGConnectBtn2", "toolTip", QVariant(QStringLiteral("Connect to Googl e Calendars"))},
    {"ImportFileBtn2", "toolTip", QVariant(QStringLiteral("Get Contacts from Google Contacts"))},
    {"ImportFileBtn2", "enabled", QVariant(false)},
    {"ExportFileBtn2", "toolTip", QVariant(QStringLiteral("Send Contacts in above List to Google Contacts"))},
    {"ExportFileBtn2", "enabled", QVariant(false)},
    {"DelGContctBtn", "toolTip", QVariant(QStringLiteral("Delete Contacts on Google Contacts"))},
    {"DelGContctBtn", "enabled", QVariant(false)},
    {"TGConnectBtn", "toolTip", QVariant(QStringLiteral("Connect to Googl e Calendars"))},
    {"CMBCALNDRS", "toolTip", QVariant(QStringLiteral("Select Calendar or Schedule"))},
    {"CMBCALNDRS", "editable", QVariant(false)},
    {"ImportFileBtn", "toolTip", QVariant(QStringLiteral("Import Schedule from Google  Calendar"))},
    {"ImportFileBtn", "enabled", QVariant(false)},
    {"ExportFileBtn", "toolTip", QVariant(QStringLiteral("Export Schedule to Google  Calendar"))},
    {"ExportFileBtn", "enabled", QVariant(false)},
    {"DelGSchdBtn", "toolTip", QVariant(QStringLiteral("Delete Schedule from Google  Calendar"))},
    {"DelGSchdBtn", "enabled", QVariant(false)},
    {"Panel11", "hidden", QVariant(true)},
    {"Memo5", "hidden", QVariant(true)},
    {"Image5", "hidden", QVariant(true)},
    {"Label29", "hidden", QVariant(true)},
};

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

bool isA(QObject *object, const QByteArray &className)
{
    // The promoted widgets are checked by their C++ type, the rest by their meta-object.
    if (className == "quillet::ImageControl")
        return dynamic_cast<quillet::ImageControl *>(object) != nullptr;
    if (className == "quillet::DayPlanner")
        return dynamic_cast<quillet::DayPlanner *>(object) != nullptr;
    return object->inherits(className.constData());
}

QStringList entriesOf(QObject *object)
{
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

QStringList pageTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->widget(i)->objectName() + '=' + tabs->tabText(i);
    return titles;
}

} // namespace

class TstMainForm : public QObject {
    Q_OBJECT

    QMainWindow m_window;
    Ui::TPemmo1 ui;

    QObject *named(const QString &name)
    {
        const auto found = m_window.findChildren<QObject *>(name);
        return found.size() == 1 ? found.first() : nullptr;
    }

private slots:
    void initTestCase()
    {
        ui.setupUi(&m_window);
        QCOMPARE(m_window.objectName(), QStringLiteral("TPemmo1"));
        QCOMPARE(m_window.windowTitle(), QStringLiteral("Quillet 4 for Macintosh"));
        QCOMPARE(m_window.size(), QSize(1024, 720));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("className");
        for (const auto &c : kControls)
            QTest::newRow(c.name) << QString::fromLatin1(c.name) << QByteArray(c.className);
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, className);
        QObject *object = named(name);
        QVERIFY2(object, "missing or not unique");
        QVERIFY2(isA(object, className), object->metaObject()->className());
    }

    void designValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        for (const auto &v : kDesignValues)
            QTest::newRow(QByteArray(v.name).append('.').append(v.property).constData())
                << QString::fromLatin1(v.name) << QByteArray(v.property) << v.value;
    }

    void designValues()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        QObject *object = named(name);
        QVERIFY(object);
        if (property == "hidden") {
            auto *widget = qobject_cast<QWidget *>(object);
            QVERIFY(widget);
            QCOMPARE(widget->isHidden(), expected.toBool());
            return;
        }
        const QVariant actual = object->property(property.constData());
        QVERIFY2(actual.isValid(), "no such property");
        if (expected.typeId() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(actual.toDouble(), expected.toDouble()),
                     qPrintable(actual.toString()));
        else
            QCOMPARE(actual, expected);
    }

    void shownTexts_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("text");
        for (const auto &t : kShownTexts)
            QTest::newRow(qPrintable(QString::fromLatin1(t.container) + ": " + t.text))
                << QString::fromLatin1(t.container) << t.text;
    }

    void shownTexts()
    {
        QFETCH(QString, container);
        QFETCH(QString, text);
        QObject *parent = named(container);
        QVERIFY(parent);
        const auto labels = parent->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](const QLabel *l) { return l->text() == text; }));
    }

    void lists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("CMBSALT") << "CMBSALT" << QStringList{"Mr.", "Mrs.", "Ms.", "none"};
        QTest::newRow("CMBGRTCLN") << "CMBGRTCLN"
                                   << QStringList{"Dear", "Attention", "Grettings", "Welcome",
                                                  "To Whom it may concern"};
        QTest::newRow("CMBSALTNFMT") << "CMBSALTNFMT"
                                     << QStringList{"Lastname, Firstname", "Firstname Lastname",
                                                    "Salutation + Lastname"};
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
        QTest::newRow("CMBEMAIL empty") << "CMBEMAIL" << QStringList{};
        QTest::newRow("CMBADDR empty") << "CMBADDR" << QStringList{};
    }

    void lists()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QObject *object = named(name);
        QVERIFY(object);
        QCOMPARE(entriesOf(object), entries);
    }

    void pages()
    {
        QCOMPARE(pageTitles(ui.TabControl1),
                 (QStringList{"TabAddress=Contacts", "TabSchedule=Schedule", "TabNotes=Notes",
                              "TabLetters=Letters", "TabEMail=EMail", "TabOptions=Options"}));
        QCOMPARE(ui.TabControl1->currentWidget(), ui.TabAddress);
        QCOMPARE(pageTitles(ui.TabControl2),
                 (QStringList{"TabItem1=Styles/Options", "TabItem2=EMail", "TabItem3=Share",
                              "TabItem4=Backup/Restore"}));
        QCOMPARE(pageTitles(ui.TabControl3),
                 (QStringList{"TabItem5=Contacts", "TabItem6=Schedules", "TabItem7=Notes"}));
        QCOMPARE(ui.TabControl3->tabPosition(), QTabWidget::South);
        QCOMPARE(ui.TabControl3->parentWidget(), ui.Splitter5);
        QCOMPARE(ui.Calendar1->parentWidget(), ui.TabSchedule);
        QCOMPARE(ui.Planner1->parentWidget(), ui.TabSchedule);
        QCOMPARE(ui.Panel1->parentWidget(), ui.Splitter2);
        QCOMPARE(ui.Splitter2->parentWidget(), ui.Splitter1);
        QCOMPARE(ui.StringGrid1->parentWidget(), ui.Splitter1);
        QCOMPARE(ui.Splitter1->orientation(), Qt::Vertical);
        QCOMPARE(ui.BackupPageView->parentWidget(), ui.TabItem4);
    }

    // The code moves "Delete" between its design place (left 184) and the right of "Menu",
    // so the toolbar buttons sit at absolute places in this order, "Help" at the right edge.
    void toolbar()
    {
        QCOMPARE(ui.ToolBar1->height(), 40);
        const QList<QWidget *> order{ui.TAddBtn,     ui.TEditBtn, ui.TSaveBtn,
                                     ui.TDeleteBtn,  ui.TPreviousBtn, ui.TNextBtn,
                                     ui.TPrntBtn,    ui.TMenuBtn, ui.HelpBtn};
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(order[i]->parentWidget(), ui.ToolBar1);
            if (i > 0)
                QVERIFY2(order[i - 1]->geometry().right() < order[i]->x(),
                         qPrintable(order[i]->objectName()));
        }
        QCOMPARE(ui.TDeleteBtn->x(), 184);
        QVERIFY(ui.ToolBar1->layout() == nullptr);
        QCOMPARE(ui.HelpBtn->x() + ui.HelpBtn->width() + 4, m_window.width());
        QCOMPARE(ui.CMBEMAIL->parentWidget(), ui.ToolBar1);
        QCOMPARE(ui.Label11->parentWidget(), ui.ToolBar1);

        const auto buttons = ui.ToolBar1->findChildren<QAbstractButton *>();
        const auto connect = std::find_if(buttons.begin(), buttons.end(), [](auto *b) {
            return b->text() == QLatin1String("Connect");
        });
        QVERIFY(connect != buttons.end());
        QVERIFY((*connect)->isHidden());
        QCOMPARE((*connect)->toolTip(),
                 QStringLiteral("Go to Google Contacts and Add Contacts to Address Book"));
        const auto labels = ui.ToolBar1->findChildren<QLabel *>();
        const auto selectDate = std::find_if(labels.begin(), labels.end(), [](auto *l) {
            return l->text() == QLatin1String("Select Date:");
        });
        QVERIFY(selectDate != labels.end());
        QVERIFY((*selectDate)->isHidden());

        QCOMPARE(ui.Label34->parentWidget(), ui.StatusBar1);
        QCOMPARE(ui.Label35->parentWidget(), ui.StatusBar1);
        QVERIFY(ui.StatusBar1->layout()->indexOf(ui.Label34)
                < ui.StatusBar1->layout()->indexOf(ui.Label35));
    }
};

QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
