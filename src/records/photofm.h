#pragma once
// The photo viewer: one instance for the whole run, shown beside the main window (not
// modal). It keeps its own copy of the picture until the next View replaces it.

#include <QDialog>
#include <QPointer>

namespace Ui {
class TPhotoFm1;
}

class TPhotoFm1 : public QDialog {
    Q_OBJECT
public:
    // styleSource: the window whose style sheet this one takes each time it is shown.
    explicit TPhotoFm1(QWidget *styleSource = nullptr, QWidget *parent = nullptr);
    ~TPhotoFm1() override;

    Ui::TPhotoFm1 *ui;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_styleSource;
};
