// The contact and note pictures, the notes' favourite web addresses and loading a letter
// body from a text file.
//
// A picture control holds the working copy of the current record's own picture: it is
// reset to that picture (or to nothing) whenever another record becomes current or the
// record's name changes, so the record hooks, which store whatever the control holds,
// never carry one record's picture into another.

#include "pemmo1.h"

#include "ui_TPemmo1.h"
#include "ui_TPhotoFm1.h"

#include "errordisplay.h"
#include "imagecontrol.h"
#include "photofm.h"
#include "pictures.h"

#include <QAbstractScrollArea>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#include "appsettings.h"
#include <QUrl>
#include <stdexcept>

using quillet::ClientDataSet;
using quillet::DataSetState;
using quillet::ImageControl;

namespace {

enum { ContactPicture = 15, NotePicture = 7 };

// The picture files the open dialog offers: of these kinds, those an installed image
// plugin reads (a kind no plugin reads would only end in "Unsupported image format").
QString pictureFilter()
{
    static const QString filter = [] {
        const QList<QByteArray> readable = QImageReader::supportedImageFormats();
        QStringList patterns;
        for (const char *kind : {"jpg", "jpeg", "png", "bmp", "ico", "gif", "tif", "tiff"})
            if (readable.contains(QByteArray(kind)))
                patterns << QStringLiteral("*.") + QLatin1String(kind);
        return QStringLiteral("Picture Files (%1)").arg(patterns.join(QLatin1Char(' ')));
    }();
    return filter;
}
// The letter body is read from any text file, whatever its name.
const QString TextFilter = QStringLiteral("All Files (*)");

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// The picture shown while there is no contact: a grey figure on a pale ground.
QImage placeholderPicture()
{
    static const QImage image = [] {
        QImage img(160, 120, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0xF2, 0xF2, 0xF2));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, 158, 118));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawEllipse(QPointF(80, 48), 18, 18);
        QPainterPath shoulders;
        shoulders.moveTo(46, 108);
        shoulders.cubicTo(46, 78, 114, 78, 114, 108);
        shoulders.closeSubpath();
        p.drawPath(shoulders);
        return img;
    }();
    return image;
}

bool hasCurrentRecord(const ClientDataSet *table)
{
    return table->active() && (!table->isEmpty() || table->state() == DataSetState::Insert);
}

// The stored picture a control's bitmap was last decoded from. Decoding is skipped while
// the bitmap still comes from the very same stored bytes (the name edit changes with every
// keystroke); any other change of the bitmap forgets the source.
const char *const PictureSource = "quilletPictureSource";

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

// Makes the control's bitmap the current record's own picture. True when the record has
// a picture that could be read; false (bitmap empty) for none or one that cannot be read.
bool takeOwnPicture(ImageControl *control, const ClientDataSet *table, int column)
{
    if (!hasCurrentRecord(table) || table->isNull(column)) {
        control->clear();
        return false;
    }
    const QByteArray png = table->value(column).toByteArray();
    const QVariant source = control->property(PictureSource);
    if (source.isValid() && sameBytes(source.toByteArray(), png) && !control->isEmpty())
        return true;
    if (!control->loadPng(png)) {
        control->clear();
        return false;
    }
    control->setProperty(PictureSource, png); // keeps the bytes alive, so the test holds
    return true;
}

void forgetSourceOnChange(ImageControl *control)
{
    QObject::connect(control, &ImageControl::changed, control,
                     [control] { control->setProperty(PictureSource, QVariant()); });
}

} // namespace

void storePicture(ClientDataSet &table, int column, ImageControl *control)
{
    // Nothing new: an empty control (no picture, or a stored one that could not be read,
    // whose bytes stay as they are) or the record's own picture, unchanged.
    if (control->isEmpty() || control->property(PictureSource).isValid())
        return;
    const QByteArray png = control->toPng();
    if (png.isEmpty())
        fail(QStringLiteral("Cannot store the picture: it could not be encoded."));
    table.setValue(column, png);
    control->setProperty(PictureSource, png); // stored: the next post has nothing new
}

