#include "ride/PickUpResolution.h"

namespace lantu {

PickUpResolution::PickUpResolution(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
}

// The scheduler drops the retry and the watchdog with their owner.
PickUpResolution::~PickUpResolution() = default;

void PickUpResolution::movementStarted()
{
    m_mapResult.reset();
    m_webFailed = false;
}

void PickUpResolution::lookupStarted(const std::optional<QString>& rememberedName)
{
    setText(rememberedName.value_or(kFetching));
}

void PickUpResolution::searchReverseGeocode(const QGeoCoordinate& point)
{
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_watchdog);
    scheduler->cancel(m_retry);
    ++m_attempts;
    if (m_hooks.issueMapRequest(point)) {
        m_attempts = 0;
        m_watchdog = scheduler->singleShot(kWatchdogMs, this, [this] { checkNoReturn(); });
    } else if (m_attempts >= kMaxAttempts) {
        m_attempts = 0;
        setText(AddressComposer::kAskForPickUp);
    } else {
        m_retry = scheduler->singleShot(kRetryMs, this, [this, point] { searchReverseGeocode(point); });
    }
}

void PickUpResolution::checkNoReturn()
{
    if (m_addressDetail == kFetching)
        setText(AddressComposer::kAskForPickUp);
}

void PickUpResolution::mapAnswered(const ReverseGeocodeResult& result, bool remembered)
{
    m_mapResult = result;
    m_hooks.cityFound(result.addressDetail.city);
    if (!remembered && m_webFailed)
        useMapResult();
}

void PickUpResolution::webAnswered(const QVariant& reply, bool remembered)
{
    const AddressComposer::WebAnswer answer = AddressComposer::composeWebAnswer(reply);
    switch (answer.outcome) {
    case AddressComposer::WebAnswer::Outcome::NotOk:
        m_webFailed = true;
        useMapResult();
        return;
    case AddressComposer::WebAnswer::Outcome::NoCity:
        setText(AddressComposer::kSearchPickUp);
        m_webFailed = true;
        useMapResult();
        return;
    case AddressComposer::WebAnswer::Outcome::Text:
        break;
    }
    if (!answer.city.isEmpty())
        m_hooks.cityFound(answer.city);
    m_addressDetail = answer.text;
    if (remembered)
        return;
    if (answer.text.isEmpty()) {
        m_webFailed = true;
        useMapResult();
    } else {
        m_hooks.show(answer.text);
    }
}

void PickUpResolution::webFailedToAnswer()
{
    setText(AddressComposer::kAskForPickUp);
    m_webFailed = true;
    useMapResult();
}

void PickUpResolution::setText(const QString& text)
{
    m_addressDetail = text;
    m_hooks.show(text);
}

void PickUpResolution::useMapResult()
{
    if (m_mapResult)
        setText(AddressComposer::composeMapAnswer(*m_mapResult));
}

} // namespace lantu
