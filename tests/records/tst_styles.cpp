// The style list and its thirty themes, the grids' widths and colours, and the colour
// commands with the colour picker, on a real main window in a scratch data folder.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "clientdataset.h"
#include "tablelayouts.h"
#include "colorpanel.h"
#include "contrast.h"
#include "samplecolors.h"
#include "selcolor.h"
#include "themes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QProxyStyle>
#include <QtTest>

#include "quillettest.h"

#include <functional>
#include <memory>

using quillet::ClientDataSet;
using samplecolors::fontColor;
using samplecolors::setFontColor;

namespace {

// What the picker showed when it opened.
struct PickerSeen {
    // openedOn is the panel's colour when the picker opened. styleSheet is the sheet the picker
    // had at that moment.
    quint32 openedOn = 0;
    QString styleSheet;
};

// Answers the picker: "Select" after putting `colour` on its panel, or "Close".
void answerPicker(bool select, quint32 colour, PickerSeen *seen = nullptr)
{
    // Must be called before the command that opens the picker, because that command blocks until
    // the picker is answered. The lambda captures colour, select and the seen pointer by value, so
    // the PickerSeen itself must outlive the command.
    quillettest::whenModal<TSelColor1>([=](TSelColor1 *w) {
        auto *panel = w->findChild<quillet::ColorPanel *>(QStringLiteral("ColorPanel1"));
        if (seen)
            *seen = {panel->color(), w->styleSheet()};
        // The opening colour is recorded before this call replaces it, so openedOn shows what was
        // handed in.
        panel->setColor(colour);
        w->findChild<QPushButton *>(select ? QStringLiteral("SelectBtn") : QStringLiteral("ExitBtn"))->click();
    });
}

// The text colour a grid's delegate gives a data cell.
struct DelegateAccess : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// Builds a style option from the grid's palette and lets the grid's own delegate fill it for the
// cell. The returned Text colour therefore includes any foreground colour the model supplies for
// that index. Returns 0 when the delegate is not a QStyledItemDelegate.
quint32 cellColour(QTableView *grid, int row, int column)
{
    QStyleOptionViewItem option;
    option.palette = grid->palette();
    auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegate());
    if (!delegate)
        return 0;
    // initStyleOption is protected. The using-declaration in DelegateAccess names it, and the
    // resulting member pointer has the base-class type, so it can be called on any
    // QStyledItemDelegate.
    const auto init = &DelegateAccess::initStyleOption;
    (delegate->*init)(&option, grid->model()->index(row, column));
    return option.palette.color(QPalette::Text).rgba();
}

// The grid's fill is the Base role of its own palette.
quint32 fillColour(QTableView *grid)
{
    return grid->palette().color(QPalette::Base).rgba();
}