QImage readPictureFile(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // A camera photo of 48 megapixels or more exceeds Qt's default limit of 256 MB.
    reader.setAllocationLimit(PictureAllocationLimitMB);
    // Stored no larger than an organiser shows it: large pictures are decoded straight to
    // the stored size. A JPEG is taken at a half, quarter or eighth of its size, the sizes
    // its decoder makes directly (and quickly); other pictures at most MaxPictureSide.
    const QSize full = reader.size();
    if (full.isValid() && std::max(full.width(), full.height()) > MaxPictureSide) {
        QSize scaled;
        if (reader.format() == "jpeg") {
            int divisor = 2;
            while (divisor < 8 && std::max(full.width(), full.height()) > MaxPictureSide * divisor)
                divisor *= 2;
            scaled = QSize((full.width() + divisor - 1) / divisor, (full.height() + divisor - 1) / divisor);
        }
        if (!scaled.isValid() || std::max(scaled.width(), scaled.height()) > MaxPictureSide)
            scaled = full.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        fail(QStringLiteral("Cannot load the picture %1: %2")
                 .arg(QDir::toNativeSeparators(path), reader.errorString()));
    return image;
}

namespace {

// The code points of Windows-1252's bytes 0x80 to 0x9F (0 where the code page has none).
static const char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t high = b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : 0;
        *out++ = QChar(high ? high : char16_t(b));
    }
    return text;
}

// UTF-16 written without a byte-order mark: text in the Latin range leaves every other byte
// zero, so one half of the byte positions is mostly zero and the other nearly never.
static std::optional<QStringConverter::Encoding> bomlessUtf16(const QByteArray &bytes)
{
    const qsizetype n = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 4096);
    if (n < 2)
        return std::nullopt;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        evenZeros += bytes[i] == 0;
        oddZeros += bytes[i + 1] == 0;
    }
    const qsizetype pairs = n / 2;
    if (oddZeros * 10 >= pairs * 4 && evenZeros * 20 <= pairs)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 >= pairs * 4 && oddZeros * 20 <= pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

qint64 maxTextFileBytes(const quillet::AppSettings &settings)
{
    bool ok = false;
    const qint64 limit =
        settings.value(QStringLiteral("letters/maxTextFileBytes"), 1024 * 1024).toLongLong(&ok);
    return ok && limit > 0 ? limit : 1024 * 1024;
}

QString readTextFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot open the file %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    // A letter body is a page or two: a file far larger is no letter, and reading it whole
    // would hold the program up and fill the letter with what nobody meant to keep.
    if (file.size() > limit)
        fail(QStringLiteral("The file %1 is %2 bytes long; a letter body can be read from a text "
                            "file of at most %3 bytes.")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(file.size())
                 .arg(limit));
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read the file %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (bytes.size() > limit) // grew while being read
        fail(QStringLiteral("The file %1 is longer than %2 bytes.").arg(QDir::toNativeSeparators(path)).arg(limit));
    // UTF-8 unless a byte-order mark or the pattern of zero bytes says UTF-16; a file that is
    // not UTF-8 is read as Windows-1252, the usual code page of such letters.
    auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        encoding = bomlessUtf16(bytes);
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decode(bytes);
    if (!encoding && decode.hasError())
        text = fromWindows1252(bytes);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    // Text has no NUL characters; a program, an image or an archive has many.
    if (text.contains(QChar(0)))
        fail(QStringLiteral("The file %1 is not a text file; a letter body can be read only from a "
                            "text file.")
                 .arg(QDir::toNativeSeparators(path)));
    // Its lines, as the memo keeps them: any line break, and no empty line after the last.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Where RunBrowser may go: an existing local file by absolute path, or a web or mail
// address. Anything else (other schemes, relative names) gives an invalid address.
QUrl browserUrl(const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return {};
    if (QDir::isAbsolutePath(text) && QFileInfo::exists(text))
        return QUrl::fromLocalFile(text);
    QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty() && text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty())
        return url;
    return {};
}

// Routes the events the window's own handlers need from controls of the form.
class EventHook : public QObject {
public:
    EventHook(QObject *parent, QEvent::Type type, std::function<void()> action, bool consume)
        : QObject(parent), m_type(type), m_action(std::move(action)), m_consume(consume)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type) {
            m_action();
            return m_consume;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
    bool m_consume;
};

// Pops a context menu up where the user clicked; a scroll area (grid, list) reports the
// place in its viewport.
void popupAt(QMenu *menu, QWidget *widget, const QPoint &pos)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    menu->popup((area ? area->viewport() : widget)->mapToGlobal(pos));
}

void onEvent(QWidget *widget, QEvent::Type type, std::function<void()> action, bool consume)
{
    widget->installEventFilter(new EventHook(widget, type, std::move(action), consume));
}

// A double click on a web-address edit: complete the address and open it.
void openWebAddress(TPemmo1 *w, QLineEdit *edit)
{
    const QString trimmed = edit->text().trimmed();
    if (trimmed.isEmpty())
        return;
    if (!edit->text().contains(QLatin1Char('.')))
        edit->setText(trimmed + QStringLiteral(".com"));
    const QString text = edit->text();
    if (!text.startsWith(QLatin1String("http")) && !text.startsWith(QLatin1String("www")))
        edit->setText(QStringLiteral("http://") + text.trimmed());
    quillet::BusyCursor busy;
    w->RunBrowser(edit->text());
}

} // namespace

