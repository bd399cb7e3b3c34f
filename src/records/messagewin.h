#pragma once
// The yes/no confirmation window, also used as a plain notice box.
//
// A caller puts its question into the shared MESSAGEWIN_MSG, creates a new window, shows
// it modally and reads the answer from CANCEL_FLG: False means "Yes". Closing the window
// any other way (close box, Escape) leaves the answer "No". The window frees itself once
// closed. Ask() does all of that in one call.

#include <QDialog>
#include <QPointer>

namespace Ui {
class TMessageWin1;
}
namespace quillet {
struct AppState;
}

class TMessageWin1 : public QDialog {
    Q_OBJECT
public:
    // styleSource: the window it stands on and whose style it takes when shown.
    TMessageWin1(quillet::AppState &state, QWidget *styleSource, QWidget *parent = nullptr);
    ~TMessageWin1() override;

    Ui::TMessageWin1 *ui;

    // Asks `question` in a new window and waits for the answer. True only for "Yes".
    // CANCEL_FLG is left as the window set it (True unless "Yes"); resetting it after
    // a "No" is the caller's business.
    static bool Ask(quillet::AppState &state, QWidget *styleSource, const QString &question);

    void FormCreate();
    void FormShow();

public slots:
    void CornerButton1Click(); // "Yes"
    void CornerButton2Click(); // "No"

protected:
    void showEvent(QShowEvent *event) override;

private:
    quillet::AppState &m_state;
    QPointer<QWidget> m_styleSource;
};
