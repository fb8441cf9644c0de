// Starts as the program does, its looks at the displays included (with
// "unlooked", without them; with "bare", as a bare Qt window with one line
// edit and one button), writes a line to stdout once the window has first
// painted, and quits.
// bench_startup times it from outside.

#include "Chooser.h"
#include "Form1.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued, so the paint itself finishes first.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    using namespace std::chrono_literals;
    const bool isBare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    const bool looks = argc > 1 && std::strcmp(argv[1], "vexlor") == 0;
    std::optional<Startup::Chooser> chooser;
    if (looks) {
        chooser.emplace(Startup::Environment::fromProcess(), Startup::Probes::real(3s));
        chooser->prepare();
    }
    QApplication app(argc, argv);
    if (chooser)
        chooser->letGo();
    FirstPaint firstPaint;
    std::unique_ptr<QWidget> bare;
    if (isBare) {
        bare = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(bare.get());
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QPushButton(QStringLiteral("OK")));
        bare->installEventFilter(&firstPaint);
        bare->show();
    } else {
        QApplication::setApplicationName(QStringLiteral("Vexlor"));
        Form1 *form = Toolkit::Show<Form1>(nullptr);
        form->installEventFilter(&firstPaint);
    }
    const int status = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
