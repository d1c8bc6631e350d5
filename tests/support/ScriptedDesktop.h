#pragma once

#include "platform/DesktopUrlOpener.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace lantu {

// A desktop whose opener is a script of the test's own, for as long as it lives: an "xdg-open" in a folder of
// its own, first on PATH, that writes down the address it was given and then runs the given shell lines (its
// ending: "exit 1" for a browser that fails); without lines there is no xdg-open on PATH at all. The app's
// desktop opener (DesktopUrlOpener) is installed meanwhile. PATH and the opener go back when it is destroyed.
// Main thread only.
class ScriptedDesktop final
{
public:
    explicit ScriptedDesktop(const std::optional<QByteArray>& ending);
    ~ScriptedDesktop();
    Q_DISABLE_COPY_MOVE(ScriptedDesktop)

    DesktopUrlOpener& opener() { return m_opener; }
    // The addresses the script was given, in order.
    QStringList handed() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    DesktopUrlOpener m_opener;
};

} // namespace lantu
