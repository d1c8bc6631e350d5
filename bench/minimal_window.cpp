#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

// Says when the window has painted for its first exposure, as lantu does.
class FirstFrame final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !m_seen && static_cast<QWindow*>(watched)->isExposed()) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::fprintf(stderr, "first frame\n");
                std::fflush(stderr);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

// The baseline of the start-up benchmark: the least a Qt Widgets program does to show a window of lantu's
// size.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 480);
    FirstFrame firstFrame;
    window.show();
    window.windowHandle()->installEventFilter(&firstFrame);
    return QApplication::exec();
}
