// A table's values on their own: turning what a caller hands in into a column's stored type
// (for a write and for a look-up), and the order and equality of stored values.

#include "fieldvalue.h"

#include <QtTest>

using namespace quillet;
using namespace quillet::fieldvalue;

class TstFieldValue : public QObject {
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void order_data();
    void order();
};

void TstFieldValue::conversions_data()
{
    // The column type travels through the table as a plain int and is cast back to FieldType when
    // the row runs, so each row can name its type with the short codes set up below.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("lookUp");  // Purpose::Match rather than Purpose::Write
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QVariant>("stored"); // invalid: Null
    QTest::addColumn<QString>("refusal"); // what the reason says; empty: converted
    const int i16 = int(FieldType::Int16), i32 = int(FieldType::Int32), i64 = int(FieldType::Int64);
    const int text = int(FieldType::String), flag = int(FieldType::Boolean), blob = int(FieldType::Blob);
    const int when = int(FieldType::DateTime);
    // The spaces around the digits are trimmed before parsing, so "  42 " stores 42, and it is
    // stored as an int, not a longer integer type.
    QTest::newRow("text to int") << i32 << false << QVariant("  42 ") << QVariant(42) << "";
    // For a write, empty text in a numeric column becomes Null and is not refused; a look-up
    // handles the same input differently further down.
    QTest::newRow("empty text to int is Null") << i32 << false << QVariant("") << QVariant() << "";
    QTest::newRow("word to int") << i32 << false << QVariant("abc") << QVariant()
                                 << "'abc' is not a valid integer value for field 'Column'";
    // 40000 is above 32767, so the Int16 bound check refuses it, and the message quotes the whole
    // allowed range.
    QTest::newRow("int16 range") << i16 << false << QVariant(40000) << QVariant()
                                 << "40000 is not a valid value for field 'Column'. The allowed range is -32768 to 32767";
    // The lower bound itself is accepted, so both ends of the range are inclusive.
    QTest::newRow("int16 in range") << i16 << false << QVariant(-32768) << QVariant(-32768) << "";
    // A double is accepted for an integer column only when it has no fraction; 2.5 on the next row
    // is refused with the same wording as a non-numeric word.
    QTest::newRow("whole double to int") << i32 << false << QVariant(3.0) << QVariant(3) << "";
    QTest::newRow("fraction to int") << i32 << false << QVariant(2.5) << QVariant()
                                     << "'2.5' is not a valid integer value for field 'Column'";
    // An unsigned value above the Int32 range fits an Int64 column and is stored as a qlonglong,
    // which the type check in conversions() insists on.
    QTest::newRow("colour as unsigned") << i64 << false << QVariant(quint32(0xFF000000)) << QVariant(qlonglong(4278190080LL)) << "";
    QTest::newRow("colour as text") << i64 << false << QVariant("4278190080") << QVariant(qlonglong(4278190080LL)) << "";
    QTest::newRow("int to text") << text << false << QVariant(7) << QVariant("7") << "";
    QTest::newRow("empty text stays text") << text << false << QVariant("") << QVariant("") << "";
    // A Boolean turned into text is spelled with a capital letter, "True".
    QTest::newRow("Boolean to text") << text << false << QVariant(true) << QVariant("True") << "";
    QTest::newRow("text to Boolean") << flag << false << QVariant("True") << QVariant(true) << "";
    // The Boolean parser also trims spaces and takes " y " as true.
    QTest::newRow("yes to Boolean") << flag << false << QVariant(" y ") << QVariant(true) << "";
    QTest::newRow("word to Boolean") << flag << false << QVariant("maybe") << QVariant()
                                     << "'maybe' is not a valid Boolean value for field 'Column'";
    // Text goes into a Blob column as its bytes, but an int is refused by its type name, not by
    // its value.
    QTest::newRow("text to blob") << blob << false << QVariant("ab") << QVariant(QByteArray("ab")) << "";
    QTest::newRow("int to blob") << blob << false << QVariant(1) << QVariant()
                                 << "A value of type int cannot be stored in field 'Column'";
    // The ISO text has no zone, and the expected QDateTime is built without one as well, so both
    // are in local time.
    QTest::newRow("ISO text to date-time") << when << false << QVariant("2024-02-29T13:45:00")
                                           << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45))) << "";
    QTest::newRow("word to date-time") << when << false << QVariant("soon") << QVariant()
                                       << "'soon' is not a valid date and time for field 'Column'";
    // Null is not refused for any purpose and stays an invalid QVariant.
    QTest::newRow("Null stays Null") << i32 << false << QVariant() << QVariant() << "";
    // A look-up compares as the column's type; empty text matches no Null.
    QTest::newRow("look-up: text to int") << i32 << true << QVariant("5") << QVariant(5) << "";
    // The "(no match)" marker means the conversion must fail with an empty reason: a look-up of
    // empty text in an integer column fails quietly instead of matching Null.
    QTest::newRow("look-up: empty text to int") << i32 << true << QVariant("") << QVariant() << "(no match)";
    // In a String column, empty text is a real value for a look-up, as it is for a write.
    QTest::newRow("look-up: empty text stays text") << text << true << QVariant("") << QVariant("") << "";
    QTest::newRow("look-up: word to int") << i32 << true << QVariant("two") << QVariant()
                                          << "'two' is not a valid integer value for field 'Column'";
}

