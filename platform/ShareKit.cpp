/*
 * Keeps the share content that fillShareContent merges field by field and passes each call's name
 * to record. The one instance lives in a function-local slot whose Device tier places the end of
 * its default among the platform's devices and kits.
 */
#include "platform/ShareKit.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<ShareKit>& slot()
{
    static InstanceSlot<ShareKit> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

void ShareKit::setAppKey(const QString& key)
{
    record(key.isEmpty() ? QStringLiteral("setAppKey (empty)") : QStringLiteral("setAppKey"));
}

void ShareKit::applicationDidBecomeActive()
{
    record(QStringLiteral("applicationDidBecomeActive"));
}

void ShareKit::handleOpenURL(const QUrl& url)
{
    Q_UNUSED(url)
    record(QStringLiteral("handleOpenURL"));
}

void ShareKit::fillShareContent(const ShareContent& content)
{
    // An unset given field leaves the kept one, so giving only a title after a share of text and
    // title keeps the text and replaces just the title.
    const auto keep = [](auto& kept, const auto& given) {
        if (given)
            kept = given;
    };
    keep(m_content.text, content.text);
    keep(m_content.image, content.image);
    keep(m_content.title, content.title);
    keep(m_content.messageType, content.messageType);
    keep(m_content.url, content.url);
    keep(m_content.picture, content.picture);
    record(QStringLiteral("fillShareContent"));
}

void ShareKit::showShareActionForPlatform(const QString& platform)
{
    record(QStringLiteral("showShareActionForPlatform %1").arg(platform));
}

ShareKit* ShareKit::instance()
{
    return slot().get();
}

void ShareKit::setInstance(ShareKit* kit)
{
    slot().set(kit);
}

} // namespace lantu
