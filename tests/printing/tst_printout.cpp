// Printouts with long, realistic values, printed for real to PDF and read back with
// poppler: every text box on its page, none over another, every value somewhere; labels
// where the label grid puts them on A4 and Letter; letters' punctuation and long bodies;
// nothing to print gives a message and no page.

#include "pemmo1.h"
#include "prntprmpt.h"
#include "quillettest.h"
#include "tablefixtures.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"
#include "ui_TPrntPrmpt1.h"

#include <QBuffer>
#include <QMessageBox>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

namespace {

struct Word {
    int page = 0; // 1-based
    QRectF box;   // points from the top-left of the sheet
    QString text;
};

struct Pdf {
    QList<Word> words;
    QList<QSizeF> pages; // points
    QString error;       // "" when read
};

QString unescape(QString t)
{
    return t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'")
        .replace("&#39;", "'").replace("&amp;", "&");
}

Pdf readPdf(const QString &file)
{
    Pdf pdf;
    QProcess p;
    p.start("pdftotext", {"-bbox", file, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        pdf.error = "pdftotext failed on " + file;
        return pdf;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pdf.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        } else {
            Word w;
            w.page = int(pdf.pages.size());
            w.box = QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                           QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
            w.text = unescape(m.captured(7)).normalized(QString::NormalizationForm_KC);
            pdf.words << w;
        }
    }
    return pdf;
}

QString describe(const Word &w)
{
    return QStringLiteral("'%1' p%2 (%3,%4)-(%5,%6)")
        .arg(w.text).arg(w.page).arg(w.box.left(), 0, 'f', 1).arg(w.box.top(), 0, 'f', 1)
        .arg(w.box.right(), 0, 'f', 1).arg(w.box.bottom(), 0, 'f', 1);
}

// "" when no two words of a page overlap and every word lies on the page model (8.30 x
// 10.80 in) and on the sheet; else what is wrong.
QString layoutFaults(const Pdf &pdf)
{
    if (!pdf.error.isEmpty())
        return pdf.error;
    if (pdf.words.isEmpty())
        return "no text";
    constexpr double slack = 0.3; // points: boxes that merely touch
    for (int i = 0; i < pdf.words.size(); ++i) {
        const Word &a = pdf.words.at(i);
        const QSizeF sheet = pdf.pages.at(a.page - 1);
        const QRectF area(0, 0, qMin(sheet.width(), 8.30 * 72), qMin(sheet.height(), 10.80 * 72));
        if (!area.adjusted(-slack, -slack, slack, slack).contains(a.box))
            return "off the page: " + describe(a);
        for (int j = i + 1; j < pdf.words.size(); ++j) {
            const Word &b = pdf.words.at(j);
            if (b.page != a.page)
                continue;
            const QRectF both = a.box.adjusted(slack, slack, -slack, -slack) &
                                b.box.adjusted(slack, slack, -slack, -slack);
            if (!both.isEmpty())
                return "overlap: " + describe(a) + " and " + describe(b);
        }
    }
    return {};
}

// The words of the PDF in order, one blank between them.
QString allText(const Pdf &pdf)
{
    QStringList t;
    for (const Word &w : pdf.words)
        t << w.text;
    return t.join(' ');
}

// "" when the start of every value appears (a value cut short shows its start at least).
QString missingValues(const Pdf &pdf, const QStringList &values)
{
    const QString text = allText(pdf);
    for (const QString &value : values) {
        const QString start = value.simplified().left(8);
        if (start.isEmpty() || text.contains(start))
            continue;
        // Cut short to its slot: a word that is the value's start and an ellipsis (read
        // back as three dots).
        bool cut = false;
        for (const Word &w : pdf.words)
            cut = cut || (w.text.endsWith("...") && w.text.size() > 4 && value.startsWith(w.text.chopped(3)));
        if (!cut)
            return "missing: " + value;
    }
    return {};
}

const Word *findWord(const Pdf &pdf, const QString &text, int page = 0)
{
    for (const Word &w : pdf.words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

double mm(double points)
{
    return points * 25.4 / 72.0;
}

QByteArray png() { return quillettest::pictureBytes("PNG", QSize(40, 30), Qt::darkCyan); }

QString noteText()
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Notezeile%1 with a few words to read").arg(i, 2, 10, QLatin1Char('0'));
    lines[4] = "A long line of the note that goes on and on well past the right edge of the page "
               "so it has to be wrapped rather than cut off at the margin Tailword";
    return lines.join('\n');
}

const QList<QVariantMap> kContacts = {
    {{"LastName", "Featherstonehaugh-Montgomery"}, {"FirstName", "Bartholomew"},
     {"MiddleName", "Alexander-Maximilian"}, {"Salutation", "Professor"},
     {"Address", "1234 Long Winding Road Apartment 56B"}, {"Address2", "Building C"},
     {"City", "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch"},
     {"StateProv", "Gwynedd"}, {"ZipCode", "LL61 5UJ"}, {"Phone1", "+44 1248 713 177 ext 1234"},
     {"Phone2", "+44 7700 900 123 mobile"},
     {"Email1", "bartholomew.featherstonehaugh-montgomery@example-university.ac.uk"},
     {"Email2", "b.f.montgomery.private.mailbox@example.com"},
     {"Comments", "Met at the conference\nPrefers e-mail over phone calls\nSend the report by Friday"},
     {"LastUpdated", "12/24/2026 10:15:00 AM"}},
    {{"LastName", "Ångström"}, {"FirstName", "Zoë"}, {"Salutation", "Mme"},
     {"Address", "Bahnhofstraße 12"}, {"City", "Zürich"}, {"StateProv", "ZH"}, {"ZipCode", "8001"},
     {"Email1", "zoë.ångström@exämple.ch"}, {"Phone1", "+41 44 668 18 00"}},
    {{"LastName", "Παπαδόπουλος"}, {"FirstName", "Νίκος"}, {"Salutation", "Mr"},
     {"Address", "Οδός Ερμού 5"}, {"City", "Αθήνα"}, {"ZipCode", "105 63"}},
};

} // namespace

class PrintoutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void reportsKeepEveryValueInItsPlace_data();
    void reportsKeepEveryValueInItsPlace();
    void noteGoesOnOnTheNextPage();
    void labelsSitOnTheGrid_data();
    void labelsSitOnTheGrid();
    void letterPunctuationFollowsTheText();
    void longLetterWrapsAndGoesOnOverPages();
    void nothingToPrint_data();
    void nothingToPrint();

private:
    QString print(int tab, const QString &name, QPageSize::PageSizeId paper = QPageSize::A4);
    // Prints and reads the printout back; `error` says what is wrong: no PDF, an error
    // shown, a word off the page or over another.
    Pdf printChecked(int tab, const QString &name, QPageSize::PageSizeId paper = QPageSize::A4);
    void addContacts(int count);