// Runs convertValue() once per row, then checks either the refusal or the stored value and its
// exact type.
void TstFieldValue::conversions()
{
    QFETCH(int, type);
    QFETCH(bool, lookUp);
    QFETCH(QVariant, in);
    QFETCH(QVariant, stored);
    QFETCH(QString, refusal);
    // The column is named "Column" because every expected reason quotes that name.
    const FieldDef column{"Column", FieldType(type), 20};
    // Seeded with a valid value, so a row that expects Null only passes if convertValue() really
    // sets out to an invalid QVariant.
    QVariant out(QStringLiteral("unchanged"));
    QString why;
    const bool ok = convertValue(column, in, lookUp ? Purpose::Match : Purpose::Write, out, why);
    // A non-empty refusal column means the call must fail, and out is not looked at then.
    if (!refusal.isEmpty()) {
        QVERIFY(!ok);
        // The "(no match)" marker stands for a failure with no reason text.
        QCOMPARE(why, refusal == "(no match)" ? QString() : refusal);
        return;
    }
    QVERIFY2(ok, qPrintable(why));
    // Validity is compared first, so a Null that was expected but not produced fails here, before
    // the value comparison.
    QCOMPARE(out.isValid(), stored.isValid());
    if (stored.isValid()) {
        // QVariant equality can match values of different numeric types, so the type id is
        // compared on its own: 42 stored as a qlonglong would fail here.
        QCOMPARE(out.typeId(), stored.typeId());
        QCOMPARE(out, stored);
    }
}

// Pairs in ascending order: compareValues() says a < b, and equalValues() tells them apart;
// a pair given twice the same is equal.
void TstFieldValue::order_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    const int text = int(FieldType::String), i32 = int(FieldType::Int32), i64 = int(FieldType::Int64);
    const int flag = int(FieldType::Boolean), blob = int(FieldType::Blob), when = int(FieldType::DateTime);
    // Null sorts before every value, even the empty text.
    QTest::newRow("Null before empty text") << text << QVariant() << QVariant("");
    QTest::newRow("Null before any number") << i32 << QVariant() << QVariant(-5);
    QTest::newRow("prefix first") << text << QVariant("Smith") << QVariant("Smithson");
    // Capitals first shows that text is compared by character code and not by letter case: 'Z'
    // comes before 'a'.
    QTest::newRow("case: capitals first") << text << QVariant("Zed") << QVariant("abe");
    // The plain "E" sorts before "É", which is further on among the character codes.
    QTest::newRow("accented after plain") << text << QVariant("Ecole") << QVariant(QString::fromUtf8("École"));
    // U+FF21 (fullwidth A) sorts before U+1F600 (a surrogate pair) by code point.
    QTest::newRow("surrogates after U+FFxx") << text << QVariant(QString::fromUtf8("\uFF21"))
                                             << QVariant(QString::fromUtf8("\U0001F600"));
    QTest::newRow("negative before positive") << i32 << QVariant(-1) << QVariant(1);
    // Both values need more than 32 bits, so any cut down to int would make them compare as equal.
    QTest::newRow("large 64-bit") << i64 << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 41);
    QTest::newRow("False before True") << flag << QVariant(false) << QVariant(true);
    // "ab" sorts before "b": bytes are compared one by one from the start, not by length.
    QTest::newRow("bytes") << blob << QVariant(QByteArray("ab")) << QVariant(QByteArray("b"));
    QTest::newRow("earlier first") << when << QVariant(QDateTime(QDate(2020, 1, 1), QTime(9, 0)))
                                   << QVariant(QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
}

// Each pair is checked both ways, against itself, and with equalValues(), so order and equality
// must agree.
void TstFieldValue::order()
{
    QFETCH(int, type);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    const FieldType t = FieldType(type);
    // Swapping the arguments must flip the sign of the result.
    QVERIFY(compareValues(t, a, b) < 0);
    QVERIFY(compareValues(t, b, a) > 0);
    QCOMPARE(compareValues(t, a, a), 0);
    QCOMPARE(compareValues(t, b, b), 0);
    // A pair that compareValues() orders must also be unequal to equalValues().
    QVERIFY(!equalValues(t, a, b));
    QVERIFY(equalValues(t, a, a));
    QVERIFY(equalValues(t, b, b));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TstFieldValue)
#include "tst_fieldvalue.moc"
