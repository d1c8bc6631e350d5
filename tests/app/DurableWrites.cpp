/*
 * Records a picture of the preferences and the tracked keychain entries at the start and after
 * each write. The constructor stores the starting picture, then hooks preference writes and
 * keychain changes so that each one appends another picture through written. The destructor
 * replaces both watchers with empty ones, because the callbacks capture this. restore puts a
 * picture back on disk.
 */
#include "tests/app/DurableWrites.h"

#include "foundation/CnLoginInfo.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace lantu {

namespace {

QString service()
{
    return QString::fromLatin1(CnLoginInfo::kKeychainService);
}

} // namespace

const QStringList& DurableWrites::accounts()
{
    static const QStringList all { "qelt_token", "idx", "qelt_password", "mobile", "password", "token", "uid",
        "devicetoken" };
    return all;
}

DurableWrites::DurableWrites(const QString& preferencesPath, const QVariantMap& preferences, MemoryKeychain& keychain)
    : m_preferencesPath(QFileInfo(preferencesPath).absoluteFilePath())
    , m_keychain(keychain)
    , m_preferences(preferences)
{
    m_pictures.append({ QStringLiteral("start"), m_preferences, entries() });
    UserDefaults::watchWrites([this](const QString& path, const QVariantMap& written) {
        // Both paths are compared in absolute form, so a relative and an absolute spelling of the
        // same file both match; writes to any other file are ignored.
        if (QFileInfo(path).absoluteFilePath() != m_preferencesPath)
            return;
        m_preferences = written;
        this->written(QStringLiteral("preferences"));
    });
    m_keychain.watchChanges([this] { written(QStringLiteral("keychain")); });
}

DurableWrites::~DurableWrites()
{
    UserDefaults::watchWrites({});
    m_keychain.watchChanges({});
}

void DurableWrites::written(const QString& what)
{
    m_pictures.append({ what, m_preferences, entries() });
}

QMap<QString, QString> DurableWrites::entries() const
{
    QMap<QString, QString> present;
    for (const QString& account : accounts()) {
        if (const std::optional<QString> value = m_keychain.value(service(), account))
            present.insert(account, *value);
    }
    return present;
}

void DurableWrites::restore(const Picture& picture, const QString& preferencesPath, MemoryKeychain& keychain)
{
    PropertyList::writeFile(preferencesPath, picture.preferences);
    for (const QString& account : accounts()) {
        // Accounts absent from the picture are removed, so entries made by later writes do not
        // survive the restore.
        if (picture.keychain.contains(account))
            keychain.setValue(service(), account, picture.keychain.value(account));
        else
            keychain.removeValue(service(), account);
    }
}

} // namespace lantu
