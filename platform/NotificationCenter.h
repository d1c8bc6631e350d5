#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace lantu {

struct Notification
{
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

// Named app-wide notifications, delivered synchronously on the posting (main) thread in the order the
// observers registered. An observer is a QObject; its registrations end when it is destroyed, and an
// observer removed during a delivery is not called afterwards. The default center is a shared service that ends
// with the run, after every service that may still post or stop observing as it ends.
class NotificationCenter final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter* defaultCenter();

    void addObserver(QObject* observer, const QString& name, Handler handler);
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name);
    void postNotificationName(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});
    int observerCount(const QString& name) const;

private:
    struct Registration
    {
        quint64 id;
        QPointer<QObject> observer;
        QString name;
        Handler handler;
    };

    bool isRegistered(quint64 id) const;
    void forget(const QObject* observer);

    std::vector<Registration> m_registrations;
    quint64 m_nextId = 1;
};

} // namespace lantu
