/*
 * Gives the database repack a window: the user picks a file, sees the names of the files derived
 * from it and follows the log. EditBase is the one input path; EditBaseChange works out the three
 * read-only paths from it whenever it changes. RepackAExecute passes the path and the conversion
 * option to DatabaseRepack, which does the work inside that call, and locks the inputs until it
 * ends. The path is loaded when the window is built and saved when it is destroyed.
 */
#include "shell/fix_base_f.h"

#include "data/repack/database_repack.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "shell/named_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name is read as Latin-1, so it must be plain ASCII like the names passed here.
QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// Signals are connected before the remembered path is set, so setting it already updates the
// derived names.
TFixBaseF::TFixBaseF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FixBaseF"));
    setWindowTitle(QStringLiteral("{Перепаковка баз данных}"));
    auto *layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *form = new QFormLayout(Panel1);
    form->setContentsMargins(0, 0, 0, 0);
    auto *baseRow = new QHBoxLayout;
    EditBase = new QLineEdit(Panel1);
    EditBase->setObjectName(QStringLiteral("EditBase"));
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    baseRow->addWidget(EditBase, 1);
    baseRow->addWidget(SpeedButton1);
    EditBaseCopy = ReadOnlyEdit(Panel1, "EditBaseCopy");
    EditBaseArchive = ReadOnlyEdit(Panel1, "EditBaseArchive");
    EditBaseFix = ReadOnlyEdit(Panel1, "EditBaseFix");
    form->addRow(NamedLabel(Panel1, "Label1", QStringLiteral("{Файл базы данных}")), baseRow);
    form->addRow(NamedLabel(Panel1, "Label2", QStringLiteral("{Копия базы данных}")), EditBaseCopy);
    form->addRow(NamedLabel(Panel1, "Label3", QStringLiteral("{Архив базы данных}")), EditBaseArchive);
    form->addRow(NamedLabel(Panel1, "Label4", QStringLiteral("{Перепакованная база данных}")), EditBaseFix);
    CheckBoxAnsiToUTF = new QCheckBox(QStringLiteral("{Конвертировать ANSI поля в UTF8}"), Panel1);
    CheckBoxAnsiToUTF->setObjectName(QStringLiteral("CheckBoxAnsiToUTF"));
    form->addRow(CheckBoxAnsiToUTF);
    layout->addWidget(Panel1);
    MemoStatus = new QPlainTextEdit(this);
    MemoStatus->setObjectName(QStringLiteral("MemoStatus"));
    MemoStatus->setReadOnly(true);
    layout->addWidget(MemoStatus, 1);
    auto *hint = NamedLabel(this, "Label5",
                            QStringLiteral("{Пока идёт перепаковка, база данных закрыта для всех подключений; перепаковка не "
                                           "начнётся, если к базе кто-то подключён. Перепакованная база займёт место прежней, "
                                           "а прежняя сохранится рядом в файле с окончанием _old.fdb.}"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    RepackButton = new QPushButton(QStringLiteral("{Перепаковать}"), this);
    RepackButton->setObjectName(QStringLiteral("RepackButton"));
    CloseButton = new QPushButton(QStringLiteral("{Закрыть}"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    bottom->addWidget(RepackButton);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);
    resize(640, 480);

    connect(EditBase, &QLineEdit::textChanged, this, &TFixBaseF::EditBaseChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFixBaseF::SpeedButton1Click);
    // The lambda keeps the button's own checked argument, which is false for a plain button, from
    // arriving as Confirm.
    connect(RepackButton, &QPushButton::clicked, this, [this] { RepackAExecute(true); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    TranslateForm(this);
    EditBase->setText(DatabaseRepack::LoadBaseFix());
    // setText emits no textChanged when the text stays the same, as with an empty remembered path,
    // so the derived names are filled by a direct call.
    EditBaseChange();
}

TFixBaseF::~TFixBaseF()
{
    // Saving here remembers the path however the window was closed, and even if no repack was run.
    DatabaseRepack::SaveBaseFix(EditBase->text());
}

// Only computes names from the typed text; it runs on each change, so the text may be an
// incomplete path.
void TFixBaseF::EditBaseChange()
{
    const RepackFiles files = RepackFiles::For(EditBase->text());
    EditBaseCopy->setText(files.Copy);
    EditBaseArchive->setText(files.Archive);
    EditBaseFix->setText(files.Fix);
}

void TFixBaseF::SpeedButton1Click()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), EditBase->text(), TranslateText(QStringLiteral("{Файлы баз данных}")) + QStringLiteral(" (*.fdb)"));
    // An empty name means the file dialog was cancelled, and the current path then stays.
    if (!file.isEmpty())
        EditBase->setText(file);
    EditBaseChange();
}

// Runs one repack and returns when it has finished or failed. Confirm is handed on unchanged to
// DatabaseRepack.
void TFixBaseF::RepackAExecute(bool Confirm)
{
    DatabaseRepack repack;
    repack.SetAnsiToUtf(CheckBoxAnsiToUTF->isChecked());
    // The repack runs on the window's own thread, so events are processed after each line to let
    // the log repaint. This also lets clicks through, which is why the inputs and the repack
    // button are disabled during the run.
    repack.SetLog([this](const QString &line) {
        MemoStatus->appendPlainText(line);
        QApplication::processEvents();
    });
    repack.SetClearLog([this] { MemoStatus->clear(); });
    Panel1->setEnabled(false);
    RepackButton->setEnabled(false);
    try {
        repack.RepackAExecute(EditBase->text(), Confirm);
    } catch (const Exception &error) {
        // The controls are enabled before the error is shown, so after a failure the user can
        // correct the path and try again.
        Panel1->setEnabled(true);
        RepackButton->setEnabled(true);
        ShowError(error);
        return;
    }
    Panel1->setEnabled(true);
    RepackButton->setEnabled(true);
}
