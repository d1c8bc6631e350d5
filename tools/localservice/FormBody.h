#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace lantu {

// A form body as the service reads it: URL-encoded fields, or multipart form data with fields and file
// parts. Used by the local test service only.
class FormBody final
{
public:
    struct File
    {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };

    QList<QPair<QString, QString>> fields;
    QList<File> files;
    bool isMultipart = false;
    bool isValid = false;

    // Reads the body by its content type; anything that is not a form gives an invalid result.
    static FormBody parse(const QByteArray& contentType, const QByteArray& body);
    QString value(const QString& name) const;

private:
    static FormBody parseUrlEncoded(const QByteArray& body);
    static FormBody parseMultipart(const QByteArray& boundary, const QByteArray& body);
};

} // namespace lantu
