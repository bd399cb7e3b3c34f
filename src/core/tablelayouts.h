#pragma once
// Column layouts of the data files. The order of the columns is part of each file's
// format: records are read and written by position as well as by name.

#include "clientdataset.h"

#include <QVariantMap>

namespace layouts {

QList<quillet::FieldDef> contacts();         // Addresses.cds, 21 columns
QList<quillet::FieldDef> transferContacts(); // TranAddr.cds and the contacts cursor, 17
QList<quillet::FieldDef> appointments();     // Schedules.cds, TranSchd.cds, 12
QList<quillet::FieldDef> appointmentsCursor(); // the appointments cursor's own spelling
QList<quillet::FieldDef> notes();            // Notes.cds, TranNote.cds, 9
QList<quillet::FieldDef> accounts();         // EMailCfg.cds, 12
QList<quillet::FieldDef> letters();          // Letters.cds, 17
QList<quillet::FieldDef> options();          // Options.cds, 29

// Empty when a file's columns `found` hold the layout `expected` (the same names and types
// at the same positions; later columns are extra); otherwise what differs, worded to follow
// "Cannot open <file>: ", e.g. "its columns are not those of this file (column 13 is
// 'Phone', not 'Width')".
QString layoutDifference(const QList<quillet::FieldDef> &found, const QList<quillet::FieldDef> &expected);

// Writes a table file with the given columns and records (column name -> value), for
// sample data folders and tests.
void writeRecords(const QString &path, const QList<quillet::FieldDef> &defs,
                  const QList<QVariantMap> &records);

} // namespace layouts
