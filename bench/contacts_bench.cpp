// The invitation screen on a book of 10,000 contacts (a third with photos, as phones store them): from
// creating the screen to its first frame painted offscreen, beside reading the same vCard file line by line,
// and a keystroke in the search field until the list is painted again (aim: one 60 Hz frame). Prints the
// best of several runs of each (the slowest keystroke), the ratio of the first two and where the opening goes.

#include "platform/AddressBook.h"
#include "platform/AppSettings.h"
#include "platform/VCardReader.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "promo/ContactList.h"
#include "promo/ContactViewController.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace lantu;

namespace {

constexpr int kContacts = 10000;
constexpr int kRuns = 5;

// Ten names each, picked by the card's index; the index appended to each name tells the repeats
// apart.
const char* const kFamily[] = { "张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴" };
const char* const kGiven[] = { "伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰" };
const char* const kLatin[] = { "Anna", "Bob", "Chris", "Dana", "Emil", "Fay", "Gus", "Hana", "Ivo", "Jun" };

// A made-up book: Chinese and Latin names, one or two numbers, every third card with a 6 KB photo.
void writeBook(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A photo is 81 lines of 74 bytes: the first follows the PHOTO field and 80 folded ones start
    // with a space, about 6 KB per card.
    const QByteArray photoLine = QByteArray(74, 'A');
    for (int i = 0; i < kContacts; ++i) {
        QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        // Every fourth card has a Latin name. The others join a family name picked by the last
        // digit with a given name picked by the tens digit: card 13 gets kFamily[3], kGiven[1],
        // then 13.
        const QByteArray name = i % 4 == 0
            ? QByteArray(QByteArray(kLatin[i % 10]) + " " + QByteArray::number(i))
            : QByteArray(QByteArray(kFamily[i % 10]) + kGiven[(i / 10) % 10] + QByteArray::number(i));
        card += "FN:" + name + "\r\n";
        // Eight digits split after four: card 42 gives 1000 0042.
        card += "TEL;TYPE=CELL:+86 138 " + QByteArray::number(10000000 + i).right(8).insert(4, ' ') + "\r\n";
        if (i % 5 == 0)
            card += "TEL;TYPE=HOME:(010) 0000 " + QByteArray::number(1000 + i % 9000) + "\r\n";
        if (i % 3 == 0) {
            card += "PHOTO;ENCODING=b;TYPE=JPEG:" + photoLine + "\r\n";
            for (int line = 0; line < 80; ++line)
                card += " " + photoLine + "\r\n";
        }
        card += "END:VCARD\r\n";
        file.write(card);
    }
}

double elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void paint(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
}

double readLines(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qsizetype total = 0;
    while (!file.atEnd())
        total += file.readLine().size();
    const double ms = elapsedMs(timer);
    // Returns 0 when the file could not be opened or held nothing.
    return total > 0 ? ms : 0;
}

struct Figures
{
    // Times that keep the best run start at the largest double, so the first run replaces them.
    // The keystroke keeps the worst run and starts at 0.
    double openMs = std::numeric_limits<double>::max();
    double keystrokeMs = 0;
    double readerMs = std::numeric_limits<double>::max();
    double listMs = std::numeric_limits<double>::max();
    int rows = 0;
};

void openScreen(TestEnvironment& environment, Figures& figures)
{
    Window window;
    auto* home = new ViewController;
    window.setRootViewController(new NavigationController(home));
    window.makeKeyAndVisible();
    QElapsedTimer timer;
    // The clock starts only after the home screen is up, so it times only the invitation screen,
    // up to its first painted frame.
    timer.start();
    auto* screen = new ContactViewController;
    screen->setLocaleName(QStringLiteral("zh_CN"));
    home->presentViewControllerAnimatedCompletion(new NavigationController(screen), false);
    screen->view();
    environment.scheduler().advance(0);
    // Lays the list out now, without waiting for the event loop, so its rows are painted in the
    // timed frame.
    screen->contactTable()->doItemsLayout();
    paint(&window);
    figures.openMs = std::min(figures.openMs, elapsedMs(timer));
    figures.rows = int(screen->contacts().listContent().size());

    // Types z, zh, a and an, each replacing the field's text; the slowest of them over all runs is
    // kept.
    for (const char* typed : { "z", "zh", "a", "an" }) {
        QElapsedTimer key;
        key.start();
        screen->searchBar()->setText(QString::fromUtf8(typed));
        screen->contactTable()->doItemsLayout();
        paint(screen->contactTable());
        figures.keystrokeMs = std::max(figures.keystrokeMs, elapsedMs(key));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.vcf"));
    writeBook(path);

    double lines = std::numeric_limits<double>::max();
    Figures figures;
    // Each run gets a fresh environment with the address book file set to the written book. It
    // then times the reader and the list's loading on their own, to show how the opening splits.
    for (int run = 0; run < kRuns; ++run) {
        lines = std::min(lines, readLines(path));
        TestEnvironment environment;
        AppSettings::setOverride(AddressBook::kFileKey, path);
        openScreen(environment, figures);
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QList<AddressBookPerson> people = VCardReader::read(&file);
        figures.readerMs = std::min(figures.readerMs, elapsedMs(timer));
        timer.restart();
        ContactList list;
        list.load(people, QStringLiteral("zh_CN"));
        figures.listMs = std::min(figures.listMs, elapsedMs(timer));
    }
    std::printf("book: %d contacts (%lld bytes), %d listed\n", kContacts, static_cast<long long>(QFile(path).size()),
        figures.rows);
    std::printf("read line by line:        %8.2f ms\n", lines);
    std::printf("contacts to first frame:  %8.2f ms  (%.1f times the reading; aim: 3 at most)\n", figures.openMs,
        figures.openMs / lines);
    std::printf("  of which the vCard reader %7.2f ms, the list's rules %7.2f ms\n", figures.readerMs, figures.listMs);
    std::printf("slowest keystroke to redrawn list: %6.2f ms  (aim: 16.7 ms)\n", figures.keystrokeMs);
    AppSettings::clearOverrides();
    return 0;
}