    std::unique_ptr<quillettest::RunningProgram> m_program;
    Ui::TPrntPrmpt1 *w = nullptr;
    int m_dialogs = 0;
};

void PrintoutTest::init()
{
    m_program = std::make_unique<quillettest::RunningProgram>(quillettest::Start::Later);
    quillettest::writeTable(m_program->path("Addresses.cds"), layouts::contacts(), kContacts);
    quillettest::writeTable(
        m_program->path("Schedules.cds"), layouts::appointments(),
        {{{"Date", "12/24/2026"}, {"DispDate", "12/24/2026"}, {"BTime", "10:00:00 AM"},
          {"ETime", "11:30:00 AM"},
          {"EventDescription", "Quarterly planning meeting with the regional managers\nRoom 4.12, second floor"},
          {"Event", "Budget review and the hiring plan for the northern office"},
          {"TitleBkClr", qlonglong(4294901760)}, {"TitleFntClr", qlonglong(4278190080)},
          {"SchdBkClr", qlonglong(4294967295)}, {"SchdFntClr", qlonglong(4278190335)}},
         {{"Date", "12/25/2026"}, {"DispDate", "12/25/2026"}, {"BTime", "8:00:00 PM"},
          {"EventDescription", "Dîner de Noël chez Zoë"}, {"Event", "Family"}}});
    quillettest::writeTable(
        m_program->path("Notes.cds"), layouts::notes(),
        {{{"NoteName", "Holiday preparations for the whole family"}, {"NoteDescription", "Short one"},
          {"Note", "Buy presents\nWrap them"}, {"URL1", "https://example.org/a"}},
         {{"NoteName", "Trip"}, {"NoteDescription", "Things to pack and to book before leaving"},
          {"Note", noteText()}, {"URL1", "https://www.example.org/travel/itinerary/2026/winter"},
          {"URL2", "https://maps.example.com/route?from=Zurich&to=Athens"},
          {"URL3", "https://third-address.example.net/booking-confirmation-number-42"},
          {"Picture1", png()}}});
    programblock::createWindows();
    Pemmo1->show();
    w = programblock::windows().PrntPrmpt1->ui;
}

