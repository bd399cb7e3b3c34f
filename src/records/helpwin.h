#pragma once
// The help window: one for the whole run, shown by every Help command and only hidden
// when closed. It shows one of ten topics, each a fixed range of lines of the full help
// text, chosen from the main window's active tab or by the user. It gets the shared
// fields and what it reads of the main window by constructor.

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Ui {
class THelpWin1;
}
namespace quillet {
struct AppState;
}

class THelpWin1 : public QDialog {
    Q_OBJECT
public:
    // Opens a web address ("About Quillet" opens the store pages).
    using PageOpener = std::function<void(const QUrl &)>;

    // What the window reads of the main window, and how it opens a web address.
    struct Sources {
        QWidget *styleSource = nullptr;    // its place when the window is made, its style at every showing
        std::function<QColor()> textColour; // the colour of the field texts in the current theme
        std::function<int()> pageTopic;     // the topic of the page it shows (1..TopicCount)
        PageOpener openPage;                // empty: the desktop's default application
    };

    THelpWin1(quillet::AppState &state, Sources sources, QWidget *parent = nullptr);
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

    quillet::AppState &m_state;
    QPointer<QWidget> m_styleSource;
    Sources m_sources;
    qreal m_pointSize = 0;
};
