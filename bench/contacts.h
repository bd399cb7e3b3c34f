#pragma once
// A made-up but lifelike contacts table for the benchmarks: the 21 columns of
// Addresses.cds, text that looks like a real address book and one contact in ten with a
// picture of about 30 KB. The same seed always gives the same contacts.

#include "clientdataset.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QVariant>

namespace quillet::bench {

// The columns of Addresses.cds, in file order.
QList<FieldDef> contactFields();

// One PNG of close to 30 KB (gradient with noise), made once and shared by every call.
QByteArray samplePicture();

// `count` contacts, one QVariantList of 21 values each (position 0, the ID, is 1..count;
// a Null value is an invalid QVariant). Every tenth contact carries samplePicture().
QList<QVariantList> makeContacts(int count);

// An empty table of contactFields() filled with `rows` by append/post (the table numbers
// the IDs itself). The table is left open in browse state.
void fillTable(ClientDataSet &table, const QList<QVariantList> &rows);

// The appointments table: `count` appointments. The first eight fall on shownDay() (the
// day the planner opens on: the table's first record), the others spread over the two
// years after it, at quarter hours between 07:00 and 19:00. Dates and times are written
// as the program writes them (DateTimeText, the current locale).
QDate shownDay();
void writeAppointments(const QString &path, int count);

// The notes table: `count` notes with a name, a description and a few sentences.
void writeNotes(const QString &path, int count);

} // namespace quillet::bench
