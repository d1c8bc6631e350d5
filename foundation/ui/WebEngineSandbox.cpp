/*
 * Edits the engine's flags environment variable, for root only, before the engine reads it.
 */
#include "foundation/ui/WebEngineSandbox.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <unistd.h>

namespace lantu {

namespace {

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kNoSandbox[] = "--no-sandbox";

} // namespace

void WebEngineSandbox::disableForRoot()
{
    disableForRoot(geteuid() == 0);
}

void WebEngineSandbox::disableForRoot(bool isRoot)
{
    if (!isRoot)
        return;
    const QByteArray flags = qgetenv(kFlagsVariable);
    const QByteArray words = flags.simplified();
    // Collapsing whitespace lets the check compare whole words; a blank variable becomes the
    // switch alone, and any other keeps its text with the switch appended.
    if (words.split(' ').contains(kNoSandbox))
        return;
    qputenv(kFlagsVariable, words.isEmpty() ? QByteArray(kNoSandbox) : flags + ' ' + kNoSandbox);
}

} // namespace lantu
