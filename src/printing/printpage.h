#pragma once
// The page model every print job lays out on: whatever the paper, a job treats the page as
// 8.30 x 10.80 inches and maps inches to sink units by the page size. Beside it, the
// contact as the letters and labels read it. The printouts themselves are in
// reportlayout.h, letterlayout.h and labellayout.h; the print window gathers what to print
// and runs them.

#include "pagesink.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quillet {

class ClientDataSet;

class PrintPage {
public:
    static constexpr double PageX = 8.30;
    static constexpr double PageY = 10.80;

    explicit PrintPage(PageSink &sink, int fontFactor = 1);

    // Begins the document and works out the units per inch: one factor across and down,
    // so that an inch of the page model is an inch of paper (and millimetres stay
    // millimetres). Only a sheet clearly smaller than the model shrinks it, evenly.
    void begin(const QString &title);
    void newPage() { m_sink.newPage(); }
    void end() { m_sink.endDoc(); }
    // Font size times the job's font factor.
    void setFontSize(int points);
    int fontSize() const { return m_fontSize; }
    int unitsX(double inches) const;
    int unitsY(double inches) const;
    // Text with its top-left corner at (x, y) in sink units; remembers its measured size.
    void PrintText(int x, int y, const QString &text);
    void textAt(double xInches, double yInches, const QString &text)
    {
        PrintText(unitsX(xInches), unitsY(yInches), text);
    }
    // One line of text at (x, y) inches kept inside the printable area and shortened with
    // "…" so that it ends before `right`. Returns where the drawn text ends.
    double fitText(double x, double y, const QString &text, double right);
    // The text as fitText would draw it from x to right.
    QString fitted(double x, const QString &text, double right) const;
    // The text shortened with "…" to at most width inches (empty when nothing fits).
    QString elided(const QString &text, double width) const;
    // Measured in the current font, inches.
    double textWidth(const QString &text) const;
    double lineHeight() const;
    // The line broken at blanks (or inside a word longer than the width) into pieces no
    // wider than width inches.
    QStringList wrap(const QString &line, double width) const;
    // Where the job may print, inches: the page model within the device's printable area.
    QRectF printable() const { return m_printable; }
    // A rule across from x to right at height y.
    void rule(double x, double y, double right);
    PageSink &sink() { return m_sink; }

    double WkXRes = 0; // sink units per inch across
    double WkYRes = 0; // and down (the same)
    int WkTxtWidth = 0;
    int WkTxtHeight = 0;

private:
    PageSink &m_sink;
    int m_fontFactor;
    int m_fontSize = 0;
    QRectF m_printable;
};

// ---- contacts as the letters and labels read them -------------------------------------

struct ContactFields {
    QVariant lastName, firstName, salutation, address, address2, city, state, zip;
    // The current record of a contacts table (columns by position).
    static ContactFields fromRecord(const ClientDataSet &contacts);
};

// A text of several lines (a letter's body, a report's value) split at line breaks (a
// final line break ends the last line; no text, no line).
QStringList bodyLines(const QString &body);

namespace contactfield {
// What the letters and labels take from a contact's column: its text without the blanks
// around it, and whether it is set at all.
inline QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}

inline bool isSet(const QVariant &v)
{
    return v.isValid() && !v.isNull();
}
} // namespace contactfield

} // namespace quillet
