// The settings record in Options.cds: defaults, reading at start-up, writing at close and
// on "Save" of the Options tab, the default To addresses and the Options tab's pages.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "sharepageview.h"

#include "appsettings.h"
#include "datetimetext.h"
#include "samplecolors.h"
#include "tablelayouts.h"

#include "errordisplay.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include "prntprmpt.h"

#include <QPageSetupDialog>
#include <QPrinter>

using quillet::ClientDataSet;
using samplecolors::fontColor;
using samplecolors::setFontColor;

namespace {

enum OptionColumn {
    colStyle = 1,
    colUseHGrid = 2,
    colUseVGrid = 3,
    colFromEMail = 4,
    colToEMail1 = 5, // .. 14
    colLastUpdated = 15,
    colUseToEMail = 16,
    colLeft = 17,
    colTop = 18,
    colHeight = 19,
    colWidth = 20,
    colUserID = 21,
    colSchTitleBkClr = 22, // .. 26 GridBackClr
    colFmLtrAdrID = 27,
    colGridFontClr = 28,
};

// Whether the user chose the grid background stored as the default colour. A file written
// before the program kept this note (or by another program) cannot tell: the stored colour
// then stands as chosen.
const QString GridBackgroundChosenKey = QStringLiteral("options/gridBackgroundChosen");

bool gridBackgroundWasChosen(const quillet::AppSettings &settings)
{
    const QVariant noted = settings.value(GridBackgroundChosenKey);
    return !noted.isValid() || noted.toBool();
}

quint32 colourOf(const QVariant &v)
{
    return static_cast<quint32>(v.toLongLong() & 0xFFFFFFFFll);
}

} // namespace

void TPemmo1::SetDefaultOptions()
{
    m_state.STYLE_NAME = QStringLiteral("Air.Style");
    m_state.WINLEFT = 50;
    m_state.WINTOP = 50;
    m_state.WINHEIGHT = 549;
    m_state.WINWIDTH = 320;
    ui->Planner1->setStyleName(m_state.STYLE_NAME);
}

QList<QLineEdit *> TPemmo1::toAddressEdits() const
{
    return {ui->Edit22, ui->Edit23, ui->Edit24, ui->Edit25, ui->Edit26,
            ui->Edit27, ui->Edit28, ui->Edit29, ui->Edit30, ui->Edit31};
}

QList<QLineEdit *> TPemmo1::colourSampleEdits() const
{
    // Columns 22 to 26, in order.
    return {ui->Edit36, ui->Edit37, ui->Edit38, ui->Edit39, ui->Edit41};
}

// The settings file holds no records: one that cannot be read is kept aside under a name of
// its own (nothing is deleted) and the program starts with the default settings, saying so.
static void setDamagedSettingsAside(const QWidget *window, ClientDataSet *t, const QString &reason)
{
    const QString path = t->fileName();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        throw quillet::DataSetError(reason); // cannot keep it: start-up stops, nothing changed
    t->createDataSet();
    t->close(); // writes the empty file
    quillet::showStandaloneError(window, QStringLiteral("%1\n\nThe damaged settings file was kept as %2. "
                                               "Quillet starts with the default settings.")
                                    .arg(reason, QDir::toNativeSeparators(aside)));
}

// Brings a stored window position and size onto the available screen area: the size is at
// most the area's, and a window that would not intersect the area is moved back onto it.
static QRect fitOnScreen(int left, int top, int width, int height, const QRect &available)
{
    if (available.isEmpty())
        return QRect(left, top, width, height);
    const int w = std::clamp(width, 1, available.width());
    const int h = std::clamp(height, 1, available.height());
    // In 64 bits: a stored position near the int limits must not wrap around.
    const bool across = qint64(left) + w > available.left() && qint64(left) <= available.right() &&
                        qint64(top) + h > available.top() && qint64(top) <= available.bottom();
    if (across)
        return QRect(left, top, w, h);
    const int x = std::clamp(left, available.left(), available.right() + 1 - w);
    const int y = std::clamp(top, available.top(), available.bottom() + 1 - h);
    return QRect(x, y, w, h);
}

