/*
 * Builds the generated form onto this widget; the destructor deletes it.
 */
#include "letterspageview.h"

namespace quillet {

LettersPageView::LettersPageView(QWidget *parent) : QWidget(parent), ui(new Ui::LettersPageView)
{
    ui->setupUi(this);
}

LettersPageView::~LettersPageView()
{
    delete ui;
}

} // namespace quillet
