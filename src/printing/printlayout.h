#pragma once
// Page layout of the print jobs: field reports, form letters and address labels, laid out
// onto a PageSink without any window. The print window gathers what to print and runs
// these.
//
// Page model: whatever the paper, a job treats the page as 8.30 x 10.80 inches and maps
// inches to sink units by the page size. Report positions are kept in ten-thousandths of
// an inch so that their steps add up exactly.

#include "pagesink.h"

#include <QDate>
#include <QDateTime>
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

// ---- field reports ----------------------------------------------------------------------

enum class ReportKind { Addresses, Schedules, Notes };

struct ReportDef {
    QString title;
    int step = 0; // column step, ten-thousandths of an inch
};
ReportDef reportDef(ReportKind kind);

// The caption of each column of the table, by column position ("" for a column without
// one).
QStringList reportCaptions(ReportKind kind, const QStringList &columnNames);

struct ReportResult {
    int PAGENO = 1;  // number the next page header would carry
    int PRINT_Y = 0; // y of the rule below the last page header, ten-thousandths of an inch
};

// One report of every record of the table (walked from first to last: the table ends on
// its last record), with the chosen column positions in order. Every value stands under
// its caption and may use the room up to the next value printed on its line (or the
// margin); only there is a one-line value shortened with "…", and a value of several
// lines prints its lines below each other, wrapped in that room. A Note column's text
// hangs below its column, from the row's line when nothing is printed to its right on it;
// a Picture1 column draws the note's picture below the line. A record that does not fit
// below the last one goes to the next page whole when it fits a page, else it goes on on
// the next page under the header. Pictures of the address report are not printed. An
// empty table prints nothing: no job is begun. The table is moved to its first record
// (which posts an edit under way) before the job begins, so a record that cannot be
// posted stops the report before any page.
ReportResult printReport(PrintPage &page, ReportKind kind, ClientDataSet &table,
                         const QList<int> &columns, const QStringList &captions,
                         const QDateTime &now);

// ---- contacts as the letters and labels read them -------------------------------------

struct ContactFields {
    QVariant lastName, firstName, salutation, address, address2, city, state, zip;
    // The current record of a contacts table (columns by position).
    static ContactFields fromRecord(const ClientDataSet &contacts);
};

// ---- form letters -----------------------------------------------------------------------

struct LetterContent {
    QDate date;
    QString returnLastName, returnFirstName, returnCity, returnState, returnZip;
    QString greeting;
    int salutationFormat = 0; // 0 "Lastname, Firstname", 1 "Firstname Lastname", 2 "Salutation + Lastname"
    QString punctuation;
    QString body;
    QString closing;
    QString signature;
    double topInches = 1.0; // from the top of the page to the start of the letter
};

// The addressee's name by the salutation format; empty when a column it needs is not set.
QString addresseeName(const ContactFields &contact, int salutationFormat);
// The body split at line breaks (a final line break ends the last line; no text, no line).
QStringList bodyLines(const QString &body);
// One letter per addressee, each starting a page. Body lines are wrapped at the right
// margin and go on on a new page when the page is full. No addressee, no job.
void printLetters(PrintPage &page, const LetterContent &letter,
                  const QList<ContactFields> &addressees);

// ---- address labels ---------------------------------------------------------------------

struct LabelSettings {
    int rows = 9;
    int columns = 3;
    int labelTop = 1;    // mm from the page top to the first row
    int lineTop = 1;     // mm from a label's top to its first line
    int labelLeft = 1;   // mm from the page left to the first column
    int lineLeft = 1;    // mm from a label's left to its text
    int rowSpace = 1;    // mm added once per row, downwards
    int columnSpace = 1; // mm added once per column, across
    int fontSize = 8;
};

// Name with salutation (the parts that are set, one blank apart), street, and the place
// line (second address line, city, and state with postal code, those that are set,
// joined with ", ").
QStringList labelLines(const ContactFields &contact);
// The label's lines for a label width inches wide that holds maxLines lines: a place line
// too wide puts the second address line on a line of its own when there is room for it,
// else shortens the second address line and then the city; state and postal code are
// never shortened.
QStringList labelLinesToFit(const PrintPage &page, const ContactFields &contact, double width,
                            int maxLines);
// Why the settings give no label that can hold a readable line at their font size (within
// printable, inches; the whole page model when null); empty when they do.
QString labelGridProblem(const LabelSettings &settings, const QRectF &printable = {});
// Top-left corner of the first line of the label in column c and row r (from 1), inches.
QPointF labelOrigin(const LabelSettings &settings, int c, int r);
// The label in column c and row r (from 1), inches: its cell of the grid.
QRectF labelRect(const LabelSettings &settings, int c, int r);
// The labels across each row and then down; a page is begun only for a label that needs it.
// The text starts at the label's start offsets and may reach the label's right and bottom
// edge, within the printable area, in the chosen font size. The lines stand a line height
// apart at least and spread up to 0.40 in as far as the lowest label has room; a label
// that cannot hold the sheet's lines is left blank (the contact takes the next one), and
// lines that fit no label are left out whole, never drawn over each other. No contact,
// or a grid with no readable label (labelGridProblem), no job.
void printLabels(PrintPage &page, const LabelSettings &settings,
                 const QList<ContactFields> &contacts);

} // namespace quillet
