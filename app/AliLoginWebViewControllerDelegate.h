#pragma once

#include <QString>

namespace lantu {

// What the wallet web sign-in page tells the screen that opened it: the wallet user id and token read from
// the gateway's return page, both non-empty. Optional.
class AliLoginWebViewControllerDelegate
{
public:
    virtual ~AliLoginWebViewControllerDelegate() = default;
    virtual void aliLoginSuccessWithToken(const QString& userId, const QString& token)
    {
        Q_UNUSED(userId)
        Q_UNUSED(token)
    }

protected:
    AliLoginWebViewControllerDelegate() = default;
};

} // namespace lantu
