/*
 * Builds the text and file parts of a multipart form; an opened file is handed to the form, which
 * keeps it alive until it has been sent.
 */
#include "data/network/form_parts.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkRequest>

#include <memory>

QHttpPart FormTextPart(const QString &Name, const QString &Value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(Name));
    part.setBody(Value.toUtf8());
    return part;
}

void AddFormFilePart(QHttpMultiPart &Form, const QString &Name, const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    // Owned here at first, so the file is freed if opening it fails and the exception leaves.
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("%s: %s"), {FileName, file->errorString()});
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(Name, QFileInfo(FileName).fileName()));
    // The type is chosen by the file name alone, without reading the content.
    part.setHeader(QNetworkRequest::ContentTypeHeader,
                   QMimeDatabase().mimeTypeForFile(FileName, QMimeDatabase::MatchExtension).name());
    // The part only points to the device and does not own it, so the form becomes its parent
    // before the local pointer lets go.
    part.setBodyDevice(file.get());
    file->setParent(&Form);
    file.release();
    Form.append(part);
}
