#pragma once

#include <QString>

#include <functional>

class QWidget;

// The file questions of the preview and the designer. The default shows
// QFileDialog; tests install a question that answers. The description is in
// braces for translation, the mask a pattern like "*.fp3".
enum class ReportFileMode { Open, Save };

using ReportFileQuestion = std::function<QString(ReportFileMode mode, const QString &description,
                                                 const QString &mask, const QString &fileName)>;

// The chosen file, "" when the user cancelled.
QString AskReportFileName(QWidget *parent, ReportFileMode mode, const QString &description, const QString &mask,
                          const QString &fileName = {});
// Installs the question (null restores the file dialog); returns the previous one.
ReportFileQuestion SetReportFileQuestion(ReportFileQuestion question);
