#pragma once

#include <QHttpPart>
#include <QString>

class QHttpMultiPart;

// Parts of the multipart forms that the program posts to its web services.

// A plain text field, its value as UTF-8.
QHttpPart FormTextPart(const QString &Name, const QString &Value);
// A file part read from FileName as the form is sent, named after the file
// with its MIME type; an empty FileName adds nothing. Raises EFileError
// when the file cannot be opened.
void AddFormFilePart(QHttpMultiPart &Form, const QString &Name, const QString &FileName);
