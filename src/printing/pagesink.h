#pragma once
// Where printed pages go. The print jobs lay their pages out onto a PageSink: a paged
// paint device such as a printer or a PDF writer (PainterPageSink) in the program, an
// in-memory recorder (RecordingPageSink) in tests.
// Positions and sizes are in the sink's own units (printer units); the jobs convert
// inches to them from the page size.

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace quillet {

class PageSink {
public:
    virtual ~PageSink() = default;
    // Starts the document on its first page; the title names the job.
    virtual void beginDoc(const QString &title) = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    // The whole page in sink units; valid once the document has begun.
    virtual QSize pageSize() const = 0;
    // Sink units per inch of paper (the same across and down).
    virtual double unitsPerInch() const = 0;
    // The part of the page the device can print on, in sink units; the whole page unless
    // the device has margins it cannot print in.
    virtual QRect printableArea() const { return QRect(QPoint(0, 0), pageSize()); }
    virtual void setFontSize(int points) = 0;
    // Width and height of one line of text in the current font.
    virtual QSize textSize(const QString &text) const = 0;
    // The text shortened at its end with "…" so that it is at most width units wide
    // (empty when not even that fits); the text itself when it fits.
    virtual QString elidedText(const QString &text, int width) const = 0;
    // One line of text with its top-left corner at topLeft, no wrapping.
    virtual void drawText(const QPoint &topLeft, const QString &text) = 0;
    // The image stretched into target.
    virtual void drawImage(const QRect &target, const QImage &image) = 0;
    // A thin straight line.
    virtual void drawLine(const QPoint &from, const QPoint &to) = 0;
};

// Paints on a paged device the caller has set up (a printer, a PDF writer). The page is
// the whole sheet: position (0, 0) is its top-left edge. A job that fails half-way is
// given up with abandonDoc(); one left unfinished otherwise is ended when the sink goes
// away.
class PainterPageSink : public PageSink {
public:
    explicit PainterPageSink(QPagedPaintDevice &device);
    ~PainterPageSink() override;

    void beginDoc(const QString &title) override;
    void newPage() override;
    void endDoc() override;
    QSize pageSize() const override;
    double unitsPerInch() const override;
    QRect printableArea() const override;
    void setFontSize(int points) override;
    QSize textSize(const QString &text) const override;
    QString elidedText(const QString &text, int width) const override;
    void drawText(const QPoint &topLeft, const QString &text) override;
    void drawImage(const QRect &target, const QImage &image) override;
    void drawLine(const QPoint &from, const QPoint &to) override;
    // Gives up a job that failed half-way: the painting stops; a device that can drop
    // what it was given (a printer) does so in an override.
    virtual void abandonDoc();

protected:
    // Runs before painting starts: names the job after title and makes the whole sheet the
    // page. A device with a job name of its own (a printer) sets it in an override.
    virtual void prepareDevice(const QString &title);

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
};

// Keeps what was drawn, page by page. Units are thousandths of an inch; the page is
// 8300 x 10800 units by default (the 8.30 x 10.80-inch page model) and printable all over
// unless a printable area is given. Text is measured as 10 units per point of font size
// and character, 15 units per point in height, so layouts are exact.
class RecordingPageSink : public PageSink {
public:
    struct Item {
        int page = 0;        // 0-based
        QPoint pos;          // top-left corner
        QString text;        // empty for an image
        int fontSize = 0;
        QRect imageRect;     // set for an image or a line
        bool isImage = false;
        bool isLine = false;
        // The box the item covers.
        QRect box() const;
    };

    explicit RecordingPageSink(const QSize &pageSize = QSize(8300, 10800),
                               const QRect &printable = QRect());

    void beginDoc(const QString &title) override;
    void newPage() override;
    void endDoc() override;
    QSize pageSize() const override { return m_pageSize; }
    double unitsPerInch() const override { return 1000; }
    QRect printableArea() const override;
    void setFontSize(int points) override { m_fontSize = points; }
    QSize textSize(const QString &text) const override;
    QString elidedText(const QString &text, int width) const override;
    void drawText(const QPoint &topLeft, const QString &text) override;
    void drawImage(const QRect &target, const QImage &image) override;
    void drawLine(const QPoint &from, const QPoint &to) override;

    QString title;
    bool begun = false;
    bool ended = false;
    int pages = 0; // pages begun (1 after beginDoc)
    QList<Item> items;

    QList<Item> itemsOnPage(int page) const;
    QStringList textsOnPage(int page) const;
    // The first text item equal to text (on the page given, or any page); nullptr if none.
    const Item *find(const QString &text, int page = -1) const;

private:
    QSize m_pageSize;
    QRect m_printable;
    int m_fontSize = 10;
};

} // namespace quillet
