#pragma once
// Field reports: every record of a table, the chosen columns under their captions, page
// by page with a header. Report positions are kept in ten-thousandths of an inch so that
// their steps add up exactly.

#include "printpage.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace quillet {

class ClientDataSet;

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

} // namespace quillet
