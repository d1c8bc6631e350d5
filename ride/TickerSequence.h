#pragma once

#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace lantu {

// The order of the home ticker's items: every advertisement, then every text, then round again; an
// advertisement stays for its interval (4 seconds when it names none that can be used), a text for 4
// seconds, each after a 0.7-second slide. A single item shown once stays without sliding again. It also
// keeps whether a slide runs, which a step that finds nothing to show clears again, so new items move the
// ticker once they come. The screen owns it, slides its two labels and counts the advertisements. Main
// thread only.
class TickerSequence final
{
public:
    static constexpr qint64 kSlideMs = 700;
    static constexpr qint64 kTextMs = 4000;
    static constexpr qint64 kDefaultIntervalMs = 4000;
    // The text on show from the screen's set-up until the service's texts come.
    static inline const QString kSetUpText = QStringLiteral("正在获取附近的出租车");

    struct Item
    {
        bool advertisement = false;
        // Within the advertisements or within the texts.
        int index = 0;
        // The first text after the advertisements: pending steps are cancelled before it comes.
        bool firstText = false;
    };

    // 1-based position of the item shown last, in all advertisements followed by all texts; 0 before the
    // first step.
    int infoIndex() const { return m_infoIndex; }
    // From the start of a slide until it has ended.
    bool isScollerAd() const { return m_isScollerAd; }

    // Whether the ticker should move now: something to show beyond the set-up text, and no slide running.
    bool canStart(int advertisements, const QStringList& texts) const;
    // The next item, whose slide begins; nothing when there is none or a single one is already on show.
    std::optional<Item> next(int advertisements, int texts);
    void slideEnded() { m_isScollerAd = false; }
    void stopped() { m_isScollerAd = false; }
    // The advertisement on show, if the current item is one.
    std::optional<int> currentAdvertisement(int advertisements) const;

    // How long the item stays once it has slid in.
    static qint64 dwellMs(const Item& item, const QVariantList& advertisements);
    // An advertisement's "interval" in milliseconds: a number of seconds above 0, else the default.
    static qint64 intervalMs(const QVariant& interval);
    // The texts of a reply's "result": a list's texts, or nothing when it is no list.
    static std::optional<QStringList> textsOf(const QVariant& result);
    // The page an advertisement opens: its "advurl" when that is a text and a web address (WebLinkRule).
    static std::optional<QUrl> pageOf(const QVariantMap& advertisement);

private:
    int m_infoIndex = 0;
    bool m_isScollerAd = false;
};

} // namespace lantu
