#pragma once
// The yes/no confirmation window, also used as a plain notice box.
//
// A caller puts its question into Pemmo1->MESSAGEWIN_MSG, creates a new window, shows it
// modally and reads the answer from Pemmo1->CANCEL_FLG: False means "Yes". Closing the
// window any other way (close box, Escape) leaves the answer "No". The window frees
// itself once closed. Ask() does all of that in one call.

#include <QDialog>

namespace Ui {
class TMessageWin1;
}

class TMessageWin1 : public QDialog {
    Q_OBJECT
public:
    explicit TMessageWin1(QWidget *parent = nullptr);
    ~TMessageWin1() override;

    Ui::TMessageWin1 *ui;

    // Asks `question` in a new window and waits for the answer. True only for "Yes".
    // CANCEL_FLG is left as the window set it (True unless "Yes"); resetting it after
    // a "No" is the caller's business.
    static bool Ask(const QString &question);

    void FormCreate();
    void FormShow();

public slots:
    void CornerButton1Click(); // "Yes"
    void CornerButton2Click(); // "No"

protected:
    void showEvent(QShowEvent *event) override;
};

// The instance made at start-up. It is never shown: every question creates its own.
extern TMessageWin1 *MessageWin1;
