// Cutting texts to a column's length never splits a character.

#include "texts.h"

#include <QtTest>

// Each row of the _data function runs cutsOnCharacterBoundaries once, with that row's values.
class TstTexts : public QObject {
    Q_OBJECT
private slots:
    void cutsOnCharacterBoundaries_data();
    void cutsOnCharacterBoundaries();
};

void TstTexts::cutsOnCharacterBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");               // U+1F600, a surrogate pair
    const QString eAcute = QString::fromUtf8("e\xCC\x81");                     // e + combining acute
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // ZWJ sequence
    QTest::newRow("short text whole") << "Dentist" << 20 << "Dentist";
    QTest::newRow("plain cut") << "abcdefghijklmnopqrstuvwxyz" << 20 << "abcdefghijklmnopqrst";
    // Nineteen units plus a two-unit surrogate pair make 21. A cut at 20 would split the pair, so
    // the whole pair goes and 19 remain.
    QTest::newRow("emoji at the edge dropped whole") << QString(19, 'x') + face << 20 << QString(19, 'x');
    // Eighteen plus two is exactly 20, so the pair is kept and only the trailing "y" is cut.
    QTest::newRow("emoji that fits kept") << QString(18, 'x') + face + "y" << 20 << QString(18, 'x') + face;
    // The combining mark is unit 21. Keeping the bare "e" would leave it without its accent, so
    // the letter is dropped too.
    QTest::newRow("combining mark kept with its letter") << QString(19, 'x') + eAcute << 20 << QString(19, 'x');
    // The joined sequence does not fit whole after 17 units, so none of it is kept.
    QTest::newRow("joined emoji not split") << QString(17, 'x') + family << 20 << QString(17, 'x');
    // A two-unit pair cannot fit in one unit, so nothing is left.
    QTest::newRow("nothing room") << face << 1 << "";
    QTest::newRow("zero") << "abc" << 0 << "";
}

void TstTexts::cutsOnCharacterBoundaries()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);
    const QString cut = quillet::leftOnCharacterBoundary(text, length);
    QCOMPARE(cut, expected);
    // The cut never exceeds length, with a negative length treated as 0, unless the text came back
    // whole.
    QVERIFY(cut.size() <= std::max(length, 0) || cut == text);
    // No input holds U+FFFD, so finding one would mean the cut produced it.
    QVERIFY(!cut.contains(QChar(QChar::ReplacementCharacter)));
}

QTEST_GUILESS_MAIN(TstTexts)
#include "tst_texts.moc"