void TPemmo1::OpenOptions()
{
    ClientDataSet *t = m_store.ClientDataSet5;
    t->setFileName(m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("Options.cds"));
    if (!QFileInfo::exists(t->fileName())) {
        if (!t->active())
            t->createDataSet();
        t->close(); // writes the empty file
        return;
    }
    try {
        t->open();
    } catch (const quillet::FileAccessError &) {
        throw; // not read at all (no access, not a file): said as such, the file stays
    } catch (const quillet::DataSetError &e) {
        setDamagedSettingsAside(this, t, QString::fromUtf8(e.what()));
        return;
    }
    // The record is read by position: a file of another layout (another table copied over
    // it, another version's) is set aside like a damaged one.
    if (const QString other = layouts::layoutDifference(t->fields(), layouts::options()); !other.isEmpty()) {
        t->close();
        setDamagedSettingsAside(this, t,
                                QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(t->fileName()), other));
        return;
    }
    t->setIndexFieldNames(QStringLiteral("ID"));
    if (t->recordCount() > 0) {
        t->first();
        auto has = [t](int col) { return !t->isNull(col); };
        if (has(colStyle))
            m_state.STYLE_NAME = t->text(colStyle).trimmed();
        if (has(colUseHGrid))
            m_state.HGRIDLINES_FLG = t->value(colUseHGrid).toBool();
        if (has(colUseVGrid))
            m_state.VGRIDLINES_FLG = t->value(colUseVGrid).toBool();
        if (has(colFromEMail))
            ui->Edit32->setText(t->text(colFromEMail));
        const QList<QLineEdit *> to = toAddressEdits();
        for (int i = 0; i < to.size(); ++i)
            if (has(colToEMail1 + i))
                to[i]->setText(t->text(colToEMail1 + i));
        if (has(colUseToEMail))
            ui->CHKTOEMAIL->setChecked(t->value(colUseToEMail).toBool());
        if (has(colLeft))
            m_state.WINLEFT = qMax(0, t->value(colLeft).toInt());
        if (has(colTop))
            m_state.WINTOP = qMax(0, t->value(colTop).toInt());
        if (has(colHeight))
            m_state.WINHEIGHT = t->value(colHeight).toInt();
        if (has(colWidth))
            m_state.WINWIDTH = t->value(colWidth).toInt();
        if (has(colUserID)) {
            ui->SharePageView->ui->Edit34->setText(t->text(colUserID));
            m_state.IPUSER_NAME = ui->SharePageView->ui->Edit34->text();
        }
        const QList<QLineEdit *> samples = colourSampleEdits();
        for (int i = 0; i < samples.size(); ++i) {
            if (!has(colSchTitleBkClr + i))
                continue;
            const quint32 colour = colourOf(t->value(colSchTitleBkClr + i));
            // 0: no appointment colour chosen, new appointments take the theme's.
            if (i < 4 && colour == 0)
                continue;
            // The grid background's default, written while none was chosen: the grids
            // keep the theme's colours.
            if (samples[i] == ui->Edit41 && colour == samplecolors::DefaultTextColor && !gridBackgroundWasChosen(m_state.settings))
                continue;
            setFontColor(samples[i], colour);
        }
        if (has(colFmLtrAdrID))
            m_state.FRMLTRADDRID = static_cast<int>(t->value(colFmLtrAdrID).toLongLong());
        if (has(colGridFontClr)) {
            setFontColor(ui->Edit49, colourOf(t->value(colGridFontClr)));
            m_state.GRID_FONT_COLOR = fontColor(ui->Edit49);
        }

        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect placed =
            fitOnScreen(m_state.WINLEFT, m_state.WINTOP, m_state.WINWIDTH, m_state.WINHEIGHT,
                        screen ? screen->availableGeometry() : QRect());
        move(placed.topLeft());
        resize(placed.size());
        t->close();

        const int styles = ui->ListBox1->count();
        for (int i = 0; i < styles - 1; ++i) {
            if (ui->ListBox1->item(i)->text().trimmed() == m_state.STYLE_NAME) {
                ui->ListBox1->setCurrentRow(i);
                m_state.STYLE_INDEX = i;
                break;
            }
        }
    }
    ui->Planner1->setStyleName(m_state.STYLE_NAME);
    SetStyle(m_state.STYLE_INDEX);
}