// Example: 0x80FF4400 becomes "rgba(255, 68, 0, 128)".
QString rgbaText(quint32 argb)
{
    const QColor c = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A plain text search of the header's style sheet, so it only matches a rule spelled exactly as
// "color: rgba(r, g, b, a)".
bool headerShows(QTableView *grid, quint32 colour)
{
    return grid->horizontalHeader()->styleSheet().contains(QStringLiteral("color: ") + rgbaText(colour));
}

// Contrast ratio between two colours, from 1 (same luminance) to 21. Example: black against white
// gives (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor &a, const QColor &b)
{
    auto lum = [](const QColor &c) {
        // Each sRGB channel is linearised: small values are divided by 12.92, larger ones raised
        // through the 2.4 power curve. The red, green and blue results are then weighted into one
        // luminance.
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    // The 0.05 added to each side keeps the ratio finite when one colour is pure black.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

class StylesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void thirtyThemesLoadReadably();
    void themesLookLikeTheirNames_data();
    void themesLookLikeTheirNames();

    void pickingAStyle_data();
    void pickingAStyle();
    void pickedNameIsWrittenAndFoundAgain_data();
    void pickedNameIsWrittenAndFoundAgain();

    void styleFileOnOptionsPageChange_data();
    void styleFileOnOptionsPageChange();

    void firstActivationWithoutOptions();
    void storedGridFontColourWinsOverTheStyle();
    void textInTheBackgroundColourStaysVisible_data();
    void textInTheBackgroundColourStaysVisible();
    void styleColourStaysReadableOnADarkGrid();
    void gridsTakeTheThemeWhileNoBackgroundIsChosen_data();
    void gridsTakeTheThemeWhileNoBackgroundIsChosen();
    void styleColourWhileNoneIsChosen_data();
    void styleColourWhileNoneIsChosen();
    void gridFontCommandThenStyleKeepsThePreviousColour();
    void gridsShowNoPictureColumn();
    void firstStyleIsNotCut();

    void sampleColourCommands_data();
    void sampleColourCommands();
    void clickingASampleEditOpensThePicker();
    void gridBackgroundFromThePlannerMenu_data();
    void gridBackgroundFromThePlannerMenu();

private:
    Ui::TPemmo1 *ui() const { return m_main->ui; }
    void startMain();
    void addContactAndMessages();
    // The four grids whose colours and widths the tests check: contacts, letters, mail and
    // StringGrid4.
    QList<QTableView *> grids() const
    {
        return {ui()->StringGrid1, ui()->LettersPageView->ui->StringGrid2, ui()->MailPageView->ui->StringGrid3, ui()->StringGrid4};
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_old;
    quillet::AppState m_appState;
    std::unique_ptr<quillet::Store> m_tables;
    std::unique_ptr<TPemmo1> m_main;
    TSelColor1 *m_colour = nullptr;
};

void StylesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_old = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    startMain();
}

// Stands in for a program restart. The old window goes first because it holds references to the
// state and store replaced next. A new window then reads whatever option files the previous one
// wrote into the scratch folder.
void StylesTest::startMain()
{
    m_main.reset();
    m_appState = {};
    m_tables = std::make_unique<quillet::Store>(m_appState);
    m_main = std::make_unique<TPemmo1>(*m_tables, m_appState);
    m_main->FormCreate();
    // The picker is rebuilt because it holds a reference to the state just replaced and needs the
    // new main window as parent.
    delete m_colour;
    m_colour = new TSelColor1(m_appState, m_main.get());
    TPemmo1::OtherWindows others;
    others.colour = m_colour;
    m_main->setOtherWindows(others);
}

// The picker is deleted and nulled before the main window, and the directory is restored before
// the temporary folder is removed.
void StylesTest::cleanup()
{
    delete m_colour;
    m_colour = nullptr;
    m_main.reset();
    QDir::setCurrent(m_old);
    m_dir.reset();
}

// One contact, one letter slot (letters stay empty), three message rows.
void StylesTest::addContactAndMessages()
{
    // The contact is posted but not saved to a file. The mail grid is a QTableWidget filled
    // directly with texts "m00" to "m22", so every grid under test has at least one row.
    ClientDataSet *c = m_main->store().ClientDataSet1;
    c->append();
    c->setValue(QStringLiteral("LastName"), QStringLiteral("Doe"));
    c->setValue(QStringLiteral("FirstName"), QStringLiteral("Jane"));
    c->post();
    QTableWidget *messages = ui()->MailPageView->ui->StringGrid3;
    messages->setRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            messages->setItem(r, col, new QTableWidgetItem(QStringLiteral("m%1%2").arg(r).arg(col)));
}

// ---- the themes ---------------------------------------------------------------------------

void StylesTest::thirtyThemesLoadReadably()
{
    // The style list has one item per theme plus one empty item. Each theme must load, match its
    // list text with the leading space trimmed, have no '@' placeholder left and keep four
    // text-on-fill role pairs at contrast 4.5 or more. All theme sheets must differ from one
    // another.
    QListWidget *list = ui()->ListBox1;
    QCOMPARE(list->count(), themes::Count + 1);
    QSet<QString> sheets;
    for (int i = 0; i < themes::Count; ++i) {
        const std::optional<themes::Theme> t = themes::load(i);
        QVERIFY2(t, qPrintable(QString::number(i)));
        QCOMPARE(t->name, list->item(i)->text().trimmed());
        QVERIFY(!t->styleSheet.contains(QLatin1Char('@'))); // every placeholder filled
        const QPalette &p = t->palette;
        const struct {
            QPalette::ColorRole fg, bg;
        } pairs[] = {{QPalette::WindowText, QPalette::Window},
                     {QPalette::Text, QPalette::Base},
                     {QPalette::ButtonText, QPalette::Button},
                     {QPalette::HighlightedText, QPalette::Highlight}};
        for (const auto &pair : pairs)
            QVERIFY2(contrast(p.color(pair.fg), p.color(pair.bg)) >= 4.5,
                     qPrintable(t->name + QStringLiteral(" role %1").arg(int(pair.fg))));
        sheets.insert(t->styleSheet);
    }
    QCOMPARE(sheets.size(), themes::Count); // thirty different looks
    QVERIFY(!themes::load(themes::Count));   // the empty last item
    QVERIFY(!themes::load(-1));
}

void StylesTest::themesLookLikeTheirNames_data()
{
    // "hue" is the expected HSL hue of the highlight colour, with 25 degrees of tolerance either
    // way. Example: Coral's 15 accepts hues from 0 to 40.
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("hue"); // of the highlight; -1: any
    QTest::newRow("Air") << 0 << false << -1;
    QTest::newRow("Coral Crystal") << 5 << false << 15;
    QTest::newRow("Coral Dark") << 6 << true << 15;
    QTest::newRow("Dark") << 7 << true << -1;
    QTest::newRow("Emerald Crystal") << 9 << false << 145;
    QTest::newRow("Emerald Dark") << 10 << true << 145;
    QTest::newRow("Modern Dark") << 13 << true << -1;
    QTest::newRow("iOS") << 15 << false << 212;
    QTest::newRow("Light") << 18 << false << -1;
    QTest::newRow("Purple") << 27 << true << 270;
    QTest::newRow("Green") << 28 << false << 115;
    QTest::newRow("Black") << 29 << true << -1;
}

void StylesTest::themesLookLikeTheirNames()
{
    QFETCH(int, position);
    QFETCH(bool, dark);
    QFETCH(int, hue);
    const std::optional<themes::Theme> t = themes::load(position);
    QVERIFY(t);
    const QColor window = t->palette.color(QPalette::Window);
    // A theme counts as dark when its Window colour has lightness below one half.
    QCOMPARE(window.lightnessF() < 0.5, dark);
    if (hue >= 0)
        QVERIFY2(std::abs(t->palette.color(QPalette::Highlight).hslHue() - hue) <= 25,
                 qPrintable(QString::number(t->palette.color(QPalette::Highlight).hslHue())));
}

// ---- the style list -----------------------------------------------------------------------

void StylesTest::pickingAStyle_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    // The row is named " Air", with the leading space the list item has, while the stored name is
    // "Air".
    QTest::newRow(" Air") << 0 << "Air";
    QTest::newRow("Coral Dark") << 6 << "Coral Dark";
    QTest::newRow("Black") << 29 << "Black";
    QTest::newRow("empty last item") << 30 << "";
}

// Starts from Blend (3) so the empty item's "nothing changes" result has a real sheet to compare
// with. The grid font colour and the background sample are set to odd values so the recolouring
// after a pick shows in FONT_COLOR and the mail grid's fill.
void StylesTest::pickingAStyle()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    m_main->SetStyle(3); // a look to start from: Blend
    const QString before = m_main->styleSheet();
    m_main->state().GRID_FONT_COLOR = 0xFF123456u;
    setFontColor(ui()->Edit41, 0xFFEEEEEEu);

    // A real click on the list, shown on the Options page.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    ui()->TabControl1->setCurrentWidget(ui()->TabOptions);
    ui()->TabControl2->setCurrentWidget(ui()->TabItem1);
    QListWidget *list = ui()->ListBox1;
    QListWidgetItem *item = list->item(position);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());

    // The empty last item still sets the name (to "") and the index (to 30).
    QCOMPARE(m_main->state().STYLE_NAME, name);
    QCOMPARE(m_main->state().STYLE_INDEX, position);
    const std::optional<themes::Theme> t = themes::load(position);
    QCOMPARE(bool(t), position < themes::Count);
    if (t) {
        QCOMPARE(m_main->styleSheet(), t->styleSheet);
        // The application palette changes too, not only the main window's sheet.
        QCOMPARE(qApp->palette().color(QPalette::Window), t->palette.color(QPalette::Window));
        // Fusion, under the themes' own touches
        const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(proxy);
        QCOMPARE(proxy->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    } else {
        QCOMPARE(m_main->styleSheet(), before); // the look stays as it was
    }
    // The grids are recoloured, the busy cursor is gone again.
    QCOMPARE(m_main->state().FONT_COLOR, 0xFF123456u);
    QCOMPARE(fillColour(ui()->MailPageView->ui->StringGrid3), 0xFFEEEEEEu);
    // The busy cursor set during a pick must be unset again, both on the list and on the Options
    // page.
    QVERIFY(!list->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!ui()->TabOptions->testAttribute(Qt::WA_SetCursor));
    // Nothing is written by a pick.
    ClientDataSet stored(QStringLiteral("stored"));
    stored.setFileName(m_dir->filePath(QStringLiteral("Options.cds")));
    stored.open();
    QCOMPARE(stored.recordCount(), 0);
    m_main->hide();
}

