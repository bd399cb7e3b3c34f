/*
 * Implements the two page sinks: one paints through a QPainter on a paged device, the other keeps
 * each drawing call as an Item for tests to inspect. In the painter sink, beginDoc sets the device
 * layout first and then starts the painter on page one. Further pages come from newPage. endDoc,
 * abandonDoc or the destructor end the painter, each only while it is active, so ending twice does
 * nothing more. The recorder tags every item with the page current at the call (pages - 1) and
 * measures text with fixed sizes per character.
 */
#include "pagesink.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPen>

#include <stdexcept>

namespace quillet {

// ---- paged device -----------------------------------------------------------------------

PainterPageSink::PainterPageSink(QPagedPaintDevice &device) : m_device(device) {}

PainterPageSink::~PainterPageSink()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterPageSink::prepareDevice(const QString &)
{
    QPageLayout layout = m_device.pageLayout();
    // Full-page mode puts (0, 0) at the sheet's top-left edge rather than at the margin corner.
    layout.setMode(QPageLayout::FullPageMode);
    m_device.setPageLayout(layout);
}

void PainterPageSink::beginDoc(const QString &title)
{
    // The layout is set before the painter begins, so painting starts on the full-sheet page.
    prepareDevice(title);
    // Beginning the painter opens the first page; newPage is only needed for the second and later
    // ones.
    if (!m_painter.begin(&m_device))
        throw std::runtime_error("The printer could not be started.");
}

void PainterPageSink::newPage()
{
    if (!m_device.newPage())
        throw std::runtime_error("The printer could not begin a new page.");
}

void PainterPageSink::endDoc()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterPageSink::abandonDoc()
{
    if (m_painter.isActive())
        m_painter.end();
}

QSize PainterPageSink::pageSize() const
{
    return QSize(m_device.width(), m_device.height());
}

double PainterPageSink::unitsPerInch() const
{
    // Only the vertical resolution is read, since PageSink takes units per inch as the same across
    // and down.
    return m_device.logicalDpiY();
}

QRect PainterPageSink::printableArea() const
{
    // The sheet less the margins the device cannot print in.
    QPageLayout layout = m_device.pageLayout();
    // Standard mode with the minimum margins yields the rectangle inside the unprintable edges;
    // the intersection keeps it on the sheet.
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    return layout.paintRectPixels(m_device.logicalDpiY()) & QRect(QPoint(0, 0), pageSize());
}

void PainterPageSink::setFontSize(int points)
{
    QFont font = m_painter.font();
    font.setPointSize(points);
    m_painter.setFont(font);
}

QSize PainterPageSink::textSize(const QString &text) const
{
    const QFontMetrics metrics = m_painter.fontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QString PainterPageSink::elidedText(const QString &text, int width) const
{
    // A non-positive width leaves no room at all, so the result is empty.
    if (width <= 0)
        return {};
    const QFontMetrics metrics = m_painter.fontMetrics();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    // The elided result is measured again, and if it is still wider than width, nothing is shown
    // instead.
    return metrics.horizontalAdvance(shown) <= width ? shown : QString();
}

void PainterPageSink::drawText(const QPoint &topLeft, const QString &text)
{
    const QRect box(topLeft, textSize(text));
    // The box is exactly the text's size, and no clipping keeps glyph overhangs from being cut.
    m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       text);
}

void PainterPageSink::drawImage(const QRect &target, const QImage &image)
{
    m_painter.drawImage(target, image);
}

void PainterPageSink::drawLine(const QPoint &from, const QPoint &to)
{
    QPen pen(Qt::black);
    // At 600 dpi this is 6 units; at 72 dpi, 0.72 rounds to 1, and qMax keeps it at least 1.
    pen.setWidth(qMax(1, qRound(unitsPerInch() / 100))); // about a quarter of a millimetre
    // save/restore keeps this pen from affecting later text.
    m_painter.save();
    m_painter.setPen(pen);
    m_painter.drawLine(from, to);
    m_painter.restore();
}

// ---- recorder ---------------------------------------------------------------------------

RecordingPageSink::RecordingPageSink(const QSize &pageSize, const QRect &printable)
    : m_pageSize(pageSize), m_printable(printable)
{
}

QRect RecordingPageSink::printableArea() const
{
    // A null printable rectangle means the whole page can be printed.
    return m_printable.isNull() ? QRect(QPoint(0, 0), m_pageSize) : m_printable;
}

QRect RecordingPageSink::Item::box() const
{
    if (isImage || isLine)
        return imageRect;
    // For example, "Ab" at 10 pt covers 2 × 10 × 10 = 200 by 150 units.
    return QRect(pos, QSize(int(text.size()) * fontSize * 10, fontSize * 15));
}

QString RecordingPageSink::elidedText(const QString &text, int width) const
{
    const int perChar = m_fontSize * 10;
    if (text.size() * perChar <= width)
        return text;
    // One character's width is kept for the ellipsis. At 10 pt (100 per character), a 6-character
    // text in width 450 gives fit 3, so 3 characters plus "…" = 400. A width under 100 gives -1,
    // which returns empty.
    const int fit = width / perChar - 1;
    return fit < 0 ? QString() : text.left(fit) + QChar(0x2026);
}

void RecordingPageSink::drawLine(const QPoint &from, const QPoint &to)
{
    Item item;
    item.page = pages - 1;
    item.pos = from;
    // Normalized so the box is valid whichever way the line runs.
    item.imageRect = QRect(from, to).normalized();
    item.isLine = true;
    items << item;
}

void RecordingPageSink::beginDoc(const QString &jobTitle)
{
    title = jobTitle;
    begun = true;
    // The first page starts with the document, so items drawn now go on page 0.
    pages = 1;
}

void RecordingPageSink::newPage()
{
    ++pages;
}

void RecordingPageSink::endDoc()
{
    ended = true;
}

QSize RecordingPageSink::textSize(const QString &text) const
{
    return QSize(int(text.size()) * m_fontSize * 10, m_fontSize * 15);
}

void RecordingPageSink::drawText(const QPoint &topLeft, const QString &text)
{
    Item item;
    item.page = pages - 1;
    item.pos = topLeft;
    item.text = text;
    item.fontSize = m_fontSize;
    items << item;
}

void RecordingPageSink::drawImage(const QRect &target, const QImage &)
{
    Item item;
    item.page = pages - 1;
    item.pos = target.topLeft();
    item.imageRect = target;
    item.isImage = true;
    items << item;
}

QList<RecordingPageSink::Item> RecordingPageSink::itemsOnPage(int page) const
{
    QList<Item> result;
    for (const Item &item : items)
        if (item.page == page)
            result << item;
    return result;
}

QStringList RecordingPageSink::textsOnPage(int page) const
{
    QStringList result;
    for (const Item &item : items)
        if (item.page == page && !item.isImage && !item.isLine)
            result << item.text;
    return result;
}

const RecordingPageSink::Item *RecordingPageSink::find(const QString &text, int page) const
{
    // The pointer refers into items and stays valid only while items is left unchanged.
    for (const Item &item : items)
        if (!item.isImage && !item.isLine && item.text == text && (page < 0 || item.page == page))
            return &item;
    return nullptr;
}

} // namespace quillet