// ---- showing ------------------------------------------------------------------------------

void TPemmo1::Edit1ChangeTracking()
{
    ImageControl *control = ui->ImageControl1;
    if (!hasCurrentRecord(m_store.ClientDataSet1)) {
        // No contact: the placeholder stands in. Any new contact starts by emptying the
        // control (its new-record hook), so the placeholder never reaches a record.
        control->setBitmap(placeholderPicture());
        control->show();
        return;
    }
    control->hide();
    // The working copy is always the current contact's own picture, during bulk work too,
    // so nothing else can be stored with it; while SKIP_FLG is set it stays hidden.
    const bool shown = takeOwnPicture(control, m_store.ClientDataSet1, ContactPicture);
    if (m_state.SKIP_FLG)
        return;
    if (shown) {
        control->show();
        control->update();
    }
}

void TPemmo1::Edit12Change()
{
    ImageControl *control = ui->Image1;
    control->hide();
    if (takeOwnPicture(control, m_store.ClientDataSet3, NotePicture))
        control->show();
}

// ---- opening ------------------------------------------------------------------------------

// The open-file dialog (or the test's chooser in its place) with a name filter; empty when
// cancelled.
QString TPemmo1::chooseFile(const QString &filter)
{
    QFileDialog &dialog = *OpenDialog1;
    dialog.setNameFilter(filter);
    if (OpenDialog1Chooser)
        return OpenDialog1Chooser(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TPemmo1::ImageControl1DblClick()
{
    quillet::guarded(this, [this] {
        const QString path = chooseFile(pictureFilter());
        if (path.isEmpty())
            return;
        ClientDataSet *t = m_store.ClientDataSet1;
        if (t->state() != DataSetState::Edit && t->state() != DataSetState::Insert)
            t->edit();
        const QImage image = readPictureFile(path); // on failure the old picture stays
        ui->ImageControl1->setBitmap(image);
        ui->ImageControl1->show();
        ui->ImageControl1->update();
        t->post(); // the before-post hook stores the picture
        t->edit();
    });
}

void TPemmo1::Image1DblClick()
{
    quillet::guarded(this, [this] {
        const QString path = chooseFile(pictureFilter());
        if (path.isEmpty())
            return;
        ClientDataSet *t = m_store.ClientDataSet3;
        if (t->state() != DataSetState::Insert)
            t->edit();
        ui->Image1->clear();
        ui->Image1->setBitmap(readPictureFile(path));
        ui->Image1->show();
        t->post(); // the before-post hook stores the picture
        t->edit();
    });
}

// ---- deleting, viewing, keeping the buttons below the picture ------------------------------

void TPemmo1::mnuDeleteClick()
{
    quillet::guarded(this, [this] {
        // The picture goes with the next post of the contact (Save, or moving on): its
        // column is emptied and the control holds nothing the hooks could store back.
        m_store.ClientDataSet1->edit();
        m_store.ClientDataSet1->setValue(ContactPicture, QVariant());
        ui->ImageControl1->clear();
        ui->ImageControl1->hide();
    });
}

void TPemmo1::ImageControl1Resize()
{
    const int top = ui->ImageControl1->y() + ui->ImageControl1->height() + 5;
    for (QWidget *b : {static_cast<QWidget *>(ui->OpenBtn), static_cast<QWidget *>(ui->ViewPhotoBtn)})
        b->move(b->x(), top);
}

static void viewPicture(TPhotoFm1 *viewer, const ImageControl *control)
{
    if (!viewer)
        return;
    viewer->ui->Image1->setBitmap(control->bitmap());
    viewer->show();
    viewer->raise();
}

void TPemmo1::ViewPhotoBtnClick()
{
    viewPicture(m_windows.photo, ui->ImageControl1);
}

void TPemmo1::ViewPhtBtn2Click()
{
    viewPicture(m_windows.photo, ui->Image1);
}

// ---- web addresses and the letter body ------------------------------------------------------

void TPemmo1::Edit19DblClick()
{
    quillet::guarded(this, [this] { openWebAddress(this, ui->Edit19); });
}

void TPemmo1::Edit20DblClick()
{
    quillet::guarded(this, [this] { openWebAddress(this, ui->Edit20); });
}

void TPemmo1::Edit21DblClick()
{
    quillet::guarded(this, [this] { openWebAddress(this, ui->Edit21); });
}

void TPemmo1::Memo2DblClick()
{
    quillet::guarded(this, [this] {
        const QString path = chooseFile(TextFilter);
        if (path.isEmpty())
            return;
        // Through its binding the memo carries the text into the letter as typing does.
        ui->LettersPageView->ui->Memo2->setPlainText(readTextFile(path, maxTextFileBytes(m_state.settings)));
    });
}

void TPemmo1::RunBrowser(const QString &target)
{
    quillet::BusyCursor busy;
    const QUrl url = browserUrl(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// ---- wiring -----------------------------------------------------------------------------------

void TPemmo1::connectPictures()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *open = PopupMenu1->addAction(QStringLiteral("Open Picture for Name and Address"));
    open->setObjectName(QStringLiteral("mnuOpen"));
    QAction *remove = PopupMenu1->addAction(QStringLiteral("Delete Picture from Name and Address"));
    remove->setObjectName(QStringLiteral("mnuDelete"));
    PopupMenu1->addSeparator();
    QAction *help = PopupMenu1->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(open, &QAction::triggered, this, &TPemmo1::ImageControl1DblClick);
    connect(remove, &QAction::triggered, this, &TPemmo1::mnuDeleteClick);
    connect(help, &QAction::triggered, this, &TPemmo1::mnuHelpClick);
    for (QWidget *w : {static_cast<QWidget *>(ui->ImageControl1), static_cast<QWidget *>(ui->StringGrid1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { popupAt(PopupMenu1, w, pos); });
    }

    // The notes and letters pages, the message grid and the style list offer only "Help".
    auto *helpMenu = new QMenu(this);
    helpMenu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *helpOnly = helpMenu->addAction(QStringLiteral("Help"));
    helpOnly->setObjectName(QStringLiteral("mnuHelp2"));
    connect(helpOnly, &QAction::triggered, this, &TPemmo1::mnuHelpClick);
    for (QWidget *w : {static_cast<QWidget *>(ui->Splitter3), static_cast<QWidget *>(ui->LettersPageView->ui->Splitter4),
                       static_cast<QWidget *>(ui->MailPageView->ui->StringGrid3), static_cast<QWidget *>(ui->ListBox1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [helpMenu, w](const QPoint &pos) { popupAt(helpMenu, w, pos); });
    }

    connect(ui->OpenBtn, &QPushButton::clicked, this, &TPemmo1::ImageControl1DblClick);
    connect(ui->ImageControl1, &ImageControl::doubleClicked, this, &TPemmo1::ImageControl1DblClick);
    connect(ui->ViewPhotoBtn, &QPushButton::clicked, this, &TPemmo1::ViewPhotoBtnClick);
    connect(ui->ImageControl1, &ImageControl::resized, this, &TPemmo1::ImageControl1Resize);
    connect(ui->OpenPhtBtn2, &QPushButton::clicked, this, &TPemmo1::Image1DblClick);
    connect(ui->Image1, &ImageControl::doubleClicked, this, &TPemmo1::Image1DblClick);
    connect(ui->ViewPhtBtn2, &QPushButton::clicked, this, &TPemmo1::ViewPhtBtn2Click);

    // The picture is aligned to the top of its panel: it takes the panel's width.
    onEvent(ui->PicturePanel, QEvent::Resize,
            [this] { ui->ImageControl1->resize(ui->PicturePanel->width(), ui->ImageControl1->height()); },
            false);

    // The name edits change with every change of current record as well as by typing; the
    // pictures also follow a change of record that leaves the name as it was.
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TPemmo1::Edit1ChangeTracking);
    connect(ui->Edit12, &QLineEdit::textChanged, this, &TPemmo1::Edit12Change);
    connect(m_store.ClientDataSet1, &ClientDataSet::currentChanged, this, &TPemmo1::Edit1ChangeTracking);
    connect(m_store.ClientDataSet3, &ClientDataSet::currentChanged, this, &TPemmo1::Edit12Change);

    onEvent(ui->Edit19, QEvent::MouseButtonDblClick, [this] { Edit19DblClick(); }, true);
    onEvent(ui->Edit20, QEvent::MouseButtonDblClick, [this] { Edit20DblClick(); }, true);
    onEvent(ui->Edit21, QEvent::MouseButtonDblClick, [this] { Edit21DblClick(); }, true);
    onEvent(ui->LettersPageView->ui->Memo2->viewport(), QEvent::MouseButtonDblClick, [this] { Memo2DblClick(); },
            true);

    forgetSourceOnChange(ui->ImageControl1);
    forgetSourceOnChange(ui->Image1);
    ui->ImageControl1->setBitmap(placeholderPicture());
    ui->ImageControl1->show();
}
