#pragma once

#include <QtGlobal>

#include <functional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace lantu {

// What the multimedia module uses of the app. The module links nothing of the app (a copy of a service's
// instance of its own would be another instance than the app's), so the app hands it these with the
// devices it makes: its outputs report through the app's Scheduler.
struct AudioModuleHost
{
    // Runs task from the Scheduler in use as soon as the event loop turns; dropped when owner goes.
    void (*soon)(QObject* owner, std::function<void()> task);
    // Drops every task of owner not yet run.
    void (*cancelAll)(const QObject* owner);
};

} // namespace lantu
