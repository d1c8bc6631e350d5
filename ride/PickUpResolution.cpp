/*
 * Each lookup bumps m_lookup and clears the previous point's state, and every answer is checked
 * against that number before it can change the text. The map kit's request is retried on the
 * Scheduler until it can be issued, and a watchdog then waits for an answer. The map kit's result
 * is held in m_mapResult until the web service is known to have failed, so the two answers may
 * arrive in either order.
 */
#include "ride/PickUpResolution.h"

#include "ride/Logging.h"

namespace lantu {

PickUpResolution::PickUpResolution(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
}

// The scheduler drops the retry and the watchdog with their owner.
PickUpResolution::~PickUpResolution() = default;

// The pin leaves the point: what is still on its way describes a point no longer under it.
void PickUpResolution::movementStarted()
{
    // Bumping the number makes answers still under way fail isCurrent. Clearing the map result
    // stops a later web failure from showing the old point's map text.
    lookupSuperseded();
    m_mapResult.reset();
    m_webFailed = false;
}

// What the last lookup learnt describes another point, so it goes with it.
quint64 PickUpResolution::lookupStarted(const std::optional<QString>& rememberedName)
{
    // The number is bumped before it is returned, so the screen tags its requests with the new
    // lookup.
    ++m_lookup;
    cancelSteps();
    m_attempts = 0;
    m_mapResult.reset();
    m_webFailed = false;
    // checkNoReturn compares against kFetching, so a remembered name shown here is never replaced
    // by the watchdog.
    setText(rememberedName.value_or(kFetching));
    return m_lookup;
}

void PickUpResolution::lookupSuperseded()
{
    ++m_lookup;
    cancelSteps();
    m_attempts = 0;
}

bool PickUpResolution::isCurrent(quint64 lookup) const
{
    if (lookup == m_lookup)
        return true;
    qCDebug(lcHome) << "answer of an earlier pick-up lookup dropped";
    return false;
}

void PickUpResolution::cancelSteps()
{
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_watchdog);
    scheduler->cancel(m_retry);
}

void PickUpResolution::searchReverseGeocode(const QGeoCoordinate& point)
{
    cancelSteps();
    // A failed issue counts an attempt and a successful one resets the count. If every issue
    // fails, attempts 1 to 10 each schedule a retry 2000 ms later, and the 11th shows
    // kAskForPickUp.
    ++m_attempts;
    Scheduler* scheduler = Scheduler::instance();
    if (m_hooks.issueMapRequest(point, m_lookup)) {
        m_attempts = 0;
        m_watchdog = scheduler->singleShot(kWatchdogMs, this, [this] { checkNoReturn(); });
    } else if (m_attempts >= kMaxAttempts) {
        m_attempts = 0;
        setText(AddressComposer::kAskForPickUp);
    } else {
        // The point is captured by value, so the retry asks for the same point even if the
        // caller's copy changes.
        m_retry = scheduler->singleShot(kRetryMs, this, [this, point] { searchReverseGeocode(point); });
    }
}

void PickUpResolution::checkNoReturn()
{
    // The watchdog acts only if nothing has set a text in the meantime.
    if (m_addressDetail == kFetching)
        setText(AddressComposer::kAskForPickUp);
}

void PickUpResolution::mapAnswered(quint64 lookup, const ReverseGeocodeResult& result, bool remembered)
{
    if (!isCurrent(lookup))
        return;
    m_mapResult = result;
    m_hooks.cityFound(result.addressDetail.city);
    // Otherwise the result waits in m_mapResult, and useMapResult shows it if the web service
    // fails later.
    if (!remembered && m_webFailed)
        useMapResult();
}

void PickUpResolution::webAnswered(quint64 lookup, const QVariant& reply, bool remembered)
{
    if (!isCurrent(lookup))
        return;
    const AddressComposer::WebAnswer answer = AddressComposer::composeWebAnswer(reply);
    switch (answer.outcome) {
    case AddressComposer::WebAnswer::Outcome::NotOk:
        m_webFailed = true;
        // If the map kit has not answered yet, mapAnswered shows its result on arrival, because
        // m_webFailed is now set.
        useMapResult();
        return;
    case AddressComposer::WebAnswer::Outcome::NoCity:
        // This status text stays on show only until a map result replaces it.
        setText(AddressComposer::kSearchPickUp);
        m_webFailed = true;
        useMapResult();
        return;
    case AddressComposer::WebAnswer::Outcome::Text:
        break;
    }
    if (!answer.city.isEmpty())
        m_hooks.cityFound(answer.city);
    // The text is recorded even under a remembered name, so addressDetail() can differ from what
    // is on show.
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

void PickUpResolution::webFailedToAnswer(quint64 lookup)
{
    if (!isCurrent(lookup))
        return;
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
    // Without a map result nothing changes, and the status text already set stays.
    if (m_mapResult)
        setText(AddressComposer::composeMapAnswer(*m_mapResult));
}

} // namespace lantu
