// The tables' hash index on its own: every entry stays findable through inserts, removals
// (which move later entries of a probe run back) and growth, also when many entries share a
// home bucket or a run wraps round the end of the table.

#include "hashindex.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>
#include <set>

using namespace quillet;

namespace {

std::multiset<int> slotsOf(const HashIndex &ix, size_t hash)
{
    std::multiset<int> found;
    ix.forEach(hash, [&](int slot) { found.insert(slot); });
    return found;
}

} // namespace

class TstHashIndex : public QObject {
    Q_OBJECT
private slots:
    void followsAReference_data();
    void followsAReference();
    void equalValuesHashAlike();
};

// Random inserts and removals checked against a plain map after every step. The hashes are
// drawn from a small range (mask) so that entries crowd into few buckets; the range near
// the table's end makes probe runs wrap round.
void TstHashIndex::followsAReference_data()
{
    QTest::addColumn<quint64>("base");
    QTest::addColumn<quint64>("spread");
    QTest::newRow("one bucket") << quint64(5) << quint64(1);
    QTest::newRow("few buckets") << quint64(0) << quint64(8);
    QTest::newRow("wrapping at the end") << quint64(60) << quint64(4); // the first table has 64 entries
    QTest::newRow("spread out") << quint64(0) << quint64(1);
}

void TstHashIndex::followsAReference()
{
    QFETCH(quint64, base);
    QFETCH(quint64, spread);
    QRandomGenerator random(42);
    HashIndex ix;
    std::map<size_t, std::multiset<int>> expected;
    std::vector<std::pair<size_t, int>> present;
    int nextSlot = 0;
    for (int step = 0; step < 3000; ++step) {
        const bool add = present.empty() || random.bounded(3) != 0;
        if (add) {
            const size_t hash = spread == 1 && base == 0 ? size_t(random.generate64())
                                                         : size_t(base + random.bounded(quint32(spread)));
            const int slot = nextSlot++;
            ix.insert(hash, slot);
            expected[hash].insert(slot);
            present.push_back({hash, slot});
        } else {
            const size_t at = random.bounded(quint32(present.size()));
            const auto [hash, slot] = present[at];
            present.erase(present.begin() + qsizetype(at));
            ix.remove(hash, slot);
            expected[hash].erase(expected[hash].find(slot));
        }
        QCOMPARE(ix.size(), present.size());
        if (step % 97 == 0 || step > 2900)
            for (const auto &[hash, want] : expected)
                QCOMPARE(slotsOf(ix, hash), want);
    }
    // Removing what is not there changes nothing.
    ix.remove(base, -7);
    QCOMPARE(ix.size(), present.size());
}

void TstHashIndex::equalValuesHashAlike()
{
    const QString a = QStringLiteral("Smith"), b = QString::fromLatin1("Smi") + QStringLiteral("th");
    QCOMPARE(hashValue(FieldType::String, a), hashValue(FieldType::String, b));
    QVERIFY(hashValue(FieldType::String, QString()) != hashValue(FieldType::String, QVariant()));
    QCOMPARE(hashValue(FieldType::Int32, 7), hashValue(FieldType::Int32, qlonglong(7)));
    QVERIFY(mixHash(1) != mixHash(2));
}

QTEST_GUILESS_MAIN(TstHashIndex)
#include "tst_hashindex.moc"
