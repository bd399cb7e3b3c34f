// Listing 1,000 message headers: Quillet's receive (the e-mail page's real code path, from
// "Receive" to the filled message list, on a shown window) against curl issuing the same
// TOP commands over one connection. Both log in to the same private dovecot on loopback
// with STARTTLS. The last line is the ratio of the medians.

#include "mailtestservers.h"

#include "appsettings.h"
#include "appstate.h"
#include "windowhooks.h"
#include "mailpage.h"
#include "store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

namespace {

// Size of the mailbox. It is also the number of rows the receive must leave in the list and the
// highest message number curl asks for with TOP.
constexpr int kMessages = 1000;
// Timed rounds after the single warm-up. With five values the median is the third after sorting.
constexpr int kRounds = 5;

// Builds message n. Sender, message id, subject and minute all vary with n, so no two header
// blocks are alike. The minute is 10 + n % 50 and stays in 10..59 (n = 49 gives 59, n = 1000 gives
// 10). The 20 body lines are what TOP n 0 leaves out, so both sides move only headers.
QByteArray message(int n)
{
    const QByteArray i = QByteArray::number(n);
    return "Return-Path: <sender" + i + "@example.org>\r\n"
           "Received: from mx.example.org (mx.example.org [192.0.2.1])\r\n\tby mail.example.net with ESMTPS id "
           + i + "\r\n\tfor <alice@example.net>; Mon, 7 Dec 2026 10:00:00 +0000\r\n"
           "From: \"Sender Number " + i + "\" <sender" + i + "@example.org>\r\n"
           "To: Alice <alice@example.net>\r\nSubject: =?UTF-8?Q?Report_n=C2=B0_" + i + "_for_the_week?=\r\n"
           "Date: Mon, 7 Dec 2026 10:" + QByteArray::number(10 + n % 50) + ":00 +0000\r\n"
           "Message-ID: <" + i + ".bench@example.org>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\n"
           + QByteArray("The body of the message, which TOP n 0 does not fetch.\r\n").repeated(20);
}

// Takes the list by value so sorting leaves the caller's list alone. For an even count it returns
// the upper middle value. Callers always pass kRounds values, so the list is never empty.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// curl's write callback adds each chunk to the counter given through CURLOPT_WRITEDATA. Returning
// the full size * n tells curl everything was taken; a smaller number would make curl stop the
// transfer with a write error.
size_t discard(char *, size_t size, size_t n, void *count)
{
    *static_cast<size_t *>(count) += size * n;
    return size * n;
}

// curl: log in once, then TOP n 0 for every message on that connection.
double curlRun(const mailtest::Dovecot &pop)
{
    // A new handle per run, so each run connects and logs in again, as a receive does.
    CURL *c = curl_easy_init();
    size_t bytes = 0;
    // No message number in the URL: the command set through CURLOPT_CUSTOMREQUEST is what gets
    // sent.
    const QByteArray url = "pop3://127.0.0.1:" + QByteArray::number(pop.port) + "/";
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // libcurl copies string options, so the temporary byte arrays may end with the statement.
    curl_easy_setopt(c, CURLOPT_USERNAME, pop.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pop.password.toUtf8().constData());
    // CURLUSESSL_ALL makes curl upgrade with STARTTLS and fail if the server cannot.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The test server's own CA file, so its certificate verifies.
    curl_easy_setopt(c, CURLOPT_CAINFO, pop.caFile().toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &bytes);
    QElapsedTimer t;
    // Timing starts after setup, so it covers the connect, the login and every command.
    t.start();
    long connects = 0;
    // n runs from 0 to kMessages inclusive: STAT first, then TOP for messages 1 to 1000, 1001
    // requests in all.
    for (int n = 0; n <= kMessages; ++n) {
        // STAT first (single line), then the headers as Quillet asks for them.
        const QByteArray cmd = n == 0 ? QByteArray("STAT") : "TOP " + QByteArray::number(n) + " 0";
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, cmd.constData());
        // NOBODY is set for STAT only: curl then expects a one-line reply instead of a multi-line
        // listing.
        curl_easy_setopt(c, CURLOPT_NOBODY, long(n == 0));
        const CURLcode rc = curl_easy_perform(c);
        if (rc != CURLE_OK) {
            std::fprintf(stderr, "curl: %s\n", curl_easy_strerror(rc));
            std::exit(1);
        }
        long made = 0;
        // NUM_CONNECTS counts the new connections made by this perform. The sum stays 1 only if
        // every later command reused the first connection.
        curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &made);
        connects += made;
    }
    // Read before cleanup, so closing the connection is not counted.
    const double s = t.nsecsElapsed() / 1e9;
    curl_easy_cleanup(c);
    if (connects != 1) {
        std::fprintf(stderr, "curl used %ld connections, not one\n", connects);
        std::exit(1);
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // A platform set from outside is kept; otherwise offscreen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Must come before any easy handle is made; it is paired with curl_global_cleanup at the end.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    mailtest::Dovecot pop;
    // An empty string means the server started; anything else is the reason it did not.
    const QString error = pop.start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<QByteArray> box;
    // Message n is placed at position n, so the last one listed carries number 1000, which the
    // receive check looks for.
    for (int n = 1; n <= kMessages; ++n)
        box << message(n);
    pop.fill(box);

    QTemporaryDir data;
    quillet::AppState state;
    // Data and settings go under the temporary folder and are removed with it.
    state.ROOTPATH = data.path();
    state.settings = quillet::AppSettings(state.ROOTPATH);
    // Lets the page's TLS verify the test server with the same CA file curl uses.
    state.settings.setValue(QStringLiteral("mail/caFile"), pop.caFile());
    state.FILE_DELIM = QStringLiteral("/");
    state.POP_SERVER = QStringLiteral("127.0.0.1");
    state.POP_PORT = pop.port;
    state.POP_USER = pop.user;
    state.POP_PASSWORD = pop.password;
    quillet::Store store(state);

    // The page's controls on a shown window, as the main window holds them.
    QWidget window;
    // The controls are made without a parent; adding them to this layout makes the window their
    // owner.
    auto *layout = new QVBoxLayout(&window);
    MailPage::Widgets w;
    w.window = &window;
    // Subject is column 2, the column the receive check reads.
    auto *grid = new QTableWidget(0, 3);
    grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("From"), QStringLiteral("Subject")});
    w.StringGrid3 = grid;
    w.Edit15 = new QLineEdit;
    w.Edit16 = new QLineEdit;
    w.Edit17 = new QLineEdit;
    w.Edit18 = new QLineEdit;
    w.Memo4 = new QPlainTextEdit;
    w.ListBox2 = new QListWidget;
    w.SaveAttBtn = new QPushButton;
    w.AttachBtn = new QPushButton;
    w.DellAttBtn = new QPushButton;
    w.ViewBtn = new QPushButton;
    w.DellMsgBtn = new QPushButton;
    w.Label24 = new QLabel;
    w.Label25 = new QLabel;
    w.AniIndicator1 = new QProgressBar;
    w.Panel3 = new QWidget;
    w.CMBEMAIL = new QComboBox;
    w.TSaveBtn = new QToolButton;
    w.CHKTOEMAIL = new QCheckBox;
    // Every control goes on the shown window, so the receive paints real widgets as the main
    // window would.
    for (QWidget *c : std::initializer_list<QWidget *>{grid, w.Edit15, w.Edit16, w.Edit17, w.Edit18, w.Memo4,
                                                      w.ListBox2, w.SaveAttBtn, w.AttachBtn, w.DellAttBtn,
                                                      w.ViewBtn, w.DellMsgBtn, w.Label24, w.Label25,
                                                      w.AniIndicator1, w.Panel3, w.CMBEMAIL, w.TSaveBtn,
                                                      w.CHKTOEMAIL})
        layout->addWidget(c);
    window.resize(1000, 800);
    window.show();
    MailPage page(store, state, w, {});
    QString receiveError;
    // The hook stores any error reported on the window in receiveError. It is never cleared,
    // because the first error ends the program.
    quillet::WindowHooks::attach(&window, [&receiveError](const QString &e) { receiveError = e; }, {});

    // One receive, timed, with any thrown error kept as text. It then demands no error, exactly
    // kMessages rows and a last subject that starts with the decoded text. A receive that failed
    // early therefore cannot pass for a fast one.
    auto quilletRun = [&]() {
        QElapsedTimer t;
        t.start();
        try {
            page.EMailReceive();
        } catch (const std::exception &e) {
            receiveError = QString::fromUtf8(e.what());
        }
        const double s = t.nsecsElapsed() / 1e9;
        if (!receiveError.isEmpty() || grid->rowCount() != kMessages
            || !grid->item(kMessages - 1, 2)
            || !grid->item(kMessages - 1, 2)->text().startsWith(QStringLiteral("Report n° 1000"))) {
            std::fprintf(stderr, "receive did not fill the list: %s\n", qPrintable(receiveError));
            std::exit(1);
        }
        return s;
    };

    // One warm-up of each, then rounds taken in turn.
    quilletRun();
    curlRun(pop);
    QList<double> quillet, curl;
    // Rounds alternate between the two sides, so slow drift in the machine touches both alike.
    for (int r = 0; r < kRounds; ++r) {
        quillet << quilletRun();
        curl << curlRun(pop);
        std::printf("round %d: quillet %.3f s, curl %.3f s\n", r + 1, quillet.last(), curl.last());
    }
    const double q = median(quillet), c = median(curl);
    std::printf("%d headers, median of %d rounds: quillet %.3f s, curl %.3f s\n", kMessages, kRounds, q, c);
    // Above 1 means Quillet's receive took longer than curl.
    std::printf("pop3/curl ratio: %.2f\n", q / c);
    // Only after every easy handle has been cleaned up.
    curl_global_cleanup();
    return 0;
}
