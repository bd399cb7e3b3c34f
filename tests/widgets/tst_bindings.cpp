/*
 * Tests DataBinder, which ties form controls to the fields of a ClientDataSet. Typing puts the
 * table into edit. Leaving a control, committing, or settling the record writes the control's text
 * into the field. Moving in the table refreshes every control and the grid, and picking a grid row
 * moves the table. Each test builds its own Form from the shared people rows, so no state carries
 * from one test to the next. Tests that need focus, mouse positions or cell rectangles call
 * Form::show first; the others drive hidden controls directly.
 */
#include "bindings.h"
#include "clientdataset.h"
#include "errordisplay.h"
#include "windowhooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace quillet;

// A small contacts-like form: every kind of bound control on one table.
struct Form {
    ClientDataSet table{"People"};
    QWidget window;
    // The controls are children of window, so the window deletes them; the raw pointers are never
    // freed by hand.
    QLineEdit *name = new QLineEdit(&window);
    QPlainTextEdit *memo = new QPlainTextEdit(&window);
    QCheckBox *flag = new QCheckBox(&window);
    QComboBox *salutation = new QComboBox(&window); // entries only: writes at once
    QComboBox *closing = new QComboBox(&window);    // editable: writes when left
    QLabel *stamp = new QLabel(&window);
    QTableView *grid = new QTableView(&window);
    // Declared last, so it is destroyed first, while the table and the controls it is bound to
    // still exist.
    std::unique_ptr<DataBinder> binder;

    // Column positions in the order of the field definitions below, so value, setValue and isNull
    // can take them in place of names; keep them in step with setFieldDefs.
    enum { ID, Name, Comments, Flag, Salutation, Closing, Stamp };

    explicit Form(const QList<QStringList> &rows, bool nameRequired = true)
    {
        name->setObjectName("Edit1");
        memo->setObjectName("Memo1");
        flag->setObjectName("CHKBRTHCRD");
        salutation->setObjectName("CMBSALT");
        salutation->addItems({"Mr.", "Mrs.", "Ms.", "none"});
        closing->setObjectName("CMBCLOSE");
        closing->addItems({"Sincerely", "Regards"});
        // Making it editable gives it the line edit that leavingWrites types into through
        // lineEdit().
        closing->setEditable(true);
        stamp->setObjectName("Label10");
        grid->setObjectName("StringGrid1");
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{name, memo, flag, salutation, closing, stamp, grid})
            layout->addWidget(w);

        // The fourth entry on Name is the required flag. It lets gridPickRefusedByRequiredField
        // trip it, and untouchedNullStaysNull turns it off so a record with a Null name can exist.
        table.setFieldDefs({
            {"ID", FieldType::AutoInc},
            {"Name", FieldType::String, 50, nameRequired},
            {"Comments", FieldType::Memo},
            {"Flag", FieldType::Boolean},
            {"Salutation", FieldType::String, 5},
            {"Closing", FieldType::String, 25},
            {"Stamp", FieldType::String, 25},
        });
        table.createDataSet();
        for (const QStringList &r : rows) {
            table.append();
            // An empty first cell stores Null rather than "", so untouchedNullStaysNull starts
            // from a genuinely Null Name.
            table.setValue(Name, r.value(0).isEmpty() ? QVariant() : QVariant(r.value(0)));
            // Empty cells leave Salutation and Closing unset, so they stay Null.
            if (!r.value(1).isEmpty())
                table.setValue(Salutation, r.value(1));
            if (!r.value(2).isEmpty())
                table.setValue(Closing, r.value(2));
            // Stamp is always set, so a Carter row holds "stamp Carter".
            table.setValue(Stamp, "stamp " + r.value(0));
            table.post();
        }
        // Sorting by Name puts the records at Adams 0, Baker 1 and Carter 2, whatever order they
        // were appended in. The tests rely on this whenever they use moveTo or grid rows, and
        // first() makes Adams current.
        table.setIndexFieldNames("Name");
        table.first();

