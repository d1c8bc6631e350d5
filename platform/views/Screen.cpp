/*
 * Gives the app's screen geometry in points from a fixed width and a height held in one file-level
 * variable, which starts at the short height and can be switched by setHeight().
 */
#include "platform/views/Screen.h"

#include <QGuiApplication>

namespace lantu {

namespace {

// Read by every later call to bounds() and applicationFrame().
int g_height = Screen::kShortHeight;

} // namespace

QRect Screen::bounds()
{
    return { 0, 0, kWidth, g_height };
}

QRect Screen::applicationFrame()
{
    return { 0, kStatusBarHeight, kWidth, g_height - kStatusBarHeight };
}

qreal Screen::scale()
{
    // Falls back to 1 when no GUI application object exists.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
}

void Screen::setHeight(int points)
{
    g_height = points;
}

} // namespace lantu
