#pragma once
// A made-up but lifelike contacts table for the benchmarks: the 21 columns of
// Addresses.cds, text that looks like a real address book and one contact in ten with a
// picture of about 30 KB. The same seed always gives the same contacts.

#include "clientdataset.h"

#include <QByteArray>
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

} // namespace quillet::bench
