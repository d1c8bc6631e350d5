#pragma once

#include <QVariantMap>

namespace lantu {

// What the conversation's advertisement bar tells its host: the button of the shown advert was pressed.
class ChatAdvClickDelegate
{
public:
    virtual ~ChatAdvClickDelegate() = default;

    virtual void chatAdvClick(const QVariantMap& advert) { Q_UNUSED(advert) }

protected:
    ChatAdvClickDelegate() = default;
};

} // namespace lantu
