// Contact and note pictures, the notes' web addresses and the letter body loaded from a
// file, driven through the main window's controls in a scratch data folder. The open-file
// dialog is answered through OpenDialog1Chooser; the desktop's URL handlers are replaced
// by a recorder, so nothing is really opened.

#include "pemmo1.h"
#include "programblock.h"
#include "ui_TPemmo1.h"
#include "ui_TPhotoFm1.h"

#include "appsettings.h"
#include "errordisplay.h"
#include "helpwin.h"
#include "imagecontrol.h"
#include "photofm.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "quillettest.h"

using quillet::ClientDataSet;
using quillet::DataSetState;

namespace {

// With the image-format plugins installed (scripts/deps), every kind offered reads.
const QString PictureFilter =
    QStringLiteral("Picture Files (*.jpg *.jpeg *.png *.bmp *.ico *.gif *.tif *.tiff)");

// Stands in for the desktop: records every address handed to it, with the cursor shown
// at that moment.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Each address handed to the recorder, in the order the program opened them; init clears the
    // list before every test function.
    QList<QUrl> urls;
    // One flag per entry in urls, true when a wait cursor was the application's override cursor at
    // that call; webAddress uses it to check the hourglass was up while the address opened.
    QList<bool> busy;
public slots:
    // QDesktopServices calls this for every scheme registered in initTestCase, instead of the
    // system's handler. It invokes the slot by name with the QUrl, so the name and signature must
    // match the "open" given there.
    void open(const QUrl &url)
    {
        urls << url;
        // Only the top of the override cursor stack is checked. With no override cursor at all,
        // the call counts as not busy.
        const QCursor *c = QGuiApplication::overrideCursor();
        busy << (c && c->shape() == Qt::WaitCursor);
    }
};

// The schemes whose handlers are replaced. Any scheme not listed would reach the real desktop. The
// ftp and javascript entries make sure that addresses RunBrowser is expected to refuse would still
// be recorded if they got through.
const char *const Schemes[] = {"http", "https", "mailto", "file", "ftp", "javascript"};

// Reads a value straight from a saved table file through a fresh data set, so it sees only what is
// on disk and none of the program's posted but unsaved edits. A missing record returns a string
// rather than a null value, so it fails both isNull checks and PNG size checks.
QVariant valueInFile(const QString &path, const QString &keyColumn, const QString &key, int column)
{
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    if (!t.locate(keyColumn, {key}))
        return QStringLiteral("<no record>");
    return t.value(column);
}

// Decodes the bytes as PNG only. Null, empty or non-PNG bytes give a null image of size 0 x 0,
// which matches none of the expected sizes. Because a JPEG opened by the program reads back here
// with its own size, the checks also show that pictures are stored as PNG.
QSize pngSize(const QVariant &png)
{
    QImage image;
    image.loadFromData(png.toByteArray(), "PNG");
    return image.size();
}

} // namespace

