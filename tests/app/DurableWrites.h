#pragma once

#include "platform/MemoryKeychain.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace lantu {

// What is on disk after each durable write of a run: each write of the preferences file, whole, and each change the
// keychain's entries take, and the places reached between them where a kill matters as well. A process killed right
// after the k-th write leaves exactly the k-th picture: the preferences as last written and the keychain's changes
// made so far. Records while it lives; main thread.
class DurableWrites final
{
public:
    // The accounts of the keychain's entries it pictures.
    static const QStringList& accounts();

    struct Picture
    {
        QString write; // "preferences", "keychain", or what was reached
        QVariantMap preferences;
        QMap<QString, QString> keychain; // by account, those present
    };

    // Starts from what is on disk now: `preferences` as the file at `preferencesPath` holds them, and the entries of
    // `keychain`.
    DurableWrites(const QString& preferencesPath, const QVariantMap& preferences, MemoryKeychain& keychain);
    ~DurableWrites();
    Q_DISABLE_COPY_MOVE(DurableWrites)

    // The picture before any write of the run, then one after each.
    const QList<Picture>& pictures() const { return m_pictures; }
    int count() const { return int(m_pictures.size()) - 1; }
    // A place where the process may be killed that writes nothing (`what`, such as a notice posted that the passenger
    // has not been shown yet): its picture is the one before, and what happens after it counts as after a write.
    void reached(const QString& what) { written(what); }

    // Puts a picture on disk for a new start: the preferences file at `preferencesPath`, the keychain's entries.
    static void restore(const Picture& picture, const QString& preferencesPath, MemoryKeychain& keychain);

private:
    void written(const QString& what);
    QMap<QString, QString> entries() const;

    QString m_preferencesPath;
    MemoryKeychain& m_keychain;
    QVariantMap m_preferences;
    QList<Picture> m_pictures;
};

} // namespace lantu
