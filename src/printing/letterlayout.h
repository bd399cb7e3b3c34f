#pragma once
// Form letters: one letter per addressee, the return address, the date, the greeting with
// the addressee's name, the body, the closing and the signature.

#include "printpage.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

struct LetterContent {
    QDate date;
    QString returnLastName, returnFirstName, returnCity, returnState, returnZip;
    QString greeting;
    int salutationFormat = 0; // 0 "Lastname, Firstname", 1 "Firstname Lastname", 2 "Salutation + Lastname"
    QString punctuation;
    QString body;
    QString closing;
    QString signature;
    double topInches = 1.0; // from the top of the page to the start of the letter
};

// The addressee's name by the salutation format; empty when a column it needs is not set.
QString addresseeName(const ContactFields &contact, int salutationFormat);
// One letter per addressee, each starting a page. Body lines are wrapped at the right
// margin and go on on a new page when the page is full. No addressee, no job.
void printLetters(PrintPage &page, const LetterContent &letter,
                  const QList<ContactFields> &addressees);

} // namespace quillet
