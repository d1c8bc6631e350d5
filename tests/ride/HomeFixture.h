#pragma once

#include "foundation/AdvManager.h"
#include "platform/Analytics.h"
#include "platform/Reachability.h"
#include "platform/SystemSound.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/MagicFromAddr.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"

#include <QGeoCoordinate>
#include <QPointer>

#include <memory>

namespace lantu::hometest {

// A spot in central Beijing (WGS-84), and the same spot moved north.
extern const QGeoCoordinate kBeijing;
QGeoCoordinate north(double degrees);
QGeoCoordinate onMap(const QGeoCoordinate& wgs84);

// Stores a pick-up history of the texts, "*" marking a pinned one; "Place 1" ... "Place n".
void storeHistory(const QStringList& texts);
QStringList numbered(int count, bool pinned = false);

class SwitchableReachability final : public Reachability
{
public:
    bool reachable = true;
    bool isReachable() const override { return reachable; }
};

// The home screen at the root of a window's navigation, the application active and every outside service
// on a stand-in: the local test service (its API, reverse geocoding and map search), no position source,
// analytics and sounds that only count, a network that a test can cut, remembered names and an
// advertisement counter of the test's own.
struct Fixture
{
    LocalServiceFixture service;
    Application application;
    Analytics analytics;
    SystemSound sound;
    SwitchableReachability reachability;
    MagicFromAddr names;
    AdvManager adverts;
    std::unique_ptr<Window> window;
    QPointer<HomeViewController> home;

    // The application is active unless asked otherwise (then it is launched later, as at start-up).
    explicit Fixture(bool active = true);
    ~Fixture();

    ManualScheduler& clock() { return service.env().scheduler(); }
    void storePosition(const QGeoCoordinate& position);
    HomeViewController* open(bool signedIn = false);
    // Signed in, in Beijing, the quick-call buttons risen, a typed pick-up and a passenger past the
    // count-down's first three calls. No address lookup runs meanwhile, so none replaces the typed text.
    HomeViewController* openWithQuickCalls();
    // The first zoom, as after the nearby-taxi answer, with the pin's drop that the zoom brings.
    void zoomFirst();
    void fix(const QGeoCoordinate& wgs84);
    int received(ServiceCommand cmd);
    bool eventRecorded(const QString& name) const;
    QStringList rowTexts() const;
    // The keyboard of the pick-up field coming or going, through its whole slide.
    void keyboard(const QString& name);
};

} // namespace lantu::hometest