void StylesTest::pickedNameIsWrittenAndFoundAgain_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("stored");
    // "selectedAfterRestart" is the list row selected after the restart, and "appliedAfterRestart"
    // is the theme whose sheet is applied. The empty item selects nothing yet applies theme 0.
    QTest::addColumn<int>("selectedAfterRestart"); // -1: no item
    QTest::addColumn<int>("appliedAfterRestart");
    QTest::newRow(" Air is stored as Air") << 0 << "Air" << 0 << 0;
    QTest::newRow("Emerald Dark") << 10 << "Emerald Dark" << 10 << 10;
    QTest::newRow("empty item: nothing matches, the first style applies") << 30 << "" << -1 << 0;
}

// The pick is written with UpDateOptionsFile(), read back from Options.cds, and then a restart
// must find the name, select its row and apply its sheet.
void StylesTest::pickedNameIsWrittenAndFoundAgain()
{
    QFETCH(int, position);
    QFETCH(QString, stored);
    QFETCH(int, selectedAfterRestart);
    QFETCH(int, appliedAfterRestart);
    m_main->ListBox1ItemClick(ui()->ListBox1->item(position));
    m_main->UpDateOptionsFile();

    ClientDataSet check(QStringLiteral("check"));
    check.setFileName(m_dir->filePath(QStringLiteral("Options.cds")));
    check.open();
    QCOMPARE(check.value(QStringLiteral("Style")).toString(), stored);
    check.close();

    // Style 7 is applied first so a restart that applied nothing would leave a visibly different
    // sheet.
    m_main->SetStyle(7); // something else, so the restart's style is seen
    startMain();
    QCOMPARE(m_main->state().STYLE_NAME, stored);
    QCOMPARE(m_main->state().STYLE_INDEX, appliedAfterRestart);
    const QList<QListWidgetItem *> selected = ui()->ListBox1->selectedItems();
    QCOMPARE(selected.isEmpty() ? -1 : ui()->ListBox1->row(selected.first()), selectedAfterRestart);
    QCOMPARE(m_main->styleSheet(), themes::load(appliedAfterRestart)->styleSheet);
}

void StylesTest::styleFileOnOptionsPageChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("a file in the style folder") << "Mine.qss" << true;
    QTest::newRow("no such file") << "Other.qss" << false;
    QTest::newRow("a path out of the folder") << "../Outside.qss" << false;
    QTest::newRow("the folder itself") << "." << false;
}

// The same sheet is written inside Styles and one folder up as Outside.qss. "../Outside.qss"
// therefore names a real file, and is rejected only for leaving the style folder.
void StylesTest::styleFileOnOptionsPageChange()
{
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    const QString sheet = QStringLiteral("QLabel { margin: 1px; }");
    QDir(m_dir->path()).mkpath(QStringLiteral("Styles"));
    for (const QString &file : {QStringLiteral("Styles/Mine.qss"), QStringLiteral("Outside.qss")}) {
        QFile f(m_dir->filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sheet.toUtf8());
    }
    // The path ends in a slash, so the file name is appended directly. FONT_COLOR starts black, so
    // the grids' setup turning it white proves they were redone.
    m_main->state().STYLE_PATH = m_dir->filePath(QStringLiteral("Styles/"));
    m_main->state().STYLE_NAME = name;
    m_main->state().FONT_COLOR = 0xFF000000u;
    // The application-wide sheet is cleared before and after, because it would otherwise carry
    // into the next test.
    qApp->setStyleSheet(QString());

    // Switching to page 1 of the Options tab is the page change that loads the style file.
    ui()->TabControl2->setCurrentIndex(1); // a page change on the Options tab

    QCOMPARE(qApp->styleSheet(), loaded ? sheet : QString());
    // With a style file the grids are set up and coloured again (none chosen: white).
    QCOMPARE(m_main->state().FONT_COLOR, loaded ? 0xFFFFFFFFu : 0xFF000000u);
    if (loaded)
        QCOMPARE(ui()->MailPageView->ui->StringGrid3->columnWidth(0), 300);
    qApp->setStyleSheet(QString());
}

// ---- the grids ----------------------------------------------------------------------------

void StylesTest::firstActivationWithoutOptions()
{
    // On a first start nothing is selected, the grid font colour is 0xFFF5F5DC and there is no
    // sheet. FormActivate must set the grid font colour and FONT_COLOR to white, colour every
    // grid, and lay out 30-pixel rows and headers.
    addContactAndMessages();
    QVERIFY(ui()->ListBox1->selectedItems().isEmpty());
    QCOMPARE(m_main->state().GRID_FONT_COLOR, 0xFFF5F5DCu);
    QCOMPARE(m_main->styleSheet(), QString()); // no style on a first start
    m_main->FormActivate();

    QCOMPARE(m_main->state().GRID_FONT_COLOR, 0xFFFFFFFFu);
    QCOMPARE(m_main->state().FONT_COLOR, 0xFFFFFFFFu);
    for (QTableView *g : grids()) {
        // No background chosen: the theme's base colour, with the style's white shown
        // where it reads on it and black or white where it does not.
        const quint32 base = QApplication::palette(g).color(QPalette::Base).rgba();
        QCOMPARE(fillColour(g), base);
        // Example: on a dark base white passes unchanged, while on a light base the readable black
        // or white replaces it.
        const quint32 shown = quillet::readableOn(0xFFFFFFFFu, base);
        QVERIFY2(headerShows(g, shown), qPrintable(g->objectName()));
        QCOMPARE(g->horizontalHeader()->height(), 30);
        QCOMPARE(g->verticalHeader()->defaultSectionSize(), 30);
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QCOMPARE(g->rowHeight(r), 30);
            for (int c = 0; c < g->model()->columnCount(); ++c)
                QCOMPARE(cellColour(g, r, c), shown);
        }
    }
    // The colour step's widths replace SetGrid's (the picture columns stay hidden).
    auto widths = [](QTableView *g) {
        QSet<int> w;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                w.insert(g->columnWidth(c));
        return w;
    };
    QCOMPARE(ui()->StringGrid1->model()->columnCount(), 21);
    QCOMPARE(widths(ui()->StringGrid1), QSet<int>{120});
    QCOMPARE(widths(ui()->StringGrid4), QSet<int>{150}); // ID, LastUpdated too
    QCOMPARE(ui()->MailPageView->ui->StringGrid3->columnWidth(0), 300);
    QCOMPARE(ui()->LettersPageView->ui->StringGrid2->columnWidth(0), 120);
    QStringList header;
    for (int c = 0; c < 3; ++c)
        header << ui()->MailPageView->ui->StringGrid3->horizontalHeaderItem(c)->text();
    QCOMPARE(header, (QStringList{"Date", "From EMail", "Subject"}));

    // SetGrid alone: contacts 156, notes 150 with the three hidden columns.
    m_main->SetGrid();
    QCOMPARE(widths(ui()->StringGrid1), QSet<int>{156});
    QCOMPARE(ui()->StringGrid4->columnWidth(0), 0);
    QCOMPARE(ui()->StringGrid4->columnWidth(7), 0);
    QCOMPARE(ui()->StringGrid4->columnWidth(8), 0);
    QCOMPARE(ui()->StringGrid4->columnWidth(1), 150);
}