        // Bound only once the records exist and the current record is set, so every control shows
        // Adams from the start.
        binder = std::make_unique<DataBinder>(&table);
        binder->bindLineEdit(name, "Name");
        binder->bindMemo(memo, "Comments");
        binder->bindCheckBox(flag, "Flag");
        binder->bindComboBox(salutation, "Salutation");
        binder->bindComboBox(closing, "Closing");
        binder->bindLabel(stamp, "Stamp");
        // The grid shows the whole table, one column per field.
        binder->bindGrid(grid);
    }

    void show()
    {
        window.resize(500, 600);
        window.show();
        // A failing QVERIFY here returns from show() only and records the failure; the calling
        // test goes on running.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The row of the grid's current index, or -1 when there is none.
    int gridRow() const { return grid->selectionModel()->currentIndex().row(); }
    QString gridText(int row, int col) const { return grid->model()->index(row, col).data().toString(); }

    void clickRow(int row)
    {
        // The Name cell's rectangle is only valid once the window is shown and laid out.
        const QRect r = grid->visualRect(grid->model()->index(row, Name));
        QVERIFY(r.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// Each row holds name, salutation and closing. AutoInc numbers them in this order (Carter 1, Adams
// 2, Baker 3), which differs from the Name order.
static const QList<QStringList> people = {
    {"Carter", "Mrs.", "Regards"},
    {"Adams", "Mr.", "Sincerely"},
    {"Baker", "Dr.", "Cheers"}, // neither text is in its list
};

class TestBindings : public QObject {
    Q_OBJECT
private slots:
    void typingKeepsTextThroughSettle_data();
    void typingKeepsTextThroughSettle();
    void leavingWrites();
    void firstKeystrokeOnEmptyTable();
    void immediateControls();
    void controlsFollowTheTable();
    void comboWithForeignText();
    void untouchedNullStaysNull();
    void cancelRestoresControls();
    void labelShowsPlainText();
    void gridShowsRowsInOrder();
    void gridFollowsAndPicks();
    void gridPickAfterEditThatResorts();
    void gridPickRefusedByRequiredField();
    void gridShowsPendingInsert();
    void longLinesAreShownInPieces_data();
    void longLinesAreShownInPieces();
};

void TestBindings::typingKeepsTextThroughSettle_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("post") << "post";
    QTest::newRow("move") << "move";
    QTest::newRow("append") << "append";
}

// Typing puts the table in edit; whatever ends the edit takes the typed text along,
// though the field was never left.
void TestBindings::typingKeepsTextThroughSettle()
{
    QFETCH(QString, how);
    Form f(people);
    QCOMPARE(f.table.state(), DataSetState::Browse);
    QCOMPARE(f.name->text(), QString("Adams"));

    // The cursor stands at the end of the line edit, so "on" is appended.
    QTest::keyClicks(f.name, "on");
    QCOMPARE(f.table.state(), DataSetState::Edit);
    QCOMPARE(f.name->text(), QString("Adamson"));
    // The memo is typed into while the record is already in edit, so its text belongs to the same
    // edit.
    QTest::keyClicks(f.memo, "likes tea");

    if (how == "post")
        f.table.post();
    else if (how == "move")
        f.table.next();
    else
        f.table.append();

    // Finding the record by the typed name proves Name was stored; Comments is then read from that
    // same record.
    QVERIFY(f.table.locate("Name", {"Adamson"}));
    QCOMPARE(f.table.value(Form::Comments).toString(), QString("likes tea"));
    // The count of 3 holds for every branch, including append, whose new record is never posted
    // here.
    QCOMPARE(f.table.recordCount(), 3);
}

void TestBindings::leavingWrites()
{
    Form f(people);
    // Shown, because focus changes only happen in a visible window.
    f.show();
    f.name->setFocus();
    QTest::keyClicks(f.name, "X");
    QCOMPARE(f.table.value(Form::Name).toString(), QString("Adams")); // not yet
    f.memo->setFocus(); // leave the line edit
    // Retried until the focus-out has been handled and the text written.
    QTRY_COMPARE(f.table.value(Form::Name).toString(), QString("AdamsX"));
    QTest::keyClicks(f.memo, "memo");
    f.name->setFocus(); // leave the memo
    QTRY_COMPARE(f.table.value(Form::Comments).toString(), QString("memo"));
    f.closing->setFocus();
    QTest::keyClicks(f.closing->lineEdit(), "!");
    f.memo->setFocus(); // leave the editable combo
    // Adams's closing was "Sincerely", and typing appends to it.
    QTRY_COMPARE(f.table.value(Form::Closing).toString(), QString("Sincerely!"));
    // Leaving a control writes the field without posting, so the record stays in edit.
    QCOMPARE(f.table.state(), DataSetState::Edit);
    QVERIFY(f.table.modified());
}

// On a table without records the first keystroke inserts a record; the keystroke
// itself must survive the refresh that the insert causes.
void TestBindings::firstKeystrokeOnEmptyTable()
{
    Form f({});
    QVERIFY(f.table.isEmpty());
    QTest::keyClicks(f.name, "Zed");
    // Insert rather than Edit, because there was no record to edit.
    QCOMPARE(f.table.state(), DataSetState::Insert);
    QCOMPARE(f.name->text(), QString("Zed"));
    f.table.post();
    QCOMPARE(f.table.recordCount(), 1);
    QCOMPARE(f.table.value(Form::Name).toString(), QString("Zed"));
    // The first AutoInc value handed out is 1.
    QCOMPARE(f.table.value(Form::ID).toInt(), 1);
}

void TestBindings::immediateControls()
{
    Form f(people);
    // A click on the check box writes the field at once, with no window shown and no focus change.
    f.flag->click();
    QCOMPARE(f.table.state(), DataSetState::Edit);
    QCOMPARE(f.table.value(Form::Flag), QVariant(true));
    // Index 2 of Mr., Mrs., Ms., none is "Ms.".
    f.salutation->setCurrentIndex(2);
    QCOMPARE(f.table.value(Form::Salutation).toString(), QString("Ms."));
    QVERIFY(f.table.modified());
    f.flag->click();
    QCOMPARE(f.table.value(Form::Flag), QVariant(false));
}

void TestBindings::controlsFollowTheTable()
{
    Form f(people);
    f.table.moveTo(2); // Carter
    QCOMPARE(f.name->text(), QString("Carter"));
    QCOMPARE(f.salutation->currentText(), QString("Mrs."));
    QCOMPARE(f.closing->currentText(), QString("Regards"));
    QCOMPARE(f.stamp->text(), QString("stamp Carter"));
    // A Null Boolean shows as unchecked.
    QCOMPARE(f.flag->isChecked(), false);

    // a value written by code shows at once, and refreshing writes nothing back
    f.table.edit();
    f.table.setValue(Form::Flag, true);
    f.table.setValue(Form::Stamp, "new stamp");
    QVERIFY(f.flag->isChecked());
    QCOMPARE(f.stamp->text(), QString("new stamp"));
    f.table.post();
    f.table.first();
    QCOMPARE(f.name->text(), QString("Adams"));
    // Moving refreshes the controls from the record without putting the table back into edit.
    QVERIFY(!f.flag->isChecked());
    QCOMPARE(f.table.state(), DataSetState::Browse);
    f.table.moveTo(2);
    QVERIFY(f.flag->isChecked());
    QCOMPARE(f.table.state(), DataSetState::Browse);
}

void TestBindings::comboWithForeignText()
{
    Form f(people);
    f.table.moveTo(1); // Baker: "Dr." and "Cheers" are in neither list
    // The entries-only combo cannot show "Dr.", so it selects nothing, while the editable combo
    // shows the foreign text as typed.
    QCOMPARE(f.salutation->currentIndex(), -1);
    QCOMPARE(f.closing->currentText(), QString("Cheers"));
    // showing them wrote nothing
    QCOMPARE(f.table.state(), DataSetState::Browse);
    f.table.edit();
    // Committing controls that show foreign text unchanged leaves both stored values as they were.
    f.binder->commit();
    f.table.post();
    QCOMPARE(f.table.value(Form::Salutation).toString(), QString("Dr."));
    QCOMPARE(f.table.value(Form::Closing).toString(), QString("Cheers"));
}

// Showing a Null column and committing the untouched control must not store "".
void TestBindings::untouchedNullStaysNull()
{
    // One record with Name, Salutation and Closing all Null; Name is not required here, so it may
    // stay Null.
    Form f({{"", "", ""}}, false);
    QVERIFY(f.table.isNull(Form::Name));
    QCOMPARE(f.name->text(), QString());
    QCOMPARE(f.salutation->currentIndex(), -1);
    f.table.edit();
    // Emitting the signal directly stands in for the user leaving the line edit.
    emit f.name->editingFinished();
    f.binder->commit();
    // typed and taken back is no change either
    QTest::keyClicks(f.memo, "a");
    QTest::keyClick(f.memo, Qt::Key_Backspace);
    QCOMPARE(f.memo->toPlainText(), QString());
    f.table.setValue(Form::Name, "Named"); // something real, so the post stores
    f.table.post();
    QCOMPARE(f.table.value(Form::Name).toString(), QString("Named"));
    QVERIFY(f.table.isNull(Form::Comments));
    QVERIFY(f.table.isNull(Form::Flag));
    QVERIFY(f.table.isNull(Form::Salutation));
    QVERIFY(f.table.isNull(Form::Closing));
}

void TestBindings::cancelRestoresControls()
{
    Form f(people);
    QTest::keyClicks(f.name, "zzz");
    f.flag->click();
    // Cancel drops the edit and refreshes the controls from the stored record.
    f.table.cancel();
    QCOMPARE(f.name->text(), QString("Adams"));
    QVERIFY(!f.flag->isChecked());
    // Moving away and back re-reads the record, proving the typed "zzz" was never stored.
    f.table.next();
    f.table.first();
    QCOMPARE(f.table.value(Form::Name).toString(), QString("Adams"));
}

void TestBindings::labelShowsPlainText()
{
    Form f({{"<b>bold</b>"}});
    // Plain text format keeps markup held in the data from being rendered.
    QCOMPARE(f.stamp->textFormat(), Qt::PlainText);
    QCOMPARE(f.stamp->text(), QString("stamp <b>bold</b>"));
}

void TestBindings::gridShowsRowsInOrder()
{
    Form f(people);
    QCOMPARE(f.grid->model()->rowCount(), 3);
    // Seven columns, one for each field definition.
    QCOMPARE(f.grid->model()->columnCount(), 7);
    QCOMPARE(f.grid->model()->headerData(Form::Name, Qt::Horizontal).toString(), QString("Name"));
    QCOMPARE(f.gridText(0, Form::Name), QString("Adams"));
    QCOMPARE(f.gridText(1, Form::Name), QString("Baker"));
    QCOMPARE(f.gridText(2, Form::Name), QString("Carter"));
    // A Null Boolean shows as empty text, not as false.
    QCOMPARE(f.gridText(0, Form::Flag), QString()); // Null shows empty
    // Re-sorting by ID puts Carter, appended first with ID 1, at the top, and the grid follows the
    // new order.
    f.table.setIndexFieldNames("ID");
    QCOMPARE(f.gridText(0, Form::Name), QString("Carter"));
    QCOMPARE(f.gridText(0, Form::ID), QString("1"));
}

void TestBindings::gridFollowsAndPicks()
{
    Form f(people);
    f.show();
    // The grid's current row tracks the table's current record: row 0 on the first record, row 2
    // after last().
    QCOMPARE(f.gridRow(), 0);
    f.table.last();
    QCOMPARE(f.gridRow(), 2);

    f.clickRow(1);
    QTRY_COMPARE(f.table.recNo(), 1);
    QCOMPARE(f.name->text(), QString("Baker"));
    QCOMPARE(f.gridRow(), 1);
    // Picking a row only moves; it does not start an edit.
    QCOMPARE(f.table.state(), DataSetState::Browse);
}

// Picking another row while the edited record moves in the order on posting lands on
// the record that was picked.
void TestBindings::gridPickAfterEditThatResorts()
{
    Form f(people);
    f.show();
    // Everything is selected, so the typing replaces "Adams".
    f.name->selectAll();
    QTest::keyClicks(f.name, "Zulu"); // Adams -> Zulu: sorts last once posted
    // The typed text is not yet in the table, so the grid still shows the old name in its old
    // place.
    QCOMPARE(f.gridText(0, Form::Name), QString("Adams"));
    f.clickRow(2); // Carter, as shown
    QTRY_COMPARE(f.table.state(), DataSetState::Browse);
    // Posting re-sorts the records to Baker, Carter, Zulu, which puts Carter at row 1, yet the
    // table lands on Carter and not on whatever took row 2.
    QCOMPARE(f.table.value(Form::Name).toString(), QString("Carter"));
    QCOMPARE(f.name->text(), QString("Carter"));
    QCOMPARE(f.gridText(2, Form::Name), QString("Zulu"));
    QCOMPARE(f.gridRow(), f.table.recNo());
}

void TestBindings::gridPickRefusedByRequiredField()
{
    QStringList errors;
    Form f(people);
    // The first callback collects each error message the window would show.
    quillet::WindowHooks::attach(&f.window, [&errors](const QString &m) { errors << m; }, {});
    f.show();
    f.name->setFocus();
    f.name->selectAll();
    // Emptying Name leaves a required field empty, so the post that the pick triggers is refused.
    QTest::keyClick(f.name, Qt::Key_Delete); // Name is required
    f.clickRow(2);
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first(), QString("Field 'Name' must have a value"));
    QCOMPARE(f.table.state(), DataSetState::Edit);
    // The refused pick leaves the table on record 0, still in edit.
    QCOMPARE(f.table.recNo(), 0);
    QCOMPARE(f.gridRow(), 0); // the grid went back to the record being edited
}

void TestBindings::gridShowsPendingInsert()
{
    Form f(people);
    f.table.append();
    // The pending insert already shows as a fourth grid row and is current.
    QCOMPARE(f.grid->model()->rowCount(), 4);
    QCOMPARE(f.gridRow(), 3);
    QTest::keyClicks(f.name, "Dunn");
    // Commit moves the typed text into the field, so the grid shows it before any post.
    f.binder->commit();
    QCOMPARE(f.gridText(3, Form::Name), QString("Dunn"));
    f.table.cancel();
    QCOMPARE(f.grid->model()->rowCount(), 3);
    // After the cancel, the grid's current row and the controls agree on whichever record became
    // current.
    QCOMPARE(f.name->text(), f.gridText(f.gridRow(), Form::Name));
}

void TestBindings::longLinesAreShownInPieces_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("pieces"); // shown with breaks added
    const QString words = QStringLiteral("one two three four five six seven eight nine ten ");
    // Each repetition of words is 49 characters, so the loop stops after 4082 repetitions, at
    // 200018 characters.
    QString line;
    while (line.size() < 200000)
        line += words;
    QTest::newRow("one long line") << line << true;
    QTest::newRow("long line between short ones") << "first\n" + line + "\n\nlast" << true;
    // A surrogate pair is never cut in two.
    QTest::newRow("emoji") << QString(DataBinder::LongLine, QChar(u'x')) + QStringLiteral("\U0001F600").repeated(3000) << true;
    // 300000 characters in total, but every line is short: the breaks depend on line length, not
    // on total size.
    QTest::newRow("ordinary lines") << QStringLiteral("a line of text\n").repeated(20000) << false;
}

