#pragma once

#include <QString>
#include <QStringList>

namespace lantu {

// Where the app keeps its files. Production uses the user's application data folder; a test points the
// whole tree at a temporary folder with setRoot(). Main thread only.
class AppPaths final
{
public:
    static QString root();
    static void setRoot(const QString& root); // empty restores the default
    // The folder the phone app called its documents folder: stores, media and property lists live here.
    static QString documents();
    static QString preferencesFile();
    // Files the app can fetch again (map tiles): the user's cache folder, or "Caches" under a test's root.
    static QString caches();
    // Voice recordings while they are made and sent: a folder of the app's own that only the user can enter,
    // so that no other account can read, replace or plant a recording by guessing its name.
    static QString recordings();
    // Where a module of the program (a library loaded when first needed) is looked for, in order: beside the
    // program, in the installed library folder (lib/lantu), and where the build put it (builtPath).
    static QStringList moduleCandidates(const QString& fileName, const QString& builtPath);

private:
    AppPaths() = delete;
};

} // namespace lantu