QString PrintoutTest::print(int tab, const QString &name, QPageSize::PageSizeId paper)
{
    const QString file = m_program->path(name);
    m_dialogs = 0;
    programblock::windows().PrntPrmpt1->PrinterChooser = [this, file, paper](QPrinter &printer) {
        ++m_dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(paper));
        return true;
    };
    w->TabControl1->setCurrentIndex(tab);
    w->OKBtn->click();
    // PRINTOUT_DIR keeps a copy of each printout to look at.
    const QString keep = qEnvironmentVariable("PRINTOUT_DIR");
    if (!keep.isEmpty() && QFile::exists(file)) {
        const QString copy = keep + '/' + QString(QTest::currentTestFunction()) + '-' +
                             QString(QTest::currentDataTag()).replace(' ', '_') + '-' + name;
        QFile::remove(copy);
        QFile::copy(file, copy);
    }
    return QFile::exists(file) ? file : QString();
}

Pdf PrintoutTest::printChecked(int tab, const QString &name, QPageSize::PageSizeId paper)
{
    const QString file = print(tab, name, paper);
    Pdf read;
    if (file.isEmpty())
        read.error = "no PDF";
    else if (!m_program->errors.isEmpty())
        read.error = m_program->errors.join('\n');
    else
        read = readPdf(file);
    if (read.error.isEmpty())
        read.error = layoutFaults(read);
    return read;
}

void PrintoutTest::addContacts(int count)
{
    quillet::ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
    for (int i = 1; i <= count; ++i) {
        contacts->append();
        contacts->setValue("LastName", QStringLiteral("Last%1").arg(i, 2, 10, QLatin1Char('0')));
        contacts->setValue("FirstName", QStringLiteral("First%1").arg(i, 2, 10, QLatin1Char('0')));
        contacts->setValue("Salutation", "Mx");
        contacts->setValue("Address", QStringLiteral("%1 Station Road").arg(i));
        contacts->setValue("City", QStringLiteral("Town%1").arg(i, 2, 10, QLatin1Char('0')));
        contacts->post();
    }
    contacts->saveToFile();
}

void PrintoutTest::reportsKeepEveryValueInItsPlace_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("columns"); // 0: all
    QTest::addColumn<QStringList>("values");
    // Values with nothing printed to their right: printed whole, up to the margin.
    QTest::addColumn<QStringList>("whole");
    QStringList contactValues;
    for (const QVariantMap &c : kContacts)
        for (const char *key : {"LastName", "FirstName", "MiddleName", "Salutation", "Address",
                                   "Address2", "City", "StateProv", "ZipCode", "Phone1", "Phone2",
                                   "Email1", "Email2", "Comments", "LastUpdated"})
            for (const QString &line : c.value(key).toString().split('\n'))
                contactValues << line;
    const QStringList first = {"Featherstonehaugh-Montgomery", "Ångström", "Παπαδόπουλος"};
    const QStringList schedule = {"12/24/2026", "10:00:00", "11:30:00", "Quarterly", "Room 4.12",
                                  "Budget review", "Dîner de Noël", "Family", "4294901760"};
    const QStringList notes = {"Holiday preparations", "Trip", "Things to pack", "Buy presents",
                               "Wrap them", "Notezeile01", "Notezeile30", "Tailword",
                               "https://www.example.org", "https://maps.example",
                               "https://third-address"};
    // The chosen columns start at the second of the list (the first is the record number).
    QTest::newRow("addresses 1") << 0 << 1 << first << first;
    QTest::newRow("addresses 8") << 0 << 8
                                 << (first + QStringList{"Bartholomew", "Alexander-Maximilian", "Professor", "1234 Long",
                                                         "Building C", "Llanfairpwll", "Zürich", "Gwynedd", "Αθήνα"})
                                 << QStringList{};
    QTest::newRow("addresses all") << 0 << 0 << contactValues << QStringList{};
    QTest::newRow("schedules 1") << 1 << 1 << QStringList{"12/24/2026", "12/25/2026"} << QStringList{};
    QTest::newRow("schedules 8") << 1 << 8 << QStringList{"Quarterly", "Budget review", "Dîner de Noël"}
                                 << QStringList{};
    QTest::newRow("schedules all") << 1 << 0 << schedule << QStringList{};
    QTest::newRow("notes 1") << 2 << 1 << QStringList{"Holiday preparations", "Trip"}
                             << QStringList{"Holiday preparations for the whole family"};
    QTest::newRow("notes 8") << 2 << 8 << notes << QStringList{};
    QTest::newRow("notes all") << 2 << 0 << notes << QStringList{};
}