// A very long line is shown in pieces, so showing the record stays quick; the stored value
// stays as it is, through an untouched control and through the user's own edit.
void TestBindings::longLinesAreShownInPieces()
{
    QFETCH(QString, value);
    QFETCH(bool, pieces);
    Form f({{"Adams"}});
    f.table.edit();
    f.table.setValue(Form::Comments, value);
    f.table.post();
    f.show();

    const QString shown = f.memo->toPlainText();
    // Added breaks are extra line feeds, so the shown text is longer exactly when the value was
    // split.
    QCOMPARE(shown.size() > value.size(), pieces);
    if (pieces) {
        for (const QString &l : shown.split(u'\n'))
            QVERIFY(l.size() <= DataBinder::LinePiece + 1);
        // No high surrogate may be followed by anything but a low one; a break inside a pair would
        // do that.
        for (qsizetype i = 0; i + 1 < shown.size(); ++i)
            QVERIFY(!(shown.at(i).isHighSurrogate() && !shown.at(i + 1).isLowSurrogate()));
    }
    // memoText reads the control back; it must give the stored value exactly, with the added
    // breaks gone and real line feeds kept.
    QCOMPARE(DataBinder::memoText(f.memo), value);
    // A grid cell shows the start of a very long text only.
    QVERIFY(f.gridText(0, Form::Comments).size() <= DataBinder::CellChars);

    // Untouched: a post writes nothing new.
    f.table.edit();
    f.binder->commit();
    f.table.post();
    QCOMPARE(f.table.value(Form::Comments).toString(), value);

    // Typed: at the end, at the end of the first piece (the place End leaves the cursor)
    // and a line feed in it. Exactly the user's changes are kept.
    QString expected = value;
    // QTextBlock::length counts the block's trailing separator, hence the minus one. The edits
    // then go from the end towards the start, so each earlier position names the same character in
    // the document, which has added breaks, and in expected, which has none.
    const int firstLength = f.memo->document()->begin().length() - 1;
    QTextCursor c(f.memo->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("!"));
    expected += u'!';
    c.setPosition(firstLength);
    c.insertText(QStringLiteral("X"));
    expected.insert(firstLength, u'X');
    c.setPosition(10);
    // A line feed the user types is kept in the stored value, unlike the breaks the binder adds.
    c.insertBlock();
    expected.insert(10, u'\n');
    f.binder->commit();
    f.table.post();
    QCOMPARE(f.table.value(Form::Comments).toString(), expected);
}

QTEST_MAIN(TestBindings)
#include "tst_bindings.moc"
