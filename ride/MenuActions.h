#pragma once

#include "app/ShareWord.h"
#include "platform/ShareContent.h"

#include <QString>
#include <QUrl>

namespace lantu {

// What the home screen does for a tapped side-menu row, as plain values: the screen, page or panel to open,
// the page's address and title, and the usage event with its moment; and the contents of the share panel's
// three network shares. The review page, the microblog account and the web site are settings. The home
// screen (HomeViewController_MenuActions.cpp) opens what these rules choose. Never instantiated.
class MenuActions final
{
public:
    static inline const QString kReviewUrlKey = QStringLiteral("share/reviewurl");
    static inline const QString kMicroblogNameKey = ShareWord::kMicroblogNameKey;
    static inline const QString kSiteUrlKey = ShareWord::kSiteUrlKey;

    enum class Kind {
        Nothing,
        Profile, // the account screen
        SignIn, // the sign-in screen, presented
        QuickCallList, // the quick-call places, with the current city
        WebPage,
        Review, // the application's review page, opened by the system
        About, // the about screen, with the current city
        History, // the order history
        Assistant, // the assistant conversation
        TellFriend, // the share panel
    };

    enum class Page { RideGuide, Level, Points, PromotionCode, RecommendedApps };

    struct Action
    {
        Kind kind = Kind::Nothing;
        Page page = Page::RideGuide;
        QString title; // of a web page
        QString event; // empty for none
        bool eventFirst = false; // the left menu's events come before the screen, the right menu's after
        bool homeIsDelegate = false; // only the points page reports its closing to the home screen
    };

    enum class Share { Microblog, MessengerChat, MessengerTimeline };

    struct ShareAction
    {
        ShareContent content;
        QString platform;
    };

    static Action left(const QString& key, const QString& uid);
    static Action right(const QString& key);
    // A page on the service's API host: the session values go in the query, escaped, as the pages expect.
    static QUrl pageUrl(Page page, const QString& host, const QString& port, int idx, const QString& token);
    static ShareAction share(Share share, const QVariantMap& clientConfig);
    static QUrl reviewUrl();

private:
    MenuActions() = delete;
};

} // namespace lantu
