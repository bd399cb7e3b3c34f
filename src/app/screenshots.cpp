// quillet-screenshots OUTDIR: starts the program offscreen on a small sample data folder
// and saves a PNG of each page of the main window, so anyone can see what a user sees.

#include "pemmo1.h"
#include "programblock.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

using quillet::ClientDataSet;

namespace {

void makeSampleFolder(const QDir &dir)
{
    layouts::writeRecords(dir.filePath("Addresses.cds"), layouts::contacts(),
                {{{"LastName", "Lindqvist"}, {"FirstName", "Maja"}, {"Salutation", "Ms."},
                  {"Address", "12 Harbour Road"}, {"City", "Portsmouth"}, {"StateProv", "NH"},
                  {"ZipCode", "03801"}, {"Phone1", "603-555-0142"}, {"Email1", "maja@example.org"},
                  {"Comments", "Met at the library board meeting."}, {"SndXMasCrd", true}},
                 {{"LastName", "Okafor"}, {"FirstName", "Daniel"}, {"Salutation", "Mr."},
                  {"Address", "4410 Elm Street"}, {"City", "Springfield"}, {"StateProv", "IL"},
                  {"ZipCode", "62704"}, {"Phone1", "217-555-0199"}, {"SndBrthCrd", true}},
                 {{"LastName", "Brennan"}, {"FirstName", "Clare"}, {"Salutation", "Mrs."},
                  {"City", "Boston"}, {"StateProv", "MA"}, {"Phone1", "617-555-0111"}}});
    layouts::writeRecords(dir.filePath("Notes.cds"), layouts::notes(),
                {{{"NoteName", "Garden"}, {"NoteDescription", "Spring planting"},
                  {"Note", "Tomatoes after the last frost.\nBeans along the fence."},
                  {"URL1", "https://example.org/garden"}},
                 {{"NoteName", "Books"}, {"NoteDescription", "To read"}, {"Note", "Middlemarch"}}});
    layouts::writeRecords(dir.filePath("Letters.cds"), layouts::letters(),
                {{{"LetterName", "Thank you"}, {"LetterDesc", "After a visit"},
                  {"LetterBody", "Thank you for a lovely afternoon."}, {"FrmLtrGrt", "Dear"},
                  {"FrmLtrClose", "Sincerely"}, {"FrmLtrPunc", ","},
                  {"frmLtrSalFmt", "Lastname, Firstname"}}});
    layouts::writeRecords(dir.filePath("Schedules.cds"), layouts::appointments(),
                {{{"Date", "1/15/2027"}, {"DispDate", "1/15/2027"}, {"BTime", "9:00:00 AM"},
                  {"ETime", "10:00:00 AM"}, {"EventDescription", "Dentist"}}});
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: quillet-screenshots OUTDIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir data;
    makeSampleFolder(QDir(data.path()));
    QDir::setCurrent(data.path());

    programblock::createWindows();
    Pemmo1->resize(1024, 720);
    Pemmo1->show();
    QTabWidget *tabs = Pemmo1->ui->TabControl1;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString name = out.filePath(QStringLiteral("%1-%2.png")
                                              .arg(i + 1)
                                              .arg(tabs->widget(i)->objectName()));
        Pemmo1->grab().save(name);
        QTextStream(stdout) << name << '\n';
    }
    programblock::destroyWindows(false);
    return 0;
}
