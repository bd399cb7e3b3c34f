#include "accounttext.h"

#include <QStringDecoder>

namespace quillet {

QByteArray buildAccountText(const QStringList &columns)
{
    QByteArray text("\xEF\xBB\xBF|##|\n");
    for (int col = 0; col <= 10; ++col) {
        QString value = columns.value(col);
        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += value.toUtf8() + '\n';
    }
    return text;
}

QStringList accountTextLines(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8); // drops a leading byte-order mark
    const QString text = utf8(data);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the feed that ends the last line starts no line of its own
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace quillet