// The grids never show a column of raw "(BLOB)" picture cells, however often they are
// laid out or rebuilt.
void StylesTest::gridsShowNoPictureColumn()
{
    // The note has a text in field 1 and PNG-signature bytes in field 7. Colouring, laying out and
    // a model rebuild through dataReset follow in turn, and after all three every column headed
    // "Picture..." must still be hidden and no other.
    ClientDataSet *notes = m_main->store().ClientDataSet3;
    notes->append();
    notes->setValue(1, QStringLiteral("Pictured"));
    notes->setValue(7, QByteArray("\x89PNG"));
    notes->post();
    m_main->SetGridColor();
    m_main->SetGrid();
    emit notes->dataReset(); // as a reopened table does: the grid's model is rebuilt
    for (QTableView *g : {static_cast<QTableView *>(ui()->StringGrid1), static_cast<QTableView *>(ui()->StringGrid4)}) {
        QVERIFY(g->model()->columnCount() > 0);
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const bool picture = g->model()->headerData(c, Qt::Horizontal).toString().startsWith(QLatin1String("Picture"));
            QCOMPARE(g->isColumnHidden(c), picture);
        }
    }
}

void StylesTest::storedGridFontColourWinsOverTheStyle()
{
    // Diamond (row 8) is picked, then a grid font colour and a background are set on the samples
    // and written. After a restart the stored font colour must win over the style's orange in the
    // state, in the cells of two grids, and the fill must come from the stored background.
    m_main->ListBox1ItemClick(ui()->ListBox1->item(8)); // Diamond brings orange
    setFontColor(ui()->Edit49, 0xFF112233u);
    setFontColor(ui()->Edit41, 0xFFFAFAFAu);
    m_main->UpDateOptionsFile();
    startMain();
    addContactAndMessages();
    QCOMPARE(m_main->state().STYLE_INDEX, 8);
    QCOMPARE(m_main->state().GRID_FONT_COLOR, 0xFF112233u);
    m_main->FormActivate();
    QCOMPARE(m_main->state().FONT_COLOR, 0xFF112233u);
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 1), 0xFF112233u);
    QCOMPARE(cellColour(ui()->MailPageView->ui->StringGrid3, 2, 2), 0xFF112233u);
    QCOMPARE(fillColour(ui()->StringGrid4), 0xFFFAFAFAu);
}

void StylesTest::textInTheBackgroundColourStaysVisible_data()
{
    // "shown" is what the cells and headers must display when text and fill are the same colour.
    // "readable" is a font colour with enough contrast. Example: 0xFF808080 on black gives a ratio
    // of about 5.3.
    QTest::addColumn<quint32>("colour"); // grid background and grid font alike
    QTest::addColumn<quint32>("shown");
    QTest::addColumn<quint32>("readable"); // a font colour that reads well on it
    QTest::newRow("the default samples: black on black") << 0xFF000000u << 0xFFFFFFFFu << 0xFF808080u;
    QTest::newRow("white on white") << 0xFFFFFFFFu << 0xFF000000u << 0xFF595959u;
    QTest::newRow("navy on navy") << 0xFF000080u << 0xFFFFFFFFu << 0xFFFFFF00u;
}

// Both samples get the same colour and are written, then a restart and activation follow. The
// state keeps that colour while every grid draws its header and cells in the row's "shown" colour.
void StylesTest::textInTheBackgroundColourStaysVisible()
{
    QFETCH(quint32, colour);
    QFETCH(quint32, shown);
    QFETCH(quint32, readable);
    setFontColor(ui()->Edit41, colour);
    setFontColor(ui()->Edit49, colour);
    m_main->UpDateOptionsFile(); // stores both, as a close does
    startMain();
    addContactAndMessages();
    m_main->FormActivate();
    QCOMPARE(m_main->state().FONT_COLOR, colour); // the colour applied is still the stored one
    for (QTableView *g : grids()) {
        QCOMPARE(fillColour(g), colour);
        QVERIFY(headerShows(g, shown));
    }
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 0), shown);
    QCOMPARE(cellColour(ui()->MailPageView->ui->StringGrid3, 1, 2), shown);

    // A font colour that reads well on the background is shown as it is ...
    setFontColor(ui()->Edit49, readable);
    m_main->UpDateOptionsFile();
    m_main->SetGridColor();
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 0), readable);
    // ... one merely close to it (contrast below 4.5:1) gives way as the same one does.
    const quint32 close = QColor::fromRgba(colour).lightnessF() < 0.5 ? 0xFF303030u : 0xFFEEEEEEu;
    setFontColor(ui()->Edit49, close);
    m_main->UpDateOptionsFile();
    m_main->SetGridColor();
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 0), shown);
}

