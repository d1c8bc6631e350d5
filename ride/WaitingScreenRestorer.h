#pragma once

#include "app/WaitingScreenPresenter.h"

#include <QtGlobal>

namespace lantu {

class AppDelegate;

// Brings the waiting screen of an order still waiting for a driver back after a relaunch or a new sign-in:
// the store operations call it a second after the push channel's first authentication. Made by the program
// beside the application object, which it presents from, and kept for the whole run; main thread only.
class WaitingScreenRestorer final : public WaitingScreenPresenter
{
public:
    // The application object is held without ownership and must outlive this.
    explicit WaitingScreenRestorer(AppDelegate& application);
    Q_DISABLE_COPY_MOVE(WaitingScreenRestorer)

    void presentWaitingScreen(const std::shared_ptr<HistroyList>& row) override;

private:
    AppDelegate& m_application;
};

} // namespace lantu
