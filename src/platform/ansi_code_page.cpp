/*
 * Converts between text and Windows-1251 bytes, using a new stateless converter each time so that
 * no call affects the next.
 */
#include "platform/ansi_code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray TextToAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString AnsiToText(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
