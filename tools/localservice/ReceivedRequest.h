#pragma once

#include "foundation/net/ServiceCommand.h"
#include "tools/localservice/FormBody.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

namespace lantu {

// One request as the local test service received it, kept for tests to inspect.
struct ReceivedRequest
{
    enum class Kind {
        SignedIn, // POST /taxi/p/js.do
        Public, // POST /taxi/a/js.do
        Form, // POST /taxi/p/form.do
        Download, // GET /taxi/f/js.do
        Regeo, // GET /v3/geocode/regeo
        MapSearch, // GET /place/v1/...
        Tile, // GET /tiles/{z}/{x}/{y}.png
        WebPage, // GET any path ending in ".htm"
        Unknown,
    };

    Kind kind = Kind::Unknown;
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray contentType;
    QByteArray body;

    // The command: "cmd" of the JSON envelope or of the form; 0 when there is none.
    ServiceCommand cmd {};
    // Whether the JSON envelope had a "request" member at all.
    bool hasRequestMember = false;
    // "request" of the envelope (kinds kept), or the form's fields other than "cmd" (texts).
    QVariantMap params;
    QList<QPair<QString, QString>> formFields;
    QList<FormBody::File> files;
    bool isMultipart = false;

    bool signatureValid = false;
    bool sessionValid = true;

    // Positions in the service's sequence of events (arrivals and answers), so tests can tell whether two
    // requests overlapped; answeredAt stays 0 while the request is unanswered.
    quint64 arrivedAt = 0;
    quint64 answeredAt = 0;

    bool hasQueryItem(const QString& key) const { return query.hasQueryItem(key); }
    QString queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

} // namespace lantu
