#pragma once
// The small data folder the print window tests start on: three contacts (one without a
// first name), a note, and a letter with a return address.

#include "tablelayouts.h"

#include <QDir>

namespace printtest {

inline void writeSampleFiles(const QDir &folder)
{
    layouts::writeRecords(folder.filePath("Addresses.cds"), layouts::contacts(),
                          {{{"LastName", "Smith"}, {"FirstName", "John"}, {"Salutation", "Mr"},
                            {"Address", "1 Main St"}, {"City", "Springfield"}, {"StateProv", "IL"},
                            {"ZipCode", "62701"}},
                           {{"LastName", "Jones"}, {"FirstName", "Ann"}, {"Salutation", "Ms"},
                            {"Address", "2 High St"}, {"City", "Leeds"}, {"Phone1", "555-0100"}},
                           {{"LastName", "Brown"}, {"Salutation", "Dr"}, {"Address", "3 Low Rd"}}});
    layouts::writeRecords(folder.filePath("Notes.cds"), layouts::notes(),
                          {{{"NoteName", "Groceries"}, {"Note", "milk\nbread"}, {"URL1", "example.org"}}});
    layouts::writeRecords(folder.filePath("Letters.cds"), layouts::letters(),
                          {{{"LetterName", "Thanks"}, {"FrmLtrName", "Old"}, {"FrmLtrCity", "Old City"}}});
}

} // namespace printtest
