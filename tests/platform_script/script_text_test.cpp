/*
 * Checks that one script stored as UTF-8, UTF-16 in both byte orders or ANSI bytes decodes to the
 * same lines, and that these lines run with the Cyrillic literal intact.
 */
#include "platform/script/script_engine.h"
#include "platform/script/script_text.h"

#include "platform/ansi_code_page.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

const QString Source = QStringLiteral("var S: String;\r\nbegin\r\n  S := 'Привет';\r\nend.\r\n");

QByteArray Encoded(QStringConverter::Encoding encoding)
{
    // The three Unicode files start with a byte order mark; the one from TextToAnsi has none.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(Source);
}

TEST(ScriptText, ByteOrderMarksAndTheAnsiCodePageReadTheSameLines)
{
    // Source ends in a line break, yet no empty fifth line is expected.
    const QStringList expected{QStringLiteral("var S: String;"), QStringLiteral("begin"),
                               QStringLiteral("  S := 'Привет';"), QStringLiteral("end.")};
    const QByteArray files[] = {Encoded(QStringConverter::Utf8), Encoded(QStringConverter::Utf16LE),
                                Encoded(QStringConverter::Utf16BE), TextToAnsi(Source)};
    for (const QByteArray &bytes : files) {
        const QStringList lines = ScriptTextFromBytes(bytes);
        EXPECT_EQ(lines, expected);
        ScriptEngine engine;
        engine.SetLines(lines);
        ASSERT_TRUE(engine.Execute()) << engine.ErrorMessage().toStdString();
        EXPECT_EQ(engine.Variable(QStringLiteral("S")).ToString(), QStringLiteral("Привет"));
    }
}

} // namespace
