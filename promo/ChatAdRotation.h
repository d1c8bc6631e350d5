#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The conversation advertisement bar's rotation without a screen: the bar's own copy of the adverts, the
// index of the next advert to slide in, the advert on screen, and how long each stays. The first slide
// brings list[0] again; an index at or past the end (also after a shorter list) starts over at 0. Owned
// by the bar; main thread.
class ChatAdRotation final
{
public:
    static constexpr qint64 kSlideMs = 800;
    static constexpr qint64 kMaxIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr int kBuiltInAdvId = -1;

    explicit ChatAdRotation(const QVariantList& adverts = {});

    // "interval" in milliseconds: missing, null, not a number, negative or not finite is 0; at most a day.
    static qint64 intervalMs(const QVariantMap& advert);
    // An item the screen built itself: never counted, its icon a resource image.
    static bool isBuiltIn(const QVariantMap& advert);

    const QVariantList& adverts() const { return m_adverts; }
    // Keeps the index, as the host's list only grows; a shorter list starts over at the next slide.
    void setAdverts(const QVariantList& adverts) { m_adverts = adverts; }
    int currentAdIndex() const { return m_index; }
    bool canRotate() const { return m_adverts.size() >= 2; }

    // The advert on screen: the one before the index, list[0] while the index is 0; none past the end.
    std::optional<QVariantMap> shownAdvert() const;
    // The advert the next slide brings in, moving the index on; none for an empty list.
    std::optional<QVariantMap> takeNext();

private:
    QVariantList m_adverts;
    int m_index = 0;
};

} // namespace lantu