// Each test function gets a fresh program in init, and cleanup throws it away, so records and
// windows never carry over between functions. The URL handlers and m_desktop, by contrast, last
// for the whole run.
class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    // Registered once, before the first test function, so every address the program opens in any
    // test lands in m_desktop.
    void initTestCase()
    {
        for (const char *scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_desktop, "open");
    }
    // Gives the schemes back while m_desktop still exists, since the handlers refer to it.
    void cleanupTestCase()
    {
        for (const char *scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init()
    {
        // The program is created here but started only below, after the recorder and the chooser
        // state from the previous function are cleared.
        m_program = std::make_unique<quillettest::RunningProgram>(quillettest::Start::Later);
        m_desktop.urls.clear();
        m_desktop.busy.clear();
        m_offered.clear();
        m_choice.clear();
        m_program->start();
        // Installed after start and before show, so every open-file dialog the program raises from
        // here on is answered by the test. The dialog's filters are recorded, and m_choice is
        // returned; an empty choice stands for Cancel.
        Pemmo1->OpenDialog1Chooser = [this](QFileDialog &dialog) {
            // Joining with ';' turns one showing's filters into a single entry. A test can then
            // compare the whole history of showings at once, as letterBodyIsSavedWithTheLetter
            // does with two of them.
            m_offered << dialog.nameFilters().join(QLatin1Char(';'));
            return m_choice;
        };
        Pemmo1->show();
        // Kept so tests can reach the main window's controls directly.
        // unchangedPictureKeepsItsStoredBytes must refresh it after it restarts the program.
        ui = Pemmo1->ui;
    }
    void cleanup()
    {
        // Resetting the pointer makes sure the next init builds its program from scratch.
        m_program.reset();
    }

    void placeholderWhileThereIsNoContact();
    void openContactPicture_data();
    void openContactPicture();
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();
    void unreadablePictureFile();
    void contactPictureFollowsCurrentContact();
    void unchangedPictureKeepsItsStoredBytes_data();
    void unchangedPictureKeepsItsStoredBytes();
    void everyOfferedKindLoads();
    void largePictureIsStoredScaledDown_data();
    void largePictureIsStoredScaledDown();
    void notePictureFollowsCurrentNote();
    void skipFlagHidesOnlyTheContactPicture();
    void deleteContactPicture();
    void buttonsStayBelowThePicture();
    void pictureMenu();
    void webAddress_data();
    void webAddress();
    void runBrowserOpensOnlyWebMailAndLocalFiles_data();
    void runBrowserOpensOnlyWebMailAndLocalFiles();
    void letterBodyFromFile_data();
    void letterBodyFromFile();
    void letterBodyRefusesAHugeFile();
    void letterBodyRefusesABinaryFile();
    void helpMenus_data();
    void helpMenus();
    void letterBodyIsSavedWithTheLetter();

private:
    // Every path the tests write or read is in the running program's folder, the same folder the
    // table files such as Addresses.cds are read from.
    QString file(const QString &name) const { return m_program->path(name); }
    // Fills a solid image and writes it in the given format. A failed save stops the whole run at
    // once, because every later size comparison would be meaningless.
    QString writeImage(const QString &name, const QColor &colour, QSize size, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = file(name);
        if (!image.save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Writes raw bytes for files no image writer should produce: undecodable pictures, a hand-made
    // GIF and letter bodies. An empty array writes zero bytes and passes the check. Returns the
    // full path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }
    // Adds a contact through the toolbar and saves it; with a picture file when given.
    void addContact(const QString &last, const QString &picture = {})
    {
        ui->TAddBtn->click();
        ui->Edit1->setFocus();
        QTest::keyClicks(ui->Edit1, last);
        if (!picture.isEmpty()) {
            // The chooser reads m_choice when the Open button raises the dialog, so it is set
            // before the click. It stays set afterwards, and later code relies on that.
            m_choice = picture;
            ui->OpenBtn->click();
        }
        ui->TSaveBtn->click();
    }
    // Same steps as addContact, but on the notes tab. The name field is selected first, so the
    // typed name replaces whatever text a new note starts with.
    void addNote(const QString &name, const QString &picture = {})
    {
        // Switching tabs first makes the shared toolbar buttons, Add and Save, act on the notes.
        ui->TabControl1->setCurrentWidget(ui->TabNotes);
        ui->TAddBtn->click();
        ui->Edit12->selectAll();
        QTest::keyClicks(ui->Edit12, name);
        if (!picture.isEmpty()) {
            m_choice = picture;
            ui->OpenPhtBtn2->click();
        }
        ui->TSaveBtn->click();
    }
    // The picture shown in the separate viewer window; the tests open that window with a View
    // button before reading it.
    QImage viewed() const { return programblock::windows().PhotoFm1->ui->Image1->bitmap(); }

    std::unique_ptr<quillettest::RunningProgram> m_program;
    QStringList m_offered; // the filters the dialog offered, one entry per showing
    QString m_choice;      // what the user picks next; empty = Cancel
    // A member so it outlives every test function's program; the URL handlers refer to it by
    // address until cleanupTestCase.
    UrlRecorder m_desktop;
    Ui::TPemmo1 *ui = nullptr;
};

// Before any contact exists, the control shows a placeholder picture. A new contact hides and
// empties it, and saving without opening a picture leaves column 15 null.
void PicturesTest::placeholderWhileThereIsNoContact()
{
    QVERIFY(ui->ImageControl1->isVisible());
    QVERIFY(!ui->ImageControl1->isEmpty());
    ui->TAddBtn->click(); // the new contact starts without a picture
    QVERIFY(ui->ImageControl1->isHidden());
    QVERIFY(ui->ImageControl1->isEmpty());
    QTest::keyClicks(ui->Edit1, QStringLiteral("Plain"));
    ui->TSaveBtn->click();
    // Column 15 is where every test here finds the contact picture, both in the data set and in
    // the saved file.
    QVERIFY(Pemmo1->store().ClientDataSet1->isNull(15));
    QVERIFY(ui->ImageControl1->isHidden());
}

void PicturesTest::openContactPicture_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Open button") << "button";
    QTest::newRow("menu item") << "menu";
    QTest::newRow("double click") << "doubleclick";
}

// Each row opens the same 40 x 30 JPEG by one of the three routes the program offers. The contact
// already has a 3 x 3 picture saved, so old and new can be told apart in the file.
void PicturesTest::openContactPicture()
{
    QFETCH(QString, how);
    addContact(QStringLiteral("Smith"), writeImage(QStringLiteral("old.png"), Qt::gray, {3, 3}, "PNG"));
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    QCOMPARE(t->state(), DataSetState::Browse);
    QVERIFY(ui->ImageControl1->isVisible());
    // addContact already raised one dialog; clearing the list means only this command's showing is
    // counted.
    m_offered.clear();

    m_choice = writeImage(QStringLiteral("face.jpg"), Qt::darkGreen, {40, 30}, "JPG");
    if (how == QLatin1String("button"))
        ui->OpenBtn->click();
    else if (how == QLatin1String("menu"))
        Pemmo1->PopupMenu1->findChild<QAction *>(QStringLiteral("mnuOpen"))->trigger();
    else
        QTest::mouseDClick(ui->ImageControl1, Qt::LeftButton);

    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(m_offered, QStringList{PictureFilter});
    QVERIFY(ui->ImageControl1->isVisible());
    QCOMPARE(ui->ImageControl1->bitmap().size(), QSize(40, 30));
    QCOMPARE(pngSize(t->value(15)), QSize(40, 30)); // posted into the record ...
    QCOMPARE(t->state(), DataSetState::Edit);        // ... and back in edit state
    // Column 16 receives some text along with the picture; only that it is not empty is checked.
    QVERIFY(!t->text(16).isEmpty());
    QCOMPARE(pngSize(valueInFile(file("Addresses.cds"), "LastName", "Smith", 15)), QSize(3, 3)); // not written yet
    ui->TSaveBtn->click();
    // Only the Save writes the file, which then holds 40 x 30 in place of 3 x 3.
    QCOMPARE(pngSize(valueInFile(file("Addresses.cds"), "LastName", "Smith", 15)), QSize(40, 30));
}

void PicturesTest::cancelledDialogChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("contact picture") << "contact";
    QTest::newRow("note picture") << "note";
    QTest::newRow("letter body") << "letter";
}

// Each row runs one open command with m_choice empty, which the chooser returns as a Cancel.
void PicturesTest::cancelledDialogChangesNothing()
{
    QFETCH(QString, command);
    const QString png = writeImage(QStringLiteral("a.png"), Qt::red, {6, 4}, "PNG");
    addContact(QStringLiteral("Kept"), png);
    addNote(QStringLiteral("Kept"), png);
    // An empty letter, appended and posted, gives the letters table a record in browse state like
    // the contact and the note.
    Pemmo1->store().ClientDataSet10->append();
    Pemmo1->store().ClientDataSet10->post();
    // The table and column each command would write: 15 for the contact picture, 7 for the note
    // picture, 3 for the letter body, the columns the other tests read back from the saved files.
    ClientDataSet *t = command == QLatin1String("contact") ? Pemmo1->store().ClientDataSet1
                       : command == QLatin1String("note")  ? Pemmo1->store().ClientDataSet3
                                                           : Pemmo1->store().ClientDataSet10;
    const int column = command == QLatin1String("contact") ? 15 : command == QLatin1String("note") ? 7 : 3;
    const QVariant before = t->value(column);
    QCOMPARE(t->state(), DataSetState::Browse);
    m_offered.clear();

    m_choice.clear();
    if (command == QLatin1String("contact"))
        ui->OpenBtn->click();
    else if (command == QLatin1String("note"))
        ui->OpenPhtBtn2->click();
    else
        QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);

    // The dialog is still raised exactly once. Cancelling it must not start an edit or change the
    // stored value.
    QCOMPARE(m_offered.size(), 1);
    QVERIFY(m_program->errors.isEmpty());
    QCOMPARE(t->state(), DataSetState::Browse);
    QCOMPARE(t->value(column), before);
    // Both picture controls keep the 6 x 4 picture from the setup, whichever command was
    // cancelled.
    QCOMPARE(ui->ImageControl1->bitmap().size(), QSize(6, 4));
    QCOMPARE(ui->Image1->bitmap().size(), QSize(6, 4));
}

