/*
 * Checks the texts that exceptions carry and the answers that message boxes give when nobody is
 * there to ask. The translator and the dialog handler are shared by the whole process, so each
 * test that installs one puts the former state back at its end.
 */
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

TEST(Errors, MessagePassesThroughTheInstalledTranslator)
{
    const EConvertError error(QStringLiteral("{Ошибка}"));
    EXPECT_EQ(error.Message(), QStringLiteral("{Ошибка}"));
    EXPECT_STREQ(error.what(), "{Ошибка}");

    // The error was made before the translator was installed, yet its message changes: translation
    // happens when Message() is called, and RawMessage() keeps the source text.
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
    // The first argument contains a %s itself. It must stay as it is and not swallow the second
    // argument.
    const EFileError error(QStringLiteral("{Нет файла %s в позиции %d}"), {QStringLiteral("a%s.txt"), QStringLiteral("7")});
    EXPECT_STREQ(error.what(), "{Нет файла a%s.txt в позиции 7}");
    // The doubled percent sign comes out as a single one.
    Exception::SetTranslator([](const QString &) { return QStringLiteral("100%% of file %s at %d"); });
    EXPECT_EQ(error.Message(), QStringLiteral("100% of file a%s.txt at 7"));
    Exception::SetTranslator({});
}

TEST(MessageDialog, WithoutAHandlerAQuestionTakesItsCautiousAnswer)
{
    const MessageDialogHandler previous = SetMessageDialogHandler({});
    // OK is the answer only when it is the sole button; otherwise Cancel wins over OK, and No over
    // Yes.
    EXPECT_EQ(MessageDlg(QStringLiteral("x"), TMsgDlgType::mtWarning, mbOK), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("x"), TMsgDlgType::mtWarning, mbOK | mbCancel), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("x"), TMsgDlgType::mtConfirmation, mbYes | mbNo), mrNo);

    int asked = 0;
    SetMessageDialogHandler([&](const QString &, TMsgDlgType, TMsgDlgButtons) { return ++asked, int(mrYes); });
    EXPECT_EQ(MessageDlg(QStringLiteral("x"), TMsgDlgType::mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(asked, 1);
    SetMessageDialogHandler(previous);
}
