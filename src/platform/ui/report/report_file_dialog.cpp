/*
 * Asks for a file name through an installed question when there is one, otherwise through
 * QFileDialog with a translated filter.
 */
#include "platform/ui/report/report_file_dialog.h"

#include "platform/errors.h"

#include <QFileDialog>

namespace {

ReportFileQuestion &InstalledQuestion()
{
    static ReportFileQuestion question;
    return question;
}

} // namespace

QString AskReportFileName(QWidget *parent, ReportFileMode mode, const QString &description, const QString &mask,
                          const QString &fileName)
{
    // An empty std::function tests false, so the file dialog is used until a question is
    // installed.
    if (const ReportFileQuestion &question = InstalledQuestion())
        return question(mode, description, mask, fileName);
    const QString filter = QStringLiteral("%1 (%2)").arg(Exception::Translate(description), mask);
    return mode == ReportFileMode::Open ? QFileDialog::getOpenFileName(parent, QString(), fileName, filter)
                                        : QFileDialog::getSaveFileName(parent, QString(), fileName, filter);
}

ReportFileQuestion SetReportFileQuestion(ReportFileQuestion question)
{
    // Returning the old question lets a caller put it back later.
    return std::exchange(InstalledQuestion(), std::move(question));
}
