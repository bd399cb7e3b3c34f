#pragma once
// One place that turns moments into text and back: stamps, appointment dates and times,
// the status-bar clock and the conversions of the Google clients. Follows the user's
// locale (QLocale::system(), replaceable for tests): short date with a four-digit year,
// time with seconds and without a zone name; NBSP and NNBSP read as blanks.
//
// A date text never contains a blank (appointment code splits "date time" at the first
// blank): a locale whose short date has blanks gets a numeric form of it, e.g. the C
// locale's "d MMM yyyy" becomes "d/MM/yyyy" and Korean "yy. M. d." becomes "yyyy.M.d."
// (details in datetimetext.cpp).

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace quillet {

class DateTimeText {
public:
    // Locale used by every conversion; tests pin one. Defaults to QLocale::system().
    static void setLocale(const QLocale &locale);
    static QLocale locale();
    static void resetLocale();

    static QString dateFormat(); // e.g. "M/d/yyyy" (two-digit years widened)
    static QString timeFormat(); // e.g. "h:mm:ss AP" (no zone)

    // "date time" in local time; a moment at exactly midnight gives the date alone.
    static QString dateTimeText(const QDateTime &moment);
    static QString dateText(const QDate &date);
    static QString timeText(const QTime &time); // midnight gives ""
    // The current moment as dateTimeText: what stamps and the clock show.
    static QString stamp();

    // Parse the texts above back (lenient about NBSP/NNBSP and surrounding blanks).
    // Invalid results when the text does not match.
    static QDateTime parseDateTime(const QString &text);
    static QDate parseDate(const QString &text);
    static QTime parseTime(const QString &text); // "" gives midnight (00:00:00)

    // Blanks normalised: NBSP (U+00A0) and NNBSP (U+202F) become ' '.
    static QString normaliseBlanks(QString text);
};

} // namespace quillet