// With no grid font colour chosen, the dark styles' blue text is not left on a black grid.
void StylesTest::styleColourStaysReadableOnADarkGrid()
{
    // With a black fill and Dark selected (set directly, no click), SetGridColor takes the style's
    // blue into FONT_COLOR. Blue on black has a ratio of about 2.4, so the cells show white.
    addContactAndMessages();
    setFontColor(ui()->Edit41, 0xFF000000u);
    ui()->ListBox1->setCurrentRow(7); // Dark: blue
    m_main->SetGridColor();
    QCOMPARE(m_main->state().FONT_COLOR, 0xFF0000FFu);
    for (QTableView *g : {static_cast<QTableView *>(ui()->StringGrid1),
                          static_cast<QTableView *>(ui()->MailPageView->ui->StringGrid3)})
        QCOMPARE(cellColour(g, 0, 1), 0xFFFFFFFFu);
}

void StylesTest::gridsTakeTheThemeWhileNoBackgroundIsChosen_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("themeFill"); // false: the grids stay black
    QTest::newRow("first start") << "first start" << true;
    QTest::newRow("none chosen, written and read again") << "written" << true;
    QTest::newRow("black picked, written and read again") << "black picked" << false;
    QTest::newRow("black in a file from before the note") << "older file" << false;
}

// With no grid background chosen, a light theme's grids are light: its base colours, its
// text readable on them, the empty area below the rows alike. The file still stores the
// default black; a black the user picked stays, and so does one that cannot be told apart.
void StylesTest::gridsTakeTheThemeWhileNoBackgroundIsChosen()
{
    // "written" stores the defaults and restarts. "black picked" first selects black through
    // Edit41Click. Both histories store the same black, so the options record alone cannot tell
    // them apart. "older file" removes Quillet.ini and writes an Options.cds holding only Style
    // and GridBackClr before restarting.
    QFETCH(QString, history);
    QFETCH(bool, themeFill);
    const int light = 18;
    if (history == QLatin1String("written") || history == QLatin1String("black picked")) {
        if (history == QLatin1String("black picked")) {
            answerPicker(true, 0xFF000000u);
            m_main->Edit41Click();
        }
        m_main->UpDateOptionsFile();
        ClientDataSet stored(QStringLiteral("stored"));
        stored.setFileName(m_dir->filePath(QStringLiteral("Options.cds")));
        stored.open();
        QCOMPARE(quint32(stored.value(QStringLiteral("GridBackClr")).toLongLong()), 0xFF000000u);
        stored.close();
        startMain();
    } else if (history == QLatin1String("older file")) {
        // The window is destroyed before the files are replaced, and the restart below reads them.
        m_main.reset();
        QFile::remove(m_dir->filePath(QStringLiteral("Quillet.ini")));
        layouts::writeRecords(m_dir->filePath(QStringLiteral("Options.cds")), layouts::options(),
                              {{{"Style", "Air"}, {"GridBackClr", qint64(0xFF000000u)}}});
        startMain();
    }
    addContactAndMessages();
    // The window is shown and exposed so the viewport has its real size and grab() paints what a
    // user would see.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->FormActivate();
    m_main->ListBox1ItemClick(ui()->ListBox1->item(light));
    const QColor base = themes::load(light)->palette.color(QPalette::Base);
    for (QTableView *g : grids()) {
        const QColor fill = g->palette().color(QPalette::Base);
        QCOMPARE(fill, themeFill ? base : QColor(Qt::black));
        // The viewport's background role must use the same colour, or the area below the last row
        // would show another fill.
        QCOMPARE(g->viewport()->palette().color(g->viewport()->backgroundRole()), fill); // the empty area
        QVERIFY2(quillet::contrastRatio(QColor::fromRgba(cellColour(g, 0, 1)), fill) >= 4.5,
                 qPrintable(g->objectName()));
    }
    // The empty area below the rows shows the grid's colour.
    QWidget *contacts = ui()->StringGrid1->viewport();
    // The sample pixel is in the middle, three pixels above the bottom, below the single 30-pixel
    // row.
    QVERIFY(contacts->height() > 40); // one row of 30, then the empty area
    const QImage shot = contacts->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 3).rgb(),
             (themeFill ? base : QColor(Qt::black)).rgb());
    m_main->hide();
}