void PicturesTest::unreadablePictureFile()
{
    const QString good = writeImage(QStringLiteral("good.png"), Qt::blue, {12, 9}, "PNG");
    // The .jpg name matches the offered filter, but the contents cannot be decoded as any picture.
    const QString bad = writeFile(QStringLiteral("bad.jpg"), "this is no picture");
    addContact(QStringLiteral("Pic"), good);
    addNote(QStringLiteral("Pic"), good);

    // Contact: the error is shown, nothing is posted, the old picture stays in place.
    ui->TabControl1->setCurrentWidget(ui->TabAddress);
    ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
    const QVariant contactBefore = contacts->value(15);
    m_choice = bad;
    ui->OpenBtn->click();
    // Exactly one error is reported, and its text names the file.
    QCOMPARE(m_program->errors.size(), 1);
    QVERIFY2(m_program->errors.first().contains(QStringLiteral("bad.jpg")), qPrintable(m_program->errors.first()));
    // The contact still enters edit state even though nothing was posted.
    QCOMPARE(contacts->state(), DataSetState::Edit);
    QCOMPARE(contacts->value(15), contactBefore);
    QCOMPARE(ui->ImageControl1->bitmap().size(), QSize(12, 9));

    // Note: the same, except that the control was emptied before the load.
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    // Any pending edit on the notes is dropped first, so the edit state checked below comes from
    // this second load. m_choice still names the unreadable file.
    notes->cancel();
    const QVariant noteBefore = notes->value(7);
    ui->OpenPhtBtn2->click();
    // The second error, this one from the note load.
    QCOMPARE(m_program->errors.size(), 2);
    QCOMPARE(notes->state(), DataSetState::Edit);
    QCOMPARE(notes->value(7), noteBefore);
    QVERIFY(ui->Image1->isEmpty());
    ui->TabControl1->setCurrentWidget(ui->TabNotes);
    ui->TSaveBtn->click(); // an empty control stores nothing over the note's picture
    // The file still holds the note's 12 x 9 picture.
    QCOMPARE(pngSize(valueInFile(file("Notes.cds"), "NoteName", "Pic", 7)), QSize(12, 9));
}

