#pragma once
// Address labels: a sheet of labels in a grid set up in millimetres, one contact per label.

#include "printpage.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace quillet {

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
