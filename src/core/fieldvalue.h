#pragma once
// The values a table holds: reading them as their column's type, comparing them and turning
// what a caller hands in into the column's stored type.
//
// A stored value always has its column's type: QString for String and Memo, QByteArray for
// Blob, bool for Boolean, int for AutoInc, Int16 and Int32, qlonglong for Int64, QDateTime
// (local time) for DateTime; an invalid QVariant is Null. The readers below rely on that.

#include "clientdataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace quillet::fieldvalue {

inline const QString &asText(const QVariant &v) { return *static_cast<const QString *>(v.constData()); }
inline const QByteArray &asBytes(const QVariant &v) { return *static_cast<const QByteArray *>(v.constData()); }
inline qint64 asInt(const QVariant &v)
{
    return v.typeId() == QMetaType::Int ? *static_cast<const int *>(v.constData()) : v.toLongLong();
}
inline const QDateTime &asDateTime(const QVariant &v) { return *static_cast<const QDateTime *>(v.constData()); }

inline bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }

// Text by code points: UTF-16 order except that surrogates (code points above U+FFFF) sort
// after U+E000..U+FFFF.
inline int compareText(const QString &a, const QString &b)
{
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    const auto [ia, ib] = std::mismatch(pa, pa + n, pb);
    if (ia == pa + n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    char16_t x = *ia, y = *ib;
    if (x >= 0xD800 && y >= 0xD800) {
        const auto fix = [](char16_t u) { return char16_t(u < 0xE000 ? u + 0x2000 : u - 0x800); };
        x = fix(x);
        y = fix(y);
    }
    return x < y ? -1 : 1;
}

// Two stored values of a column of the given type: negative, zero or positive. Null sorts
// before any value.
inline int compareValues(FieldType type, const QVariant &a, const QVariant &b)
{
    const bool na = !a.isValid(), nb = !b.isValid();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return compareText(asText(a), asText(b));
    case FieldType::Blob: {
        const QByteArray &x = asBytes(a), &y = asBytes(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Boolean: return int(a.toBool()) - int(b.toBool());
    case FieldType::DateTime: {
        const QDateTime &x = asDateTime(a), &y = asDateTime(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const qint64 x = asInt(a), y = asInt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

inline bool equalValues(FieldType type, const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (isText(type))
        return asText(a) == asText(b);
    return compareValues(type, a, b) == 0;
}

// What a converted value is for: stored by a write, or a key a look-up compares. Empty text
// becomes Null in a non-text column on a write, and matches nothing in a look-up.
enum class Purpose { Write, Match };

// Converts v to the stored type of column f. Returns false with the reason (naming the
// column) when it cannot; a look-up's empty text fails with no reason.
bool convertValue(const FieldDef &f, const QVariant &v, Purpose purpose, QVariant &out, QString &why);

} // namespace quillet::fieldvalue