void PicturesTest::contactPictureFollowsCurrentContact()
{
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    const QString picture = writeImage(QStringLiteral("a.png"), Qt::magenta, {9, 7}, "PNG");
    addContact(QStringLiteral("Same"), picture);
    addContact(QStringLiteral("Same"));         // same last name: the edit's text stays
    addContact(QStringLiteral("Zed"));
    // Back to the first contact, the "Same" that has the 9 x 7 picture.
    t->first();
    QVERIFY(ui->ImageControl1->isVisible());
    QCOMPARE(ui->ImageControl1->bitmap().size(), QSize(9, 7));
    ui->ViewPhotoBtn->click();
    QVERIFY(programblock::windows().PhotoFm1->isVisible());
    QCOMPARE(viewed().size(), QSize(9, 7));

    ui->TNextBtn->click(); // the other "Same", without a picture
    QVERIFY(t->isNull(15));
    QVERIFY(ui->ImageControl1->isHidden());
    // The hidden control holds nothing of the other contact: View shows nothing, and
    // editing and saving this contact stores no picture.
    ui->ViewPhotoBtn->click();
    // An empty control gives the viewer a null image.
    QVERIFY(viewed().isNull());
    ui->Edit2->setFocus();
    QTest::keyClicks(ui->Edit2, QStringLiteral("B"));
    ui->TSaveBtn->click();
    // The typed B went to the contact without a picture, and that contact still has a null column
    // 15 after the save.
    QVERIFY(t->locate(QStringLiteral("FirstName"), {QStringLiteral("B")}));
    QVERIFY(t->isNull(15));

    ui->TAddBtn->click();
    t->first(); // drops the untouched new contact, back to the one with a picture
    QVERIFY(ui->ImageControl1->isVisible());
    QCOMPARE(ui->ImageControl1->bitmap().size(), QSize(9, 7));
}

// Saving a contact whose picture was not touched stores the picture's bytes as they were
// (they are not re-encoded), also when the program cannot decode them; a newly opened
// picture replaces them.
void PicturesTest::unchangedPictureKeepsItsStoredBytes_data()
{
    // A PNG the program would not write itself: uncompressed, with a text chunk.
    QImage image(QSize(8, 6), QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setText(QStringLiteral("Comment"), QStringLiteral("stored elsewhere"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG", 100));
    QByteArray jpeg;
    QBuffer jpegBuffer(&jpeg);
    jpegBuffer.open(QIODevice::WriteOnly);
    // The same picture as JPEG. The row's name says the program does not decode this kind, so the
    // control stays empty, yet the bytes must still survive a save unchanged.
    QVERIFY(image.save(&jpegBuffer, "JPG"));

    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("PNG") << png << true;
    QTest::newRow("JPEG, not decoded") << jpeg << false;
    // Dropping the last 20 bytes gives a PNG that the row expects not to show.
    QTest::newRow("PNG cut short") << png.left(png.size() - 20) << false;
}

void PicturesTest::unchangedPictureKeepsItsStoredBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    // The windows are torn down and the program restarted over a table written directly. The
    // contact's picture bytes then come from the file and not from the program's own encoder.
    programblock::destroyWindows(false);
    quillettest::writeTable(file(QStringLiteral("Addresses.cds")), layouts::contacts(),
                            {{{"LastName", "Kept"}, {"Picture", stored}}});
    m_program->start();
    // A chooser for the restarted program; this one does not record filters, so m_offered stays as
    // init left it.
    Pemmo1->OpenDialog1Chooser = [this](QFileDialog &) { return m_choice; };
    Pemmo1->show();
    ui = Pemmo1->ui;
    // Whether the stored bytes decode is what decides if the control shows anything.
    QCOMPARE(ui->ImageControl1->isVisible(), shown);
    QCOMPARE(ui->ImageControl1->isEmpty(), !shown);

    // Only the first name changes. The save must still write column 15 back byte for byte.
    ui->Edit2->setFocus();
    QTest::keyClicks(ui->Edit2, QStringLiteral("Ann"));
    ui->TSaveBtn->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(valueInFile(file(QStringLiteral("Addresses.cds")), "LastName", "Kept", 15).toByteArray(), stored);
    QTest::keyClicks(ui->Edit2, QStringLiteral("e")); // and again: a post while moving on
    // Moving to the first record posts the pending edit before the Save.
    Pemmo1->store().ClientDataSet1->first();
    ui->TSaveBtn->click();
    QCOMPARE(valueInFile(file(QStringLiteral("Addresses.cds")), "LastName", "Kept", 15).toByteArray(), stored);

    // A newly opened picture is the one case where the bytes change; they become a PNG of 5 x 4.
    m_choice = writeImage(QStringLiteral("new.png"), Qt::red, {5, 4}, "PNG");
    ui->OpenBtn->click();
    ui->TSaveBtn->click();
    QCOMPARE(pngSize(valueInFile(file(QStringLiteral("Addresses.cds")), "LastName", "Kept", 15)), QSize(5, 4));
}

// Every kind of file the dialog offers loads; none that no plugin reads is offered.
void PicturesTest::everyOfferedKindLoads()
{
    const QString filter = PictureFilter;
    // Takes the text between the brackets and splits it at blanks into patterns such as *.jpg.
    // chopped(1) drops the closing bracket.
    const QStringList patterns =
        filter.mid(filter.indexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts);
    // Patterns the dialog must never offer.
    for (const char *never : {"*.pct", "*.pcx", "*.emf", "*.wmf"})
        QVERIFY(!patterns.contains(QLatin1String(never)));
    addContact(QStringLiteral("Kinds"));
    // The same contact is reused. Each pass opens one kind over the previous picture, and the
    // stored PNG's size shows that this kind was decoded.
    for (const QString &pattern : patterns) {
        // mid(2) strips "*." and leaves the extension, which also serves as the writer's format
        // name, for example "tif".
        const QByteArray kind = pattern.mid(2).toLatin1();
        const QString name = QStringLiteral("picture.") + QString::fromLatin1(kind);
        QSize size(16, 12);
        if (kind == "gif") { // Qt writes no GIF: a 1 x 1 one made by hand
            size = QSize(1, 1);
            m_choice = writeFile(name, QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c"
                                                           "00000000010001000002024401003b"));
        } else {
            m_choice = writeImage(name, Qt::blue, size, kind);
        }
        ui->OpenBtn->click();
        QVERIFY2(m_program->errors.isEmpty(), qPrintable(pattern + ": " + m_program->errors.join('\n')));
        // The dialog raised by this pass offered the whole picture filter.
        QCOMPARE(m_offered.last(), filter);
        QCOMPARE(pngSize(Pemmo1->store().ClientDataSet1->value(15)), size);
    }
}

void PicturesTest::largePictureIsStoredScaledDown_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    // 8000 x 8000 takes 256 MB decoded: beyond Qt's own limit.
    QTest::newRow("8000x8000 PNG") << QSize(8000, 8000) << QByteArray("PNG") << QSize(1600, 1600);
    // A JPEG is decoded at a half, quarter or eighth of its size.
    QTest::newRow("48 MP JPEG") << QSize(8000, 6000) << QByteArray("JPG") << QSize(1000, 750);
    // 6000 x 4000: a half is 3000 wide, too wide, and a quarter gives 1500 x 1000. That is the
    // largest of the fractions with both sides at most 1600.
    QTest::newRow("24 MP JPEG") << QSize(6000, 4000) << QByteArray("JPG") << QSize(1500, 1000);
    // For a portrait the height decides: a half is 2000 high, too high, so a quarter of 3000 x
    // 4000 gives 750 x 1000.
    QTest::newRow("portrait JPEG") << QSize(3000, 4000) << QByteArray("JPG") << QSize(750, 1000);
    // A PNG is instead scaled to a longer side of 1600: 2000 x 1600 / 3000 = 1066.7, expected as
    // 1066.
    QTest::newRow("PNG") << QSize(3000, 2000) << QByteArray("PNG") << QSize(1600, 1066);
    // The longer side is exactly 1600, so the picture is expected unchanged.
    QTest::newRow("small stays") << QSize(1600, 900) << QByteArray("JPG") << QSize(1600, 900);
}