void StylesTest::styleColourWhileNoneIsChosen_data()
{
    // Each row is the grid font colour a style supplies when none was chosen; "no selection" and
    // styles without one give white.
    QTest::addColumn<int>("position"); // -1: nothing selected
    QTest::addColumn<quint32>("colour");
    QTest::newRow("no selection") << -1 << 0xFFFFFFFFu;
    QTest::newRow("Air") << 0 << 0xFFFFFFFFu;
    QTest::newRow("Coral Crystal") << 5 << 0xFF0000FFu;
    QTest::newRow("Diamond") << 8 << 0xFFFFA500u;
    QTest::newRow("Emerald Crystal") << 9 << 0xFF000000u;
    QTest::newRow("Modern Dark") << 13 << 0xFF4169E1u;
    QTest::newRow("iOS") << 15 << 0xFFFA8072u;
    QTest::newRow("Transparent") << 25 << 0xFFF0FBFFu;
    QTest::newRow("SlateGrey: none of its own") << 26 << 0xFFFFFFFFu;
    QTest::newRow("empty item") << 30 << 0xFFFFFFFFu;
}

// The grey fill 0xFF7F7F7F matches none of the row colours, so the style's colour is taken into
// both state values. A second SetGridColor under another style must keep it, because a colour is
// now set.
void StylesTest::styleColourWhileNoneIsChosen()
{
    QFETCH(int, position);
    QFETCH(quint32, colour);
    addContactAndMessages();
    setFontColor(ui()->Edit41, 0xFF7F7F7Fu); // a background none of the colours matches
    if (position >= 0)
        ui()->ListBox1->setCurrentRow(position);
    m_main->SetGridColor();
    QCOMPARE(m_main->state().GRID_FONT_COLOR, colour);
    QCOMPARE(m_main->state().FONT_COLOR, colour);
    // Shown as it is where it reads well on the grey fill, else in black or white.
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 0), quillet::readableOn(colour, 0xFF7F7F7Fu));
    // From now on the style's colour is not used again.
    ui()->ListBox1->setCurrentRow(position == 8 ? 5 : 8);
    m_main->SetGridColor();
    QCOMPARE(m_main->state().FONT_COLOR, colour);
}

// The grid font command changes only the sample, not the state. The first column and the header
// keep the state colour while the other columns show the sample at once. A style click reapplies
// the state colour everywhere, and writing the options moves the sample's colour into the state.
void StylesTest::gridFontCommandThenStyleKeepsThePreviousColour()
{
    addContactAndMessages();
    setFontColor(ui()->Edit41, 0xFF000000u); // a black grid, on which both colours read
    m_main->state().GRID_FONT_COLOR = 0xFFA0B0C0u;
    m_main->SetGridColor();

    answerPicker(true, 0xFFC0FFEEu);
    m_main->Edit49Click();
    QCOMPARE(fontColor(ui()->Edit49), 0xFFC0FFEEu);
    QCOMPARE(m_main->state().GRID_FONT_COLOR, 0xFFA0B0C0u); // not until the next options write
    for (QTableView *g : {static_cast<QTableView *>(ui()->StringGrid1),
                          static_cast<QTableView *>(ui()->MailPageView->ui->StringGrid3)}) {
        QCOMPARE(cellColour(g, 0, 0), 0xFFA0B0C0u); // the first column keeps its colour
        QCOMPARE(cellColour(g, 0, 1), 0xFFC0FFEEu);
        QVERIFY(headerShows(g, 0xFFA0B0C0u));     // and so does the header row
    }

    m_main->ListBox1ItemClick(ui()->ListBox1->item(2));
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 1), 0xFFA0B0C0u);
    QCOMPARE(m_main->state().FONT_COLOR, 0xFFA0B0C0u);

    m_main->UpDateOptionsFile(); // the write takes the sample's colour
    m_main->SetGridColor();
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 1), 0xFFC0FFEEu);
}

// ---- colour commands ----------------------------------------------------------------------

void StylesTest::sampleColourCommands_data()
{
    // Each of the six sample edits is tried with Select and with Close, giving twelve rows.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("select");
    for (const char *edit : {"Edit36", "Edit37", "Edit38", "Edit39", "Edit41", "Edit49"}) {
        QTest::addRow("%s Select", edit) << QString::fromLatin1(edit) << true;
        QTest::addRow("%s Close", edit) << QString::fromLatin1(edit) << false;
    }
}

