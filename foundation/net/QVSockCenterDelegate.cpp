/*
 * Breaks the link between a delegate and its sockets when the delegate is destroyed; the
 * operations are empty, so a subclass overrides only those it needs.
 */
#include "foundation/net/QVSockCenterDelegate.h"

#include "foundation/net/QVSockCenter.h"

namespace lantu {

QVSockCenterDelegate::~QVSockCenterDelegate()
{
    // Iterating a copy keeps the loop valid even if setDelegate(nullptr) edits m_sockCenters.
    const QList<QPointer<QVSockCenter>> sockCenters = m_sockCenters;
    for (const QPointer<QVSockCenter>& sockCenter : sockCenters) {
        // A socket destroyed meanwhile reads as null, and one since given another delegate keeps
        // it.
        if (sockCenter && sockCenter->delegate() == this)
            sockCenter->setDelegate(nullptr);
    }
}

void QVSockCenterDelegate::sockCenterDidConnected(QVSockCenter*) { }

void QVSockCenterDelegate::sockCenterDidDissConnected(QVSockCenter*) { }

void QVSockCenterDelegate::sockCenterDidOpened(QVSockCenter*) { }

void QVSockCenterDelegate::sockCenterDidReceiveDataData(QVSockCenter*, const QByteArray&) { }

void QVSockCenterDelegate::sockCenterDidErrorOccurred(QVSockCenter*) { }

} // namespace lantu
