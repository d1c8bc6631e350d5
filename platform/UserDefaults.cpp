/*
 * Registers a plist format for QSettings whose read and write go through PropertyList, and builds
 * the store on it. The constructor moves an unreadable file aside and starts over. The typed
 * getters convert or fall back to empty values, and setters refuse values nested too deeply.
 * synchronize compares the file with the store when QSettings keeps reporting an earlier error.
 */
#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/DamagedFile.h"
#include "platform/Logging.h"
#include "platform/PropertyList.h"

#include <QBuffer>
#include <QFile>

namespace lantu {

namespace {

bool readPropertyList(QIODevice& device, QSettings::SettingsMap& map)
{
    // An empty file is an empty store, not a format error.
    if (device.size() == 0)
        return true;
    QString error;
    const std::optional<QVariant> value = PropertyList::read(device, &error);
    // Returning false makes QSettings report FormatError, which the constructor acts on; a top
    // level that is not a dictionary counts as unreadable too.
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        qCWarning(lcPreferences) << "preferences unreadable, starting empty:" << error;
        return false;
    }
    const QVariantMap dictionary = value->toMap();
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return true;
}

UserDefaults::WriteWatcher& writeWatcher()
{
    static UserDefaults::WriteWatcher watcher;
    return watcher;
}

bool writePropertyList(QIODevice& device, const QSettings::SettingsMap& map)
{
    QVariantMap dictionary;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        dictionary.insert(it.key(), it.value());
    QString error;
    if (!PropertyList::write(device, dictionary, &error)) {
        qCWarning(lcPreferences) << "preferences not written:" << error;
        return false;
    }
    // Only writes into a file are reported, with the whole dictionary just written, and only when
    // a watcher was set.
    if (const auto* file = qobject_cast<const QFileDevice*>(&device); file && writeWatcher())
        writeWatcher()(file->fileName(), dictionary);
    return true;
}

QSettings::Format propertyListFormat()
{
    // Registered once, on first use; every store shares this format.
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("plist"), readPropertyList, writePropertyList, Qt::CaseSensitive);
    return format;
}

InstanceSlot<UserDefaults>& standardSlot()
{
    static InstanceSlot<UserDefaults> slot(
        SharedServices::Tier::Preferences, [] { return std::make_unique<UserDefaults>(AppPaths::preferencesFile()); });
    return slot;
}

} // namespace

// A file that cannot be read starts the store empty; the next write would replace it, so it is kept aside first.
// QSettings reports the read error for as long as it lives, so a store over the place the file left starts clean.
UserDefaults::UserDefaults(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, propertyListFormat()))
{
    // Only a FormatError, which readPropertyList's false gives, sets the file aside; any other
    // status leaves it where it is.
    if (m_settings->status() != QSettings::FormatError)
        return;
    const QString movedTo = DamagedFile::moveAside(filePath);
    // When the move fails, the store runs empty over the damaged file.
    if (movedTo.isEmpty()) {
        qCWarning(lcPreferences) << "could not move the unreadable preferences" << filePath << "aside";
        return;
    }
    qCWarning(lcPreferences) << "the unreadable preferences were moved to" << movedTo;
    // The old QSettings goes first, so it no longer holds the path when the new one opens over it.
    m_settings.reset();
    m_settings = std::make_unique<QSettings>(filePath, propertyListFormat());
}

UserDefaults::~UserDefaults() = default;

UserDefaults* UserDefaults::standardUserDefaults()
{
    return standardSlot().get();
}

void UserDefaults::setStandardUserDefaults(UserDefaults* defaults)
{
    standardSlot().set(defaults);
}

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QStringList UserDefaults::keys() const
{
    return m_settings->allKeys();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    return m_settings->value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // A value that cannot become text gives an empty string.
    return value.canConvert<QString>() ? value.toString() : QString();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    // A missing key gives an invalid QVariant, which converts to false here and to 0 or 0.0 in the
    // getters below.
    return objectForKey(key).toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // Only a stored dictionary, or below a stored array, comes back; a value of any other kind
    // gives an empty one.
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

bool UserDefaults::canStore(const QVariant& value)
{
    // The store's own dictionary is the file's first level.
    return PropertyList::nestsWithin(value, PropertyList::kMaxDepth - 1);
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        removeObjectForKey(key);
        return;
    }
    if (!canStore(value)) {
        qCWarning(lcPreferences) << "a value nested too deeply for the preferences was not stored under" << key;
        return;
    }
    m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    m_settings->remove(key);
}

void UserDefaults::watchWrites(WriteWatcher watcher)
{
    // Replaces any watcher set before; an empty function turns reporting off, since
    // writePropertyList tests it before calling.
    writeWatcher() = std::move(watcher);
}

bool UserDefaults::synchronize()
{
    m_settings->sync();
    // After an earlier failed write QSettings keeps reporting that error, so a status other than
    // NoError still counts as saved when the file already matches the store.
    if (m_settings->status() == QSettings::NoError || fileHoldsTheStore())
        return true;
    qCWarning(lcPreferences) << "preferences not saved to" << filePath() << "; the next write tries again";
    return false;
}

// QSettings keeps the changes that it could not write and writes them with the next ones, but reports the first
// error it met for as long as it lives. Once a write has failed, a later one has worked when the file holds
// exactly what the store holds.
bool UserDefaults::fileHoldsTheStore() const
{
    QVariantMap values;
    // The store's keys and values are written into a buffer with PropertyList and compared byte
    // for byte with the file; a file that cannot be opened counts as not matching.
    for (const QString& key : m_settings->allKeys())
        values.insert(key, m_settings->value(key));
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    QFile file(filePath());
    return PropertyList::write(expected, values) && file.open(QIODevice::ReadOnly) && file.readAll() == expected.data();
}

} // namespace lantu