// The command for each sample is run through a member-function pointer. It must hand the sample's
// colour to the picker through WKCOLOR and clear CANCEL_FLG, which is set beforehand. The picker
// must wear the current sheet from SetStyle(13).
void StylesTest::sampleColourCommands()
{
    QFETCH(QString, edit);
    QFETCH(bool, select);
    addContactAndMessages();
    m_main->FormActivate();
    m_main->SetStyle(13);
    auto *sample = m_main->findChild<QLineEdit *>(edit);
    QVERIFY(sample);
    setFontColor(sample, 0xFF336699u);
    const QMap<QString, void (TPemmo1::*)()> handlers = {
        {"Edit36", &TPemmo1::Edit36Click}, {"Edit37", &TPemmo1::Edit37Click},
        {"Edit38", &TPemmo1::Edit38Click}, {"Edit39", &TPemmo1::Edit39Click},
        {"Edit41", &TPemmo1::Edit41Click}, {"Edit49", &TPemmo1::Edit49Click}};
    const quint32 fillBefore = fillColour(ui()->StringGrid1);
    const quint32 cellBefore = cellColour(ui()->StringGrid1, 0, 1);

    PickerSeen seen;
    // The picked colour is half transparent, and the sample must keep its 0x80 alpha.
    answerPicker(select, 0x80FF4400u, &seen);
    m_main->state().CANCEL_FLG = true;
    (m_main.get()->*handlers.value(edit))();

    QCOMPARE(m_main->state().WKCOLOR, 0xFF336699u);
    QCOMPARE(seen.openedOn, 0xFF336699u);
    QVERIFY(!m_main->state().CANCEL_FLG);
    QCOMPARE(seen.styleSheet, m_main->styleSheet()); // the picker wears the current style
    const quint32 expected = select ? 0x80FF4400u : 0xFF336699u;
    QCOMPARE(fontColor(sample), expected);
    QCOMPARE(sample->palette().color(QPalette::Text).rgba(), expected);
    // Only Edit41 with Select changes the grids' fill, and only Edit49 with Select changes the
    // cell text directly. The other four samples leave both grids as they were.
    const bool fills = edit == QLatin1String("Edit41") && select;
    const bool fonts = edit == QLatin1String("Edit49") && select;
    for (QTableView *g : grids()) {
        QCOMPARE(fillColour(g), fills ? 0x80FF4400u : fillBefore);
    }
    // A new fill leaves the font colour as it was, drawn readable on the new fill.
    QCOMPARE(cellColour(ui()->StringGrid1, 0, 1),
             fonts ? 0x80FF4400u : fills ? quillet::readableOn(cellBefore, 0x80FF4400u) : cellBefore);
}

// A real mouse click on the sample edit opens the picker just as the command does. After either
// answer the flag is clear, and Close keeps the colour chosen before.
void StylesTest::clickingASampleEditOpensThePicker()
{
    setFontColor(ui()->Edit38, 0xFF445566u);
    answerPicker(true, 0xFF00AA00u);
    QTest::mouseClick(ui()->Edit38, Qt::LeftButton);
    QCOMPARE(fontColor(ui()->Edit38), 0xFF00AA00u);
    QVERIFY(!m_main->state().CANCEL_FLG);

    // Cancelling keeps the colour and leaves the flag clear.
    answerPicker(false, 0xFFAA0000u);
    QTest::mouseClick(ui()->Edit38, Qt::LeftButton);
    QCOMPARE(fontColor(ui()->Edit38), 0xFF00AA00u);
    QVERIFY(!m_main->state().CANCEL_FLG);
}

void StylesTest::gridBackgroundFromThePlannerMenu_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("Select") << true;
    QTest::newRow("Close") << false;
}

// The planner menu command opens the picker on WKCOLOR, not on the background sample's colour, and
// leaves WKCOLOR unchanged. Select sets the background sample and fills all four grids; Close
// changes neither.
void StylesTest::gridBackgroundFromThePlannerMenu()
{
    QFETCH(bool, select);
    addContactAndMessages();
    m_main->FormActivate();
    setFontColor(ui()->Edit41, 0xFF101010u);
    m_main->state().WKCOLOR = 0xFF998877u; // what the last colour command handed in
    const quint32 fillBefore = fillColour(ui()->LettersPageView->ui->StringGrid2);
    PickerSeen seen;
    answerPicker(select, 0xFFDDEEFFu, &seen);
    m_main->MenuItem10Click();

    QCOMPARE(seen.openedOn, 0xFF998877u);
    QCOMPARE(m_main->state().WKCOLOR, 0xFF998877u);
    QVERIFY(!m_main->state().CANCEL_FLG);
    const quint32 expected = select ? 0xFFDDEEFFu : fillBefore;
    QCOMPARE(fontColor(ui()->Edit41), select ? 0xFFDDEEFFu : 0xFF101010u);
    for (QTableView *g : grids())
        QCOMPARE(fillColour(g), expected);
}

// The first style name keeps clear of the list's frame, and every name has its full height.
void StylesTest::firstStyleIsNotCut()
{
    // The list is resized and laid out without being shown, so visualItemRect() gives real
    // geometry. The first item must start at least two pixels down and be as tall as a line of the
    // list's font.
    QListWidget *list = ui()->ListBox1;
    list->resize(300, 140);
    list->doItemsLayout();
    const QRect first = list->visualItemRect(list->item(0));
    QCOMPARE(list->item(0)->text(), QStringLiteral(" Air"));
    QVERIFY2(first.top() >= 2, qPrintable(QString::number(first.top())));
    QVERIFY(first.height() >= list->fontMetrics().height());
}

QTEST_MAIN(StylesTest)
#include "tst_styles.moc"