void PrintoutTest::reportsKeepEveryValueInItsPlace()
{
    QFETCH(int, tab);
    QFETCH(int, columns);
    QFETCH(QStringList, values);
    QFETCH(QStringList, whole);
    QListWidget *list = tab == 0 ? w->ListBox1 : tab == 1 ? w->ListBox3 : w->ListBox5;
    QAbstractButton *add = tab == 0 ? w->SelBtn1 : tab == 1 ? w->SelBtn2 : w->SelBtn3;
    list->setCurrentRow(columns == 0 ? 0 : 1);
    for (int i = 0; i < columns; ++i)
        add->click();
    const Pdf read = printChecked(tab, "report.pdf");
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    const QString missing = missingValues(read, values);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + "\n" + allText(read)));
    for (const QString &value : whole)
        QVERIFY2(allText(read).contains(value), qPrintable(value + "\n" + allText(read)));
    // Captions stand apart: each one whole or shortened, never run into the next.
    for (const char *caption : {"Page No", "Date"})
        QVERIFY(allText(read).contains(QLatin1String(caption)));
}

void PrintoutTest::noteGoesOnOnTheNextPage()
{
    // The 30-line note would start low on its page: it, its web addresses and its picture
    // go to the next page, under the header.
    quillet::ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    QVERIFY(notes->locate("NoteName", {"Trip"}));
    QVariantMap trip;
    for (const quillet::FieldDef &field : notes->fields())
        if (field.name != "ID")
            trip[field.name] = notes->value(field.name);
    notes->deleteRecord();
    // Each filler takes two lines (the six columns fill a line): the note starts at
    // about 6.6 in.
    for (int i = 0; i < 12; ++i) {
        notes->append();
        notes->setValue("NoteName", QStringLiteral("Filler%1").arg(i, 2, 10, QLatin1Char('0')));
        notes->post();
    }
    notes->append();
    for (auto it = trip.begin(); it != trip.end(); ++it)
        if (!it.value().isNull())
            notes->setValue(it.key(), it.value());
    notes->post();
    for (int row : {1, 3, 4, 5, 6, 7}) { // NoteName, Note, URL1..3, Picture1
        w->ListBox5->setCurrentRow(row);
        w->SelBtn3->click();
    }
    const Pdf read = printChecked(2, "note.pdf");
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.pages.size(), 2);
    const Word *first = findWord(read, "Notezeile01");
    const Word *last = findWord(read, "Notezeile30");
    QVERIFY(first && last);
    // The record fits a page of its own: it moves to page 2 whole rather than leaving
    // its first lines low on page 1.
    QCOMPARE(findWord(read, "Filler11")->page, 1);
    QCOMPARE(findWord(read, "Trip")->page, 2);
    QCOMPARE(first->page, 2);
    QCOMPARE(last->page, 2);
    QVERIFY(findWord(read, "Tailword"));
    QVERIFY(allText(read).contains("https://third-add")); // cut short at the margin
    // Page 2 starts with its header; the note stands below the rule.
    const Word *pageNo = findWord(read, "No", 2);
    QVERIFY(pageNo);
    QVERIFY(findWord(read, "Trip")->box.top() > pageNo->box.bottom());
    QVERIFY(last->box.bottom() < 10.80 * 72);
    // The picture is drawn (whole, on the page): pdfimages lists it once.
    QProcess images;
    images.start("pdfimages", {"-list", m_program->path("note.pdf")});
    QVERIFY(images.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3); // two header lines and the picture
}