// The picture is opened inside addContact, so both the control and the saved file must hold the
// reduced size.
void PicturesTest::largePictureIsStoredScaledDown()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    // The format name, lower-cased, also makes the extension, as in large.jpg.
    m_choice = writeImage(QStringLiteral("large.") + QString::fromLatin1(format).toLower(), Qt::darkCyan, size, format);
    addContact(QStringLiteral("Large"), m_choice);
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(ui->ImageControl1->bitmap().size(), stored);
    QCOMPARE(pngSize(valueInFile(file("Addresses.cds"), "LastName", "Large", 15)), stored);
}

void PicturesTest::notePictureFollowsCurrentNote()
{
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    addNote(QStringLiteral("First"));
    QVERIFY(ui->Image1->isHidden());
    m_choice = writeImage(QStringLiteral("n.bmp"), Qt::cyan, {5, 8}, "BMP");
    ui->OpenPhtBtn2->click(); // a note that had none shows it at once
    QVERIFY(ui->Image1->isVisible());
    QCOMPARE(ui->Image1->bitmap().size(), QSize(5, 8));
    QCOMPARE(pngSize(notes->value(7)), QSize(5, 8));
    QCOMPARE(notes->state(), DataSetState::Edit);
    ui->TSaveBtn->click();

    addNote(QStringLiteral("Second"));
    notes->last(); // a Save leaves the notes on the first one
    QVERIFY(notes->isNull(7));
    QVERIFY(ui->Image1->isHidden());
    // Going back to the first note shows its picture, and forward to the second hides the control
    // again.
    ui->TPreviousBtn->click();
    QVERIFY(ui->Image1->isVisible());
    ui->ViewPhtBtn2->click();
    QCOMPARE(viewed().size(), QSize(5, 8));
    ui->TNextBtn->click();
    QVERIFY(ui->Image1->isHidden());
    ui->ViewPhtBtn2->click(); // the open viewer is given the (empty) picture
    QVERIFY(viewed().isNull());
}

void PicturesTest::skipFlagHidesOnlyTheContactPicture()
{
    const QString picture = writeImage(QStringLiteral("a.png"), Qt::yellow, {3, 3}, "PNG");
    addContact(QStringLiteral("APic"), picture);
    addContact(QStringLiteral("BNone"));
    addNote(QStringLiteral("APic"), picture);
    addNote(QStringLiteral("BNone"));
    Pemmo1->store().ClientDataSet1->last(); // a Save leaves each table on its first record
    Pemmo1->store().ClientDataSet3->last();
    // With SKIP_FLG set, moving to a contact is expected to leave the contact picture control
    // hidden, while the note picture still shows.
    Pemmo1->state().SKIP_FLG = true;
    Pemmo1->store().ClientDataSet1->first();

    Pemmo1->store().ClientDataSet3->first();
    QVERIFY(ui->ImageControl1->isHidden());
    QVERIFY(ui->Image1->isVisible());
    // Hidden, yet the working copy is that contact's own: a post keeps its picture, and
    // moving on to the contact without one carries nothing over.
    QCOMPARE(ui->ImageControl1->bitmap().size(), QSize(3, 3));
    // The next contact, BNone, has no picture, so the hidden control ends up empty.
    Pemmo1->store().ClientDataSet1->next();
    QVERIFY(ui->ImageControl1->isEmpty());
    Pemmo1->state().SKIP_FLG = false;
}

