#pragma once

namespace lantu {

// The web engine's sandbox cannot start for root (as on CI and in containers), so a program that shows web
// pages turns it off there and only there. The gallery and the app's main program call this first thing in
// main(), before the QApplication exists: the engine reads its switches once, when it starts.
class WebEngineSandbox final
{
public:
    // Decides by the effective user of this process.
    static void disableForRoot();
    // For root, appends the no-sandbox switch to QTWEBENGINE_CHROMIUM_FLAGS after the switches already there,
    // unless it is one of them; for anyone else, leaves the variable as it is.
    static void disableForRoot(bool isRoot);

private:
    WebEngineSandbox() = delete;
};

} // namespace lantu
