#include "letterlayout.h"

#include "datetimetext.h"

namespace quillet {

using contactfield::trimmed;

QString addresseeName(const ContactFields &c, int format)
{
    QList<QVariant> parts;
    switch (format) {
    case 0: parts = {c.salutation, c.lastName, c.firstName}; break;
    case 1: parts = {c.salutation, c.firstName, c.lastName}; break;
    case 2: parts = {c.salutation, c.lastName}; break;
    default: return {};
    }
    // A part that is not set is left out with its blank.
    QStringList name;
    for (const QVariant &part : parts)
        if (!trimmed(part).isEmpty())
            name << trimmed(part);
    return name.join(QLatin1Char(' '));
}

namespace {

// The letter laid out page by page; y runs down the current page, in inches.
class LetterWriter {
public:
    LetterWriter(PrintPage &page, const LetterContent &letter) : page(page), letter(letter)
    {
        // The letter's first line 0.20 in below its top, and never above the printable area.
        top = qMax(letter.topInches, page.printable().top() - 0.20);
        step = qMax(0.20, page.lineHeight());
        right = qMin(PrintPage::PageX - kMargin, page.printable().right());
        bottom = qMin(PrintPage::PageY - kMargin, page.printable().bottom());
    }

    void print(const ContactFields &contact)
    {
        const double h = page.lineHeight();
        const double space = page.textWidth(QStringLiteral(" "));
        // The salutation line and the closing keep to the body's right margin; the return
        // address may reach as close to the edge as the report header (0.20 in).
        const double returnRight = qMin(PrintPage::PageX - 0.20, page.printable().right());
        const double pageRight = right;

        // Return address: at 6.00 in, moved left as far as its longest line needs.
        const QString city = letter.returnCity.trimmed();
        const QString state = letter.returnState.trimmed();
        const QString zip = letter.returnZip.trimmed();
        const auto placeLine3 = [&](double x0, QList<double> &xs) {
            // City, state and zip at their places, each after the one before.
            double end = x0;
            const QList<QPair<double, QString>> parts = {{0.0, city}, {1.0, state}, {1.5, zip}};
            xs.clear();
            for (const auto &[offset, part] : parts) {
                const double x = qMax(x0 + offset, end > x0 ? end + space : end);
                xs << x;
                if (!part.isEmpty())
                    end = x + page.textWidth(part);
            }
            return end;
        };
        QList<double> xs;
        double blockX = 6.00;
        const double widest = qMax(qMax(page.textWidth(letter.returnLastName.trimmed()),
                                        page.textWidth(letter.returnFirstName.trimmed())),
                                   placeLine3(blockX, xs) - blockX);
        if (blockX + widest > returnRight - 0.005)
            blockX = qMax(kReturnLeftmost, returnRight - widest - 0.01);
        placeLine3(blockX, xs);

        page.fitText(0.50, top + 0.20, DateTimeText::dateText(letter.date), blockX - 0.10);
        page.fitText(blockX, top + 0.20, letter.returnLastName.trimmed(), returnRight);
        page.fitText(blockX, top + 0.20 + step, letter.returnFirstName.trimmed(), returnRight);
        const double line3 = top + 0.20 + 2 * step;
        page.fitText(xs.at(0), line3, city, state.isEmpty() && zip.isEmpty() ? returnRight : xs.at(1) - space / 2);
        page.fitText(xs.at(1), line3, state, zip.isEmpty() ? returnRight : xs.at(2) - space / 2);
        page.fitText(xs.at(2), line3, zip, returnRight);

        // Greeting and name, one blank apart, and the punctuation right after the last
        // of them; a part that is empty is left out with its blank.
        const double salutationY = qMax(top + 1.40, line3 + step);
        const QString greeting = letter.greeting.trimmed();
        const QString name = addresseeName(contact, letter.salutationFormat);
        const QString punctuation = greeting.isEmpty() && name.isEmpty() ? QString() : letter.punctuation.trimmed();
        const double punctuationWidth = page.textWidth(punctuation);
        double end = 0.50;
        if (!greeting.isEmpty())
            end = page.fitText(0.50, salutationY, greeting, pageRight - (name.isEmpty() ? punctuationWidth : 0));
        if (!name.isEmpty())
            end = page.fitText(greeting.isEmpty() ? 0.50 : end + space, salutationY, name, pageRight - punctuationWidth);
        if (!punctuation.isEmpty())
            page.fitText(end, salutationY, punctuation, pageRight);

        // Body lines wrapped at the right margin; a full stop or comma the line ends in
        // stands right after the text before it.
        y = qMax(top + 1.60, salutationY + step);
        for (const QString &line : bodyLines(letter.body)) {
            const QStringList pieces = page.wrap(line, right - 0.50);
            for (int i = 0; i < pieces.size(); ++i) {
                QString piece = pieces.at(i);
                QString mark;
                if (i == pieces.size() - 1 &&
                    (piece.endsWith(QLatin1Char('.')) || piece.endsWith(QLatin1Char(',')))) {
                    mark = piece.right(1);
                    piece.chop(1);
                }
                room(h);
                const double textEnd = page.fitText(0.50, y, piece, right);
                if (!mark.isEmpty())
                    page.fitText(piece.isEmpty() ? 0.50 : textEnd, y, mark, pageRight);
                y += step;
            }
        }

        // The closing with its comma right after it and, 0.30 in lower, the signature, on
        // one page. No closing, no comma.
        room(0.30 + h);
        const QString closing = letter.closing.trimmed();
        if (!closing.isEmpty()) {
            const double commaWidth = page.textWidth(QStringLiteral(","));
            end = page.fitText(6.00, y, closing, pageRight - commaWidth);
            page.fitText(end, y, QStringLiteral(","), pageRight);
        }
        page.fitText(6.00, y + 0.30, letter.signature.trimmed(), pageRight);
    }

private:
    // A new page when what comes next, `height` high, does not fit above the foot.
    void room(double height)
    {
        if (y + height > bottom + 1e-9) {
            page.newPage();
            y = top + 0.20;
        }
    }

    static constexpr double kMargin = 0.50;           // body margin right and at the foot
    static constexpr double kReturnLeftmost = 3.50;   // the return address moves no further left

    PrintPage &page;
    const LetterContent &letter;
    double top = 1.0;
    double step = 0.20;
    double right = 7.80;
    double bottom = 10.30;
    double y = 0;
};

} // namespace

void printLetters(PrintPage &page, const LetterContent &letter,
                  const QList<ContactFields> &addressees)
{
    if (addressees.isEmpty())
        return;
    page.begin(QStringLiteral("Print Form letters - Quillet"));
    page.setFontSize(12);
    LetterWriter writer(page, letter);
    bool first = true;
    for (const ContactFields &contact : addressees) {
        if (!first)
            page.newPage();
        first = false;
        writer.print(contact);
    }
    page.end();
}

} // namespace quillet
