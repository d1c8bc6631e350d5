#pragma once

#include "platform/BackgroundTasks.h"

namespace lantu {

class PushSession;
class StoreOperations;

// What the app does when it leaves the screen and comes back. Leaving, it keeps an order that still waits
// for a driver for the next start, begins a background task that keeps the push session open for the
// background allowance (closing it when the allowance runs out) and pauses the advertisement counter.
// Coming back, it withdraws local notifications and resumes the counter; becoming active, it ends the
// background task (the push session stayed open) or reopens the push session (it was closed) and tells the
// share kit. Owned by the application object, which gives it the
// application's background tasks, the push session and the store operations; main thread only.
class AppLifecycle final
{
public:
    AppLifecycle(BackgroundTasks& tasks, PushSession& push, StoreOperations& store);
    Q_DISABLE_COPY_MOVE(AppLifecycle)

    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    // Closes the push session when it is open: the background allowance is over.
    void doApplicationInRealBackground();

    // The outstanding background task, or BackgroundTasks::kInvalid.
    BackgroundTasks::Identifier bgTask() const { return m_bgTask; }
    bool isInBackground() const { return m_bgTask != BackgroundTasks::kInvalid; }

private:
    BackgroundTasks& m_tasks;
    PushSession& m_push;
    StoreOperations& m_store;
    BackgroundTasks::Identifier m_bgTask = BackgroundTasks::kInvalid;
};

} // namespace lantu
