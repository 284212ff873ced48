/*
 * Keeps an array of numbered file slots, each pairing a QFile with the mode it was opened in. An
 * open call fills a slot, and the reading and writing methods fetch its file through Reading or
 * Writing, which raise when the mode does not fit. At checks the number and turns the scripts'
 * count from 1 into an array index. Text passes through the ANSI conversion on its way in and out.
 */
#include "reports/script/text_file_slots.h"

#include "platform/ansi_code_page.h"
#include "platform/errors.h"

#include <QFile>

#include <cmath>

namespace {

[[noreturn]] void FileFailure(const QFile &file)
{
    throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {file.fileName(), file.errorString()});
}

[[noreturn]] void NotOpen(int slot, bool forWriting)
{
    throw EFileError(forWriting ? QStringLiteral("{Файл %s не открыт для записи}")
                                : QStringLiteral("{Файл %s не открыт для чтения}"),
                     {QString::number(slot)});
}

} // namespace

TextFileSlots::TextFileSlots() = default;

TextFileSlots::~TextFileSlots()
{
    CloseAll();
}

TextFileSlots::Slot &TextFileSlots::At(int slot)
{
    if (slot < 1 || slot > Count)
        throw ERangeError(QStringLiteral("{Номер файла вне диапазона 1..10: %s}"), {QString::number(slot)});
    return FSlots[size_t(slot - 1)];
}

QFile &TextFileSlots::Reading(int slot)
{
    Slot &s = At(slot);
    // In Read mode the file pointer is set, because the open methods store the file and the mode
    // together; that is why it is dereferenced below without a test.
    if (s.mode != Mode::Read)
        NotOpen(slot, false);
    return *s.file;
}

QFile &TextFileSlots::Writing(int slot)
{
    Slot &s = At(slot);
    if (s.mode != Mode::Write)
        NotOpen(slot, true);
    return *s.file;
}

void TextFileSlots::OpenToWrite(int slot, const QString &fileName, bool append)
{
    Slot &s = At(slot);
    // The old file is closed first, even when it is the same one, and the slot is filled after a
    // successful open, so a failed open leaves it closed.
    Close(slot);
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        FileFailure(*file);
    s.file = std::move(file);
    s.mode = Mode::Write;
}

void TextFileSlots::Write(int slot, const QString &text)
{
    QFile &file = Writing(slot);
    const QByteArray bytes = TextToAnsi(text);
    // A short write counts as a failure too, and the flush hands Qt's buffer to the system before
    // the call returns.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EFileError(QStringLiteral("{Ошибка записи в файл %s: %s}"), {file.fileName(), file.errorString()});
}

void TextFileSlots::WriteLn(int slot, const QString &text)
{
    Write(slot, text + QStringLiteral("\r\n"));
}

void TextFileSlots::OpenToRead(int slot, const QString &fileName)
{
    Slot &s = At(slot);
    Close(slot);
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        FileFailure(*file);
    s.file = std::move(file);
    s.mode = Mode::Read;
}

QString TextFileSlots::ReadLn(int slot)
{
    QFile &file = Reading(slot);
    if (file.atEnd())
        throw EFileError(QStringLiteral("{Чтение за концом файла}: %s"), {file.fileName()});
    QByteArray line = file.readLine();
    // Strips whatever mix of CR and LF ends the line, so files with LF alone read the same; an
    // empty line gives an empty text.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return AnsiToText(line);
}

int TextFileSlots::ReadLnInteger(int slot)
{
    const QString line = ReadLn(slot).trimmed();
    qsizetype end = 0;
    if (end < line.size() && (line.at(0) == QLatin1Char('-') || line.at(0) == QLatin1Char('+')))
        ++end;
    while (end < line.size() && line.at(end).isDigit())
        ++end;
    bool ok = false;
    // "-12 kg" gives end 3 and the value -12; "abc" or a lone sign leaves no number to convert and
    // raises, as does a number too large for int.
    const int value = line.left(end).toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("{Неверное целое число}: %s"), {line});
    return value;
}

bool TextFileSlots::Eof(int slot)
{
    return Reading(slot).atEnd();
}

void TextFileSlots::Close(int slot)
{
    Slot &s = At(slot);
    s.file.reset();
    s.mode = Mode::Closed;
}

void TextFileSlots::CloseAll()
{
    for (Slot &s : FSlots) {
        s.file.reset();
        s.mode = Mode::Closed;
    }
}

QString TextFileSlots::RealText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan").rightJustified(23);
    if (std::isinf(value))
        return (value < 0 ? QStringLiteral("-Inf") : QStringLiteral("+Inf")).rightJustified(23);
    // "1.23456789012345e+02" becomes " 1.23456789012345E+0002".
    const QString number = QString::number(std::fabs(value), 'e', 14);
    // The width adds up to 23: sign or blank, 16 characters of mantissa, E, exponent sign and four
    // digits. For 0.05 the exponent -2 becomes "-0002".
    const qsizetype e = number.indexOf(QLatin1Char('e'));
    const int exponent = number.mid(e + 1).toInt();
    const QString mantissa = number.left(e);
    const QString exponentText = (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                                 + QString::number(std::abs(exponent)).rightJustified(4, QLatin1Char('0'));
    const QString text23 = (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + mantissa + QLatin1Char('E') + exponentText;
    return text23.rightJustified(23);
}
