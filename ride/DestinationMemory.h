#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace lantu {

// The publishing screen's destinations: the remembered ones (at most 5, pinned first, kept by PinHelper),
// the list shown while nothing is typed (remembered ones, then the city's popular destinations), the
// popular destinations' cache per city, and the one-time move of an older destination file. Never
// instantiated; main thread only.
class DestinationMemory final
{
public:
    static constexpr int kMaxRemembered = 5;
    static inline const QString kOlderFile = QStringLiteral("dest_local.plist");

    // The remembered list after publishing to the text: a remembered text moves (to the head when pinned,
    // else behind the pinned ones); a new one goes behind the pinned ones, the last entry making room, unless
    // every place is pinned. An empty text changes nothing.
    static QVariantList saveDestination(QVariantList remembered, const QString& text);
    // The remembered entries, then each popular destination without its blanks that is not already
    // remembered.
    static QVariantList shownList(const QVariantList& remembered, const QStringList& popular);
    // Moves the older destination file, when there is one, into the remembered destinations and removes it.
    static void convertDestLocation();

    // The cache file of a city's popular destinations: named by the city's MD5, since the city comes from
    // outside and must never name a path. Nothing for an empty city.
    static std::optional<QString> cacheFile(const QString& city);
    // The cached texts, or nothing when there is no readable list; elements that are not texts are dropped.
    static std::optional<QStringList> readCache(const QString& city);
    // The texts of the service's answer, written atomically; nothing is written for an answer that is not
    // a list.
    static std::optional<QStringList> writeCache(const QString& city, const QVariant& answer);

private:
    DestinationMemory() = delete;
};

} // namespace lantu
