#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QVariant>

namespace lantu {

// When the home screen asks the service for the free taxis around the passenger: once there is a usable
// position, again only after a failure or a move of more than 1000 metres from where it last asked (or a
// move told by the first fix after the screen shows again), and the state a request is in, and which taxis
// an answer names. The screen sends the request and draws the answer. Main thread only.
class NearbyTaxiState final
{
public:
    enum Status { StatusIdle = 0, StatusInFlight = 1, StatusAnswered = 2 };
    static constexpr double kFarMetres = 1000;
    static constexpr double kNoPosition = 0.1;

    Status status() const { return m_status; }
    QGeoCoordinate lastPos() const { return m_lastPos; }

    // A position above 0.1 in both coordinates.
    static bool hasPosition(const QGeoCoordinate& position);
    // After a fix that moved the map: ask when nothing was answered, the passenger went far, or the first
    // fix since the screen showed again moved the passenger.
    bool isDue(const QGeoCoordinate& position) const;
    // A request went out from the position.
    void asked(const QGeoCoordinate& position);
    // The screen shows again: its own fixes stopped while it was covered, so the position it asks at now is
    // the one it kept, and the first fix from here on tells where the passenger is.
    void awaitFix() { m_awaitingFix = true; }
    // A fix came; the first one since awaitFix() that moved the passenger makes the taxis due however short
    // the move. Later fixes keep the 1000-metre rule.
    void fixed(bool moved);
    void answered() { m_status = StatusAnswered; }
    // The request was refused: ask again at the next chance.
    void failed() { m_status = StatusIdle; }
    // A network failure of any home request; true when it caught a request in flight, which then counts
    // as failed.
    bool networkFailure();

    // The taxis of an answer's "result": each entry of its "dripos" whose "lat" and "lng" are numbers that
    // make a coordinate; anything else is left out. No list means no taxis.
    static QList<QGeoCoordinate> driversOf(const QVariant& result);

private:
    Status m_status = StatusIdle;
    QGeoCoordinate m_lastPos { 0, 0 };
    bool m_awaitingFix = false;
    bool m_movedSinceShown = false;
};

} // namespace lantu
