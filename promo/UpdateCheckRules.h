#pragma once

#include "app/UpdateNotice.h"
#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

namespace lantu {

// The about screen's side of the update check (command 10007): what a reply leads to there and what a
// failure shows. What counts as an offer, the alert's texts and which addresses open are the application
// core's rules (UpdateNotice), shared with the start. Class operations only; main thread.
class UpdateCheckRules final
{
public:
    // What a reply leads to. Only a reply with a "result" object says anything; its "url" (empty when it has
    // none) is then kept in version.url, whatever it offers.
    struct Decision
    {
        enum class Kind { Nothing, UpToDate, Offer };
        Kind kind = Kind::Nothing;
        UpdateNotice::Version version;
    };

    // What a failed check shows; every failure ends the check.
    struct Failure
    {
        enum class Kind { Toast, InvalidToken };
        Kind kind = Kind::Toast;
        QString text;
    };

    static Decision decide(const QVariantMap& reply, const QString& bundleVersion);
    static Failure failure(const Error& error);

    static QString upToDateText();

private:
    UpdateCheckRules() = delete;
};

} // namespace lantu
