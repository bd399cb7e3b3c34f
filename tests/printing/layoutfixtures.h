#pragma once
// What the layout tests share: tables and contacts to print, and a check that nothing on a
// recorded page overlaps or leaves the page. The recorder's page is 1000 units per inch, so
// positions read as thousandths of an inch.

#include "clientdataset.h"
#include "pagesink.h"
#include "printpage.h"
#include "tablefixtures.h"

#include <QRect>
#include <QString>
#include <QVariant>

namespace layouttest {

using quillet::ContactFields;
using quillet::RecordingPageSink;

inline std::unique_ptr<quillet::ClientDataSet> table(const QList<quillet::FieldDef> &defs,
                                                     const QList<QVariantMap> &records)
{
    return quillettest::memoryTable(defs, records);
}

inline QList<QVariantMap> contacts(int count)
{
    QList<QVariantMap> records;
    for (int i = 0; i < count; ++i)
        records << QVariantMap{{"LastName", QStringLiteral("Last%1").arg(i, 3, 10, QLatin1Char('0'))},
                               {"FirstName", QStringLiteral("First%1").arg(i)},
                               {"City", QStringLiteral("City%1").arg(i)}};
    return records;
}

inline QList<int> positions(const quillet::ClientDataSet &t, const QStringList &names)
{
    QList<int> result;
    for (const QString &n : names)
        result << t.fieldIndex(n);
    return result;
}

inline QStringList columnNames(const QList<quillet::FieldDef> &defs, int dropLast)
{
    QStringList names;
    for (int i = 0; i < defs.size() - dropLast; ++i)
        names << defs.at(i).name;
    return names;
}

inline ContactFields contact(const QVariant &salutation, const QVariant &last, const QVariant &first)
{
    ContactFields c;
    c.salutation = salutation;
    c.lastName = last;
    c.firstName = first;
    return c;
}

inline QList<ContactFields> someContacts(int count)
{
    QList<ContactFields> list;
    for (int i = 0; i < count; ++i)
        list << contact("Mr", QStringLiteral("L%1").arg(i), QStringLiteral("F%1").arg(i));
    return list;
}

inline const QVariant unset;

// "" when no two items of a page overlap and all lie inside `area`.
inline QString overlapsOrOutside(const RecordingPageSink &sink, const QRect &area)
{
    for (int i = 0; i < sink.items.size(); ++i) {
        const auto &a = sink.items.at(i);
        if (a.isLine)
            continue;
        if (!area.contains(a.box()))
            return QStringLiteral("outside: '%1' at %2,%3").arg(a.text).arg(a.pos.x()).arg(a.pos.y());
        for (int j = i + 1; j < sink.items.size(); ++j) {
            const auto &b = sink.items.at(j);
            if (!b.isLine && b.page == a.page && a.box().intersects(b.box()))
                return QStringLiteral("'%1' over '%2'").arg(a.text, b.text);
        }
    }
    return {};
}

} // namespace layouttest
