#include "datetimetext.h"

#include <QList>

#include <algorithm>
#include <optional>

// How the formats are made from the locale
// ----------------------------------------
// Date: the locale's short date format with every year field widened to four digits.
// Appointment code splits a date-and-time text at its first blank, so the date text
// must not contain one. When the short format holds blanks (the C locale's
// "d MMM yyyy", Korean "yy. M. d.", Hungarian "yyyy. MM. dd.", ...) the date is made
// numeric: month names become the month number, a blank beside a separator or a
// quoted word is dropped, and a blank directly between two fields becomes "/"
// ("d MMM yyyy" -> "d/MM/yyyy", "yy. M. d." -> "yyyy.M.d."). Should the result still
// give a text with a blank in some month or weekday, the ISO form "yyyy-MM-dd" is used.
//
// Time: the locale's long time format (it has seconds) without the zone name ("t"
// fields, the blanks around them and brackets left empty by them).
//
// NBSP and NNBSP are written as plain blanks and read as blanks.

namespace quillet {

namespace {

std::optional<QLocale> &pinnedLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}

struct Formats {
    QLocale locale;
    QString date;
    QString time;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t');
}

bool isFieldLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// One piece of a Qt date/time format: a run of one field letter, a quoted literal
// (quotes included) or one other literal character.
struct Token {
    enum Kind { Field, Quoted, Literal } kind;
    QString text;
};

QList<Token> tokenize(const QString &format)
{
    QList<Token> tokens;
    int i = 0;
    const int n = format.size();
    while (i < n) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (format.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && format.at(j + 1) == QLatin1Char('\'')) {
                        j += 2; // '' inside quotes is one quote
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const int end = qMin(j + 1, n);
            tokens.append({Token::Quoted, format.mid(i, end - i)});
            i = end;
        } else if (isFieldLetter(c)) {
            int j = i;
            while (j < n && format.at(j) == c)
                ++j;
            tokens.append({Token::Field, format.mid(i, j - i)});
            i = j;
        } else {
            tokens.append({Token::Literal, QString(c)});
            ++i;
        }
    }
    return tokens;
}

QString join(const QList<Token> &tokens)
{
    QString out;
    for (const Token &t : tokens)
        out += t.text;
    return out;
}

bool isBlankToken(const Token &t)
{
    return t.kind == Token::Literal && isBlank(t.text.at(0));
}

bool monthNamesHaveBlanks(const QLocale &locale)
{
    for (int m = 1; m <= 12; ++m) {
        for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
            const QString name = locale.monthName(m, f) + locale.standaloneMonthName(m, f);
            for (QChar c : name)
                if (isBlank(c))
                    return true;
        }
    }
    return false;
}

QString makeDateFormat(const QLocale &locale)
{
    QList<Token> tokens = tokenize(DateTimeText::normaliseBlanks(locale.dateFormat(QLocale::ShortFormat)));

    bool hasBlank = false;
    for (Token &t : tokens) {
        if (t.kind == Token::Field && t.text.at(0) == QLatin1Char('y'))
            t.text = QStringLiteral("yyyy");
        if (isBlankToken(t) || (t.kind == Token::Quoted && t.text.contains(QLatin1Char(' '))))
            hasBlank = true;
    }

    if (hasBlank || monthNamesHaveBlanks(locale)) {
        for (Token &t : tokens) {
            if (t.kind == Token::Field && t.text.at(0) == QLatin1Char('M') && t.text.size() > 2)
                t.text = QStringLiteral("MM");
            if (t.kind == Token::Quoted)
                t.text.remove(QLatin1Char(' '));
        }
        QList<Token> out;
        for (int i = 0; i < tokens.size(); ++i) {
            if (!isBlankToken(tokens.at(i))) {
                out.append(tokens.at(i));
                continue;
            }
            int j = i;
            while (j < tokens.size() && isBlankToken(tokens.at(j)))
                ++j;
            // Only a blank that alone separates two fields needs a separator.
            if (!out.isEmpty() && j < tokens.size() && out.last().kind == Token::Field
                && tokens.at(j).kind == Token::Field)
                out.append({Token::Literal, QStringLiteral("/")});
            i = j - 1;
        }
        tokens = out;
    }

    QString format = join(tokens);

    // Safety net: no blank may appear in any month or weekday.
    for (int m = 1; m <= 12; ++m) {
        for (int d : {1, 2, 3, 4, 5, 6, 7}) {
            const QString text = locale.toString(QDate(2001, m, d), format);
            for (QChar c : text) {
                if (isBlank(c) || c.isSpace())
                    return QStringLiteral("yyyy-MM-dd");
            }
        }
    }
    return format;
}

// Runs of blanks become one blank; blanks and commas at either end go (a comma that
// stood before a removed zone name, "h:mm:ss a, t").
QList<Token> collapseBlanks(const QList<Token> &tokens)
{
    QList<Token> clean;
    for (const Token &t : tokens) {
        if (isBlankToken(t) && (clean.isEmpty() || isBlankToken(clean.last())))
            continue;
        clean.append(isBlankToken(t) ? Token{Token::Literal, QStringLiteral(" ")} : t);
    }
    auto trimmable = [](const Token &t) {
        return isBlankToken(t) || (t.kind == Token::Literal && t.text == QLatin1String(","));
    };
    while (!clean.isEmpty() && trimmable(clean.last()))
        clean.removeLast();
    while (!clean.isEmpty() && trimmable(clean.first()))
        clean.removeFirst();
    return clean;
}

