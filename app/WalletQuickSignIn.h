#pragma once

#include <QString>
#include <QUrl>

namespace lantu {

// The result of a wallet quick sign-in, as the wallet returns it by the URL scheme "QeltAliLogin": the
// URL's query, with percent escapes replaced, is a JSON object whose "memo" holds "ResultStatus" ("9000"
// for success) and "result", "&"-separated items of which the first holds the wallet token between a
// prefix of 7 characters and a closing character, the second the wallet user id between 8 and 1. Class
// operations only.
class WalletQuickSignIn final
{
public:
    static inline const QString kSucceededStatus = QStringLiteral("9000");
    static constexpr int kTokenPrefix = 7;
    static constexpr int kUserIdPrefix = 8;

    struct Result
    {
        // No "memo": nothing to answer. Failed: a status other than success, or items too short to hold a
        // token and a user id.
        enum class Kind { NoResult, Failed, Succeeded };
        Kind kind = Kind::NoResult;
        QString token;
        QString userId;
    };

    static Result parse(const QUrl& url);
    // The item less its prefix and its closing character; empty when the item is too short to hold a value.
    static QString cut(const QString& item, int prefix);

private:
    WalletQuickSignIn() = delete;
};

} // namespace lantu
