/*
 * Turns the bytes of a script file into lines, whatever their encoding and line ends.
 */
#include "platform/script/script_text.h"

#include "platform/ansi_code_page.h"

#include <QStringDecoder>

QStringList ScriptTextFromBytes(const QByteArray &bytes)
{
    QString text;
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(bytes);
        if (text.startsWith(QChar(QChar::ByteOrderMark)))
            text.remove(0, 1);
    } else {
        text = AnsiToText(bytes);
    }
    // CR LF has to go first, or each pair would become two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end opens no extra line; empty input still gives one empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
