#pragma once
// The map window: where a contact's postal code lies, and driving routes between two
// places. One instance for the whole run, only hidden when closed.

#include <QDialog>

namespace Ui {
class TShowMap1;
}

class TShowMap1 : public QDialog {
    Q_OBJECT
public:
    explicit TShowMap1(QWidget *parent = nullptr);
    ~TShowMap1() override;

    // TMSFMXWebGMaps1 is the area the map is drawn in.
    Ui::TShowMap1 *ui;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TShowMap1 *ShowMap1;
