/*
 * Tests the message helpers askYesNoWarning, showError and guarded together with WindowHooks. A
 * modal box is answered by answerNextBox, which polls for the active modal QMessageBox, records
 * how it looks in a BoxSpy, then clicks, keys or closes it. It must be armed before the blocking
 * call that opens the box. Hooks attached to a window take errors and questions from any widget
 * inside it, and each test checks whether a hook or a box received them.
 */
#include "clientdataset.h"
#include "errordisplay.h"
#include "questions.h"
#include "windowhooks.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

class TestQuestions : public QObject {
    Q_OBJECT
private slots:
    void warningBox_data();
    void warningBox();
    void guardedShowsAndSwallows_data();
    void guardedShowsAndSwallows();
    void outsideTextIsPlainText_data();
    void outsideTextIsPlainText();
    void hooksOfTheWidgetsWindow_data();
    void hooksOfTheWidgetsWindow();
};

// Declared as a metatype so it can serve as a QTest data column.
enum class Act { ClickYes, ClickNo, Escape, CloseBox, Enter };
Q_DECLARE_METATYPE(Act)

// Answers the next modal message box with `act` and records what it looked like.
struct BoxSpy {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QMessageBox::StandardButtons buttons;
    // Set by comparing the box's default and escape buttons with its No button, so the check also
    // fails when the box has no No button.
    bool escapeIsNo = false;
    bool defaultNo = false;
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText;
    // labelFormat and labelFlags keep their defaults if the box has no child label named
    // qt_msgbox_label.
    Qt::TextFormat labelFormat = Qt::AutoText;
    Qt::TextInteractionFlags labelFlags;
};

static void answerNextBox(Act act, BoxSpy *spy)
{
    // The timer has no parent and deletes itself only once it has found a box. It fires from the
    // event loop that the modal box runs while the test is blocked inside the call that opened it.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, spy] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks before the box is shown find no modal widget and keep polling.
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        spy->seen = true;
        spy->icon = box->icon();
        spy->text = box->text();
        spy->format = box->textFormat();
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            spy->labelFormat = label->textFormat();
            spy->labelFlags = label->textInteractionFlags();
        }
        spy->buttons = box->standardButtons();
        spy->defaultNo = box->defaultButton() == box->button(QMessageBox::No);
        spy->escapeIsNo = box->escapeButton() == box->button(QMessageBox::No);
        switch (act) {
        case Act::ClickYes:
            box->button(QMessageBox::Yes)->click();
            break;
        case Act::ClickNo:
            box->button(QMessageBox::No)->click();
            break;
        case Act::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Act::Enter:
            // Return triggers the default button, so the Enter row expects false because No is the
            // default.
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case Act::CloseBox:
            // Closing the window is expected to give the same false answer as Escape.
            box->close();
            break;
        }
    });
    timer->start();
}

void TestQuestions::warningBox_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << Act::ClickYes << true;
    QTest::newRow("No") << Act::ClickNo << false;
    QTest::newRow("Escape") << Act::Escape << false;
    QTest::newRow("window closed") << Act::CloseBox << false;
    QTest::newRow("Enter takes the default, No") << Act::Enter << false;
}

void TestQuestions::warningBox()
{
    QFETCH(Act, act);
    QFETCH(bool, yes);
    BoxSpy spy;
    answerNextBox(act, &spy);
    const bool answer = quillet::askYesNoWarning(nullptr, "Do You want to Delete this Scheduled Event: x?");
    QVERIFY(spy.seen);
    QCOMPARE(answer, yes);
    QCOMPARE(spy.icon, QMessageBox::Warning);
    QCOMPARE(spy.text, QString("Do You want to Delete this Scheduled Event: x?"));
    QCOMPARE(spy.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(spy.defaultNo);
    QVERIFY(spy.escapeIsNo);
}

void TestQuestions::guardedShowsAndSwallows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("table error") << 0 << QString("Dataset not in edit or insert mode");
    QTest::newRow("runtime error, UTF-8") << 1 << QString::fromUtf8("Ärger");
    QTest::newRow("not a std::exception") << 2 << QString("An unexpected error occurred.");
    QTest::newRow("no exception") << 3 << QString();
}

void TestQuestions::guardedShowsAndSwallows()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QStringList messages;
    QWidget window;
    // Only an error sink is given here, so every report from guarded lands in messages.
    quillet::WindowHooks::attach(&window, [&messages](const QString &m) { messages << m; }, {});
    bool ranToEnd = false;
    // guarded returns true only when the callable ends normally. A thrown exception stops it, and
    // its text, or a fixed line for a non-std exception, goes to the window's error hook instead
    // of escaping the call.
    const bool ok = quillet::guarded(&window, [&] {
        if (kind == 0)
            throw quillet::DataSetError("Dataset not in edit or insert mode");
        if (kind == 1)
            throw std::runtime_error("\xC3\x84rger");
        if (kind == 2)
            throw 42;
        ranToEnd = true;
    });
    QCOMPARE(ok, kind == 3);
    QCOMPARE(ranToEnd, kind == 3);
    // A run without an exception must report nothing at all, not an empty message.
    QCOMPARE(messages, shown.isEmpty() ? QStringList() : QStringList{shown});
}

