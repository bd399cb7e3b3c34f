/*
 * Builds the column lists of the application's table files and compares a file's columns with one
 * of them. Small builders make AutoInc, sized String and plain columns, and some layouts reuse
 * others: contacts extends transferContacts, and appointmentsCursor renames one column of
 * appointments. writeRecords creates a table from a layout and fills it through ClientDataSet.
 * layoutDifference checks a read file's columns against a layout by position, name and type.
 */
#include "tablelayouts.h"

using quillet::FieldDef;
using quillet::FieldType;

namespace {

// An AutoInc column, read-only unless asked otherwise; the braces fill FieldDef in the order name,
// type, size, required, readOnly.
FieldDef autoInc(const char *name, bool readOnly = true)
{
    return {QString::fromLatin1(name), FieldType::AutoInc, 0, false, readOnly};
}
// A String column of at most `size` characters, never read-only.
FieldDef text(const char *name, int size, bool required = false)
{
    return {QString::fromLatin1(name), FieldType::String, size, required, false};
}
// Any other type, with no size, neither required nor read-only.
FieldDef of(const char *name, FieldType type)
{
    return {QString::fromLatin1(name), type, 0, false, false};
}

} // namespace

namespace layouts {

QList<FieldDef> contacts()
{
    // The 17 transfer columns come first, so both layouts share positions 1 to 17. Only here is ID
    // made read-only, and the four flags bring the count to 21.
    QList<FieldDef> f = transferContacts();
    f[0].readOnly = true;
    f << of("SndBrthCrd", FieldType::Boolean) << of("SndBrthGft", FieldType::Boolean)
      << of("SndXMasCrd", FieldType::Boolean) << of("SndXMasGft", FieldType::Boolean);
    return f;
}

QList<FieldDef> transferContacts()
{
    return {autoInc("ID", false), text("LastName", 50),  text("FirstName", 50),
            text("MiddleName", 30), text("Salutation", 5), text("Address", 50),
            text("Address2", 50),   text("City", 50),      text("StateProv", 20),
            text("ZipCode", 10),    text("Phone1", 20),    text("Phone2", 20),
            text("Email1", 40),     text("Email2", 40),    of("Comments", FieldType::Memo),
            of("Picture", FieldType::Blob), text("LastUpdated", 25)};
}

QList<FieldDef> appointments()
{
    return {autoInc("ID"),
            text("Date", 10, true),
            text("DispDate", 10),
            text("BTime", 15),
            text("ETime", 15),
            text("EventDescription", 20),
            of("Event", FieldType::Memo),
            of("TitleBkClr", FieldType::Int64),
            of("TitleFntClr", FieldType::Int64),
            of("SchdBkClr", FieldType::Int64),
            of("SchdFntClr", FieldType::Int64),
            text("LastUpdated", 25)};
}

QList<FieldDef> appointmentsCursor()
{
    QList<FieldDef> f = appointments();
    // Index 8 is TitleFntClr and only the case changes. layoutDifference compares names without
    // regard to case, so it still accepts this layout against appointments().
    f[8].name = QStringLiteral("TitleFntCLr");
    return f;
}

QList<FieldDef> notes()
{
    return {autoInc("ID"),          text("NoteName", 20, true), text("NoteDescription", 150),
            of("Note", FieldType::Memo), text("URL1", 150),     text("URL2", 150),
            text("URL3", 150),      of("Picture1", FieldType::Blob), text("LastUpdated", 26)};
}

QList<FieldDef> accounts()
{
    return {text("AccountName", 20),  text("POPServer", 50),   of("POPPort", FieldType::Int16),
            text("POPAccount", 20),   text("POPPassword", 20), text("EMailAddress", 50),
            text("SMTPServer", 50),   of("SMTPPort", FieldType::Int16), text("SMTPType", 12),
            text("SMTPAccount", 20),  text("SMTPPassword", 20), text("LastUpdated", 24)};
}

QList<FieldDef> letters()
{
    return {autoInc("ID"),
            text("LetterName", 20, true),
            text("LetterDesc", 150),
            of("LetterBody", FieldType::Memo),
            text("FrmLtrName", 50),
            text("FrmLtrPunc", 1),
            text("frmLtrSalFmt", 25),
            text("FrmLtrGrt", 20),
            text("FrmLtAName", 25),
            text("FrmLtrAddress", 50),
            text("FrmLtrCity", 50),
            text("FrmLtrState", 25),
            text("FrmLtrZip", 9),
            text("FrmLtrSingtre", 25),
            text("FrmLtrClose", 25),
            text("DateCreated", 26),
            of("LastUpdated", FieldType::DateTime)};
}

QList<FieldDef> options()
{
    QList<FieldDef> f = {autoInc("ID"), text("Style", 25), of("UseHGrid", FieldType::Boolean),
                         of("UseVGrid", FieldType::Boolean), text("FromEMail", 50)};
    // ToEMail1 to ToEMail10 fill positions 6 to 15, between FromEMail and LastUpdated; 5 + 10 + 14
    // gives the 29 columns.
    for (int i = 1; i <= 10; ++i)
        f << FieldDef{QStringLiteral("ToEMail%1").arg(i), FieldType::String, 50, false, false};
    f << text("LastUpdated", 25) << of("UseToEMail", FieldType::Boolean)
      << of("Left", FieldType::Int32) << of("Top", FieldType::Int32)
      << of("Height", FieldType::Int32) << of("Width", FieldType::Int32) << text("UserID", 50)
      << of("SchTitleBkClr", FieldType::Int64) << of("SchtitleFntClt", FieldType::Int64)
      << of("SchItmBkClr", FieldType::Int64) << of("SchItmFntClr", FieldType::Int64)
      << of("GridBackClr", FieldType::Int64) << of("FmLtrAdrID", FieldType::Int64)
      << of("GridFontClr", FieldType::Int64);
    return f;
}

void writeRecords(const QString &path, const QList<FieldDef> &defs,
                  const QList<QVariantMap> &records)
{
    // The field definitions are set before createDataSet. Each record is appended, set column by
    // column in the map's key order and posted before the next one. The file is saved once, after
    // the last record, and columns missing from a map are not set.
    quillet::ClientDataSet t;
    t.setFieldDefs(defs);
    t.setFileName(path);
    t.createDataSet();
    for (const QVariantMap &r : records) {
        t.append();
        for (auto it = r.begin(); it != r.end(); ++it)
            t.setValue(it.key(), it.value());
        t.post();
    }
    t.saveToFile();
}

QString layoutDifference(const QList<FieldDef> &found, const QList<FieldDef> &expected)
{
    const QString head = QStringLiteral("its columns are not those of this file (%1)");
    // Only the expected positions are walked, so extra columns in `found` pass. The first
    // difference ends the search, and positions are reported counting from 1; e.g. 17 found
    // against 21 expected gives "(17 columns, not 21)".
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (i >= found.size())
            return head.arg(QStringLiteral("%1 columns, not %2").arg(found.size()).arg(expected.size()));
        // Names match regardless of case; size, required and readOnly are not compared.
        if (found[i].name.compare(expected[i].name, Qt::CaseInsensitive) != 0)
            return head.arg(QStringLiteral("column %1 is '%2', not '%3'").arg(i + 1).arg(found[i].name, expected[i].name));
        if (found[i].type != expected[i].type)
            return head.arg(QStringLiteral("column %1, '%2', has another type").arg(i + 1).arg(found[i].name));
    }
    return {};
}

} // namespace layouts