void PicturesTest::deleteContactPicture()
{
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    addContact(QStringLiteral("Gone"), writeImage(QStringLiteral("a.png"), Qt::red, {4, 4}, "PNG"));
    addContact(QStringLiteral("Other"));
    QVERIFY(t->locate(QStringLiteral("LastName"), {QStringLiteral("Gone")}));
    QVERIFY(ui->ImageControl1->isVisible());

    // The Delete item acts at once: edit state, a null column 15, and a hidden, empty control
    // before any save.
    Pemmo1->PopupMenu1->findChild<QAction *>(QStringLiteral("mnuDelete"))->trigger();
    QCOMPARE(t->state(), DataSetState::Edit);
    QVERIFY(t->isNull(15));
    QVERIFY(ui->ImageControl1->isHidden());
    QVERIFY(ui->ImageControl1->isEmpty());
    QTest::keyClicks(ui->Edit1, QStringLiteral("S")); // typing does not bring it back
    QVERIFY(ui->ImageControl1->isHidden());
    ui->TSaveBtn->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    // The typed S was appended to the last name, so the saved record is looked up as GoneS, and
    // its picture in the file is null.
    QVERIFY(valueInFile(file("Addresses.cds"), "LastName", "GoneS", 15).isNull());
    // Moving away and locating it again shows that the saved record has no picture, not just a
    // hidden control.
    t->last();
    QVERIFY(t->locate(QStringLiteral("LastName"), {QStringLiteral("GoneS")}));
    QVERIFY(ui->ImageControl1->isHidden());
}

void PicturesTest::buttonsStayBelowThePicture()
{
    // With the control 200 high, both buttons are expected 5 pixels below its bottom edge.
    ui->ImageControl1->resize(ui->ImageControl1->width(), 200);
    const int top = ui->ImageControl1->y() + 200 + 5;
    QCOMPARE(ui->OpenBtn->y(), top);
    QCOMPARE(ui->ViewPhotoBtn->y(), top);
    ui->PicturePanel->resize(300, ui->PicturePanel->height()); // aligned to the panel's top
    // Widening the panel to 300 widens the control to match while its height stays 200.
    QCOMPARE(ui->ImageControl1->width(), 300);
    QCOMPARE(ui->ImageControl1->height(), 200);
}

void PicturesTest::pictureMenu()
{
    QStringList captions;
    // Separators are written as "-", so the list shows the menu's full layout in order.
    for (QAction *a : Pemmo1->PopupMenu1->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(captions, (QStringList{QStringLiteral("Open Picture for Name and Address"),
                                    QStringLiteral("Delete Picture from Name and Address"),
                                    QStringLiteral("-"), QStringLiteral("Help")}));
    // Hiding the help window first means the visibility check below passes only if the Help item
    // showed it again.
    programblock::windows().HelpWin1->hide();
    Pemmo1->PopupMenu1->findChild<QAction *>(QStringLiteral("mnuHelp"))->trigger();
    QVERIFY(programblock::windows().HelpWin1 && programblock::windows().HelpWin1->isVisible());
}

void PicturesTest::webAddress_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<QString>("opened"); // "" = nothing opened, "?" = not looked at

    QTest::newRow("no dot, no scheme") << "Edit19" << "example" << "http://example.com" << "http://example.com";
    QTest::newRow("blanks are trimmed") << "Edit20" << "  example  " << "http://example.com" << "http://example.com";
    QTest::newRow("dot, no scheme") << "Edit21" << "example.org/a" << "http://example.org/a" << "http://example.org/a";
    QTest::newRow("http") << "Edit19" << "http://example.org" << "http://example.org" << "http://example.org";
    QTest::newRow("https") << "Edit20" << "https://secure.example.org/x?y=1" << "https://secure.example.org/x?y=1"
                           << "https://secure.example.org/x?y=1";
    QTest::newRow("www") << "Edit21" << "www.example.org" << "www.example.org" << "http://www.example.org";
    QTest::newRow("blank before www") << "Edit19" << " www.example.org" << "http://www.example.org"
                                      << "http://www.example.org";
    QTest::newRow("scheme in upper case") << "Edit20" << "HTTP://EXAMPLE.ORG" << "http://HTTP://EXAMPLE.ORG" << "?";
    // Empty or all-blank text is left in the field as it is, and nothing is opened.
    QTest::newRow("empty") << "Edit19" << "" << "" << "";
    QTest::newRow("all blanks") << "Edit20" << "   " << "   " << "";
}

void PicturesTest::webAddress()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QFETCH(QString, opened);
    Pemmo1->store().ClientDataSet3->cancel(); // the note started while the files were opened
    ui->TabControl1->setCurrentWidget(ui->TabNotes);
    auto *line = Pemmo1->findChild<QLineEdit *>(edit);
    line->setText(typed);
    // A double click on a web address field completes its text and opens the result.
    QTest::mouseDClick(line, Qt::LeftButton);

    QCOMPARE(line->text(), completed);
    // The wait cursor must be gone once the double click returns.
    QVERIFY(!QGuiApplication::overrideCursor());
    if (opened.isEmpty()) {
        QVERIFY(m_desktop.urls.isEmpty());
    } else if (opened != QLatin1String("?")) {
        QCOMPARE(m_desktop.busy, QList<bool>{true}); // the hourglass while it opens
        QCOMPARE(m_desktop.urls.first().toString(), opened);
    }
    // The completed address is the note's, as if typed.
    Pemmo1->store().ClientDataSet3->post();
    // The three fields map in order to note columns 4, 5 and 6; for example Edit20 is index 1 in
    // the list, so column 5.
    const int column = 4 + QStringList{"Edit19", "Edit20", "Edit21"}.indexOf(edit);
    QCOMPARE(Pemmo1->store().ClientDataSet3->text(column), completed);
}

