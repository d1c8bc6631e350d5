#pragma once

#include <QString>
#include <QStringList>

namespace lantu {

// What the stand-ins for the outside kits share (the share kit, the messenger client, usage analytics and
// the rating prompt, none of which exists for the desktop): every call is written as one log line and kept
// in order, so tests can see what the app asked of a kit. Keys are never written out, and nothing reaches
// the network. Main thread only.
class KitStandIn
{
public:
    virtual ~KitStandIn() = default;
    const QStringList& calls() const { return m_calls; }

protected:
    explicit KitStandIn(const char* kit)
        : m_kit(QString::fromLatin1(kit))
    {
    }
    void record(const QString& call);

private:
    QString m_kit;
    QStringList m_calls;
};

} // namespace lantu
