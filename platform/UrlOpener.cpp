/*
 * The base open answers false at once, whatever the URL or context. The instance lives in a
 * Device-tier slot, and setInstance installs another opener in it.
 */
#include "platform/UrlOpener.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<UrlOpener>& slot()
{
    static InstanceSlot<UrlOpener> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

void UrlOpener::open(const QUrl& url, QObject* context, Answer answer)
{
    Q_UNUSED(url)
    Q_UNUSED(context)
    answer(false);
}

UrlOpener* UrlOpener::instance()
{
    return slot().get();
}

void UrlOpener::setInstance(UrlOpener* opener)
{
    slot().set(opener);
}

} // namespace lantu