void PicturesTest::runBrowserOpensOnlyWebMailAndLocalFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // "" = nothing

    // The blank in the path is opened percent-encoded.
    QTest::newRow("web address") << "https://example.org/a b" << "https://example.org/a%20b";
    QTest::newRow("www without scheme") << "www.example.org" << "http://www.example.org";
    QTest::newRow("mail") << "mailto:ann@example.org" << "mailto:ann@example.org";
    // <dir> is replaced by the scratch folder's path in the test. An existing absolute file opens
    // as a file URL.
    QTest::newRow("local file with a blank") << "<dir>/with blank/a.htm" << "file://<dir>/with blank/a.htm";
    // Each row from here on expects nothing to reach the desktop: a missing file, a relative name
    // that does exist in the current folder, a file: URL, other schemes, an http address without a
    // host, and an empty string.
    QTest::newRow("missing local file") << "<dir>/none.htm" << "";
    QTest::newRow("relative name") << "a.htm" << "";
    QTest::newRow("file scheme") << "file:///etc/passwd" << "";
    QTest::newRow("other scheme") << "ftp://example.org/x" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("no host") << "http:///usr/bin/x.com" << "";
    QTest::newRow("empty") << "" << "";
}

void PicturesTest::runBrowserOpensOnlyWebMailAndLocalFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    QDir().mkpath(file("with blank"));
    writeFile(QStringLiteral("with blank/a.htm"), "<p>");
    writeFile(QStringLiteral("a.htm"), "<p>");
    // The canonical path goes into both the target and the expected URL, so the two are built from
    // the same text.
    const QString dir = QDir(m_program->path()).canonicalPath();
    // Making the scratch folder current puts a.htm where a relative name would find it. The
    // relative-name row therefore shows the name is refused even though it would resolve.
    QDir::setCurrent(dir);
    target.replace(QLatin1String("<dir>"), dir);
    opened.replace(QLatin1String("<dir>"), dir);

    Pemmo1->RunBrowser(target);
    QVERIFY(!QGuiApplication::overrideCursor());
    if (opened.isEmpty()) {
        QVERIFY(m_desktop.urls.isEmpty());
    } else {
        QCOMPARE(m_desktop.urls.size(), 1);
        // Both sides are compared fully encoded, so a blank spelled literally in one URL and as
        // %20 in the other still compares equal.
        QCOMPARE(m_desktop.urls.first().toString(QUrl::FullyEncoded),
                 QUrl(opened).toString(QUrl::FullyEncoded));
    }
}

void PicturesTest::letterBodyFromFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("body");
    // CR LF, a lone CR and a lone LF each become one line break, and the one trailing break is
    // dropped.
    QTest::newRow("line breaks of any kind") << QByteArray("Dear all,\r\nline two\rline three\n")
                                             << QStringLiteral("Dear all,\nline two\nline three");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << QStringLiteral("café €");
    // The byte order mark is removed. Of the two trailing breaks only the last is dropped, leaving
    // "two\n".
    QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf" "one\n\ntwo\n\n")
                                     << QStringLiteral("one\n\ntwo\n");
    // A byte that is not valid UTF-8 makes the file be read in a single-byte encoding.
    QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QStringLiteral("café");
    QTest::newRow("Windows-1252") << QByteArray("\x80 5 \x93quoted\x94 \x85")
                                  << QStringLiteral("€ 5 \u201Cquoted\u201D \u2026");
    // UTF-16 without a mark is still recognised, in either byte order. The explicit lengths keep
    // the embedded zero bytes that a plain string literal would stop at.
    QTest::newRow("UTF-16LE without mark")
        << QByteArray("D\0e\0a\0r\0 \0\xac\x20\r\0\n\0x\0", 18) << QStringLiteral("Dear €\nx");
    QTest::newRow("UTF-16BE without mark")
        << QByteArray("\0D\0e\0a\0r\0 \x20\xac", 12) << QStringLiteral("Dear €");
    QTest::newRow("UTF-16LE with mark") << QByteArray("\xff\xfeH\0i\0", 6) << QStringLiteral("Hi");
    // An empty file gives an empty body that replaces the old text, with no error.
    QTest::newRow("empty file") << QByteArray() << QString();
}

void PicturesTest::letterBodyFromFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, body);
    ui->TabControl1->setCurrentWidget(ui->TabLetters);
    // Old text that every row's result must replace completely.
    ui->LettersPageView->ui->Memo2->setPlainText(QStringLiteral("old text"));
    m_choice = writeFile(QStringLiteral("body.txt"), bytes);
    // A double click on the letter body raises the dialog and loads the chosen file into it.
    QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(ui->LettersPageView->ui->Memo2->toPlainText(), body);
}

