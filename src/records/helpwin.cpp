#include "helpwin.h"

#include "ui_THelpWin1.h"

#include "appstate.h"
#include "errordisplay.h"

#include <QDesktopServices>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <mutex>

// The help text is a resource of this library; a static library has to register it.
static void initHelpResource()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(help); });
}

namespace {

// Line ranges of the topics in the full help text, by topic number 1..10. Topics 8 and 9
// lie in the text in the opposite order to their numbers.
constexpr std::pair<int, int> TopicLines[THelpWin1::TopicCount] = {
    {0, 15},    // 1 contacts and general use
    {16, 25},   // 2 schedule
    {26, 52},   // 3 e-mail
    {53, 60},   // 4 notes
    {61, 96},   // 5 options, sharing, backup, Google
    {97, 107},  // 6 printing
    {108, 123}, // 7 about Quillet
    {135, 154}, // 8 form letters
    {124, 134}, // 9 maps
    {155, 170}, // 10 labels
};

// Topic shown for each entry of the topic list, by position.
constexpr int EntryTopics[THelpWin1::TopicCount] = {1, 2, 3, 4, 5, 6, 5, 8, 10, 7};

constexpr int AboutEntry = 9;

// n / 2 rounded to the nearest whole number, halves to even.
int halfRoundedToEven(int n)
{
    const int down = n / 2;
    if (n % 2 == 0)
        return down;
    // n is odd: the half lies between down and down + 1 (n >= 0) or down - 1 and down.
    const int other = n > 0 ? down + 1 : down - 1;
    return down % 2 == 0 ? down : other;
}

} // namespace

THelpWin1::THelpWin1(quillet::AppState &state, Sources sources, QWidget *parent)
    : QDialog(parent), ui(new Ui::THelpWin1), m_state(state), m_styleSource(sources.styleSource),
      m_sources(std::move(sources))
{
    if (!m_sources.openPage)
        m_sources.openPage = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    initHelpResource();
    ui->setupUi(this);
    m_pointSize = ui->Memo1->font().pointSizeF();
    if (m_pointSize <= 0)
        m_pointSize = QFontInfo(ui->Memo1->font()).pointSizeF();
    loadFullText();

    auto guardedSlot = [this](auto fn) { return [this, fn] { quillet::guarded(this, fn); }; };
    connect(ui->ContentBtn, &QPushButton::clicked, this, guardedSlot([this] { ContentBtnClick(); }));
    connect(ui->NextBtn, &QPushButton::clicked, this, guardedSlot([this] { NextBtnClick(); }));
    connect(ui->PreviousBtn, &QPushButton::clicked, this,
            guardedSlot([this] { PreviousBtnClick(); }));
    connect(ui->ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int position = ui->ListBox1->row(item);
        quillet::guarded(this, [this, position] { ListBox1ItemClick(position); });
    });
    ui->Memo1->viewport()->installEventFilter(this);

    FormCreate();
}

THelpWin1::~THelpWin1()
{
    delete ui;
    m_state.HELPWIN_FLG = false;
}

std::pair<int, int> THelpWin1::topicLines(int topic)
{
    if (topic < 1 || topic > TopicCount)
        return {-1, -1};
    return TopicLines[topic - 1];
}

int THelpWin1::topicOfEntry(int position)
{
    if (position < 0 || position >= TopicCount)
        return 0;
    return EntryTopics[position];
}

QList<QUrl> THelpWin1::storePages()
{
    return {QUrl(QStringLiteral("https://flathub.org/apps/search?q=Quillet")),
            QUrl(QStringLiteral("https://snapcraft.io/search?q=Quillet"))};
}

void THelpWin1::loadFullText()
{
    QFile file(QStringLiteral(":/help/quillet-help.txt"));
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    ui->Memo2->setPlainText(text);
}

// ---- life cycle -----------------------------------------------------------------------

void THelpWin1::FormCreate()
{
    m_state.HELPWIN_FLG = true;
    if (m_styleSource)
        move(m_styleSource->pos());
    ui->ListBox1->setCurrentRow(0);
    m_state.FRMPRNT_FLG = false;
}

void THelpWin1::FormShow()
{
    setStyleSheet(m_styleSource ? m_styleSource->styleSheet() : QString());
    applyTextFormat();
    ChooseHelp();
}

