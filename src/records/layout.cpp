// The main window's layout rules: edits, memos and lists follow the window's size.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "backuppageview.h"
#include "googleareasview.h"
#include "sharepageview.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace {

// The size of the page area at which every page's controls fit side by side.
const QSize PagesMinimumSize(900, 560);

// Nearest whole number, halves to even.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// No rule makes a control smaller than this: at worst it shrinks to a few lines.
constexpr int MinMemoHeight = 48;
constexpr int MinEditWidth = 40;

void setWidth(QWidget *w, int width) { w->resize(std::max(MinEditWidth, width), w->height()); }
void setHeight(QWidget *w, int height) { w->resize(w->width(), std::max(MinMemoHeight, height)); }
void setLeft(QWidget *w, int left) { w->move(left, w->y()); }
void setTop(QWidget *w, int top) { w->move(w->x(), top); }
int bottom(const QWidget *w) { return w->y() + w->height(); }

// The month calendar as large as its day names and dates need in the current font.
void fitCalendar(QCalendarWidget *calendar)
{
    const QSize want = calendar->sizeHint().expandedTo(QSize(200, 151));
    if (calendar->minimumSize() != want)
        calendar->setFixedSize(want);
}

// The tool bar's buttons stand in a row, each at least as wide as the design gives it and
// as wide as its caption needs in the current theme. Delete stands after Menu on the
// Schedule page, whose record buttons are hidden and leave no gap there. "Help" keeps to
// the right edge; the account
// list and the status line give way rather than run under it.
void fitToolBar(Ui::TPemmo1 *ui)
{
    static constexpr int DesignWidth = 56, Gap = 4;
    const auto fit = [](QWidget *button) {
        const int want = std::max(DesignWidth, button->sizeHint().width());
        if (button->width() != want)
            button->resize(want, button->height());
    };
    const bool schedule = ui->TabControl1->currentWidget() == ui->TabSchedule;
    QList<QWidget *> row{ui->TAddBtn, ui->TEditBtn, ui->TSaveBtn, ui->TDeleteBtn,
                         ui->TPreviousBtn, ui->TNextBtn, ui->TPrntBtn, ui->TMenuBtn};
    if (schedule)
        row.move(3, row.size() - 1);
    int x = Gap;
    for (QWidget *b : row) {
        fit(b);
        if (b->isHidden())
            continue;
        b->move(x, b->y());
        x += b->width() + Gap;
    }
    const int menuRight = ui->TMenuBtn->x() + ui->TMenuBtn->width();
    ui->CMBEMAIL->move(menuRight + 16, ui->CMBEMAIL->y());
    ui->Label11->move(x + 6, ui->Label11->y());

    QWidget *help = ui->HelpBtn;
    fit(help);
    help->move(ui->ToolBar1->width() - help->width() - Gap, help->y());
    const int room = help->x() - 8;
    const struct {
        QWidget *w;
        int designWidth;
    } yielding[] = {{ui->CMBEMAIL, 240}, {ui->Label11, 400}};
    for (const auto &y : yielding)
        y.w->resize(std::max(0, std::min(y.designWidth, room - y.w->x())), y.w->height());
}

// The lowest and rightmost edge of a panel's visible controls.
QPoint contentEnd(const QWidget *panel)
{
    QPoint end;
    for (const QObject *o : panel->children())
        if (const auto *w = qobject_cast<const QWidget *>(o); w && !w->isWindow() && !w->isHidden())
            end = QPoint(std::max(end.x(), w->x() + w->width()), std::max(end.y(), bottom(w)));
    return end;
}

// A panel whose memo takes what is left of its height: it never gets smaller than its
// controls with the memo at its smallest.
void keepRoomFor(QWidget *panel, const QWidget *memo, int memoMinimum = MinMemoHeight)
{
    const int needed = contentEnd(panel).y() - memo->height() + memoMinimum + 4;
    if (panel->minimumHeight() != needed)
        panel->setMinimumHeight(needed);
}

} // namespace