void PrintoutTest::labelsSitOnTheGrid_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("Letter") << int(QPageSize::Letter);
}

void PrintoutTest::labelsSitOnTheGrid()
{
    QFETCH(int, paper);
    addContacts(27);
    programblock::windows().PrntPrmpt1->show();
    w->CHKLBLALL->setChecked(true);
    QCOMPARE(w->ListBox8->count(), 30);
    const Pdf read = printChecked(4, "labels.pdf", QPageSize::PageSizeId(paper));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.pages.size(), 2); // 27 labels a page, 30 contacts
    QCOMPARE(qRound(read.pages.at(0).width()), paper == QPageSize::A4 ? 595 : 612);

    // The sheet's labels in list order: label i in column i % 3 and row i / 3, its name
    // line at the grid's origin in true millimetres: 3 mm + 70.27 mm per column + 1 mm
    // gap, 3 mm + 30.48 mm per row + 1 mm gap.
    for (int i = 0; i < 30; ++i) {
        const QString item = w->ListBox8->item(i)->text();
        if (!item.startsWith("Last"))
            continue;
        const int page = i < 27 ? 1 : 2;
        const int slot = i % 27;
        const int c = slot % 3;
        const int r = slot / 3;
        const QString n = item.mid(4, 2);
        const Word *name = findWord(read, "First" + n, page);
        const Word *town = findWord(read, "Town" + n, page);
        QVERIFY2(name && town, qPrintable(n));
        const double x = 3 + c * (8.30 * 25.4 / 3 + 1);
        const double y = 3 + r * (10.80 * 25.4 / 9 + 1);
        // The name line starts with "Mx" at the origin: "First.." follows it on the line.
        QVERIFY2(qAbs(mm(name->box.top()) - y) < 0.8, qPrintable(QString("%1: top %2 mm, grid %3 mm").arg(n).arg(mm(name->box.top())).arg(y)));
        QVERIFY(mm(name->box.left()) > x && mm(name->box.left()) < x + 12);
        // Every line of the label inside its label, the ninth row's town too.
        const QRectF label(x - 1, y - 1, 8.30 * 25.4 / 3, 10.80 * 25.4 / 9);
        const QRectF townBox(mm(town->box.left()), mm(town->box.top()), mm(town->box.width()),
                             mm(town->box.height()));
        QVERIFY2(label.contains(townBox), qPrintable(n));
    }
    // The long place line stays inside its label.
    const Word *llan = nullptr;
    for (const Word &word : read.words)
        if (word.text.startsWith("Llanfair"))
            llan = &word;
    QVERIFY(llan);
    QVERIFY(mm(llan->box.right()) < 2 + 8.30 * 25.4 / 3 + 1);
    // Its state and postal code are kept whole: the city gives way.
    for (const char *part : {"Gwynedd", "LL61", "5UJ", "Building"})
        QVERIFY2(findWord(read, part, 1), part);
}

