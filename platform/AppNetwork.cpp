/*
 * Keeps one network access manager in a function-local pointer, made on first call. That first
 * call also registers a post routine that deletes the manager and resets the pointer.
 */
#include "platform/AppNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace lantu {

namespace {

QNetworkAccessManager*& shared()
{
    static QNetworkAccessManager* manager = nullptr;
    return manager;
}

void release()
{
    delete shared();
    shared() = nullptr;
}

} // namespace

QNetworkAccessManager* AppNetwork::manager()
{
    if (!shared()) {
        shared() = new QNetworkAccessManager;
        qAddPostRoutine(release);
    }
    return shared();
}

} // namespace lantu
