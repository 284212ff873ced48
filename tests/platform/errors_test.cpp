#include "platform/errors.h"

#include <gtest/gtest.h>

TEST(Errors, MessagePassesThroughTheInstalledTranslator)
{
    const EConvertError error(QStringLiteral("{Ошибка}"));
    EXPECT_EQ(error.Message(), QStringLiteral("{Ошибка}"));
    EXPECT_STREQ(error.what(), "{Ошибка}");

    Exception::SetTranslator([](const QString &text) { return text == QStringLiteral("{Ошибка}") ? QStringLiteral("Error") : text; });
    EXPECT_EQ(error.Message(), QStringLiteral("Error"));
    EXPECT_EQ(error.RawMessage(), QStringLiteral("{Ошибка}"));
    Exception::SetTranslator({});
}

TEST(Errors, KindsDeriveFromTheOneBase)
{
    EXPECT_THROW(throw EListError(QStringLiteral("x")), Exception);
    EXPECT_THROW(throw EMathError(QStringLiteral("x")), std::exception);
}

TEST(Errors, PlaceholdersAreFilledAfterTranslation)
{
    const EFileError error(QStringLiteral("{Нет файла %1}"), {QStringLiteral("a%2.txt")});
    EXPECT_STREQ(error.what(), "{Нет файла a%2.txt}");
    Exception::SetTranslator([](const QString &) { return QStringLiteral("File %1 missing"); });
    EXPECT_EQ(error.Message(), QStringLiteral("File a%2.txt missing"));
    Exception::SetTranslator({});
}
