#pragma once
// The address picker: a grid of the contacts' names and e-mail addresses, read from the
// contacts file when the picker is first shown. It keeps its own table, which nothing
// writes. A pick goes into the To field of the e-mail page.

#include <QDialog>
#include <QModelIndex>
#include <QPointer>

class MailPage;
namespace Ui {
class TEMailLoct1;
}
namespace quillet {
class ClientDataSet;
class DataSetGridModel;
struct AppState;
} // namespace quillet

class TEMailLoct1 : public QDialog {
    Q_OBJECT
public:
    // The shared fields (data folder, font colour), the page that takes the picks, and the
    // window it is placed at and whose style sheet it takes on every show.
    TEMailLoct1(quillet::AppState &state, MailPage *page, QWidget *styleSource,
                QWidget *parent = nullptr);
    ~TEMailLoct1() override;

    Ui::TEMailLoct1 *ui;

    // The picker's own table on Addresses.cds: opened at the first show after FormCreate,
    // when the file exists then.
    quillet::ClientDataSet *ClientDataSet4;

    // Places the picker; the contacts file is read at the next show.
    void FormCreate();
    void FormShow();
    void StringGrid1DblClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString contactsPath() const;
    void readContacts();

    quillet::AppState &m_state;
    QPointer<MailPage> m_page;
    QPointer<QWidget> m_styleSource;
    quillet::DataSetGridModel *m_gridModel = nullptr;
    QString m_designStyleSheet;
    bool m_readPending = false;
};
