#include "emailloct.h"

#include "ui_TEMailLoct1.h"

#include "appstate.h"
#include "bindings.h"
#include "clientdataset.h"
#include "contrast.h"
#include "errordisplay.h"
#include "mailpage.h"

#include <algorithm>
#include <QFileInfo>
#include <QHeaderView>

namespace {
// The grid shows these columns, in this order; the rest of the contacts stay hidden.
const QStringList GridColumns = {QStringLiteral("LastName"), QStringLiteral("Email1"),
                                 QStringLiteral("Email2")};
} // namespace

TEMailLoct1::TEMailLoct1(quillet::AppState &state, MailPage *page, QWidget *styleSource,
                         QWidget *parent)
    : QDialog(parent), ui(new Ui::TEMailLoct1), m_state(state), m_page(page),
      m_styleSource(styleSource)
{
    ui->setupUi(this);
    m_designStyleSheet = styleSheet();
    ui->StringGrid1->verticalHeader()->hide();
    ClientDataSet4 = new quillet::ClientDataSet(QStringLiteral("ClientDataSet4"), this);
    ClientDataSet4->setIndexFieldNames(QStringLiteral("Lastname"));
    connect(ui->StringGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { quillet::guarded(this, [&] { StringGrid1DblClick(index); }); });
    FormCreate();
}

TEMailLoct1::~TEMailLoct1()
{
    delete ui;
}

QString TEMailLoct1::contactsPath() const
{
    return m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("Addresses.cds");
}

// Places the picker at the main window. Reading the contacts waits for the first show:
// most runs never open the picker, and with many contacts the read is a large part of the
// start.
void TEMailLoct1::FormCreate()
{
    m_readPending = true;
    if (m_styleSource && QFileInfo::exists(contactsPath()))
        move(m_styleSource->pos());
}

// When there is no contacts file yet, the picker stays empty.
void TEMailLoct1::readContacts()
{
    m_readPending = false;
    const QString path = contactsPath();
    if (!QFileInfo::exists(path))
        return;
    ClientDataSet4->setFileName(path);
    ClientDataSet4->open();

    if (!m_gridModel) {
        m_gridModel = new quillet::DataSetGridModel(ClientDataSet4, this);
        ui->StringGrid1->setModel(m_gridModel);
    }
    QHeaderView *header = ui->StringGrid1->horizontalHeader();
    for (int pos = 0; pos < ClientDataSet4->fieldCount(); ++pos) {
        if (!GridColumns.contains(ClientDataSet4->fields().at(pos).name, Qt::CaseInsensitive))
            ui->StringGrid1->setColumnHidden(pos, true);
    }
    for (int i = 0; i < GridColumns.size(); ++i) {
        const int pos = ClientDataSet4->fieldIndex(GridColumns.at(i));
        if (pos < 0)
            continue;
        header->moveSection(header->visualIndex(pos), i);
        ui->StringGrid1->setColumnWidth(pos, 150);
    }
}

void TEMailLoct1::FormShow()
{
    const QString main = m_styleSource ? m_styleSource->styleSheet() : QString();
    setStyleSheet(main + QLatin1Char('\n') + m_designStyleSheet);
    // The grid colour of the main window, unless it cannot be read on this grid's fill.
    ui->StringGrid1->setStyleSheet(QString());
    ui->StringGrid1->ensurePolished();
    const QColor font = quillet::readableOn(QColor::fromRgba(m_state.FONT_COLOR),
                                            ui->StringGrid1->palette().color(QPalette::Base));
    ui->StringGrid1->setStyleSheet(QStringLiteral("QTableView { color: rgba(%1, %2, %3, %4); }")
                                       .arg(font.red()).arg(font.green()).arg(font.blue()).arg(font.alpha()));
    ui->StringGrid1->verticalHeader()->setDefaultSectionSize(30);
    if (m_gridModel)
        for (int c = 0; c < m_gridModel->columnCount(); ++c)
            ui->StringGrid1->setColumnWidth(c, 120);
    // The e-mail columns as wide as the addresses they show (within reason).
    for (const char *name : {"Email1", "Email2"}) {
        const int pos = ClientDataSet4 ? ClientDataSet4->fieldIndex(QLatin1String(name)) : -1;
        if (pos < 0 || !m_gridModel)
            continue;
        ui->StringGrid1->resizeColumnToContents(pos);
        ui->StringGrid1->setColumnWidth(pos, std::clamp(ui->StringGrid1->columnWidth(pos), 120, 260));
    }
}

// A double-click adds the contact's first address (its second one when the click was in
// the Email2 column) and ";" to the e-mail page's To field; the picker stays open.
void TEMailLoct1::StringGrid1DblClick(const QModelIndex &index)
{
    if (!index.isValid() || !ClientDataSet4->active())
        return;
    ClientDataSet4->moveTo(index.row());
    const bool second = ClientDataSet4->fields().value(index.column()).name.compare(
                            QLatin1String("Email2"), Qt::CaseInsensitive) == 0;
    const QString address = ClientDataSet4->text(ClientDataSet4->fieldIndex(
        second ? QStringLiteral("Email2") : QStringLiteral("Email1")));
    if (address.isEmpty() || !m_page)
        return;
    m_page->AddToAddress(address);
}

void TEMailLoct1::showEvent(QShowEvent *event)
{
    if (m_readPending)
        quillet::guarded(this, [this] { readContacts(); });
    FormShow();
    QDialog::showEvent(event);
}