void TPemmo1::SetupAddressTab()
{
    const int pw = ui->Panel1->width();
    const int ph = ui->Panel1->height();
    const int half = roundEven((pw - 125) / 2.0);
    setWidth(ui->Edit1, pw - 200);
    setLeft(ui->CMBSALT, ui->Edit1->x() + ui->Edit1->width() + 10);
    for (QWidget *w : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
        setWidth(w, pw - 120);
    setWidth(ui->Edit6, half);
    setWidth(ui->Edit7, ui->Edit6->width());
    setLeft(ui->Edit7, ui->Edit6->x() + ui->Edit6->width() + 5);
    setWidth(ui->Edit8, half);
    setWidth(ui->Edit9, half);
    setLeft(ui->Edit9, ui->Edit8->x() + ui->Edit6->width() + 5);
    setWidth(ui->Edit10, half);
    setWidth(ui->Edit11, half);
    setLeft(ui->Edit11, ui->Edit10->x() + ui->Edit6->width() + 5);
    setWidth(ui->Edit33, ui->Edit4->width());
    ui->Memo1->resize(std::max(MinEditWidth, pw - 117), std::max(MinMemoHeight, ph - 350));
    setTop(ui->CHKNEWMAPNO, bottom(ui->Memo1) + 10);
    setTop(ui->CHKBRTHCRD, bottom(ui->CHKNEWMAPNO) + 14);
    setTop(ui->CHKBRTHGFT, bottom(ui->CHKNEWMAPNO) + 14);
    setTop(ui->CHKXMASCRD, bottom(ui->CHKBRTHCRD) + 14);
    setTop(ui->CHKXMASGFT, bottom(ui->CHKBRTHCRD) + 14);
    setTop(ui->Label10, bottom(ui->CHKXMASGFT) + 1);
    keepRoomFor(ui->Panel1, ui->Memo1);
}

void TPemmo1::FormResize()
{
    SetupAddressTab();
    const Ui::SharePageView *share = ui->SharePageView->ui;
    const Ui::GoogleAreasView *areas = m_googleAreasView->ui;
    const int W = width();
    const int H = height();
    const Ui::MailPageView *const mail = ui->MailPageView->ui; // the e-mail page
    const int p2w = ui->Panel2->width();
    setWidth(ui->Edit12, p2w - 145);
    setWidth(ui->Edit13, p2w - 145);
    for (QWidget *w : {ui->Edit19, ui->Edit20, ui->Edit21})
        setWidth(w, p2w - 65);
    // The note's text reaches at least past the picture and its buttons beside it, so the
    // web addresses below it never cover them.
    const int memo3Min = std::max(MinMemoHeight, bottom(ui->OpenPhtBtn2) + 4 - ui->Memo3->y());
    ui->Memo3->resize(std::max(MinEditWidth, p2w - 145), std::max(memo3Min, ui->Panel2->height() - 150));
    // The message text reaches at least past the buttons and the progress bar left of it.
    const int memo4Min = std::max(MinMemoHeight, bottom(mail->AniIndicator1) + 4 - mail->Memo4->y());
    mail->Memo4->resize(std::max(MinEditWidth, W - 157), std::max(memo4Min, mail->Panel3->height() - 300));
    setTop(ui->Edit19, bottom(ui->Memo3) + 3);
    setTop(ui->Edit20, bottom(ui->Edit19) + 3);
    setTop(ui->Edit21, bottom(ui->Edit20) + 3);
    // The last-updated labels follow their controls as they stand now, so they never lag
    // one resize behind onto another control.
    setTop(ui->Label12, bottom(ui->Edit21) + 4);
    setTop(ui->Label26, ui->Edit19->y() + 3);
    setTop(ui->Label27, ui->Edit20->y() + 3);
    setTop(ui->Label28, ui->Edit21->y() + 3);
    for (QWidget *w : {mail->Edit15, mail->Edit16, mail->Edit17, mail->Edit18})
        setWidth(w, W - 160);
    setTop(mail->ListBox2, bottom(mail->Memo4) + 3);
    setWidth(mail->ListBox2, W - 160);
    // "Attachments:" beside its list and the attachment buttons right under it.
    setTop(mail->lblAttachments, mail->ListBox2->y() + 2);
    for (QWidget *w : {mail->AttachBtn, mail->DellAttBtn, mail->SaveAttBtn})
        setTop(w, bottom(mail->ListBox2) + 3);
    setTop(mail->Label24, bottom(mail->ListBox2) + 3);
    setWidth(areas->ListBox3, W - 10);
    areas->CloudListView1->resize(std::max(MinEditWidth, W - 10), std::max(MinMemoHeight, share->Panel5->height() - 190));
    setWidth(ui->ListBox1, W - 95);
    for (QLineEdit *e : toAddressEdits())
        setWidth(e, W - 180);
    setWidth(ui->Edit32, W - 180);
    setHeight(share->TreeView1, H - 200);
    for (QWidget *panel : {ui->BackupPageView->ui->Panel6, ui->BackupPageView->ui->Panel7})
        setLeft(panel, roundEven(W / 2.0) - roundEven(panel->width() / 2.0));
    // The label settings keep to the right, but never over the colour samples beside them.
    int samplesRight = 0;
    for (QWidget *w : {ui->lblColours, ui->lblReturnAddress}) {
        setWidth(w, std::min(380, w->sizeHint().width()));
        samplesRight = std::max(samplesRight, w->x() + w->width());
    }
    for (QWidget *w : {static_cast<QWidget *>(ui->Edit36), static_cast<QWidget *>(ui->CMBADDR)})
        samplesRight = std::max(samplesRight, w->x() + w->width());
    setLeft(ui->LabelSettingsView, std::max(samplesRight + 10, W - 620));
    // Controls sized from the window's width stay inside their panels, and the contacts
    // tree inside its page.
    for (QWidget *w : std::initializer_list<QWidget *>{areas->ListBox3, areas->CloudListView1, ui->ListBox1, ui->Edit32,
                                                       ui->CHKTOEMAIL, mail->Edit15, mail->Edit16, mail->Edit17,
                                                       mail->Edit18, mail->ListBox2, mail->Memo4})
        if (w->parentWidget() && w->x() + w->width() > w->parentWidget()->width() - 2)
            setWidth(w, w->parentWidget()->width() - 2 - w->x());
    for (QLineEdit *e : toAddressEdits())
        if (e->x() + e->width() > e->parentWidget()->width() - 2)
            setWidth(e, e->parentWidget()->width() - 2 - e->x());
    if (QWidget *p = share->TreeView1->parentWidget()) {
        if (bottom(share->TreeView1) > p->height() - 2)
            setHeight(share->TreeView1, p->height() - 2 - share->TreeView1->y());
        // The contact list spans its page, however narrow the page was at some earlier
        // resize, so the names are shown whole.
        setWidth(share->TreeView1, p->width() - 2 - share->TreeView1->x());
    }
    keepRoomFor(ui->Panel2, ui->Memo3, memo3Min);
    keepRoomFor(mail->Panel3, mail->Memo4, memo4Min);
    fitCalendar(ui->Calendar1);
    ui->DayList->setFixedWidth(ui->Calendar1->minimumWidth()); // the calendar's column
}

void TPemmo1::ArrangeToolBar()
{
    fitToolBar(ui);
}

void TPemmo1::Panel1Resize()
{
    SetupAddressTab();
}

void TPemmo1::connectLayout()
{
    // The pages keep the size at which all of their controls fit; where the screen is
    // smaller than that, they scroll inside the window.
    auto *scroll = new QScrollArea(ui->centralwidget);
    scroll->setObjectName(QStringLiteral("PageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    delete ui->mainLayout->replaceWidget(ui->TabControl1, scroll); // the old layout item is ours
    scroll->setWidget(ui->TabControl1);
    ui->TabControl1->setMinimumSize(PagesMinimumSize);
    const QSize chrome(0, ui->ToolBar1->sizeHint().height() + 24); // tool bar and status line
    QSize minimum = PagesMinimumSize + chrome;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        minimum = minimum.boundedTo(screen->availableGeometry().size());
    setMinimumSize(minimum);

    // The pages' panels get their sizes from the window's layout after the window itself
    // was resized, so their rules run again whenever one of them changes size.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Panel1, ui->Panel2, ui->MailPageView->ui->Panel3,
                                                       ui->SharePageView->ui->Panel5, ui->ToolBar1, ui->TabItem1,
                                                       ui->TabItem2, ui->SharePageView->ui->TabItem5,
                                                       ui->SharePageView->ui->Panel12})
        w->installEventFilter(this);
}

void TPemmo1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TPemmo1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == ui->Panel1)
            Panel1Resize();
        else if (watched == ui->ToolBar1) // "Help" keeps to the right edge
            fitToolBar(ui);
        else if (watched == ui->Panel2 || watched == ui->MailPageView->ui->Panel3 ||
                 watched == ui->SharePageView->ui->Panel5 || watched == ui->TabItem1 || watched == ui->TabItem2 ||
                 watched == ui->SharePageView->ui->TabItem5 || watched == ui->SharePageView->ui->Panel12)
            FormResize();
    }
    return QMainWindow::eventFilter(watched, event);
}