bool isAmPmToken(const Token &t)
{
    return t.kind == Token::Field
        && (t.text.at(0) == QLatin1Char('a') || t.text.at(0) == QLatin1Char('A')
            || t.text.at(0) == QLatin1Char('p') || t.text.at(0) == QLatin1Char('P'));
}

// Qt's parser fails on some locales' own day-half texts ("p. m.", "ŋdi"). Second try:
// take the day-half text out of the text and its field out of the format, read the
// rest as a 12-hour time and apply the day half.
bool hasAmPm(const QString &format)
{
    const QList<Token> tokens = tokenize(format);
    return std::any_of(tokens.begin(), tokens.end(), [](const Token &t) { return isAmPmToken(t); });
}

QTime parseTwelveHour(const QLocale &locale, const QString &format, const QString &text)
{
    const QList<Token> tokens = tokenize(format);
    QList<Token> rest;
    bool hadAmPm = false;
    for (const Token &t : tokens) {
        if (isAmPmToken(t)) {
            hadAmPm = true;
            continue;
        }
        rest.append(t);
    }
    if (!hadAmPm)
        return {};
    const QString am = DateTimeText::normaliseBlanks(locale.amText()).simplified();
    const QString pm = DateTimeText::normaliseBlanks(locale.pmText()).simplified();
    const int amAt = am.isEmpty() ? -1 : text.indexOf(am, 0, Qt::CaseInsensitive);
    const int pmAt = pm.isEmpty() ? -1 : text.indexOf(pm, 0, Qt::CaseInsensitive);
    bool isPm;
    if (amAt >= 0 && pmAt >= 0)
        isPm = pm.size() > am.size();
    else if (amAt >= 0 || pmAt >= 0)
        isPm = pmAt >= 0;
    else
        return {};
    QString bare = text;
    bare.remove(isPm ? pmAt : amAt, isPm ? pm.size() : am.size());
    const QTime t = locale.toTime(bare.simplified(), join(collapseBlanks(rest)));
    if (!t.isValid() || t.hour() < 1 || t.hour() > 12)
        return {};
    int hour = t.hour() % 12;
    if (isPm)
        hour += 12;
    return QTime(hour, t.minute(), t.second(), t.msec());
}

QString makeTimeFormat(const QLocale &locale)
{
    const QList<Token> tokens = tokenize(DateTimeText::normaliseBlanks(locale.timeFormat(QLocale::LongFormat)));
    QList<Token> out;
    for (const Token &t : tokens) {
        if (t.kind == Token::Field && t.text.at(0) == QLatin1Char('t'))
            continue;
        // "(t)": the brackets go with the zone name
        if (t.kind == Token::Literal && t.text == QLatin1String(")") && !out.isEmpty()) {
            int k = out.size() - 1;
            while (k >= 0 && isBlankToken(out.at(k)))
                --k;
            if (k >= 0 && out.at(k).kind == Token::Literal && out.at(k).text == QLatin1String("(")) {
                out.resize(k);
                continue;
            }
        }
        out.append(t);
    }
    return join(collapseBlanks(out));
}

const Formats &formats()
{
    static std::optional<Formats> cache;
    const QLocale loc = DateTimeText::locale();
    if (!cache || cache->locale != loc)
        cache = Formats{loc, makeDateFormat(loc), makeTimeFormat(loc)};
    return *cache;
}

} // namespace

void DateTimeText::setLocale(const QLocale &locale)
{
    pinnedLocale() = locale;
}

QLocale DateTimeText::locale()
{
    return pinnedLocale() ? *pinnedLocale() : QLocale::system();
}

void DateTimeText::resetLocale()
{
    pinnedLocale().reset();
}

QString DateTimeText::dateFormat()
{
    return formats().date;
}

QString DateTimeText::timeFormat()
{
    return formats().time;
}

QString DateTimeText::dateTimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    const QString time = timeText(local.time());
    const QString date = dateText(local.date());
    return time.isEmpty() ? date : date + QLatin1Char(' ') + time;
}

QString DateTimeText::dateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    const Formats &f = formats();
    return normaliseBlanks(f.locale.toString(date, f.date));
}

QString DateTimeText::timeText(const QTime &time)
{
    if (!time.isValid() || time == QTime(0, 0))
        return {};
    const Formats &f = formats();
    return normaliseBlanks(f.locale.toString(time, f.time));
}

QString DateTimeText::stamp()
{
    return dateTimeText(QDateTime::currentDateTime());
}

QDateTime DateTimeText::parseDateTime(const QString &text)
{
    const QString t = normaliseBlanks(text).trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    const QDate date = parseDate(blank < 0 ? t : t.left(blank));
    const QTime time = parseTime(blank < 0 ? QString() : t.mid(blank + 1));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QDate DateTimeText::parseDate(const QString &text)
{
    const QString t = normaliseBlanks(text).trimmed();
    if (t.isEmpty())
        return {};
    const Formats &f = formats();
    return f.locale.toDate(t, f.date);
}

QTime DateTimeText::parseTime(const QString &text)
{
    const QString t = normaliseBlanks(text).simplified();
    if (t.isEmpty())
        return QTime(0, 0);
    const Formats &f = formats();
    // Times with a morning/afternoon text are read by our own step: Qt 6.4's parser reads
    // past the end of its buffer on some of those texts (e.g. "ŊDI" in ee_GH).
    const QTime twelveHour = parseTwelveHour(f.locale, f.time, t);
    if (twelveHour.isValid() || hasAmPm(f.time))
        return twelveHour;
    return f.locale.toTime(t, f.time);
}

QString DateTimeText::normaliseBlanks(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

} // namespace quillet
