/*
 * Turns a tapped side-menu row's key into a plain Action value, builds the web-page addresses
 * those actions open, and fills the share panel's three network shares. left() and right() map
 * keys to kinds, and every web page goes through webPage(), which localizes the title and sets the
 * event flags. pageUrl() then gives the address for the chosen Page. Any key that is not listed
 * gives the default Action, whose kind is Nothing. share() and reviewUrl() read the share word and
 * the settings at the moment they are called, so a changed setting shows on the next call.
 */
#include "ride/MenuActions.h"

#include "app/ShareWord.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"

#include <QUrlQuery>

namespace lantu {

namespace {

const QString kReviewPath = QStringLiteral("/taxi/web/p/review.htm");

// Each Page has one fixed path under the same directory. The final empty return is reached only
// for a value outside the enum, and it leaves the URL without a path.
QString pagePath(MenuActions::Page page)
{
    switch (page) {
    case MenuActions::Page::RideGuide:
        return QStringLiteral("/taxi/web/p/pdcgl.htm");
    case MenuActions::Page::Level:
        return QStringLiteral("/taxi/web/p/level.htm");
    case MenuActions::Page::Points:
        return QStringLiteral("/taxi/web/p/score.htm");
    case MenuActions::Page::PromotionCode:
        return QStringLiteral("/taxi/web/p/active.htm");
    case MenuActions::Page::RecommendedApps:
        return QStringLiteral("/taxi/web/p/recommend_app.htm");
    }
    return {};
}

// The caller chooses eventFirst: the ride guide on the left menu passes true, and the right menu's
// pages pass false. homeIsDelegate is set for the Points page alone.
MenuActions::Action webPage(MenuActions::Page page, const char* title, const QString& event, bool eventFirst)
{
    return { .kind = MenuActions::Kind::WebPage,
        .page = page,
        .title = Localization::text(title),
        .event = event,
        .eventFirst = eventFirst,
        .homeIsDelegate = page == MenuActions::Page::Points };
}

} // namespace

MenuActions::Action MenuActions::left(const QString& key, const QString& uid)
{
    // "account" opens the profile, with no event, when a uid is present. With an empty uid it
    // presents sign-in and reports "LoginForced" before the screen.
    if (key == QLatin1String("account")) {
        if (!uid.isEmpty())
            return { .kind = Kind::Profile };
        return { .kind = Kind::SignIn, .event = QStringLiteral("LoginForced"), .eventFirst = true };
    }
    if (key == QLatin1String("call_taxi"))
        return { .kind = Kind::QuickCallList };
    if (key == QLatin1String("call_raider"))
        return webPage(Page::RideGuide, "打车攻略", QStringLiteral("Guide"), true);
    if (key == QLatin1String("score"))
        return { .kind = Kind::Review };
    if (key == QLatin1String("about"))
        return { .kind = Kind::About };
    // An unknown key gives kind Nothing with an empty event, so the caller opens nothing and
    // reports nothing.
    return {};
}

MenuActions::Action MenuActions::right(const QString& key)
{
    if (key == QLatin1String("history"))
        return { .kind = Kind::History };
    if (key == QLatin1String("extreme_user"))
        return webPage(Page::Level, "乘客等级", QStringLiteral("MenuLevel"), false);
    if (key == QLatin1String("integration"))
        return webPage(Page::Points, "乘客积分", QStringLiteral("MenuScore"), false);
    if (key == QLatin1String("activation"))
        return webPage(Page::PromotionCode, "激活码", QStringLiteral("MenuPromotCode"), false);
    if (key == QLatin1String("assistant"))
        return { .kind = Kind::Assistant };
    if (key == QLatin1String("tell_friend"))
        return { .kind = Kind::TellFriend, .event = QStringLiteral("MenuShare") };
    if (key == QLatin1String("tell_recommend"))
        return webPage(Page::RecommendedApps, "应用推荐", QStringLiteral("MenuAppRecommend"), false);
    return {};
}

QUrl MenuActions::pageUrl(Page page, const QString& host, const QString& port, int idx, const QString& token)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port.toInt());
    url.setPath(pagePath(page));
    // The token is percent-encoded, including "&" and "=". Because of this, a token's content
    // stays inside the token value and cannot add query keys.
    const auto escaped = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QString query = QStringLiteral("idx=%1&token=%2").arg(idx).arg(escaped(token));
    // Only the recommended-apps page gets the extra "source" key.
    if (page == Page::RecommendedApps)
        query += QStringLiteral("&source=ios");
    // The query is passed in already escaped and set in strict mode.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// The share word comes from the client config on each call. The microblog text joins the word, the
// account name and the site address. The chat share carries the word as text under a localized
// title. The timeline share puts the word in the title and has no text.
MenuActions::ShareAction MenuActions::share(Share share, const QVariantMap& clientConfig)
{
    const QString word = ShareWord::of(clientConfig);
    switch (share) {
    case Share::Microblog: {
        const QString text
            = QStringLiteral("%1@%2 软件下载： %3").arg(word, ShareWord::microblogName(), ShareWord::siteUrl());
        return { .content = { .text = text, .image = QStringLiteral("share_friend") },
            .platform = QStringLiteral("sina") };
    }
    case Share::MessengerChat:
        return { .content = { .text = word,
                     .image = QStringLiteral("Icon"),
                     .title = Localization::text("推荐这个超棒的打车APP"),
                     .messageType = 3,
                     .url = ShareWord::siteUrl() },
            .platform = QStringLiteral("wxsession") };
    case Share::MessengerTimeline:
        return { .content = { .image = QStringLiteral("share_weixin_timeline_icon"),
                     .title = word,
                     .messageType = 2,
                     .url = ShareWord::siteUrl() },
            .platform = QStringLiteral("wxtimeline") };
    }
    // This is reached only for a Share value outside the enum, and it gives empty content with no
    // platform.
    return {};
}

QUrl MenuActions::reviewUrl()
{
    // A stored review address takes precedence. When none is stored, the service's page address
    // for the review path is used.
    return QUrl(AppSettings::value(kReviewUrlKey, ServiceSettings::pageAddress(kReviewPath)));
}

} // namespace lantu
