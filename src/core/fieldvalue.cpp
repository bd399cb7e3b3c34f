/*
 * Turns a value a caller hands in into the stored type of column f, choosing the conversion by the
 * column's FieldType first and by the value's Qt type second. Text columns accept text, bytes,
 * booleans, dates and anything Qt can show as text. Blob accepts bytes or a string, which it
 * stores as UTF-8. Boolean, DateTime and the integer types parse text or take typed values. A
 * failure returns false with a message in why naming the column, except a look-up's empty text,
 * which fails with why untouched.
 */
#include "fieldvalue.h"

#include "datetimetext.h"
#include "tablefile.h"

#include <cmath>
#include <limits>

namespace quillet::fieldvalue {

bool convertValue(const FieldDef &f, const QVariant &v, Purpose purpose, QVariant &out, QString &why)
{
    // An invalid input is Null for every column type and for both purposes.
    if (!v.isValid()) {
        out = QVariant();
        return true;
    }
    const int id = v.typeId();
    const bool textual = id == QMetaType::QString || id == QMetaType::QByteArray ||
                         id == QMetaType::QChar;
    // The value as text, for the columns that parse it (not for a picture of many KB).
    const bool parsed = f.type != FieldType::String && f.type != FieldType::Memo && f.type != FieldType::Blob;
    // String, Memo and Blob never put shown into a message, so they skip the conversion and shown
    // stays empty for them; this avoids turning a large blob into text.
    const QString shown = parsed ? v.toString() : QString();
    // On a Match this fails without setting why, so the caller sees a failure with no reason; on a
    // Write the column gets Null.
    const auto emptyText = [&] {
        if (purpose == Purpose::Match)
            return false; // empty text matches no Null
        out = QVariant();
        return true;
    };

    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo:
        switch (id) {
        case QMetaType::QString: out = v; return true;
        case QMetaType::QByteArray: out = QString::fromUtf8(asBytes(v)); return true;
        // The text is "True" or "False", capitalized.
        case QMetaType::Bool: out = QString::fromLatin1(v.toBool() ? "True" : "False"); return true;
        case QMetaType::QDateTime: out = DateTimeText::dateTimeText(v.toDateTime()); return true;
        case QMetaType::QDate: out = DateTimeText::dateText(v.toDate()); return true;
        case QMetaType::QTime: out = DateTimeText::timeText(v.toTime()); return true;
        default:
            // Any other type Qt can turn into text is kept as that text, e.g. the int 42 becomes
            // "42".
            if (v.canConvert<QString>()) {
                out = v.toString();
                return true;
            }
        }
        why = QStringLiteral("A value of type %1 cannot be stored in text field '%2'")
                  .arg(QString::fromLatin1(v.metaType().name()), f.name);
        return false;

    case FieldType::Blob:
        if (id == QMetaType::QByteArray) {
            out = v;
            return true;
        }
        if (id == QMetaType::QString) {
            // asText is valid here because the type id was checked to be QString.
            out = asText(v).toUtf8();
            return true;
        }
        why = QStringLiteral("A value of type %1 cannot be stored in field '%2'")
                  .arg(QString::fromLatin1(v.metaType().name()), f.name);
        return false;

    case FieldType::Boolean: {
        if (id == QMetaType::Bool) {
            out = v;
            return true;
        }
        if (textual) {
            // Trimmed and lowercased first, so " YES " is accepted as true.
            const QString s = shown.trimmed().toLower();
            if (s.isEmpty())
                return emptyText();
            if (s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"1") {
                out = true;
                return true;
            }
            if (s == u"false" || s == u"f" || s == u"no" || s == u"n" || s == u"0") {
                out = false;
                return true;
            }
        } else if (v.canConvert<qlonglong>()) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (ok) {
                out = n != 0;
                return true;
            }
        }
        why = QStringLiteral("'%1' is not a valid Boolean value for field '%2'").arg(shown, f.name);
        return false;
    }

    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime) {
            dt = v.toDateTime();
            // An invalid QDateTime is stored as Null rather than rejected.
            if (!dt.isValid()) {
                out = QVariant();
                return true;
            }
        } else if (id == QMetaType::QDate) {
            dt = v.toDate().startOfDay();
        } else if (textual) {
            const QString s = shown.trimmed();
            if (s.isEmpty())
                return emptyText();
            // The program's own date format is tried first, and ISO 8601 with milliseconds only
            // when that fails.
            dt = DateTimeText::parseDateTime(s);
            if (!dt.isValid())
                dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        }
        // Types that are not text or dates leave dt invalid and end here, as do dates outside the
        // range tablefile::dateTimeInRange accepts.
        if (!dt.isValid() || !tablefile::dateTimeInRange(dt)) {
            why = QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(shown, f.name);
            return false;
        }
        // Stored in local time, as every DateTime in a table must be.
        out = dt.toLocalTime();
        return true;
    }

    default: { // integers
        qint64 n = 0;
        bool ok = false;
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            // Only whole, finite doubles are taken, bounded a little inside qint64 so the cast
            // cannot overflow: 3.0 gives 3, while 3.5 and infinity are rejected.
            ok = std::isfinite(d) && std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18;
            n = ok ? qint64(d) : 0;
        } else if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
            const qulonglong u = v.toULongLong(&ok);
            // An unsigned value above the qint64 maximum is rejected rather than wrapped to a
            // negative number.
            ok = ok && u <= qulonglong(std::numeric_limits<qint64>::max());
            n = qint64(u);
        } else if (textual) {
            const QString s = shown.trimmed();
            if (s.isEmpty())
                return emptyText();
            // Parses base 10 only, and "12abc" fails.
            n = s.toLongLong(&ok);
        } else if (v.canConvert<qlonglong>()) {
            n = v.toLongLong(&ok);
        }
        if (!ok) {
            why = QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(shown, f.name);
            return false;
        }
        // AutoInc and Int32 use the 32-bit bounds, and Int16 narrows them.
        qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        if (f.type == FieldType::Int16) {
            lo = std::numeric_limits<qint16>::min();
            hi = std::numeric_limits<qint16>::max();
        }
        // Int64 takes any qint64 with no range check and is stored as qlonglong.
        if (f.type == FieldType::Int64) {
            out = QVariant(qlonglong(n));
            return true;
        }
        // For example, 40000 in an Int16 column fails with the allowed range -32768 to 32767.
        if (n < lo || n > hi) {
            why = QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                      .arg(n).arg(f.name).arg(lo).arg(hi);
            return false;
        }
        // Stored as int, so asInt reads it without a conversion.
        out = QVariant(int(n));
        return true;
    }
    }
}

} // namespace quillet::fieldvalue
