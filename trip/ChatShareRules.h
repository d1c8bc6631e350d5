#pragma once

#include "app/ShareWord.h"

#include <QString>
#include <QVariantMap>

namespace lantu {

// The conversation's sharing: the text that goes with the map picture and what the messenger's answer to a
// timeline share means. The web site and the microblog account are the same settings the side menu's shares
// read. Plain functions; any thread.
class ChatShareRules final
{
public:
    static inline const QString kMicroblogNameKey = ShareWord::kMicroblogNameKey;
    static inline const QString kSiteUrlKey = ShareWord::kSiteUrlKey;
    static inline const char* const kBuiltInText = "岚途打车真心不错，打车神器果然名不虚传。强烈推荐各位使用！";
    static inline const char* const kSharedText = "分享成功";
    static inline const char* const kFailedText = "分享失败";
    // The buttons of the share sheet, in their order (the cancel button follows them).
    static inline const char* const kSheetButtons[] = { "新浪微博", "腾讯微博", "微信朋友圈" };
    enum SheetButton { Microblog = 0, TencentMicroblog = 1, MessengerTimeline = 2 };

    // The service's sharing text, or the built-in one followed by the site and a space and the account.
    static QString shareText(const QString& serviceText);
    // The service's "sinfo" in a 50307 reply; empty when the reply carries none.
    static QString serviceText(const QVariantMap& reply);

    enum class Outcome { Shared, Cancelled, Failed };
    // The messenger's response code: 0 shared, -2 cancelled by the passenger, anything else failed.
    static Outcome messengerOutcome(int responseCode);

private:
    ChatShareRules() = delete;
};

} // namespace lantu