void TPemmo1::UpDateOptionsFile()
{
    ClientDataSet *t = m_store.ClientDataSet5;
    t->setFileName(m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("Options.cds"));
    if (!QFileInfo::exists(t->fileName())) {
        if (!t->active())
            t->createDataSet();
    } else {
        t->open();
    }
    t->setIndexFieldNames(QStringLiteral("ID"));
    if (t->recordCount() > 0) {
        t->first();
        t->edit();
    } else {
        t->append();
    }
    t->setValue(colStyle, m_state.STYLE_NAME);
    t->setValue(colUseHGrid, m_state.HGRIDLINES_FLG);
    t->setValue(colUseVGrid, m_state.VGRIDLINES_FLG);
    t->setValue(colFromEMail, ui->Edit32->text());
    const QList<QLineEdit *> to = toAddressEdits();
    for (int i = 0; i < to.size(); ++i)
        t->setValue(colToEMail1 + i, to[i]->text());
    t->setValue(colLastUpdated, quillet::DateTimeText::stamp());
    t->setValue(colUseToEMail, ui->CHKTOEMAIL->isChecked());
    t->setValue(colLeft, m_state.WINLEFT);
    t->setValue(colTop, m_state.WINTOP);
    t->setValue(colHeight, m_state.WINHEIGHT);
    t->setValue(colWidth, m_state.WINWIDTH);
    if (m_state.IPUSER_NAME.isEmpty() && !ui->SharePageView->ui->Edit34->text().isEmpty())
        m_state.IPUSER_NAME = ui->SharePageView->ui->Edit34->text();
    t->setValue(colUserID, m_state.IPUSER_NAME);
    const QList<QLineEdit *> samples = colourSampleEdits();
    for (int i = 0; i < samples.size(); ++i)
        t->setValue(colSchTitleBkClr + i,
                    static_cast<qint64>(i < 4 ? samplecolors::chosenColor(samples[i]) : fontColor(samples[i])));
    t->setValue(colFmLtrAdrID, static_cast<qint64>(static_cast<qint32>(m_state.FRMLTRADDRID)));
    t->setValue(colGridFontClr, static_cast<qint64>(fontColor(ui->Edit49)));
    m_state.GRID_FONT_COLOR = fontColor(ui->Edit49);
    t->post();
    t->saveToFile();
    // The file holds the grid background's default ($FF000000, black) both when the user
    // picked black and when none was picked; the program's own settings tell the two apart.
    const bool chosen = samplecolors::hasChosenColor(ui->Edit41);
    const QVariant noted = m_state.settings.value(GridBackgroundChosenKey);
    if (!noted.isValid() || noted.toBool() != chosen)
        m_state.settings.setValue(GridBackgroundChosenKey, chosen);
}

void TPemmo1::SetEMailOption()
{
    const QList<QLineEdit *> to = toAddressEdits();
    QLineEdit *const mailTo = ui->MailPageView->ui->Edit18;
    if (!to[0]->text().trimmed().isEmpty())
        mailTo->setText(to[0]->text() + QLatin1Char(';'));
    for (int i = 1; i < to.size(); ++i)
        if (!to[i]->text().trimmed().isEmpty())
            mailTo->setText(mailTo->text() + to[i]->text() + QLatin1Char(';'));
}

void TPemmo1::TabControl2Change()
{
    if (m_state.ADDRESSUPD_FLG)
        LoadTreeView1();
    m_state.ADDRESSUPD_FLG = false;
    if (styleFileExists()) {
        loadStyleFile();
        SetGrid();
        SetGridColor();
    }
}

// Sets up the page the print jobs use (paper, orientation, margins), starting from the
// one set up before; a cancelled dialog keeps that.
void TPemmo1::PrntSetBtnClick()
{
    quillet::guarded(this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        TPrntPrmpt1 *print = m_windows.print;
        if (print && print->PageSetup)
            printer.setPageLayout(*print->PageSetup);
        bool accepted = false;
        if (PageSetupChooser) {
            accepted = PageSetupChooser(printer);
        } else {
            QPageSetupDialog dialog(&printer, this);
            dialog.setObjectName(QStringLiteral("PageSetupDialog"));
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (accepted && m_windows.print)
            m_windows.print->PageSetup = printer.pageLayout();
    });
}
