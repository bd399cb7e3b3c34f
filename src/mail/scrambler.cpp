#include "scrambler.h"

namespace quillet {

namespace {

// Capitals, small letters, digits and 30 punctuation marks (all printable ASCII but the
// blank, the backslash and the backtick). Every copy of the program must use this pair.
constexpr char16_t kPlain[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!\"#$%&'()*+,-./:;<=>?@[]^_{|}~";
constexpr char16_t kSubstituted[] =
    u"?X3wWcm@pyT}z*\"L4r05Y_{x2dR|nehb#vFU(f</6Klj%!SZD)gq]',+MuA9:-VJ1;QIiE$>=NHBGO[oasCP^7.8&~tk";
static_assert(sizeof(kPlain) / sizeof(char16_t) == 93);
static_assert(sizeof(kSubstituted) / sizeof(char16_t) == 93);

QStringList table(const char16_t *chars)
{
    QStringList t;
    t.reserve(93);
    t << QString();
    for (int i = 0; i < 92; ++i)
        t << QString(QChar(chars[i]));
    return t;
}

} // namespace

QStringList plainPasswordAlphabet() { return table(kPlain); }
QStringList substitutedPasswordAlphabet() { return table(kSubstituted); }

QString substitutePassword(const QString &text, const QStringList &from, const QStringList &to)
{
    QString result;
    result.reserve(text.size());
    const int last = int(qMin(from.size(), to.size())) - 1;
    for (const QChar ch : text) {
        for (int i = 1; i <= last; ++i) {
            if (from.at(i).size() == 1 && from.at(i).at(0) == ch) {
                result += to.at(i);
                break;
            }
        }
    }
    return result;
}

} // namespace quillet