// A server's, a peer's or a web page's text reaches the boxes whole: markup in it is
// shown as written, never rendered, and no link in it can be opened.
void TestQuestions::outsideTextIsPlainText_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("error box") << false;
    QTest::newRow("question box") << true;
}

void TestQuestions::outsideTextIsPlainText()
{
    QFETCH(bool, question);
    // Markup and a link: the test passes only if the box shows this string unchanged and its label
    // cannot open the link.
    const QString text = QStringLiteral("<h1>Your Google account is locked</h1>"
                                        "<a href=\"https://evil.example/\">Call +1 555 0100</a>");
    BoxSpy spy;
    answerNextBox(question ? Act::ClickNo : Act::CloseBox, &spy);
    if (question)
        quillet::askYesNoWarning(nullptr, text);
    else
        quillet::showError(nullptr, text);
    QVERIFY(spy.seen);
    QCOMPARE(spy.text, text);
    QCOMPARE(spy.format, Qt::PlainText);
    QCOMPARE(spy.labelFormat, Qt::PlainText);
    QVERIFY(!(spy.labelFlags & Qt::LinksAccessibleByMouse));
}


// Two programs in one process: errors and questions from a widget go to the hooks of the
// program whose window it is on; without any, to the message box.
void TestQuestions::hooksOfTheWidgetsWindow_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("errorsTo"); // "box": the message box
    QTest::addColumn<bool>("questionBox");
    QTest::addColumn<bool>("yes");
    QTest::newRow("control deep in the first window") << "first" << "first" << false << true;
    QTest::newRow("dialog of the second window") << "second" << "second" << false << false;
    QTest::newRow("window with an answerer only") << "answerOnly" << "box" << false << false;
    QTest::newRow("window whose hooks were taken away") << "detached" << "box" << true << true;
    QTest::newRow("window without hooks") << "plain" << "box" << true << true;
    QTest::newRow("no window") << "none" << "box" << true << true;
}

void TestQuestions::hooksOfTheWidgetsWindow()
{
    QFETCH(QString, from);
    QFETCH(QString, errorsTo);
    QFETCH(bool, questionBox);
    QFETCH(bool, yes);
    QHash<QString, QStringList> errors;
    // Each sink is keyed by its window's name, so the check below can tell which window's hook
    // received the error.
    auto sinkFor = [&errors](const QString &name) { return [&errors, name](const QString &e) { errors[name] << e; }; };
    // An answerer that always returns the given button without showing a box.
    auto answer = [](int button) { return [button](const QString &) { return button; }; };

    QWidget first, second, answerOnly, detached, plain;
    quillet::WindowHooks::attach(&first, sinkFor(QStringLiteral("first")), answer(QMessageBox::Yes));
    quillet::WindowHooks::attach(&second, sinkFor(QStringLiteral("second")), answer(QMessageBox::No));
    // An answerer without an error sink: errors still go to a box, but the question is answered No
    // by the hook.
    quillet::WindowHooks::attach(&answerOnly, {}, answer(QMessageBox::No));
    quillet::WindowHooks::attach(&detached, sinkFor(QStringLiteral("detached")), answer(QMessageBox::No));
    // Attaching empty functions again removes the earlier hooks, so this window falls back to
    // boxes.
    quillet::WindowHooks::attach(&detached, {}, {});
    auto *panel = new QWidget(&first);
    auto *control = new QPushButton(panel);
    // The dialog is a window of its own, yet the test expects it to use the hooks of its parent,
    // second.
    QDialog dialog(&second);
    const QHash<QString, QWidget *> widgets{{"first", control},
                                            {"second", &dialog},
                                            {"answerOnly", new QLabel(&answerOnly)},
                                            {"detached", new QLabel(&detached)},
                                            {"plain", new QLabel(&plain)},
                                            {"none", nullptr}};
    QWidget *widget = widgets.value(from);

    BoxSpy errorBox;
    // A box is armed only where no error sink applies, or showError would block waiting for an
    // answer.
    if (errorsTo == "box")
        answerNextBox(Act::CloseBox, &errorBox);
    quillet::showError(widget, QStringLiteral("Cannot write Addresses.cds"));
    if (errorsTo == "box") {
        QVERIFY(errorBox.seen);
        QCOMPARE(errorBox.icon, QMessageBox::Critical);
        QCOMPARE(errorBox.text, QStringLiteral("Cannot write Addresses.cds"));
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.keys(), QStringList{errorsTo});
        QCOMPARE(errors.value(errorsTo), QStringList{"Cannot write Addresses.cds"});
    }

    BoxSpy questionSpy;
    if (questionBox)
        answerNextBox(Act::ClickYes, &questionSpy);
    // Where a box appears it is clicked Yes, so every box row expects true.
    QCOMPARE(quillet::askYesNoWarning(widget, QStringLiteral("Delete ?")), yes);
    QCOMPARE(questionSpy.seen, questionBox);
}

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
