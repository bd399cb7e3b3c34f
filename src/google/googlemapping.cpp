/*
 * Converts between Google contacts and events and the record maps of the contacts and schedules
 * tables, in both directions. On import, text columns of the contacts layout are cut to their
 * declared String widths, measured in UTF-16 units and cut where a grapheme ends. On export, an
 * absent key and a stored null both count as not set. Dates and times go through DateTimeText both
 * ways, and appointment times the locale rejects get a fallback "h:mm AM/PM" reading.
 */
#include "googlemapping.h"

#include "clientdataset.h"
#include "datetimetext.h"
#include "tablelayouts.h"

#include <QTextBoundaryFinder>

namespace quillet::google {

namespace {

// The width of each text column of the contacts file.
int contactWidth(const QString &column)
{
    // Built once, on the first call, from the String fields of the contacts layout.
    static const QHash<QString, int> widths = [] {
        QHash<QString, int> w;
        for (const FieldDef &f : layouts::contacts())
            if (f.type == FieldType::String)
                w.insert(f.name, f.size);
        return w;
    }();
    // -1 for a column that is not a String field of the layout; setText reads that as no limit.
    return widths.value(column, -1);
}

void setText(QVariantMap &record, const QString &column, const QString &value)
{
    const int width = contactWidth(column);
    // A width of 0 or less stores the value uncut.
    record.insert(column, width > 0 ? cutToWidth(value, width) : value);
}

// A part of an address: set when Google gave it, else left Null.
void setPart(QVariantMap &record, const QString &column, const QString &value)
{
    // A blank or whitespace-only value leaves the column absent (Null); setText would store an
    // empty string instead.
    if (!value.trimmed().isEmpty())
        setText(record, column, value);
}

QString textOf(const QVariantMap &record, const char *column)
{
    return record.value(QLatin1String(column)).toString();
}

bool isSet(const QVariantMap &record, const char *column)
{
    const QVariant v = record.value(QLatin1String(column));
    // Covers both a missing key (invalid QVariant) and a stored null value.
    return v.isValid() && !v.isNull();
}

// The separator that follows the first field of a date or time format ("/" in "M/d/yyyy").
QString separatorOf(const QString &format, const QString &fallback)
{
    // The first character that is not a letter, quote or blank: "dd.MM.yyyy" gives ".", "h:mm AP"
    // gives ":"; a format of letters only gives the fallback.
    for (QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return QString(c);
    return fallback;
}

} // namespace

QString cutToWidth(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(width);
    // When `width` falls inside a grapheme, e.g. between a letter and its combining accent, the
    // cut moves back so the whole grapheme is dropped; qMax keeps the length from going negative.
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return text.left(qMax(0, finder.position()));
}

QVariantMap contactRecord(const GContact &c, const QDate &today)
{
    QVariantMap r;
    // The names use setText, not setPart, so an empty name is stored as an empty string rather
    // than left Null.
    setText(r, QStringLiteral("LastName"), c.lastName);
    setText(r, QStringLiteral("FirstName"), c.firstName);
    setText(r, QStringLiteral("MiddleName"), c.middleName);
    // The parts of an address that Google does not give stay Null.
    if (!c.addresses.isEmpty()) {
        const GPostalAddress &a = c.addresses.first();
        setPart(r, QStringLiteral("Address"), a.address);
        setPart(r, QStringLiteral("City"), a.city);
        setPart(r, QStringLiteral("StateProv"), a.region);
        setPart(r, QStringLiteral("ZipCode"), a.postalCode);
    }
    if (c.addresses.size() > 1)
        setPart(r, QStringLiteral("Address2"), c.addresses.at(1).address);
    if (!c.phones.isEmpty())
        setText(r, QStringLiteral("Phone1"), c.phones.first());
    if (c.phones.size() > 1)
        setText(r, QStringLiteral("Phone2"), c.phones.at(1));
    if (!c.emails.isEmpty())
        setText(r, QStringLiteral("Email1"), c.emails.first());
    if (c.emails.size() > 1)
        setText(r, QStringLiteral("Email2"), c.emails.at(1));
    // Comments is stored as given, with no width cut, and is set even when the notes are empty.
    r.insert(QStringLiteral("Comments"), c.notes);
    setText(r, QStringLiteral("LastUpdated"), DateTimeText::dateText(today));
    return r;
}

AppointmentTexts appointmentTexts(const GEvent &event)
{
    // "3/5/2024 2:30 PM" splits into "3/5/2024" and "2:30 PM"; a text with no blank is all date,
    // with an empty time.
    auto split = [](const QDateTime &moment) {
        const QString text = DateTimeText::dateTimeText(moment);
        const int blank = text.indexOf(QLatin1Char(' '));
        return blank < 0 ? std::pair{text.trimmed(), QString()}
                         : std::pair{text.left(blank).trimmed(), text.mid(blank + 1).trimmed()};
    };
    const auto [date, bTime] = split(event.start);
    // Only the end's time part is used, so an event ending on a later day keeps the start's date.
    const QString eTime = split(event.end).second;
    return {date, bTime, eTime, event.summary, event.description};
}

QVariantMap appointmentRecord(const GEvent &event, const AppointmentColours &colours, const QString &stamp)
{
    const AppointmentTexts t = appointmentTexts(event);
    return {{QStringLiteral("Date"), t.date},
            {QStringLiteral("DispDate"), t.date},
            {QStringLiteral("BTime"), t.bTime},
            {QStringLiteral("ETime"), t.eTime},
            {QStringLiteral("EventDescription"), t.summary},
            {QStringLiteral("Event"), t.description},
            {QStringLiteral("TitleBkClr"), qint64(colours[0])},
            {QStringLiteral("TitleFntClr"), qint64(colours[1])},
            {QStringLiteral("SchdBkClr"), qint64(colours[2])},
            {QStringLiteral("SchdFntClr"), qint64(colours[3])},
            {QStringLiteral("LastUpdated"), stamp}};
}

GContact contactFromRecord(const QVariantMap &r)
{
    GContact c;
    c.lastName = textOf(r, "LastName");
    c.firstName = textOf(r, "FirstName");
    c.middleName = textOf(r, "MiddleName");
    if (isSet(r, "Address"))
        c.addresses.append({textOf(r, "Address"), textOf(r, "City"), textOf(r, "StateProv"), textOf(r, "ZipCode")});
    // Null columns are skipped, so the lists have no gaps; an empty but non-null text is still
    // added.
    for (const char *column : {"Phone1", "Phone2"})
        if (isSet(r, column))
            c.phones << textOf(r, column);
    for (const char *column : {"Email1", "Email2"})
        if (isSet(r, column))
            c.emails << textOf(r, column);
    c.notes = textOf(r, "Comments");
    return c;
}

std::optional<QTime> appointmentTime(const QString &text)
{
    // Blanks are normalised and runs of spaces collapsed, so "2:30  PM" reads like "2:30 PM".
    const QString t = DateTimeText::normaliseBlanks(text).simplified();
    if (t.isEmpty())
        return QTime(0, 0);
    const QTime parsed = DateTimeText::parseTime(t);
    if (parsed.isValid())
        return QTime(parsed.hour(), parsed.minute());
    // Written in another format than the locale's: hours before the first ':', the two
    // characters after it the minutes, a day half after the last blank.
    const int colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    bool hourOk = false, minuteOk = false;
    // Trace "2:30 PM": colon at 1, hour 2, minutes "30", text after the last blank "PM", so 14:30;
    // "12:05 AM" gives 0:05; "14:30" has no blank and stays 14:30.
    int hour = t.left(colon).toInt(&hourOk);
    const int minute = t.mid(colon + 1, 2).trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return std::nullopt;
    const int blank = t.lastIndexOf(QLatin1Char(' '));
    const QString half = blank < 0 ? QString() : t.mid(blank + 1, 2).trimmed().toUpper();
    if (half == QLatin1String("PM") && hour < 12)
        hour += 12;
    else if (half == QLatin1String("AM") && hour == 12)
        hour = 0;
    // Checked after the day-half shift, so "25:00" and "9:75" are rejected.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

GEvent eventFromAppointment(const QVariantMap &r, const QString &calendarId, QString *error)
{
    GEvent e;
    e.calendarId = calendarId;
    e.summary = textOf(r, "EventDescription");
    e.description = textOf(r, "Event");
    const QDate date = DateTimeText::parseDate(textOf(r, "DispDate"));
    const std::optional<QTime> begin = appointmentTime(textOf(r, "BTime"));
    const std::optional<QTime> end = appointmentTime(textOf(r, "ETime"));
    // The checks run date, start, end in turn, and only the first problem is reported.
    QString problem;
    if (!date.isValid())
        problem = QStringLiteral("its date \"%1\" is not a date of the form %2")
                      .arg(textOf(r, "DispDate"), DateTimeText::dateFormat());
    else if (!begin)
        problem = QStringLiteral("its start \"%1\" is not a time").arg(textOf(r, "BTime"));
    else if (!end)
        problem = QStringLiteral("its end \"%1\" is not a time").arg(textOf(r, "ETime"));
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("The appointment \"%1\" cannot be sent to Google Calendar: %2.")
                         .arg(e.summary, problem);
        // With `error` null the caller gets only a default GEvent and cannot tell the cause.
        return {};
    }
    e.start = QDateTime(date, *begin);
    e.end = QDateTime(date, *end);
    // An appointment that ends at midnight has no end time and ends at the close of its
    // day, as the planner shows it; one from midnight to midnight is a day's event.
    if (textOf(r, "ETime").trimmed().isEmpty() && e.end <= e.start) {
        e.end = QDateTime(date.addDays(1), QTime(0, 0));
        e.isAllDay = *begin == QTime(0, 0);
    }
    // A start equal to the end is accepted.
    if (e.end < e.start) {
        if (error)
            *error = QStringLiteral("The appointment \"%1\" cannot be sent to Google Calendar: its end \"%2\" "
                                    "is before its start \"%3\".")
                         .arg(e.summary, textOf(r, "ETime"), textOf(r, "BTime"));
        return {};
    }
    // Cleared on success so one string can be reused across records and tested after each one.
    if (error)
        error->clear();
    return e;
}

QVariantMap currentRecord(const ClientDataSet &table)
{
    QVariantMap r;
    // Null columns are left out, so the map follows the absent-means-Null rule that isSet relies
    // on.
    for (int i = 0; i < table.fieldCount(); ++i)
        if (!table.isNull(i))
            r.insert(table.fields().at(i).name, table.value(i));
    return r;
}

QString eventListText(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    const QString date = separatorOf(DateTimeText::dateFormat(), QStringLiteral("/"));
    const QString time = separatorOf(DateTimeText::timeFormat(), QStringLiteral(":"));
    // The quotes make the separators literal in the Qt format, e.g. "dd'.'MM'.'yyyy HH':'mm"; the
    // day-month-year order stays fixed whatever the locale's order is.
    const QString format = QStringLiteral("dd'%1'MM'%1'yyyy HH'%2'mm").arg(date, time);
    // The moment is shown in local time whatever its own time spec.
    return DateTimeText::locale().toString(moment.toLocalTime(), format);
}

} // namespace quillet::google
