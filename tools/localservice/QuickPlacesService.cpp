/*
 * Keeps each passenger's uploaded history and quick-call lists in two in-memory hashes keyed by
 * pid, and answers them back. A request without a pid reads an empty pid, so all such requests
 * share one entry.
 */
#include "tools/localservice/QuickPlacesService.h"

#include <QStringList>

namespace lantu {

namespace {

// Copies only the named keys, each as a list. A key missing from the params becomes an empty list,
// so replies always carry every key.
QVariantMap kept(const QVariantMap& params, const QStringList& keys)
{
    QVariantMap lists;
    for (const QString& key : keys)
        lists.insert(key, params.value(key).toList());
    return lists;
}

const QStringList kHistoryKeys { QStringLiteral("fromarray"), QStringLiteral("toarray") };
const QStringList kQuickKeys { QStringLiteral("homecfg"), QStringLiteral("workarray"), QStringLiteral("freqarray") };

} // namespace

std::optional<ScriptedReply> QuickPlacesService::reply(const ReceivedRequest& request)
{
    const QString pid = request.params.value(QStringLiteral("pid")).toString();
    switch (request.cmd) {
    case ServiceCommand::UploadMyFromTo:
        // An upload replaces the passenger's earlier entry as a whole.
        m_histories.insert(pid, kept(request.params, kHistoryKeys));
        return ScriptedReply::code(request.cmd, 0);
    case ServiceCommand::DownloadMyFromTo:
        // Before any upload, both history keys come back as empty lists.
        return ScriptedReply::code(request.cmd, 0, QString(), m_histories.value(pid, kept({}, kHistoryKeys)));
    case ServiceCommand::UploadQuickTaxi:
        m_quickPlaces.insert(pid, kept(request.params, kQuickKeys));
        return ScriptedReply::code(request.cmd, 0);
    case ServiceCommand::DownloadQuickTaxi:
        // The default home and work places are returned only until the first upload. After that,
        // the uploaded map is returned, including its freqarray, which the default lacks.
        return ScriptedReply::code(request.cmd, 0, QString(), m_quickPlaces.value(pid, defaultQuickPlaces()));
    default:
        return std::nullopt;
    }
}

QVariantMap QuickPlacesService::defaultQuickPlaces()
{
    const QVariantMap home { { "addr", QStringLiteral("东四十条") }, { "desc", QStringLiteral("东城区东四十条") },
        { "lat", 39.9337 }, { "lng", 116.4341 } };
    const QVariantMap work { { "addr", QStringLiteral("国贸") }, { "desc", QStringLiteral("朝阳区建国门外大街1号") },
        { "lat", 39.9087 }, { "lng", 116.4605 } };
    // The default has no freqarray key, only one home and one work entry.
    return { { "homecfg", QVariantList { home } }, { "workarray", QVariantList { work } } };
}

} // namespace lantu
