#pragma once

#include "platform/InstanceSlot.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace lantu {

// The app's preferences store: one property-list file of keys and values, kept by QSettings so writes
// are atomic and cached. Unlike QSettings' INI files, a property list keeps every value's kind
// (bool, integer, double, text, date, data, dictionary, array), so what is stored comes back as it went in.
// A file that cannot be read is moved aside (DamagedFile) and the store starts empty.
class UserDefaults final
{
public:
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    Q_DISABLE_COPY_MOVE(UserDefaults)

    // The app's store, in the application's data folder unless a test installed another.
    static UserDefaults* standardUserDefaults();
    static void setStandardUserDefaults(UserDefaults* defaults);

    QString filePath() const;
    bool contains(const QString& key) const;
    // Every key the store holds.
    QStringList keys() const;
    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;

    // Whether the file could hold the value: not one nested deeper than a property list is read.
    static bool canStore(const QVariant& value);

    // An invalid or null value removes the key, as storing nothing does. A value the file could not hold is
    // refused, logged, and the key keeps what it held.
    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    // Writes the changes to the file; false, logged, when they could not be written. They are kept, and the
    // next synchronize() (or the next automatic write) tries them again.
    bool synchronize();

    // Called with each preferences file as it is written, whole, by a synchronize() or an automatic write: what a
    // process killed right after would leave on disk. For tests; nothing by default.
    using WriteWatcher = std::function<void(const QString& filePath, const QVariantMap& written)>;
    static void watchWrites(WriteWatcher watcher);

private:
    bool fileHoldsTheStore() const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace lantu
