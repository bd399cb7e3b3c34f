#pragma once
// The address picker: a grid of the contacts' names and e-mail addresses, read from the
// contacts file as it was when the program started. It keeps its own table, which
// nothing writes.

#include <QDialog>
#include <QModelIndex>

namespace Ui {
class TEMailLoct1;
}
namespace quillet {
class ClientDataSet;
class DataSetGridModel;
} // namespace quillet

class TEMailLoct1 : public QDialog {
    Q_OBJECT
public:
    explicit TEMailLoct1(QWidget *parent = nullptr);
    ~TEMailLoct1() override;

    Ui::TEMailLoct1 *ui;

    // The picker's own table on Addresses.cds (open only when the file existed at start).
    quillet::ClientDataSet *ClientDataSet4;

    void FormCreate();
    void FormShow();
    void StringGrid1DblClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    quillet::DataSetGridModel *m_gridModel = nullptr;
    QString m_designStyleSheet;
};

extern TEMailLoct1 *EMailLoct1;