void PrintoutTest::letterPunctuationFollowsTheText()
{
    programblock::windows().PrntPrmpt1->show();
    const Ui::TPemmo1 *m = Pemmo1->ui;
    m->Edit43->setText("Featherstonehaugh-Montgomery");
    m->Edit44->setText("Bartholomew");
    m->Edit47->setText("Llanfairpwllgwyngyll");
    m->Edit46->setText("Gwynedd");
    m->Edit48->setText("LL61 5UJ");
    m->CMBGRTCLN->setCurrentIndex(4); // "To Whom it may concern"
    m->CMBSALTNFMT->setCurrentIndex(1);
    m->Memo2->setPlainText("WWWWWWWWWWWW.\niiiiiiiiiiii,\nA plain sentence ends here.\nNo mark;");
    m->CMBCLOSE->setCurrentText("Best Regards");
    m->Edit50->setText("Bartholomew");
    w->ListBox7->item(0)->setCheckState(Qt::Checked);
    const Pdf read = printChecked(3, "letter.pdf");
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // The mark stands right after the text: poppler reads line and mark as one word.
    for (const char *word : {"WWWWWWWWWWWW.", "iiiiiiiiiiii,", "here.", "mark;"})
        QVERIFY2(findWord(read, word), qPrintable(QString(word) + "\n" + allText(read)));
    const QString missing = missingValues(read, {"Featherstonehaugh-Montgomery", "Bartholomew", "Llanfairpwllgwyngyll",
                                                 "Gwynedd", "LL61 5UJ", "To Whom it may concern",
                                                 "Professor Bartholomew", "Best Regards"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + "\n" + allText(read)));
}

void PrintoutTest::longLetterWrapsAndGoesOnOverPages()
{
    programblock::windows().PrntPrmpt1->show();
    const Ui::TPemmo1 *m = Pemmo1->ui;
    QStringList body;
    for (int i = 1; i <= 60; ++i)
        body << QStringLiteral("Bodyline%1 of the letter.").arg(i, 2, 10, QLatin1Char('0'));
    body[9] = "This line is far too long for one printed line of the letter and so it is wrapped "
              "at the right margin instead of being cut at the edge of the paper Endword.";
    m->Memo2->setPlainText(body.join('\n'));
    m->CMBCLOSE->setCurrentText("Sincerely");
    m->Edit50->setText("Signer");
    m->SPNINCHTOP->setValue(1.0);
    w->ListBox7->item(1)->setCheckState(Qt::Checked);
    w->ListBox7->item(2)->setCheckState(Qt::Checked);
    const Pdf read = printChecked(3, "long.pdf");
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // Each of the two letters takes two pages; every line is there, in order.
    QCOMPARE(read.pages.size(), 4);
    for (int letter = 0; letter < 2; ++letter) {
        const Word *first = findWord(read, "Bodyline01", 1 + 2 * letter);
        const Word *last = findWord(read, "Bodyline60", 2 + 2 * letter);
        QVERIFY(first && last);
        const Word *closing = findWord(read, "Sincerely,", 2 + 2 * letter);
        const Word *signature = findWord(read, "Signer", 2 + 2 * letter);
        QVERIFY(closing && signature);
        QVERIFY(closing->box.top() > last->box.bottom());
        QVERIFY(signature->box.top() > closing->box.bottom());
    }
    QVERIFY(findWord(read, "Endword."));
    for (int i = 1; i <= 60; ++i)
        if (i != 10)
            QVERIFY(findWord(read, QStringLiteral("Bodyline%1").arg(i, 2, 10, QLatin1Char('0'))));
    // Wrapped, not cut: the long line's words stay left of the right margin.
    for (const Word &word : read.words)
        QVERIFY2(word.box.right() <= 7.80 * 72 + 0.5 || word.box.top() < 3 * 72, qPrintable(describe(word)));
}

void PrintoutTest::nothingToPrint_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("letters, nobody ticked") << 3;
    QTest::newRow("labels, nobody ticked") << 4;
    QTest::newRow("empty schedule") << 1;
}

void PrintoutTest::nothingToPrint()
{
    QFETCH(int, tab);
    programblock::windows().PrntPrmpt1->show();
    if (tab == 1) {
        quillet::ClientDataSet *schedules = Pemmo1->store().ClientDataSet2;
        while (schedules->recordCount() > 0)
            schedules->deleteRecord();
    }
    QString message;
    quillettest::whenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->text();
        box->accept();
    });
    const QString pdf = print(tab, "nothing.pdf");
    QVERIFY(pdf.isEmpty());
    QCOMPARE(m_dialogs, 0); // the print dialog is not even opened
    QVERIFY2(message.startsWith("There is nothing to print"), qPrintable(message));
    QVERIFY(w->OKBtn->isEnabled());
    QVERIFY(m_program->errors.isEmpty());
}

QTEST_MAIN(PrintoutTest)
#include "tst_printout.moc"
