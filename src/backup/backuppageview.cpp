/*
 * Builds the page widget from its generated form, which the view owns and frees with itself.
 */
#include "backuppageview.h"

namespace quillet {

BackupPageView::BackupPageView(QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::BackupPageView>()), ui(m_form.get())
{
    // Creates the form's controls on this widget; until this runs, `ui` points to an empty form.
    ui->setupUi(this);
}

BackupPageView::~BackupPageView() = default;

} // namespace quillet
