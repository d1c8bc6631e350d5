#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

namespace lantu {

// The update check's rules (command 10007): what a reply offers, what a failure shows, and which update
// addresses may be opened. Class operations only; main thread.
class UpdateCheckRules final
{
public:
    // What a reply leads to. Only a reply with a "result" object says anything; its "url" (empty when it has
    // none) is then kept, whatever it offers.
    struct Decision
    {
        enum class Kind { Nothing, UpToDate, Offer };
        Kind kind = Kind::Nothing;
        QString version;
        QString description;
        QString url;
    };

    // What a failed check shows; every failure ends the check.
    struct Failure
    {
        enum class Kind { Toast, InvalidToken };
        Kind kind = Kind::Toast;
        QString text;
    };

    // Any "ver" that differs from the bundle version as a text is offered, an older one too.
    static Decision decide(const QVariantMap& reply, const QString& bundleVersion);
    static Failure failure(const Error& error);
    // Only a web address (http or https, with a host) is opened; anything else counts as none.
    static bool isOpenableUrl(const QString& url);

    static QString upToDateText();
    static QString offerTitle(const QString& version);
    static QString offerMessage(const QString& description);

private:
    UpdateCheckRules() = delete;
};

} // namespace lantu
