/*
 * Builds the generated form onto this widget; the destructor deletes it.
 */
#include "labelsettingsview.h"

namespace quillet {

LabelSettingsView::LabelSettingsView(QWidget *parent) : QWidget(parent), ui(new Ui::LabelSettingsView)
{
    ui->setupUi(this);
}

LabelSettingsView::~LabelSettingsView()
{
    delete ui;
}

} // namespace quillet
