#pragma once
// The help window: one for the whole run, shown by every Help command and only hidden
// when closed. It shows one of ten topics, each a fixed range of lines of the full help
// text, chosen from the main window's active tab or by the user.

#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Ui {
class THelpWin1;
}

class THelpWin1 : public QDialog {
    Q_OBJECT
public:
    explicit THelpWin1(QWidget *parent = nullptr);
    ~THelpWin1() override;

    Ui::THelpWin1 *ui;

    // Number of topics; a topic is numbered 1 to TopicCount.
    static constexpr int TopicCount = 10;
    // First and last line (inclusive) of a topic in the full help text; {-1, -1} for a
    // number outside 1..TopicCount.
    static std::pair<int, int> topicLines(int topic);
    // The topic shown when list entry `position` (0-based) is clicked; 0 for none.
    static int topicOfEntry(int position);
    // The program's pages in the two app stores, opened by "About Quillet".
    static QList<QUrl> storePages();

    // Opens a web address with the desktop's default application. Tests replace it.
    using PageOpener = std::function<void(const QUrl &)>;
    static void setPageOpener(PageOpener opener);

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    void SetHelp(int topic);
    void ChooseHelp();

    // Size in points of the help text (raised by a double click on it).
    qreal textPointSize() const { return m_pointSize; }

public slots:
    void ContentBtnClick();
    void ListBox1ItemClick(int position);
    void Memo1DblClick();
    void NextBtnClick();
    void PreviousBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadFullText();
    void applyTextFormat();

    qreal m_pointSize = 0;
};

extern THelpWin1 *HelpWin1;