void THelpWin1::FormActivate()
{
    ChooseHelp();
}

void THelpWin1::showEvent(QShowEvent *event)
{
    quillet::guarded(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

// A request from the print window is answered once: when the window is hidden or the
// user turns to another window, later Help commands choose by the active tab again.
void THelpWin1::hideEvent(QHideEvent *event)
{
    m_state.FRMPRNT_FLG = false;
    QDialog::hideEvent(event);
}

void THelpWin1::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        quillet::guarded(this, [this] { FormActivate(); });
    else
        m_state.FRMPRNT_FLG = false;
}

void THelpWin1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void THelpWin1::FormResize()
{
    ui->ContentBtn->move(width() - ui->ContentBtn->width() - 30, ui->ContentBtn->y());
    ui->NextBtn->move(halfRoundedToEven(width()) - halfRoundedToEven(ui->NextBtn->width()) - 9,
                      ui->NextBtn->y());
}

bool THelpWin1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        quillet::guarded(this, [this] { Memo1DblClick(); });
    return QDialog::eventFilter(watched, event);
}

// ---- topics ---------------------------------------------------------------------------

void THelpWin1::SetHelp(int topic)
{
    QTextEdit *memo = ui->Memo1;
    memo->setUpdatesEnabled(false);
    struct ResumeUpdates {
        QTextEdit *memo;
        ~ResumeUpdates() { memo->setUpdatesEnabled(true); }
    } resume{memo};

    memo->clear();
    const auto [first, last] = topicLines(topic);
    if (first >= 0) {
        const QTextDocument *full = ui->Memo2->document();
        QTextCursor cursor(memo->document());
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        for (int line = first; line <= last; ++line) {
            if (line > first)
                cursor.insertBlock(centred);
            cursor.insertText(full->findBlockByNumber(line).text());
        }
    }
    applyTextFormat();
    ui->ListBox1->setCurrentRow(topic - 1);
    memo->moveCursor(QTextCursor::Start);
}

void THelpWin1::ChooseHelp()
{
    ui->ListBox1->setCurrentRow(0);
    int topic = m_sources.pageTopic ? m_sources.pageTopic() : 1;
    if (m_state.FRMPRNT_FLG) // asked from the print window: the printing topic
        topic = 6;
    SetHelp(topic);
}

// The text takes the font colour of the contacts' last-name field and the size the user
// chose. Both are set on the text itself, so a style sheet cannot override them.
void THelpWin1::applyTextFormat()
{
    QTextEdit *memo = ui->Memo1;
    QColor colour = memo->palette().color(QPalette::Text);
    if (m_sources.textColour)
        colour = m_sources.textColour();
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, colour);
    memo->setPalette(palette);
    QFont font = memo->font();
    font.setPointSizeF(m_pointSize);
    memo->setFont(font);

    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontPointSize(m_pointSize);
    QTextCursor all(memo->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    memo->setCurrentCharFormat(format);
}

// ---- commands -------------------------------------------------------------------------

void THelpWin1::ContentBtnClick()
{
    if (!ui->Panel1->isHidden()) {
        ui->Panel1->hide();
        ui->ContentBtn->setText(QStringLiteral("Contents"));
    } else {
        ui->ContentBtn->setText(QStringLiteral("Contents Off"));
        ui->Panel1->show();
        ui->Panel1->raise();
    }
}

void THelpWin1::ListBox1ItemClick(int position)
{
    const int topic = topicOfEntry(position);
    if (topic == 0)
        return;
    SetHelp(topic);
    if (position == AboutEntry)
        for (const QUrl &page : storePages())
            m_sources.openPage(page);
}

void THelpWin1::Memo1DblClick()
{
    m_pointSize += 1;
    applyTextFormat();
}

void THelpWin1::NextBtnClick()
{
    int position = qMax(0, ui->ListBox1->currentRow());
    if (position < ui->ListBox1->count() - 1)
        ++position;
    ui->ListBox1->setCurrentRow(position);
    SetHelp(position + 1);
}

void THelpWin1::PreviousBtnClick()
{
    int position = qMax(0, ui->ListBox1->currentRow());
    if (position > 0)
        --position;
    ui->ListBox1->setCurrentRow(position);
    SetHelp(position + 1);
}
