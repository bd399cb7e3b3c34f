#pragma once
// Between Google's records and the data files: a Google contact or event becomes a new
// record of Addresses.cds or Schedules.cds (import), a local contact or appointment
// becomes a new Google contact or event (export). Records are maps of column name to
// value; a column that is absent (or an invalid QVariant) is Null. Dates and times go
// through quillet::DateTimeText, so they follow the user's locale.

#include "gcalendar.h"
#include "gcontacts.h"

#include <QDate>
#include <QTime>
#include <QVariantMap>
#include <array>
#include <optional>

namespace quillet {
class ClientDataSet;
}

namespace quillet::google {

// ---- import ---------------------------------------------------------------------------

// The new contacts record for a Google contact: LastName, FirstName, MiddleName and
// Comments always; Address, City, StateProv, ZipCode from the first postal address and
// Address2 from the second, Phone1/Phone2 and Email1/Email2 from the first two entries,
// each only when the contact has it; LastUpdated the date `today`. A text longer than its
// column is cut to the column's width.
QVariantMap contactRecord(const GContact &contact, const QDate &today = QDate::currentDate());

// At most `width` UTF-16 units of text, cut where a character ends (a surrogate pair or
// a letter with its accents stays whole).
QString cutToWidth(const QString &text, int width);

// The texts of an appointment made from an event: the start and the end as date-and-time
// text, split at the first blank (a moment at midnight has no time part).
struct AppointmentTexts {
    QString date;  // Date and DispDate: the date part of the start
    QString bTime; // the time part of the start ("" at midnight)
    QString eTime; // the time part of the end ("" at midnight)
    QString summary;
    QString description;
};
AppointmentTexts appointmentTexts(const GEvent &event);

// The four colours of a new appointment (TitleBkClr, TitleFntClr, SchdBkClr, SchdFntClr).
using AppointmentColours = std::array<quint32, 4>;

// The new Schedules.cds record (columns 1 to 11) for an event.
QVariantMap appointmentRecord(const GEvent &event, const AppointmentColours &colours, const QString &stamp);

// ---- export ---------------------------------------------------------------------------

// The Google contact for a contacts record: names from LastName, FirstName and MiddleName;
// one postal address only when Address is set (with City, StateProv and ZipCode when set);
// Phone1 and Phone2, Email1 and Email2, Comments as notes. The job title stays empty.
GContact contactFromRecord(const QVariantMap &record);

// An appointment's time text (BTime, ETime) as a time of day: the locale's time format,
// else "h:mm[:ss] [AM|PM]" (12 AM is hour 0, 12 PM hour 12). An empty text is midnight.
// No value when the text is not a time.
std::optional<QTime> appointmentTime(const QString &text);

// The Google event for an appointments record, in the given calendar: summary from
// EventDescription, description from Event, start and end on the date of DispDate at
// BTime and ETime (local time, whole minutes). An empty ETime at or before the start is
// the next midnight, and an appointment from midnight to midnight is an all-day event.
// On a date or time that cannot be read, or an end before the start, *error says which
// and the event is not to be sent.
GEvent eventFromAppointment(const QVariantMap &record, const QString &calendarId, QString *error);

// ---- helpers --------------------------------------------------------------------------

// The current record of a table as a map (Null columns left out).
QVariantMap currentRecord(const ClientDataSet &table);

// A moment for the Share page's event list: day, month, four-digit year, 24-hour hours
// and minutes, with the locale's date and time separators ("03/05/2024 14:30").
QString eventListText(const QDateTime &moment);

} // namespace quillet::google
