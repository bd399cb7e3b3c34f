#pragma once
// The print window: which columns go into a field report, which contacts get a letter
// or a label. One instance for the whole run, shown beside the main window and only
// hidden when closed.

#include <QDialog>

namespace Ui {
class TPrntPrmpt1;
}
class QListWidget;
namespace quillet {
class ClientDataSet;
}

class TPrntPrmpt1 : public QDialog {
    Q_OBJECT
public:
    explicit TPrntPrmpt1(QWidget *parent = nullptr);
    ~TPrntPrmpt1() override;

    Ui::TPrntPrmpt1 *ui;

    void FormCreate();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Fills `list` with the names of the table's columns from the first through the
    // one `dropLast` places before the end, by column position.
    static void fillColumnList(QListWidget *list, const quillet::ClientDataSet *table,
                               int dropLast);
};

extern TPrntPrmpt1 *PrntPrmpt1;