void PicturesTest::letterBodyRefusesAHugeFile()
{
    ui->TabControl1->setCurrentWidget(ui->TabLetters);
    ui->LettersPageView->ui->Memo2->setPlainText(QStringLiteral("old text"));
    // The limit is lowered to 1000 bytes for this test. A file one byte over is refused with an
    // error naming the limit and leaves the body alone; exactly 1000 bytes loads.
    Pemmo1->state().settings.setValue(QStringLiteral("letters/maxTextFileBytes"), 1000);
    m_choice = writeFile(QStringLiteral("big.txt"), QByteArray(1001, 'a'));
    QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);
    QCOMPARE(m_program->errors.size(), 1);
    QVERIFY2(m_program->errors.first().contains(QStringLiteral("at most 1000 bytes")),
             qPrintable(m_program->errors.first()));
    QCOMPARE(ui->LettersPageView->ui->Memo2->toPlainText(), QStringLiteral("old text"));
    m_program->errors.clear();
    m_choice = writeFile(QStringLiteral("fits.txt"), QByteArray(1000, 'a'));
    QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);
    QVERIFY(m_program->errors.isEmpty());
    QCOMPARE(ui->LettersPageView->ui->Memo2->toPlainText().size(), 1000);
    // Cleared again once the checks are done.
    Pemmo1->state().settings.setValue(QStringLiteral("letters/maxTextFileBytes"), QVariant());
}

void PicturesTest::letterBodyRefusesABinaryFile()
{
    ui->TabControl1->setCurrentWidget(ui->TabLetters);
    ui->LettersPageView->ui->Memo2->setPlainText(QStringLiteral("old text"));
    QByteArray program("\x7f" "ELF\x02\x01\x01", 7);
    // Mostly zero bytes, with readable text only at the end; the program must reject the whole
    // file rather than load the trailing text.
    program += QByteArray(9, '\0') + QByteArray("\x03\0>\0\x01\0\0\0", 8) + QByteArray(200, '\0') + "text";
    m_choice = writeFile(QStringLiteral("program"), program);
    QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);
    QCOMPARE(m_program->errors.size(), 1);
    QVERIFY2(m_program->errors.first().contains(QStringLiteral("not a text file")), qPrintable(m_program->errors.first()));
    QCOMPARE(ui->LettersPageView->ui->Memo2->toPlainText(), QStringLiteral("old text"));
}

void PicturesTest::helpMenus_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("notes splitter") << "Splitter3";
    QTest::newRow("letters splitter") << "Splitter4";
    QTest::newRow("message grid") << "StringGrid3";
    QTest::newRow("style list") << "ListBox1";
}

// A right click on these shows a menu with the one item "Help", which opens the help.
void PicturesTest::helpMenus()
{
    QFETCH(QString, widget);
    auto *w = Pemmo1->findChild<QWidget *>(widget);
    QVERIFY(w);
    programblock::windows().HelpWin1->hide();
    // For a scroll area the event goes to its viewport, the widget that gets the mouse input.
    auto *area = qobject_cast<QAbstractScrollArea *>(w);
    QWidget *target = area ? area->viewport() : w;
    // A mouse-type context menu event at 5,5, sent directly, so no real pointer is needed.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &click);
    // The menu the event opened is found as the application's active popup.
    auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(shown);
    QCOMPARE(shown->actions().size(), 1);
    QCOMPARE(shown->actions().first()->text(), QStringLiteral("Help"));
    shown->actions().first()->trigger();
    shown->close();
    // QTRY_VERIFY keeps processing events until the help window shows or the wait times out.
    QTRY_VERIFY(programblock::windows().HelpWin1 && programblock::windows().HelpWin1->isVisible());
}

void PicturesTest::letterBodyIsSavedWithTheLetter()
{
    ui->TabControl1->setCurrentWidget(ui->TabLetters);
    // A picture command ran first: the letter body still offers every file.
    m_choice.clear();
    // A cancelled picture dialog raised from the letters tab is the first recorded showing.
    ui->OpenBtn->click();
    m_choice = writeFile(QStringLiteral("letter.text"), "Thank you\nfor everything.\n");
    QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);
    // The letter body's dialog offers all files, not the picture filter left from the command
    // before.
    QCOMPARE(m_offered, (QStringList{PictureFilter, QStringLiteral("All Files (*)")}));
    QCOMPARE(Pemmo1->store().ClientDataSet10->state(), DataSetState::Insert); // as typing starts a letter
    ui->TSaveBtn->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    // "New Letter1" is the record this load started; the trailing line break is dropped as in
    // letterBodyFromFile.
    QCOMPARE(valueInFile(file("Letters.cds"), "LetterName", "New Letter1", 3).toString(),
             QStringLiteral("Thank you\nfor everything."));

    // A file that cannot be read is reported and leaves the body as it is.
    m_choice = file("missing.txt");
    QTest::mouseDClick(ui->LettersPageView->ui->Memo2->viewport(), Qt::LeftButton);
    QCOMPARE(m_program->errors.size(), 1);
    QVERIFY2(m_program->errors.first().contains(QStringLiteral("missing.txt")), qPrintable(m_program->errors.first()));
    QCOMPARE(ui->LettersPageView->ui->Memo2->toPlainText(), QStringLiteral("Thank you\nfor everything."));
}

// Creates the application object the widget tests need and runs every private slot in declaration
// order, with init and cleanup around each test function.
QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
